/*
 * Reverses one recorded change on the database row it came from and reports how that ended as a
 * Result. Undo checks the entry's site, key and table, then branches on the recorded action. Each
 * branch reads the row as it is now, compares or rebuilds it from the entry's old and new values,
 * and hands the write to CGuardedWrite, whose outcome FromOutcome translates. Nothing is kept
 * between calls beyond the connection and the site's names, so every undo starts from a new read.
 */
#include "data/change_undo.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "data/db_connection.h"
#include "data/guarded_write.h"
#include "data/record.h"
#include "data/row_restore.h"
#include "data/table_registry.h"
#include "data/utf.h"

namespace {

bool HasSecret(const HistoryEntry& entry) {
    return std::any_of(entry.changes.begin(), entry.changes.end(),
                       [](const HistoryChange& change) { return change.secret; });
}

// A key as the history holds it: decimal digits, nothing else.
bool ParseKey(const std::u16string& text, std::int64_t& key) {
    // Eighteen digits at most stay below the 64-bit limit of about 9.22e18, so the sum below
    // cannot overflow; a longer key is refused even where it would fit.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    key = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        // "407" builds up as 4, 40, 407; leading zeros are accepted, so "007" gives 7.
        key = key * 10 + (c - u'0');
    }
    // Zero counts as no key, so "000" is refused as well.
    return key != 0;
}

// Writes of one undo: the first, and one more each time the row changed again in between.
constexpr int kWriteAttempts = 3;

// The three outcomes that end in kFailed have no Result of their own. UndoUpdate retries kChanged
// and UndoDelete looks closer at kRefused before calling this.
CChangeUndo::Result FromOutcome(CGuardedWrite::Outcome outcome) {
    using Result = CChangeUndo::Result;
    switch (outcome) {
        case CGuardedWrite::Outcome::kSaved:
            return Result::kDone;
        case CGuardedWrite::Outcome::kNothing:
            return Result::kNothing;
        case CGuardedWrite::Outcome::kGone:
            return Result::kRowGone;
        case CGuardedWrite::Outcome::kUnknown:
            return Result::kUnknown;
        case CGuardedWrite::Outcome::kChanged:
        case CGuardedWrite::Outcome::kRefused:
        case CGuardedWrite::Outcome::kNotSaved:
            break;
    }
    return Result::kFailed;
}

}  // namespace

CChangeUndo::CChangeUndo(CDbConnection& db, std::u16string server, std::u16string database)
    : db_(db), server_(std::move(server)), database_(std::move(database)) {}

CChangeUndo::Result CChangeUndo::Undo(const HistoryEntry& entry, const Questions& questions) {
    // Comes first because the same table and key may well exist at another site, where they would
    // name an unrelated row.
    if (entry.server != server_ || entry.database != database_) {
        return Result::kOtherSite;
    }
    std::int64_t key = 0;
    // A malformed key gives the same result as an unknown table. The record made here is thrown
    // away; the branches use what Make returns without a null check, relying on this test.
    if (!ParseKey(entry.key, key) || CTableRegistry::Make(entry.table, key) == nullptr) {
        return Result::kUnknownTable;
    }
    switch (entry.action) {
        case HistoryEntry::Action::kUpdate:
            // The old value of a password was never recorded.
            return HasSecret(entry) ? Result::kSecret : UndoUpdate(entry, key, questions);
        case HistoryEntry::Action::kInsert:
            return UndoInsert(entry, key, questions);
        case HistoryEntry::Action::kDelete:
            break;
    }
    return UndoDelete(entry, key);
}

CChangeUndo::Result CChangeUndo::ReadStored(const HistoryEntry& entry, std::int64_t key,
                                            std::unique_ptr<CRecord>& row) {
    // Assigned before the lookup, so the caller gets a record even on failure, but its values
    // count only after kDone.
    row = CTableRegistry::Make(entry.table, key);
    switch (db_.FindRecord(*row)) {
        case CDbConnection::Lookup::kFound:
            return Result::kDone;
        case CDbConnection::Lookup::kMissing:
            return Result::kRowGone;
        case CDbConnection::Lookup::kFailed:
            break;
    }
    return Result::kFailed;
}

