#include "photos/parent_category.h"

#include "data/db_connection.h"
#include "data/db_session.h"
#include "photos/photo_record.h"

namespace {

constexpr std::u16string_view kNoParent = u"无父栏目";

}  // namespace

ParentCategory LoadParentCategory(int parent_id) {
    ParentCategory parent{std::u16string(kNoParent), {}};
    if (parent_id == 0) {
        return parent;
    }
    CPhotoRecord category(parent_id);
    if (CDbSession::Current().LoadRecord(category)) {
        parent.caption = category.Name();
        parent.filepath = category.FilePath();
    }
    return parent;
}
