#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/history_entry.h"
#include "data/history_store.h"
#include "data/sqlite_db.h"

// The local history of changes: a SQLite file under the user's state folder, readable by its
// owner only. Each entry is one changed row; its columns' old and new values are kept with it.
class CChangeHistory : public CHistoryStore {
  public:
    // $VENLORA_STATE_DIR, else $XDG_STATE_HOME/venlora, else ~/.local/state/venlora.
    static std::filesystem::path Directory();
    static std::filesystem::path DefaultFile();

    // Opens (creating the folder owner-only and the file mode 0600) the history file. False, with
    // Error set, when it cannot be opened or made ready.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return static_cast<bool>(db_); }
    const std::string& Error() const override { return error_; }
    std::string Where() const override { return file_.string(); }

    // Stores the entry and its changes in one transaction; the entry's id is set.
    bool Append(HistoryEntry& entry) override;
    std::optional<std::vector<HistoryEntry>> Entries(const HistoryQuery& query) override;
    // Every entry, newest first, without their changes.
    std::optional<std::vector<HistoryEntry>> Entries() { return Entries(HistoryQuery{}); }
    std::optional<std::vector<HistoryChange>> Changes(std::int64_t entry_id) override;
    std::optional<HistoryEntry> Entry(std::int64_t entry_id) override;
    bool Prune(std::time_t before) override;

  private:
    bool Fail(const std::string& what);
    // Adds what a file written by an earlier version lacks (the machine column).
    bool Upgrade();

    CSqliteDb db_;
    std::filesystem::path file_;
    std::string error_;
};
