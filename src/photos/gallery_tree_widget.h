#pragma once

#include <QTreeWidget>

#include "photos/gallery_tree.h"

// Tree 1079 of the photo view: the gallery's categories under the root "所有栏目", each node
// carrying its category id (0 for the root). It is the tree BuildGalleryTree fills.
class CGalleryTreeWidget : public QTreeWidget, public CGalleryTree {
    Q_OBJECT
  public:
    explicit CGalleryTreeWidget(QWidget* parent = nullptr);

    void RemoveAll() override;
    Node InsertChild(Node parent, std::u16string_view text, int id) override;
    void Expand(Node node) override;

    static QTreeWidgetItem* ItemOf(Node node) { return static_cast<QTreeWidgetItem*>(node); }
    // The category id a node carries; 0 for the root and for no node.
    static int NodeId(const QTreeWidgetItem* item);
    // The root node, or null while the tree is empty.
    QTreeWidgetItem* Root() const;
    // The selected node, or null.
    QTreeWidgetItem* SelectedNode() const;
    // The node that carries the id, or null.
    QTreeWidgetItem* FindNode(int id) const;
    // True when the position (in viewport coordinates) lies on a node's label rather than on the
    // blank part of its line or on its expand button.
    bool IsOnLabel(const QTreeWidgetItem* item, const QPoint& position) const;
};
