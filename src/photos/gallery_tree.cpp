#include "photos/gallery_tree.h"

#include <map>

#include "data/string_table.h"

namespace {

// The caption of the root node, "all categories".
constexpr int kRootCaption = 187;

}  // namespace

bool BuildGalleryTree(CGalleryTree& tree, const CategoryLevelLoader& load_level) {
    tree.RemoveAll();
    CGalleryTree::Node root = tree.InsertChild(nullptr, CStringTable::Get(kRootCaption), 0);
    std::map<int, CGalleryTree::Node> nodes{{0, root}};

    std::vector<int> level{0};
    while (!level.empty()) {
        CRecordList<CPhotoRecord> rows;
        if (!load_level(level, rows)) {
            tree.Expand(root);
            return false;
        }
        std::vector<int> next;
        for (const CPhotoRecord& row : rows) {
            const int id = row.GetInt(u"id");
            // A damaged table (a category that is its own ancestor through id 0) must not make
            // the walk go round forever: every category is placed once.
            if (nodes.count(id) != 0) {
                continue;
            }
            const auto parent = nodes.find(row.GetInt(u"pid"));
            CGalleryTree::Node parent_node = parent != nodes.end() ? parent->second : root;
            nodes[id] = tree.InsertChild(parent_node, row.Name(), id);
            tree.Expand(parent_node);
            next.push_back(id);
        }
        level = std::move(next);
    }
    tree.Expand(root);
    return true;
}
