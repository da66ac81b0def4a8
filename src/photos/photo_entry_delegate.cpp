/*
 * Paints one photo line in layers: the base colour, the rounded highlight if selected, the
 * thumbnail, then the name and note in the width that remains. The text and image index come from
 * the item's data roles, while the pixels come from the thumbnail list shared with the list box.
 */
#include "photos/photo_entry_delegate.h"

#include <QPainter>

#include "photos/photo_list_box.h"
#include "photos/thumbnail_list.h"

namespace {

// The corner ellipse of the selection's rounded rectangle is 8 × 8.
constexpr qreal kCornerRadius = 4.0;

}  // namespace

// The list is held by reference, so it must still exist whenever paint runs.
CPhotoEntryDelegate::CPhotoEntryDelegate(const CThumbnailList& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), thumbnails_(thumbnails) {}

void CPhotoEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& colours = option.palette;
    painter->save();
    // Clears the whole line first, as the rounded highlight leaves its corners uncovered.
    painter->fillRect(option.rect, colours.color(QPalette::Base));
    if (selected) {
        const QColor highlight = colours.color(QPalette::Highlight);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(highlight);
        painter->setBrush(highlight);
        // The half-pixel inset keeps the one-pixel outline inside the line: a width of 100 gives
        // edges at 0.5 and 99.5, so the stroke covers 0 to 100.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                                 kCornerRadius);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    QRect text_area = option.rect.adjusted(kInset, kInset, -kInset, -kInset);
    const QImage& thumbnail = thumbnails_.At(index.data(CPhotoListBox::kImageRole).toInt());
    if (!thumbnail.isNull()) {
        const QPoint corner(text_area.right() + 1 - thumbnail.width(),
                            option.rect.top() + (option.rect.height() - thumbnail.height()) / 2);
        painter->drawImage(corner, thumbnail);
        text_area.setRight(text_area.right() - thumbnail.width());
    }

    painter->setFont(option.font);
    painter->setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int line = option.fontMetrics.height();
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(text_area.left(), text_area.top(), text_area.width(), line),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    const QString note = index.data(CPhotoListBox::kNoteRole).toString();
    if (!note.isEmpty()) {
        painter->drawText(QRect(text_area.left(), text_area.top() + line, text_area.width(), line),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, note);
    }
    painter->restore();
}

QSize CPhotoEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}
