/*
 * The list keeps its lines as items: the name is the display text, the note and image index sit in
 * two data roles, and the delegate paints from them. A drag from outside passes through the enter,
 * move and drop handlers, which take it only if it carries URLs. The drop adds no line; it only
 * emits the URLs, and lines come from AppendEntry.
 */
#include "photos/photo_list_box.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "photos/photo_entry_delegate.h"
#include "shell/qt_text.h"

CPhotoListBox::CPhotoListBox(QWidget* parent) : QListWidget(parent) {
    // The delegate holds a reference to thumbnails_, so images added later through Thumbnails()
    // are there when it paints.
    setItemDelegate(new CPhotoEntryDelegate(thumbnails_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This lets Qt skip measuring lines one by one, so the delegate must keep giving them all the
    // same size.
    setUniformItemSizes(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
}

void CPhotoListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CPhotoListBox::dragMoveEvent(QDragMoveEvent* event) {
    // Anywhere on the list: the photos go at its end, as those chosen with 增加 do.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CPhotoListBox::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit FilesDropped(event->mimeData()->urls());
}

void CPhotoListBox::AppendEntry(const QString& name, const QString& note, int image) {
    auto* item = new QListWidgetItem(name);
    item->setData(kNoteRole, note);
    item->setData(kImageRole, image);
    addItem(item);
}

void CPhotoListBox::SetEntry(int row, const QString& note, int image) {
    // item() gives null for a row outside the list, so such a call changes nothing.
    if (QListWidgetItem* line = item(row)) {
        line->setData(kNoteRole, note);
        line->setData(kImageRole, image);
    }
}

QString CPhotoListBox::Name(int row) const {
    const QListWidgetItem* line = item(row);
    return line != nullptr ? line->text() : QString();
}

QString CPhotoListBox::Note(int row) const {
    const QListWidgetItem* line = item(row);
    return line != nullptr ? line->data(kNoteRole).toString() : QString();
}

// The result is -1 both for a row outside the list and for a line without a thumbnail.
int CPhotoListBox::ImageIndex(int row) const {
    const QListWidgetItem* line = item(row);
    return line != nullptr ? line->data(kImageRole).toInt() : -1;
}

std::vector<std::u16string> CPhotoListBox::Names() const {
    std::vector<std::u16string> names;
    for (int row = 0; row < count(); ++row) {
        names.push_back(ToU16(item(row)->text()));
    }
    return names;
}
