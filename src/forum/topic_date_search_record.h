#pragma once

#include <string>

#include "data/record.h"

// A search for the bulletin board's topics opened between two unix times, both included. The rows
// are CForumTopicRecord. It writes nothing: every statement but the select is empty, and so is
// the table name.
class CTopicDateSearchRecord : public CRecord {
  public:
    explicit CTopicDateSearchRecord(int start = 0, int end = 0);

    int Start() const { return GetInt(u"start"); }
    int End() const { return GetInt(u"end"); }

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;
};
