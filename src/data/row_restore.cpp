/*
 * Builds the text of an insert from a deleted row's recorded changes; running it is left to the
 * caller. The table's present columns are read first into a map of name to kind, and each recorded
 * change is looked up there to decide whether it is written quoted, as NULL, or not at all. Names
 * and values are separate lists matched by position, so both must grow together.
 */
#include "data/row_restore.h"

#include <map>

#include "data/db_connection.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kColumnsSql =
    u"select COLUMN_NAME as name,DATA_TYPE as type,IS_NULLABLE as nullable from "
    u"information_schema.COLUMNS where TABLE_SCHEMA=DATABASE() and TABLE_NAME='%s' order by "
    u"ORDINAL_POSITION";

struct ColumnKind {
    bool text = false;
    bool nullable = false;
};

bool IsTextType(std::u16string_view type) {
    for (const std::u16string_view text :
         {u"char", u"varchar", u"tinytext", u"text", u"mediumtext", u"longtext", u"enum", u"set"}) {
        if (type == text) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::u16string> RestoreInsertSql(CDbConnection& db, std::u16string_view table,
                                               std::u16string_view key_column, std::int64_t key,
                                               const std::vector<HistoryChange>& recorded) {
    std::map<std::u16string, ColumnKind, std::less<>> columns;
    {
        CDbResult result = db.Query(SqlFormat(kColumnsSql, {SqlEscape(table)}));
        if (!result) {
            return std::nullopt;
        }
        CRecord row;
        while (result.FillNext(row)) {
            columns[row.GetString(u"name")] = ColumnKind{IsTextType(row.GetString(u"type")),
                                                         row.GetString(u"nullable") == u"YES"};
        }
        // The loop also ends when a read fails, so the error is checked before the columns are
        // used; a partial list would silently drop recorded values.
        const unsigned error = result.Error();
        result.Release();
        if (error != 0) {
            db.NoteFailure(error);
            return std::nullopt;
        }
    }
    if (columns.empty()) {
        return std::nullopt;
    }
    std::u16string names = u"`" + std::u16string(key_column) + u"`";
    std::u16string values = IntToText(key);
    for (const HistoryChange& change : recorded) {
        const auto column = columns.find(change.column);
        // The key already leads both lists; taking it again from the record would name its column
        // twice.
        if (change.secret || change.column == key_column || column == columns.end()) {
            continue;
        }
        std::u16string value;
        // An empty old value becomes '' in a varchar and NULL in a nullable int, and is skipped
        // for an int that is not nullable.
        if (!change.old_value.empty() || column->second.text) {
            value = u"'" + SqlEscape(change.old_value) + u"'";
        } else if (column->second.nullable) {
            value = u"NULL";
        } else {
            continue;
        }
        names += u",`" + change.column + u"`";
        values += u"," + value;
    }
    return u"insert into " + std::u16string(table) + u"(" + names + u") values(" + values + u")";
}
