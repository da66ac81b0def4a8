#include "data/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace {

// How long a statement waits for another program holding the database (a second console).
constexpr int kBusyTimeoutMs = 2000;

}  // namespace

CSqliteDb::~CSqliteDb() {
    Close();
}

CSqliteDb::CSqliteDb(CSqliteDb&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CSqliteDb& CSqliteDb::operator=(CSqliteDb&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool CSqliteDb::Open(const std::filesystem::path& file) {
    Close();
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(
        file.c_str(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (result != SQLITE_OK) {
        // A handle comes back even on failure (for its message); it must be closed.
        sqlite3_close(handle);
        return false;
    }
    handle_ = handle;
    sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
    return true;
}

bool CSqliteDb::Exec(const char* statements) {
    return handle_ != nullptr &&
           sqlite3_exec(handle_, statements, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t CSqliteDb::LastInsertId() const {
    return handle_ != nullptr ? sqlite3_last_insert_rowid(handle_) : 0;
}

std::string CSqliteDb::Error() const {
    return handle_ != nullptr ? sqlite3_errmsg(handle_) : "not open";
}

void CSqliteDb::Close() {
    if (handle_ != nullptr) {
        sqlite3_close(handle_);
        handle_ = nullptr;
    }
}
