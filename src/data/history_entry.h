#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One column of a recorded change. A secret column (a password) is recorded as changed, never
// with its values.
struct HistoryChange {
    std::u16string column;
    std::u16string old_value;
    std::u16string new_value;
    bool secret = false;
};

// One statement the console sent that inserted, updated or deleted one row.
struct HistoryEntry {
    enum class Action { kInsert, kUpdate, kDelete };

    std::int64_t id = 0;  // the history's own number, given when it is stored
    // "yyyy-mm-dd hh:mm:ss" in UTC; for an entry without an offset (written by an earlier
    // version) its writer's local clock, of a zone nobody recorded (see CHistoryTime).
    std::u16string time;
    // Minutes east of UTC of the writer's clock when he made the change.
    std::optional<int> offset;
    std::u16string operator_name;
    std::u16string machine;  // the host name of the computer the change was made on
    std::u16string server;
    std::u16string database;
    std::u16string table;
    std::u16string key;
    Action action = Action::kUpdate;
    std::vector<HistoryChange> changes;
    // The changed columns' names, as a list shows them (filled when entries are read).
    std::u16string columns;
};

// The word an entry's action is stored as: "insert", "update" or "delete".
inline std::u16string HistoryActionText(HistoryEntry::Action action) {
    switch (action) {
        case HistoryEntry::Action::kInsert:
            return u"insert";
        case HistoryEntry::Action::kDelete:
            return u"delete";
        case HistoryEntry::Action::kUpdate:
            break;
    }
    return u"update";
}

inline HistoryEntry::Action HistoryActionOf(std::u16string_view text) {
    if (text == u"insert") {
        return HistoryEntry::Action::kInsert;
    }
    if (text == u"delete") {
        return HistoryEntry::Action::kDelete;
    }
    return HistoryEntry::Action::kUpdate;
}
