#pragma once

#include <string>

#include "data/session_prefetch.h"

class CPhotoRecord;

// What the node editors show of a node's parent category: its name ("无父栏目", no parent
// category, for the top level or a parent that cannot be read) and its folder.
struct ParentCategory {
    std::u16string caption;
    std::u16string filepath;
};

// Each category is read once per session (kept until the session ends or its server changes); a
// category that could not be read is tried again next time.
ParentCategory LoadParentCategory(int parent_id);
// A category as read (by the gallery tree, after a category's save): what LoadParentCategory
// gives for it from then on.
void NoteParentCategory(const CPhotoRecord& category);
// Every category, read ahead at log-in (CSessionPrefetch): a category editor's parent then costs
// no statement.
CSessionPrefetch::Read ReadCategoriesAhead();
