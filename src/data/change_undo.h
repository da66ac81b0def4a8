#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/edit_merge.h"
#include "data/history_entry.h"

class CDbConnection;
class CRecord;

// Takes one recorded change back through the table's own statements, after the same check for
// later changes that an editor's save makes: an update is reversed by writing back the old values
// of the columns it changed, an insert by deleting the row, a delete by inserting the row again
// with every recorded value and its own key, so that rows pointing at it find it again. The undo
// goes through the guarded writes (CGuardedWrite), so that a change another operator makes between
// the undo's read and its write is never lost, and it is recorded in the history like any change.
class CChangeUndo {
  public:
    enum class Result {
        kDone,
        kDoneWithoutSecret,  // a deleted row is back, without its password (never recorded)
        kNothing,            // the operator went back, or kept every stored value: nothing written
        kSecret,             // a password change: its values are never recorded
        kOtherSite,          // recorded on another server or database than the session's
        kUnknownTable,       // a table the console does not write
        kRowGone,            // the row to change back or delete is no longer there
        kKeyTaken,           // another row holds the deleted row's key now
        kFailed,             // a statement failed (the link, a refusal): nothing was written
        kUnknown,            // the link broke after the write was sent and the row cannot be read
    };
    struct Questions {
        // Columns changed since the recorded change that the undo would set to other values.
        std::function<ConflictChoice(const std::vector<ColumnConflict>& conflicts)> conflicts;
        // Before an inserted row is deleted, with the columns changed since it was inserted.
        std::function<bool(const std::vector<ColumnConflict>& changed_since)> confirm_delete;
        // Before an update is taken back, with the row as stored now; without it, no question.
        std::function<bool(const CRecord& stored)> confirm_update;
    };

    // The server and database the session writes to: entries of another site are refused.
    CChangeUndo(CDbConnection& db, std::u16string server, std::u16string database);

    Result Undo(const HistoryEntry& entry, const Questions& questions);

  private:
    // The row of the entry as stored now: kDone when it is there, else why the undo stops.
    Result ReadStored(const HistoryEntry& entry, std::int64_t key, std::unique_ptr<CRecord>& row);
    Result UndoUpdate(const HistoryEntry& entry, std::int64_t key, const Questions& questions,
                      int attempt = 0);
    Result UndoInsert(const HistoryEntry& entry, std::int64_t key, const Questions& questions);
    Result UndoDelete(const HistoryEntry& entry, std::int64_t key);

    CDbConnection& db_;
    std::u16string server_;
    std::u16string database_;
};
