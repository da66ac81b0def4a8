#pragma once

#include <QStyledItemDelegate>

class CThumbnailList;

// Draws one line of an album's photo list: the file name at the top left, the note below it when
// there is one, the thumbnail at the right edge, and a rounded highlight behind the selected line.
class CPhotoEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 50;
    static constexpr int kInset = 8;

    CPhotoEntryDelegate(const CThumbnailList& thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    const CThumbnailList& thumbnails_;
};
