#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/history_entry.h"

// Which entries a history window asks for: every condition that is set must hold. Entries come
// newest first, at most limit of them (0: no limit), all older than before_id when it is set, so
// a window reads one page after another.
struct HistoryQuery {
    std::u16string operator_name;      // exact
    std::u16string table;              // exact
    std::u16string key;                // exact
    std::optional<std::time_t> from;   // inclusive
    std::optional<std::time_t> until;  // exclusive
    std::int64_t before_id = 0;
    int limit = 0;
};

// Where the entries of the history of changes are kept: the local file (CChangeHistory) or the
// site's own database (CSharedHistory). The recorder writes through it, the history window and
// whatever acts on an entry read through it.
class CHistoryStore {
  public:
    virtual ~CHistoryStore() = default;

    // Stores the entry and its changes together; the entry's id is set.
    virtual bool Append(HistoryEntry& entry) = 0;
    // The entries the query asks for, without their changes (columns is filled).
    virtual std::optional<std::vector<HistoryEntry>> Entries(const HistoryQuery& query) = 0;
    // The changed columns of one entry, in the order they were recorded.
    virtual std::optional<std::vector<HistoryChange>> Changes(std::int64_t entry_id) = 0;
    // One entry with its changes; nothing when it is not there or cannot be read.
    virtual std::optional<HistoryEntry> Entry(std::int64_t entry_id) = 0;
    // Removes the entries recorded before the moment with their changes.
    virtual bool Prune(std::time_t before) = 0;
    // The reason of the last failure.
    virtual const std::string& Error() const = 0;
    // Where the entries are kept, as a message names it.
    virtual std::string Where() const = 0;
};
