#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

// One entry of the bulletin board's cache table (ibf_cache_store), keyed by the text cs_key. An
// entry is saved by UpdateRecord, whose replace statement creates the row or replaces it. No
// operation deletes an entry: the delete statement is empty, so DeleteRecord refuses it.
class CCacheStoreRecord : public CRecord {
  public:
    explicit CCacheStoreRecord(std::u16string_view key = {});

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string KeyColumn() const override;
    std::u16string TableName() const override;
};
