/*
 * Builds the select for topics whose start_date lies between two unix times, which the record
 * carries as its integer columns start and end. SQL's between includes both ends, and a start
 * later than the end matches nothing.
 */
#include "forum/topic_date_search_record.h"

#include "data/sql_format.h"
#include "forum/forum_topic_record.h"
#include "forum/statement_values.h"

CTopicDateSearchRecord::CTopicDateSearchRecord(int start, int end) {
    SetInt(u"start", start);
    SetInt(u"end", end);
}

std::u16string CTopicDateSearchRecord::ColumnList() const {
    return {};
}

std::u16string CTopicDateSearchRecord::SelectSql() const {
    // The column list becomes part of the format string, so a "%" in it would be read as a
    // placeholder.
    const std::u16string format = u"select " + std::u16string(CForumTopicRecord::kColumns) +
                                  u" from ibf_topics where start_date between %d and %d";
    return SqlFormat(format,
                     {forum_sql::IntValue(*this, u"start"), forum_sql::IntValue(*this, u"end")});
}

std::u16string CTopicDateSearchRecord::UpdateSql() const {
    return {};
}

std::u16string CTopicDateSearchRecord::DeleteSql() const {
    return {};
}

std::u16string CTopicDateSearchRecord::InsertSql() const {
    return {};
}

std::u16string CTopicDateSearchRecord::TableName() const {
    return {};
}
