/*
 * Builds the statements that read and write friend links from the record's fields. Text, flag and
 * number columns each pass through their own helper before SqlFormat places them, so a new column
 * has to be added to the column list, the select in the header, both write templates and their
 * value lists.
 */
#include "forum/friend_link_record.h"

#include "data/sql_format.h"
#include "forum/statement_values.h"

namespace {

constexpr std::u16string_view kColumns = u"id,title,link,logo,description,type,position,enable";
constexpr std::u16string_view kUpdate =
    u"update ibf_leagues set "
    u"title='%s',link='%s',logo='%s',description='%s',type=%d,position=%d,enable=%d where id=%d";
// The key is left to the database.
constexpr std::u16string_view kInsert =
    u"insert into ibf_leagues(title,link,logo,description,type,position,enable) "
    u"values('%s','%s','%s','%s',%d,%d,%d)";
// The condition is always present, so a record with id 0 asks for the row with key 0, not for the
// whole table.
constexpr std::u16string_view kDelete = u"delete from ibf_leagues where id=%d";

}  // namespace

CFriendLinkRecord::CFriendLinkRecord(int id) {
    SetInt(u"id", id);
}

std::u16string CFriendLinkRecord::ColumnList() const {
    return std::u16string(kColumns);
}

std::u16string CFriendLinkRecord::SelectSql() const {
    // Key 0 selects all links and any other key that one. The select text is public because
    // FriendLinkListSql puts its own type condition after it.
    return KeyedSelect(kSelect, u" where id=");
}

std::u16string CFriendLinkRecord::UpdateSql() const {
    // The values follow the placeholders from left to right, with id last for the where clause.
    // Swapping two of the same kind, such as title and link, would still give valid SQL but store
    // them in the wrong columns.
    return SqlFormat(
        kUpdate, {forum_sql::TextValue(*this, u"title"), forum_sql::TextValue(*this, u"link"),
                  forum_sql::TextValue(*this, u"logo"), forum_sql::TextValue(*this, u"description"),
                  forum_sql::FlagValue(*this, u"type"), forum_sql::IntValue(*this, u"position"),
                  forum_sql::FlagValue(*this, u"enable"), forum_sql::IntValue(*this, u"id")});
}

std::u16string CFriendLinkRecord::DeleteSql() const {
    return SqlFormat(kDelete, {forum_sql::IntValue(*this, u"id")});
}

std::u16string CFriendLinkRecord::InsertSql() const {
    // The same order as in the update, without the id.
    return SqlFormat(
        kInsert, {forum_sql::TextValue(*this, u"title"), forum_sql::TextValue(*this, u"link"),
                  forum_sql::TextValue(*this, u"logo"), forum_sql::TextValue(*this, u"description"),
                  forum_sql::FlagValue(*this, u"type"), forum_sql::IntValue(*this, u"position"),
                  forum_sql::FlagValue(*this, u"enable")});
}

std::u16string CFriendLinkRecord::TableName() const {
    return u"ibf_leagues";
}