CChangeUndo::Result CChangeUndo::UndoUpdate(const HistoryEntry& entry, std::int64_t key,
                                            const Questions& questions, int attempt) {
    std::unique_ptr<CRecord> stored;
    if (const Result read = ReadStored(entry, key, stored); read != Result::kDone) {
        return read;
    }
    // Asked on the first pass alone; a retry goes straight to the conflict check, which runs anew
    // each time.
    if (attempt == 0 && questions.confirm_update && !questions.confirm_update(*stored)) {
        return Result::kNothing;
    }
    // As if an editor had opened the row as the change left it and typed the old values back.
    CRecord opened;
    // These two hold just the recorded columns, while written is the whole stored row with the old
    // values laid over it. For a change from A to B, a stored B gives way to A without a question;
    // a stored C is a conflict, since someone set it after the recorded change.
    CRecord edited;
    std::unique_ptr<CRecord> written = CTableRegistry::Make(entry.table, key);
    *written = *stored;
    for (const HistoryChange& change : entry.changes) {
        opened.SetString(change.column, change.new_value);
        edited.SetString(change.column, change.old_value);
        written->SetString(change.column, change.old_value);
    }
    const std::vector<ColumnConflict> conflicts =
        CEditMerge(opened, edited).Conflicts(*stored, *written);
    if (!conflicts.empty()) {
        // Without a callback a conflict ends the undo, so a later change is not overwritten
        // unasked.
        switch (questions.conflicts ? questions.conflicts(conflicts) : ConflictChoice::kBack) {
            case ConflictChoice::kKeepMine:
                break;
            case ConflictChoice::kTakeTheirs:
                CEditMerge::TakeTheirs(conflicts, *written);
                break;
            case ConflictChoice::kBack:
                return Result::kNothing;
        }
    }
    // Reached with equal rows when the old values are already back, or when taking theirs restored
    // every difference.
    if (written->Columns() == stored->Columns()) {
        return Result::kNothing;
    }
    std::unique_ptr<CRecord> now = CTableRegistry::Make(entry.table, key);
    const CGuardedWrite::Outcome outcome = CGuardedWrite::Update(db_, *stored, *written, *now);
    if (outcome == CGuardedWrite::Outcome::kChanged && attempt < kWriteAttempts) {
        // Changed again between the read and the write: the question is asked of the row as it
        // is now.
        return UndoUpdate(entry, key, questions, attempt + 1);
    }
    return FromOutcome(outcome);
}

CChangeUndo::Result CChangeUndo::UndoInsert(const HistoryEntry& entry, std::int64_t key,
                                            const Questions& questions) {
    std::unique_ptr<CRecord> stored;
    if (const Result read = ReadStored(entry, key, stored); read != Result::kDone) {
        return read;
    }
    std::vector<ColumnConflict> changed_since;
    for (const HistoryChange& change : entry.changes) {
        // Secret columns have no recorded value to compare with, and a column the stored row lacks
        // cannot be judged.
        if (!change.secret && stored->HasColumn(change.column) &&
            stored->GetString(change.column) != change.new_value) {
            changed_since.push_back(ColumnConflict{
                change.column, change.new_value, stored->GetString(change.column), {}});
        }
    }
    // A missing callback means no here, unlike confirm_update, because the whole row would go. The
    // question is put even when changed_since is empty.
    if (!questions.confirm_delete || !questions.confirm_delete(changed_since)) {
        return Result::kNothing;
    }
    // There is no retry: a row that changed after the read gives kFailed, and a new undo shows the
    // operator its current values.
    return FromOutcome(CGuardedWrite::Delete(db_, *stored));
}

CChangeUndo::Result CChangeUndo::UndoDelete(const HistoryEntry& entry, std::int64_t key) {
    std::unique_ptr<CRecord> row = CTableRegistry::Make(entry.table, key);
    // Here the lookup has to miss: a row found means the key is in use again.
    switch (db_.FindRecord(*row)) {
        case CDbConnection::Lookup::kFound:
            return Result::kKeyTaken;
        case CDbConnection::Lookup::kMissing:
            break;
        case CDbConnection::Lookup::kFailed:
            return Result::kFailed;
    }
    // Starts from a new record, so nothing the lookup may have left in the first one reaches the
    // insert.
    row = CTableRegistry::Make(entry.table, key);
    for (const HistoryChange& change : entry.changes) {
        // A password was never recorded: the row comes back without one.
        if (!change.secret) {
            row->SetString(change.column, change.old_value);
        }
    }
    // Set after the loop, so the checked key wins over whatever the changes hold for that column.
    row->SetInt(row->KeyColumn(), key);
    // Every recorded value goes back, also those the table's own insert would stamp anew.
    const std::optional<std::u16string> insert =
        RestoreInsertSql(db_, entry.table, row->KeyColumn(), key, entry.changes);
    if (!insert) {
        return Result::kFailed;
    }
    int id = 0;
    const CGuardedWrite::Outcome outcome = CGuardedWrite::Insert(db_, *row, id, *insert);
    // A second lookup tells the two cases apart; if that lookup fails too, the result is kFailed.
    if (outcome == CGuardedWrite::Outcome::kRefused) {
        // Taken between the read and the insert, or refused.
        return db_.FindRecord(*row) == CDbConnection::Lookup::kFound ? Result::kKeyTaken
                                                                     : Result::kFailed;
    }
    const Result result = FromOutcome(outcome);
    // The missing password is reported only once the row is really back; other results pass
    // through unchanged.
    return result == Result::kDone && HasSecret(entry) ? Result::kDoneWithoutSecret : result;
}
