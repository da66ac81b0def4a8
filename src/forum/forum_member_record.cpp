#include "forum/forum_member_record.h"

#include "data/sql_format.h"

CForumMemberRecord::CForumMemberRecord(int id) {
    SetInt(u"id", id);
}

std::u16string CForumMemberRecord::ColumnList() const {
    return std::u16string(kColumns);
}

std::u16string CForumMemberRecord::SelectSql() const {
    // Like every keyed table: key 0 selects all members, any other key that one member.
    return KeyedSelect(u"select " + std::u16string(kColumns) + u" from ibf_members", u" where id=");
}

std::u16string CForumMemberRecord::UpdateSql() const {
    return {};
}

std::u16string CForumMemberRecord::DeleteSql() const {
    return {};
}

std::u16string CForumMemberRecord::InsertSql() const {
    return {};
}

std::u16string CForumMemberRecord::TableName() const {
    return u"ibf_members";
}
