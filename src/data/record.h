#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/column_names.h"

// One row of a table: text values by column name. Numbers are held as decimal text. The names are
// held once for all the records read from one result (CColumnNames); the values are the record's
// own.
// Each table class derives from it and produces its own statements; the record operations of
// CDbConnection work on any of them through this interface. A key of 0 means a new row, and for
// selects no key filter.
class CRecord {
  public:
    CRecord() = default;
    CRecord(const CRecord&) = default;
    CRecord& operator=(const CRecord&) = default;
    CRecord(CRecord&&) = default;
    CRecord& operator=(CRecord&&) = default;
    virtual ~CRecord() = default;

    // Binary large objects never reach the map unless a table class wants them.
    virtual void SetBinary(std::u16string_view name, const char* bytes, std::size_t length);

    virtual std::u16string ColumnList() const;
    // "select * from <table> where " unless the table class says otherwise.
    virtual std::u16string SelectSql() const;
    virtual std::u16string UpdateSql() const;
    virtual std::u16string DeleteSql() const;
    virtual std::u16string InsertSql() const;
    virtual std::u16string TableName() const;
    // The column that holds the row's key ("id" unless the table class says otherwise).
    virtual std::u16string KeyColumn() const;
    // True when the row as stored after an update may differ from the values the update wrote:
    // the select reads columns of other tables (a name by its id), or the server keeps a written
    // column in a form of its own (a time typed as free text). A line showing such a row is read
    // back after a save; any other is made from the values written.
    virtual bool StoredDiffersFromWritten() const { return false; }

    // The stored text, empty when the column was never set.
    std::u16string GetString(std::u16string_view name) const;
    void SetString(std::u16string_view name, std::u16string_view text);

    // The decimal integer at the start of the stored text (0 for an empty or non-numeric text).
    int GetInt(std::u16string_view name) const;
    std::int64_t GetInt64(std::u16string_view name) const;
    void SetInt(std::u16string_view name, std::int64_t value);

    bool HasColumn(std::u16string_view name) const;
    // Every column and its value, by name.
    std::map<std::u16string, std::u16string, std::less<>> Columns() const;

    // For the reader of a result: the record's values laid out in the order of names (the
    // record then shares them), or nothing when the record holds a column that names lacks (the
    // reader then sets each value by name). Values of columns the record held are kept.
    std::vector<std::u16string>* ValuesFor(const std::shared_ptr<CColumnNames>& names);
    // True when both records hold their names in one shared set.
    bool SharesNamesWith(const CRecord& other) const {
        return names_ != nullptr && names_ == other.names_;
    }

  protected:
    // A select statement, followed by the key clause and the key when the record has one (0
    // selects every row). The key is written from its integer value, never as stored text.
    std::u16string KeyedSelect(std::u16string_view select, std::u16string_view key_clause,
                               std::u16string_view key_column = u"id") const;

  private:
    std::shared_ptr<CColumnNames> names_;
    std::vector<std::u16string> values_;
};
