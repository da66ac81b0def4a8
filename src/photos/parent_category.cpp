/*
 * Answers what a node's parent category is called and which folder it has, from a map kept for the
 * session. The read-ahead fills the map in one statement. A lookup tries the map first, then reads
 * the single record and adds it; a failed read adds nothing, so the next lookup asks the database
 * again.
 */
#include "photos/parent_category.h"

#include <map>
#include <optional>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/session_memo.h"
#include "photos/photo_record.h"

namespace {

constexpr std::u16string_view kNoParent = u"无父栏目";
// Every category's name and folder (a gallery has tens of them, not thousands).
constexpr std::u16string_view kCategoriesSql = u"select id,name,filepath from photo where type=";

using KnownCategories = std::map<int, ParentCategory>;

CSessionMemo<KnownCategories>& Known() {
    static CSessionMemo<KnownCategories> known;
    return known;
}

// The kept categories of this session (an empty map to add to when there are none yet).
KnownCategories Kept() {
    return Known()
        .Load([]() -> std::optional<KnownCategories> { return KnownCategories(); })
        .value_or(KnownCategories());
}

}  // namespace

// Expect announces the result before the read runs, and the generation is taken now, so that
// Deliver can tell which session the rows belong to.
CSessionPrefetch::Read ReadCategoriesAhead() {
    Known().Expect();
    return [generation = SessionMemoGeneration()](CDbConnection* link) {
        std::optional<KnownCategories> categories;
        CRecordList<CRecord> rows;
        if (link != nullptr && link->LoadRecordList(std::u16string(kCategoriesSql) +
                                                        std::u16string(CPhotoRecord::kCategoryType),
                                                    rows)) {
            // An empty optional stands for a failed read. Creating the map before the loop lets a
            // table without categories count as read.
            categories.emplace();
            for (const CRecord& row : rows) {
                categories->insert_or_assign(
                    row.GetInt(u"id"),
                    ParentCategory{row.GetString(u"name"), row.GetString(u"filepath")});
            }
        }
        Known().Deliver(generation, std::move(categories));
    };
}

ParentCategory LoadParentCategory(int parent_id) {
    if (parent_id == 0) {
        return ParentCategory{std::u16string(kNoParent), {}};
    }
    const KnownCategories kept = Kept();
    const auto found = kept.find(parent_id);
    if (found != kept.end()) {
        return found->second;
    }
    CPhotoRecord category(parent_id);
    if (!CDbSession::Current().LoadRecord(category)) {
        return ParentCategory{std::u16string(kNoParent), {}};
    }
    NoteParentCategory(category);
    return ParentCategory{category.Name(), category.FilePath()};
}

void NoteParentCategory(const CPhotoRecord& category) {
    const int id = category.GetInt(u"id");
    // Id 0 is the top level, which LoadParentCategory answers without looking at the map.
    if (id == 0) {
        return;
    }
    // Called only for its effect: it puts an empty map in place when there is none, so that Update
    // has one to add to.
    Kept();
    Known().Update([&](KnownCategories& known) {
        known.insert_or_assign(id, ParentCategory{category.Name(), category.FilePath()});
    });
}
