/*
 * Supplies the select for topics, by the key tid instead of id, and leaves the writing statements
 * empty. The constructor stores the 64-bit key whole; only Tid narrows it.
 */
#include "forum/forum_topic_record.h"

#include "data/sql_format.h"

CForumTopicRecord::CForumTopicRecord(std::int64_t tid) {
    SetInt(u"tid", tid);
}

int CForumTopicRecord::Tid() const {
    // Going through uint32 drops the high half: 4294967301, which is 2^32 + 5, gives 5.
    return static_cast<int>(static_cast<std::uint32_t>(GetInt64(u"tid")));
}

std::u16string CForumTopicRecord::ColumnList() const {
    return std::u16string(kColumns);
}

// The column name is passed as well as the condition, since the key here is tid.
std::u16string CForumTopicRecord::SelectSql() const {
    return KeyedSelect(u"select " + std::u16string(kColumns) + u" from ibf_topics", u" where tid=",
                       u"tid");
}

std::u16string CForumTopicRecord::UpdateSql() const {
    return {};
}

std::u16string CForumTopicRecord::DeleteSql() const {
    return {};
}

std::u16string CForumTopicRecord::InsertSql() const {
    return {};
}

std::u16string CForumTopicRecord::TableName() const {
    return u"ibf_topics";
}

std::u16string CForumTopicRecord::KeyColumn() const {
    return u"tid";
}
