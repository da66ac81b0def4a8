/*
 * Implements the gallery's tree interface on a Qt tree widget. BuildGalleryTree inserts nodes
 * through opaque handles that are really QTreeWidgetItem pointers, and the lookups read the
 * category id stored in each item. Handles die when RemoveAll clears the tree.
 */
#include "photos/gallery_tree_widget.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

#include "shell/qt_text.h"

namespace {

constexpr int kIdRole = Qt::UserRole;
// Room the style leaves around a label's text.
constexpr int kLabelPadding = 6;

}  // namespace

CGalleryTreeWidget::CGalleryTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CGalleryTreeWidget::RemoveAll() {
    clear();
}

CGalleryTree::Node CGalleryTreeWidget::InsertChild(Node parent, std::u16string_view text, int id) {
    auto* item = new QTreeWidgetItem(QStringList{ToQString(text)});
    item->setData(0, kIdRole, id);
    if (parent == nullptr) {
        addTopLevelItem(item);
    } else {
        // The parent must be a handle from this tree that has not been cleared since.
        ItemOf(parent)->addChild(item);
    }
    return item;
}

void CGalleryTreeWidget::Expand(Node node) {
    if (node != nullptr) {
        // Qt expands an item only once it is in a tree, so a node is inserted before it is
        // expanded.
        ItemOf(node)->setExpanded(true);
    }
}

int CGalleryTreeWidget::NodeId(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kIdRole).toInt() : 0;
}

QTreeWidgetItem* CGalleryTreeWidget::Root() const {
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem* CGalleryTreeWidget::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Walks the tree from the top, so id 0 finds the root first. The const_cast is needed because the
// iterator takes a non-const widget.
QTreeWidgetItem* CGalleryTreeWidget::FindNode(int id) const {
    for (QTreeWidgetItemIterator it(const_cast<CGalleryTreeWidget*>(this)); *it != nullptr; ++it) {
        if (NodeId(*it) == id) {
            return *it;
        }
    }
    return nullptr;
}

bool CGalleryTreeWidget::IsOnLabel(const QTreeWidgetItem* item, const QPoint& position) const {
    if (item == nullptr) {
        return false;
    }
    const QRect line = visualItemRect(item);
    // A label 50 pixels wide starting at x = 20 accepts x from 20 to 75.
    const int width = fontMetrics().horizontalAdvance(item->text(0)) + kLabelPadding;
    return position.y() >= line.top() && position.y() <= line.bottom() &&
           position.x() >= line.left() && position.x() < line.left() + width;
}
