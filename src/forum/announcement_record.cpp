/*
 * Builds the SQL statements for one row of ibf_announcements from the values held in the record.
 * SqlFormat fills each template by position, so the argument lists must follow the placeholders
 * exactly. The poster's name, which the select joins in, appears in no write statement.
 */
#include "forum/announcement_record.h"

#include "data/sql_format.h"
#include "forum/statement_values.h"

namespace {

constexpr std::u16string_view kColumns =
    u"announce_id,announce_title,announce_post,announce_forum,announce_member_id,announce_html_"
    u"enabled,announce_views,announce_start,announce_end,announce_active";
// Begins with a blank because it follows the closing parenthesis of kSelectPrefix.
constexpr std::u16string_view kKeyCondition = u" where announce_id=";
// The quotes around text belong to the template, while numbers and flags stand bare.
constexpr std::u16string_view kUpdate =
    u"update ibf_announcements set "
    u"announce_title='%s',announce_post='%s',announce_forum='%s',announce_member_id=%d,"
    u"announce_html_enabled=%d,announce_views=%d,announce_start=%d,announce_end=%d,announce_"
    u"active=%d where announce_id=%d";
constexpr std::u16string_view kDelete = u"delete from ibf_announcements where announce_id=%d";
constexpr std::u16string_view kInsert =
    u"insert into "
    u"ibf_announcements(announce_id,announce_title,announce_post,announce_forum,announce_member_"
    u"id,announce_html_enabled,announce_views,announce_start,announce_end,announce_active) "
    u"values(%d,'%s','%s','%s',%d,%d,%d,%d,%d,%d)";

}  // namespace

// Sets the key under the same column name that KeyColumn returns and the statements read; the
// default id is 0.
CAnnouncementRecord::CAnnouncementRecord(int id) {
    SetInt(u"announce_id", id);
}

std::u16string CAnnouncementRecord::ColumnList() const {
    return std::u16string(kColumns);
}

// The ordering must come after the key condition, so it is appended last; kOrder brings its own
// leading blank.
std::u16string CAnnouncementRecord::SelectSql() const {
    return KeyedSelect(kSelectPrefix, kKeyCondition, u"announce_id") + std::u16string(kOrder);
}

// The id comes last here, for the where clause, but first in InsertSql. Several neighbouring
// placeholders are all %d, so swapped arguments would still give a valid statement and put values
// into the wrong columns.
std::u16string CAnnouncementRecord::UpdateSql() const {
    return SqlFormat(kUpdate, {forum_sql::TextValue(*this, u"announce_title"),
                               forum_sql::TextValue(*this, u"announce_post"),
                               forum_sql::TextValue(*this, u"announce_forum"),
                               forum_sql::IntValue(*this, u"announce_member_id"),
                               forum_sql::FlagValue(*this, u"announce_html_enabled"),
                               forum_sql::IntValue(*this, u"announce_views"),
                               forum_sql::IntValue(*this, u"announce_start"),
                               forum_sql::IntValue(*this, u"announce_end"),
                               forum_sql::FlagValue(*this, u"announce_active"),
                               forum_sql::IntValue(*this, u"announce_id")});
}

std::u16string CAnnouncementRecord::DeleteSql() const {
    return SqlFormat(kDelete, {forum_sql::IntValue(*this, u"announce_id")});
}

// Writes the id held in the record as an explicit value, so the key is part of the statement even
// when it is 0.
std::u16string CAnnouncementRecord::InsertSql() const {
    return SqlFormat(
        kInsert,
        {forum_sql::IntValue(*this, u"announce_id"), forum_sql::TextValue(*this, u"announce_title"),
         forum_sql::TextValue(*this, u"announce_post"),
         forum_sql::TextValue(*this, u"announce_forum"),
         forum_sql::IntValue(*this, u"announce_member_id"),
         forum_sql::FlagValue(*this, u"announce_html_enabled"),
         forum_sql::IntValue(*this, u"announce_views"),
         forum_sql::IntValue(*this, u"announce_start"), forum_sql::IntValue(*this, u"announce_end"),
         forum_sql::FlagValue(*this, u"announce_active")});
}

std::u16string CAnnouncementRecord::TableName() const {
    return u"ibf_announcements";
}

std::u16string CAnnouncementRecord::KeyColumn() const {
    return u"announce_id";
}
