/*
 * Runs one prepared statement: values are bound, Step moves to the next row, and the column
 * readers take from the row it stands on. A statement that could not be prepared leaves the handle
 * null, and binding and stepping then return false. The column readers do not test the handle, so
 * they belong after a Step that returned true.
 */
#include "data/sqlite_statement.h"

#include <sqlite3.h>

#include "data/utf.h"

CSqliteStatement::CSqliteStatement(sqlite3* db, std::string_view sql) {
    if (db == nullptr || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &handle_,
                                            nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle_);
        handle_ = nullptr;
    }
}

CSqliteStatement::~CSqliteStatement() {
    sqlite3_finalize(handle_);
}

bool CSqliteStatement::Bind(int index, std::u16string_view text) {
    const std::string bytes = ToUtf8(text);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which end with this function.
    return handle_ != nullptr && sqlite3_bind_text64(handle_, index, bytes.data(), bytes.size(),
                                                     SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool CSqliteStatement::Bind(int index, std::int64_t value) {
    return handle_ != nullptr && sqlite3_bind_int64(handle_, index, value) == SQLITE_OK;
}

bool CSqliteStatement::BindNull(int index) {
    return handle_ != nullptr && sqlite3_bind_null(handle_, index) == SQLITE_OK;
}

bool CSqliteStatement::Step() {
    // SQLite would start a finished statement over if it were stepped again.
    if (handle_ == nullptr || done_) {
        return false;
    }
    const int result = sqlite3_step(handle_);
    if (result == SQLITE_ROW) {
        return true;
    }
    // An error also returns false but leaves Done() false, which tells it from the end of the
    // rows.
    done_ = result == SQLITE_DONE;
    return false;
}

std::u16string CSqliteStatement::Text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    if (bytes == nullptr) {
        return {};
    }
    return FromUtf8(bytes, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

std::int64_t CSqliteStatement::Int(int column) const {
    return sqlite3_column_int64(handle_, column);
}

bool CSqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}
