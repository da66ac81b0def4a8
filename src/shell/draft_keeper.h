#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Tells an editor when to write its draft: kDelayMs after the operator's last keystroke or click
// in it, and at once when the focus moves into, out of or within it. It watches only while the
// editor lives; an idle editor costs nothing.
class CDraftKeeper : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDelayMs = 2000;

    CDraftKeeper(QWidget* editor, std::function<void()> keep);
    ~CDraftKeeper() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Inside(const QObject* object) const;
    void FocusMoved(QWidget* old_widget, QWidget* new_widget);
    void KeepNow();

    QWidget* editor_;
    std::function<void()> keep_;
    QTimer delay_;
};
