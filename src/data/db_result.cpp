/*
 * Walks a MySQL result row by row and copies each row into the caller's CRecord. The constructor
 * works out once which columns are binary and where each text column's value goes; FillNext then
 * follows that plan for each row. ReadAhead can fetch one row early, which stays parked in the
 * object until FillNext hands it out. The client handle has one owner at a time: a move empties
 * the source, and Release frees the handle.
 */
#include "data/db_result.h"

#include <mysql.h>

#include <utility>

#include "data/column_names.h"
#include "data/record.h"
#include "data/utf.h"

CDbResult::CDbResult(MYSQL_RES* handle, MYSQL* connection)
    : handle_(handle), connection_(connection) {
    // Without a handle there are no columns and no shared names; FillNext checks the handle first
    // and returns false before it would use them.
    if (handle_ == nullptr) {
        return;
    }
    const unsigned count = mysql_num_fields(handle_);
    const MYSQL_FIELD* fields = mysql_fetch_fields(handle_);
    columns_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const bool blob =
            fields[i].type == MYSQL_TYPE_BLOB || fields[i].type == MYSQL_TYPE_TINY_BLOB ||
            fields[i].type == MYSQL_TYPE_MEDIUM_BLOB || fields[i].type == MYSQL_TYPE_LONG_BLOB;
        // TEXT columns arrive with the BLOB type too; only true binary ones carry the binary
        // character set number 63.
        const bool binary =
            blob && (fields[i].flags & BINARY_FLAG) != 0 && fields[i].charsetnr == 63;
        columns_.push_back(Column{FromNarrow(fields[i].name), binary});
    }
    names_ = std::make_shared<CColumnNames>();
    for (Column& column : columns_) {
        if (!column.binary) {
            // Text columns of the same name share one place. For id, name, id the third column
            // gets the first one's place, and as FillNext writes from left to right, the third
            // value is the one that stays.
            column.place = names_->Find(column.name);
            if (column.place == CColumnNames::kMissing) {
                column.place = names_->Add(column.name);
            }
        }
    }
}

// The source gives up its handle, otherwise both destructors would free the same result.
CDbResult::CDbResult(CDbResult&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      connection_(std::exchange(other.connection_, nullptr)),
      columns_(std::move(other.columns_)),
      names_(std::move(other.names_)),
      error_(std::exchange(other.error_, 0)),
      read_ahead_(std::exchange(other.read_ahead_, false)),
      ahead_row_(std::exchange(other.ahead_row_, nullptr)) {}

CDbResult& CDbResult::operator=(CDbResult&& other) noexcept {
    if (this != &other) {
        // The result held so far is freed before its handle is overwritten, or it would leak.
        Release();
        handle_ = std::exchange(other.handle_, nullptr);
        connection_ = std::exchange(other.connection_, nullptr);
        columns_ = std::move(other.columns_);
        names_ = std::move(other.names_);
        error_ = std::exchange(other.error_, 0);
        read_ahead_ = std::exchange(other.read_ahead_, false);
        ahead_row_ = std::exchange(other.ahead_row_, nullptr);
    }
    return *this;
}

CDbResult::~CDbResult() {
    Release();
}

// May be called repeatedly, and the destructor calls it again. The parked row points into memory
// owned by the result, so it is dropped together with the handle; error_ is left as it was.
void CDbResult::Release() {
    if (handle_ != nullptr) {
        mysql_free_result(handle_);
        handle_ = nullptr;
    }
    read_ahead_ = false;
    ahead_row_ = nullptr;
}

void CDbResult::ReadAhead() {
    if (handle_ == nullptr || read_ahead_) {
        return;
    }
    ahead_row_ = mysql_fetch_row(handle_);
    // Set even when the fetch gave null, so that FillNext can tell an end already seen from a row
    // not fetched yet.
    read_ahead_ = true;
}

bool CDbResult::FillNext(CRecord& record) {
    if (handle_ == nullptr) {
        return false;
    }
    MYSQL_ROW row = read_ahead_ ? ahead_row_ : mysql_fetch_row(handle_);
    read_ahead_ = false;
    ahead_row_ = nullptr;
    if (row == nullptr) {
        // The end of the rows, or a link that broke on the way (an unbuffered result reads from
        // the network as it goes).
        error_ = connection_ != nullptr ? mysql_errno(connection_) : 0;
        return false;
    }
    // The lengths belong to the row fetched last. That also holds for a parked row, because
    // ReadAhead fetches no second one while it waits. They are needed because a value may contain
    // zero bytes.
    const unsigned long* lengths = mysql_fetch_lengths(handle_);
    // Usually the record takes the result's shared names and each value goes to its place; a
    // record holding a column of its own outside the result is filled by name instead.
    if (std::vector<std::u16string>* values = record.ValuesFor(names_)) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column& column = columns_[i];
            const std::size_t length = lengths != nullptr ? lengths[i] : 0;
            if (column.binary) {
                record.SetBinary(column.name, row[i], row[i] != nullptr ? length : 0);
            } else if (row[i] == nullptr) {
                (*values)[column.place].clear();
            } else {
                AssignUtf8((*values)[column.place], row[i], length);
            }
        }
        return true;
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        const std::size_t length = lengths != nullptr ? lengths[i] : 0;
        if (column.binary) {
            record.SetBinary(column.name, row[i], row[i] != nullptr ? length : 0);
        } else if (row[i] == nullptr) {
            record.SetString(column.name, std::u16string_view());
        } else {
            record.SetString(column.name, FromUtf8(row[i], length));
        }
    }
    return true;
}
