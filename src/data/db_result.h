#pragma once

#include <memory>
#include <string>
#include <vector>

class CColumnNames;
class CRecord;
struct st_mysql;
struct st_mysql_res;

// A streamed result set. Owns the client library's result handle and releases it on destruction,
// which must happen before the next statement is sent on the same connection.
class CDbResult {
  public:
    CDbResult() = default;
    // The result of a statement sent on connection; an empty result when handle is null.
    CDbResult(struct st_mysql_res* handle, struct st_mysql* connection);
    CDbResult(CDbResult&& other) noexcept;
    CDbResult& operator=(CDbResult&& other) noexcept;
    CDbResult(const CDbResult&) = delete;
    CDbResult& operator=(const CDbResult&) = delete;
    ~CDbResult();

    explicit operator bool() const { return handle_ != nullptr; }

    // Fetches the next row into the record: binary large objects go to SetBinary, everything else
    // is decoded from UTF-8 and stored under the column's name (NULL gives the empty text).
    // False when there is no further row, or when fetching it failed (Error tells).
    bool FillNext(CRecord& record);
    // Reads the first row now, on the calling thread; FillNext hands it out first.
    void ReadAhead();
    // The client library's error number when the rows stopped before their end; 0 otherwise.
    unsigned Error() const { return error_; }

    void Release();

  private:
    struct Column {
        std::u16string name;
        bool binary = false;
        // The column's place in names_ (binary columns have none).
        std::size_t place = 0;
    };

    struct st_mysql_res* handle_ = nullptr;
    struct st_mysql* connection_ = nullptr;
    std::vector<Column> columns_;
    // The names of the text columns, shared by every record this result fills.
    std::shared_ptr<CColumnNames> names_;
    unsigned error_ = 0;
    // A row read ahead and not yet handed out (null: the rows ended, or fetching failed).
    bool read_ahead_ = false;
    char** ahead_row_ = nullptr;
};
