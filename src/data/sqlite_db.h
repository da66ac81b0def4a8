#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

// One open SQLite database file, closed on destruction.
class CSqliteDb {
  public:
    CSqliteDb() = default;
    ~CSqliteDb();
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;
    CSqliteDb(CSqliteDb&& other) noexcept;
    CSqliteDb& operator=(CSqliteDb&& other) noexcept;

    // Opens the file, creating it when it does not exist. A busy database is waited for a short
    // while, never forever.
    bool Open(const std::filesystem::path& file);
    explicit operator bool() const { return handle_ != nullptr; }
    sqlite3* Handle() const { return handle_; }

    // Runs statements without results (schema, transactions).
    bool Exec(const char* statements);
    std::int64_t LastInsertId() const;
    // The library's message for the last failure.
    std::string Error() const;

    void Close();

  private:
    sqlite3* handle_ = nullptr;
};
