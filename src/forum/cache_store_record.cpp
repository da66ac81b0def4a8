/*
 * Builds the SQL text for cache entries from the values held in the record. The text columns go
 * through TextValue and cs_array through FlagValue, in the order of the placeholders, so a
 * template and its value list have to change together. The key set by the constructor decides
 * whether the select is narrowed to one entry.
 */
#include "forum/cache_store_record.h"

#include "data/sql_format.h"
#include "forum/statement_values.h"

namespace {

constexpr std::u16string_view kColumns = u"cs_key,cs_value,cs_extra,cs_array";
constexpr std::u16string_view kSelect =
    u"select cs_key,cs_value,cs_extra,cs_array from ibf_cache_store";
constexpr std::u16string_view kKeyCondition = u" where cs_key='%s'";
// MySQL's replace removes a row with the same unique key before writing the new one, so a column
// left out here would fall back to its default instead of keeping its value.
constexpr std::u16string_view kReplace =
    u"replace into ibf_cache_store set cs_key='%s',cs_value='%s',cs_extra='%s',cs_array=%d";
constexpr std::u16string_view kInsert =
    u"insert into ibf_cache_store(cs_key,cs_value,cs_extra,cs_array) values('%s','%s','%s',%d)";

}  // namespace

CCacheStoreRecord::CCacheStoreRecord(std::u16string_view key) {
    SetString(u"cs_key", key);
}

std::u16string CCacheStoreRecord::ColumnList() const {
    return std::u16string(kColumns);
}

std::u16string CCacheStoreRecord::SelectSql() const {
    std::u16string sql(kSelect);
    // With an empty key the condition is left off and the select covers the whole table; key abc
    // adds where cs_key='abc'.
    if (!GetString(u"cs_key").empty()) {
        sql += SqlFormat(kKeyCondition, {forum_sql::TextValue(*this, u"cs_key")});
    }
    return sql;
}

std::u16string CCacheStoreRecord::UpdateSql() const {
    return SqlFormat(
        kReplace,
        {forum_sql::TextValue(*this, u"cs_key"), forum_sql::TextValue(*this, u"cs_value"),
         forum_sql::TextValue(*this, u"cs_extra"), forum_sql::FlagValue(*this, u"cs_array")});
}

std::u16string CCacheStoreRecord::DeleteSql() const {
    return {};
}

std::u16string CCacheStoreRecord::InsertSql() const {
    return SqlFormat(
        kInsert,
        {forum_sql::TextValue(*this, u"cs_key"), forum_sql::TextValue(*this, u"cs_value"),
         forum_sql::TextValue(*this, u"cs_extra"), forum_sql::FlagValue(*this, u"cs_array")});
}

std::u16string CCacheStoreRecord::TableName() const {
    return u"ibf_cache_store";
}

std::u16string CCacheStoreRecord::KeyColumn() const {
    return u"cs_key";
}
