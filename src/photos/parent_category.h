#pragma once

#include <string>

// What the node editors show of a node's parent category: its name ("无父栏目", no parent
// category, for the top level or a parent that cannot be read) and its folder.
struct ParentCategory {
    std::u16string caption;
    std::u16string filepath;
};

ParentCategory LoadParentCategory(int parent_id);
