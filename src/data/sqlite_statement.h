#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized on destruction. Text goes in and out as UTF-16 and is
// stored as UTF-8; values are always bound, never written into the statement text.
class CSqliteStatement {
  public:
    CSqliteStatement(sqlite3* db, std::string_view sql);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Parameters count from 1.
    bool Bind(int index, std::u16string_view text);
    bool Bind(int index, std::int64_t value);
    bool BindNull(int index);

    // True while a row is available; Done tells whether the statement ran to its end.
    bool Step();
    bool Done() const { return done_; }

    // Columns count from 0.
    std::u16string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

  private:
    sqlite3_stmt* handle_ = nullptr;
    bool done_ = false;
};
