#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "data/record_list.h"
#include "photos/photo_record.h"

// The tree control that the gallery is built into, as far as the builder needs it. The photo view
// adapts its widget to it; tests use a plain in-memory tree.
class CGalleryTree {
  public:
    // A node as the tree identifies it; nullptr stands for the tree's top level.
    using Node = void*;

    virtual ~CGalleryTree() = default;

    virtual void RemoveAll() = 0;
    // Inserts a node with the text and category id as the last child of parent and returns it.
    virtual Node InsertChild(Node parent, std::u16string_view text, int id) = 0;
    virtual void Expand(Node node) = 0;
};

// Loads one level of categories, the children of the given parents (LoadCategoryLevel).
using CategoryLevelLoader =
    std::function<bool(const std::vector<int>& parent_ids, CRecordList<CPhotoRecord>& list)>;

// Rebuilds the gallery tree: a root node captioned with string 187 ("all categories") and id 0, and
// below it every category whose chain of parents leads to the top level, each under its parent,
// siblings in id order. One statement per level: a tree of depth d costs d + 1 loads. Categories
// whose parent is not such a category are never loaded. False when a level could not be read (the
// tree then holds only what was read before).
bool BuildGalleryTree(CGalleryTree& tree,
                      const CategoryLevelLoader& load_level = LoadCategoryLevel);
