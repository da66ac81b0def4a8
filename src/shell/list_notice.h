#pragma once

#include <QLabel>

class QAbstractItemView;

// What a list says about itself beside its lines: that it is still being read (and how far), or
// why it holds nothing. Over an empty list the text stands in the middle of it; over lines it is
// a strip along the list's bottom edge, so the lines stay readable. Hidden while it has no text.
class CListNotice : public QLabel {
    Q_OBJECT
  public:
    explicit CListNotice(QAbstractItemView* list);

    // An empty text hides the notice.
    void Say(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place();

    QAbstractItemView* list_;
};
