#include "data/column_lengths.h"

#include "data/db_connection.h"
#include "data/record.h"
#include "data/sql_format.h"

CColumnLengths CColumnLengths::Load(CDbConnection& connection, std::u16string_view table) {
    CColumnLengths lengths;
    const std::u16string statement = SqlFormat(
        u"select COLUMN_NAME as name, CHARACTER_MAXIMUM_LENGTH as length from "
        u"information_schema.COLUMNS where TABLE_SCHEMA=DATABASE() and TABLE_NAME='%s' and "
        u"DATA_TYPE in ('char','varchar')",
        {SqlEscape(table)});
    CRecordList<CRecord> rows;
    if (!connection.LoadRecordList(statement, rows)) {
        return lengths;
    }
    for (const CRecord& row : rows) {
        const int length = row.GetInt(u"length");
        if (length > 0) {
            lengths.lengths_.insert_or_assign(row.GetString(u"name"), length);
        }
    }
    return lengths;
}

int CColumnLengths::Of(std::u16string_view column) const {
    const auto found = lengths_.find(column);
    return found != lengths_.end() ? found->second : 0;
}
