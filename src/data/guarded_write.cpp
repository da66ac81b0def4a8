#include "data/guarded_write.h"

#include <mysqld_error.h>

#include "data/db_connection.h"
#include "data/history_recorder.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

using Outcome = CGuardedWrite::Outcome;

std::u16string Quoted(std::u16string_view column) {
    return u"`" + std::u16string(column) + u"`";
}

std::u16string Text(const CDbConnection& db, std::u16string_view expression) {
    // The column as the connection reads it: converted to its character set, NULL as empty.
    // A link not yet opened talks utf8mb4 once it is.
    std::string character_set = db.CharacterSet();
    if (character_set.empty()) {
        character_set = "utf8mb4";
    }
    return u"binary convert(ifnull(" + std::u16string(expression) + u",'') using " +
           FromNarrow(character_set) + u")";
}

// The conjunction of the clauses ("1" when there are none).
std::u16string AllOf(const std::vector<std::u16string>& clauses) {
    std::u16string joined;
    for (const std::u16string& clause : clauses) {
        joined += (joined.empty() ? u"" : u" and ") + clause;
    }
    return joined.empty() ? u"1" : joined;
}

void RecordUpdate(const CRecord& opened, const CRecord& mine,
                  const std::vector<ColumnValue>& written) {
    if (!CHistoryRecorder::Active()) {
        return;
    }
    CRecord before;
    CRecord after;
    for (const ColumnValue& value : written) {
        before.SetString(value.column, opened.GetString(value.column));
        after.SetString(value.column, mine.GetString(value.column));
    }
    CHistoryRecorder::RecordUpdate(mine.TableName(), mine.GetString(mine.KeyColumn()), before,
                                   after);
}

void RecordInsert(const CRecord& row, int given) {
    if (!CHistoryRecorder::Active()) {
        return;
    }
    // A key the server gave, else the one the row brought (a text key).
    CRecord written = row;
    if (given != 0) {
        written.SetInt(row.KeyColumn(), given);
    }
    CHistoryRecorder::RecordInsert(row.TableName(), written.GetString(row.KeyColumn()), written);
}

// After a write that did not go through its check (or that another transaction beat): stored
// reads the row as it is now, for the conflict question; unreadable is the outcome when the row
// cannot be read.
Outcome RowAsItIsNow(CDbConnection& db, CRecord& stored, Outcome unreadable) {
    switch (db.FindRecord(stored)) {
        case CDbConnection::Lookup::kFound:
            return Outcome::kChanged;
        case CDbConnection::Lookup::kMissing:
            return Outcome::kGone;
        case CDbConnection::Lookup::kFailed:
            break;
    }
    return unreadable;
}

// After an update's answer was lost: which of the row's states the server holds now.
Outcome AfterLostUpdate(CDbConnection& db, const UpdateParts& parts, const CRecord& opened,
                        const CRecord& mine, const std::vector<ColumnValue>& written,
                        CRecord& stored) {
    std::vector<std::u16string> holds_mine;
    std::vector<std::u16string> holds_opened;
    for (const ColumnValue& value : written) {
        holds_mine.push_back(CGuardedWrite::HoldsWritten(db, value.column, value.expression));
        holds_opened.push_back(
            CGuardedWrite::HoldsAsRead(db, value.column, opened.GetString(value.column)));
    }
    CRecord row;
    switch (db.FindRow(u"select (" + AllOf(holds_mine) + u") as mine,(" + AllOf(holds_opened) +
                           u") as opened from " + mine.TableName() + u" where " + parts.condition,
                       row)) {
        case CDbConnection::Lookup::kFound:
            break;
        case CDbConnection::Lookup::kMissing:
            return Outcome::kGone;
        case CDbConnection::Lookup::kFailed:
            return Outcome::kUnknown;
    }
    if (row.GetInt(u"mine") == 1) {
        RecordUpdate(opened, mine, written);
        return Outcome::kSaved;
    }
    if (row.GetInt(u"opened") == 1) {
        return Outcome::kNotSaved;
    }
    return RowAsItIsNow(db, stored, Outcome::kUnknown);
}

// Whether the row of the record's key is there; nothing when the server cannot be asked.
std::optional<bool> RowExists(CDbConnection& db, const CRecord& record) {
    const std::u16string key = Quoted(record.KeyColumn());
    CRecord row;
    switch (db.FindRow(u"select " + key + u" from " + record.TableName() + u" where " + key +
                           u"='" + SqlEscape(record.GetString(record.KeyColumn())) + u"'",
                       row)) {
        case CDbConnection::Lookup::kFound:
            return true;
        case CDbConnection::Lookup::kMissing:
            return false;
        case CDbConnection::Lookup::kFailed:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::u16string CGuardedWrite::HoldsAsRead(const CDbConnection& db, std::u16string_view column,
                                          std::u16string_view read) {
    return Text(db, Quoted(column)) + u"=binary '" + SqlEscape(read) + u"'";
}

std::u16string CGuardedWrite::HoldsWritten(const CDbConnection& db, std::u16string_view column,
                                           std::u16string_view expression) {
    return u"(" + Text(db, Quoted(column)) + u"=" + Text(db, expression) + u" or " +
           Quoted(column) + u"<=>" + std::u16string(expression) + u")";
}

std::vector<ColumnValue> CGuardedWrite::ChangedValues(const CRecord& opened, const CRecord& mine) {
    std::vector<ColumnValue> changed;
    const std::optional<UpdateParts> parts = SplitUpdate(mine.UpdateSql());
    if (!parts) {
        return changed;
    }
    for (const ColumnValue& value : parts->values) {
        if (mine.GetString(value.column) != opened.GetString(value.column)) {
            changed.push_back(value);
        }
    }
    return changed;
}

CGuardedWrite::Outcome CGuardedWrite::Update(CDbConnection& db, const CRecord& opened,
                                             const CRecord& mine, CRecord& stored) {
    const std::optional<UpdateParts> parts = SplitUpdate(mine.UpdateSql());
    if (!parts) {
        // A table whose statement stores the whole row its own way.
        return db.UpdateRecord(mine, &opened) ? Outcome::kSaved : Outcome::kRefused;
    }
    const std::vector<ColumnValue> written = ChangedValues(opened, mine);
    if (written.empty()) {
        return Outcome::kNothing;
    }
    std::u16string statement = parts->head;
    std::vector<std::u16string> guards;
    for (const ColumnValue& value : written) {
        if (&value != &written.front()) {
            statement += u',';
        }
        statement += Quoted(value.column) + u"=" + value.expression;
        guards.push_back(HoldsAsRead(db, value.column, opened.GetString(value.column)));
    }
    statement += u" where " + parts->condition + u" and " + AllOf(guards);
    // Sent once more, on a new link, when the link broke and the row shows it was not carried
    // out: the check in the statement keeps a second one from writing over anything.
    for (int sent = 0;; ++sent) {
        const bool again = sent == 0;
        switch (db.Write(statement, CDbConnection::LinkCheck::kNone)) {
            case CDbConnection::WriteResult::kDone:
                break;
            case CDbConnection::WriteResult::kRefused:
                if (db.LastError() == ER_LOCK_DEADLOCK) {
                    // Another transaction (on a cluster, a write on another node at the same
                    // moment) was first: nothing was written, and the row as it is now decides.
                    // A lock held too long (a lock wait time-out) is said as it is.
                    return RowAsItIsNow(db, stored, Outcome::kRefused);
                }
                return Outcome::kRefused;
            case CDbConnection::WriteResult::kNoLink:
                return Outcome::kNotSaved;
            case CDbConnection::WriteResult::kNotSent:
                if (again) {
                    continue;
                }
                return Outcome::kNotSaved;
            case CDbConnection::WriteResult::kAnswerLost: {
                const Outcome outcome = AfterLostUpdate(db, *parts, opened, mine, written, stored);
                if (outcome == Outcome::kNotSaved && again) {
                    continue;
                }
                return outcome;
            }
            case CDbConnection::WriteResult::kNoAnswer:
                return Outcome::kUnknown;
        }
        break;
    }
    // The rows matched, whether or not a value changed (the link reports found rows).
    if (db.AffectedRows() > 0) {
        RecordUpdate(opened, mine, written);
        return Outcome::kSaved;
    }
    // Nothing was written (the check held it back); a row that cannot be read says no more.
    return RowAsItIsNow(db, stored, Outcome::kNotSaved);
}

std::optional<int> CGuardedWrite::FindInserted(CDbConnection& db, const CRecord& row,
                                               std::u16string_view statement) {
    const std::optional<std::vector<ColumnValue>> values = SplitInsert(statement);
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::u16string> holds;
    for (const ColumnValue& value : *values) {
        // What the server works out itself (the time of the insert) cannot be looked for.
        if (IsLiteral(value.expression)) {
            holds.push_back(HoldsWritten(db, value.column, value.expression));
        }
    }
    const std::u16string key = Quoted(row.KeyColumn());
    CRecord found;
    switch (db.FindRow(u"select " + key + u" as k from " + row.TableName() + u" where " +
                           AllOf(holds) + u" order by " + key + u" desc limit 1",
                       found)) {
        case CDbConnection::Lookup::kFound:
            return found.GetInt(u"k");
        case CDbConnection::Lookup::kMissing:
            return 0;
        case CDbConnection::Lookup::kFailed:
            break;
    }
    return std::nullopt;
}

CGuardedWrite::Outcome CGuardedWrite::Insert(CDbConnection& db, const CRecord& row, int& id,
                                             std::optional<std::u16string> statement) {
    const std::u16string insert = statement ? *statement : row.InsertSql();
    if (insert.empty()) {
        return Outcome::kRefused;
    }
    // As an update: sent once more when the link broke and no row holds what it wrote.
    for (int sent = 0;; ++sent) {
        const bool again = sent == 0;
        switch (db.Write(insert, CDbConnection::LinkCheck::kNone)) {
            case CDbConnection::WriteResult::kDone: {
                const int given = db.InsertId();
                RecordInsert(row, given);
                if (given != 0) {
                    id = given;
                }
                return Outcome::kSaved;
            }
            case CDbConnection::WriteResult::kRefused:
                return Outcome::kRefused;
            case CDbConnection::WriteResult::kNoLink:
                return Outcome::kNotSaved;
            case CDbConnection::WriteResult::kNotSent:
                if (again) {
                    continue;
                }
                return Outcome::kNotSaved;
            case CDbConnection::WriteResult::kNoAnswer:
                return Outcome::kUnknown;
            case CDbConnection::WriteResult::kAnswerLost:
                break;
        }
        const std::optional<int> found = FindInserted(db, row, insert);
        if (!found) {
            return Outcome::kUnknown;
        }
        if (*found == 0) {
            if (again) {
                continue;
            }
            return Outcome::kNotSaved;
        }
        RecordInsert(row, *found);
        id = *found;
        return Outcome::kSaved;
    }
}

CGuardedWrite::Outcome CGuardedWrite::Delete(CDbConnection& db, const CRecord& record,
                                             const CRecord* read_before) {
    const std::u16string statement = record.DeleteSql();
    if (statement.empty()) {
        return Outcome::kRefused;
    }
    const std::u16string key = record.GetString(record.KeyColumn());
    std::optional<CRecord> before;
    if (read_before != nullptr) {
        before = *read_before;
    } else if (CHistoryRecorder::Active()) {
        before = db.ReadStoredRow(record);
    }
    for (int sent = 0;; ++sent) {
        const bool again = sent == 0;
        const CDbConnection::WriteResult result =
            db.Write(statement, CDbConnection::LinkCheck::kNone);
        if (result == CDbConnection::WriteResult::kDone) {
            if (db.AffectedRows() == 0) {
                return Outcome::kGone;
            }
            break;
        }
        if (result == CDbConnection::WriteResult::kRefused) {
            return Outcome::kRefused;
        }
        if (result == CDbConnection::WriteResult::kNoLink) {
            return Outcome::kNotSaved;
        }
        if (result == CDbConnection::WriteResult::kNoAnswer) {
            return Outcome::kUnknown;
        }
        if (result == CDbConnection::WriteResult::kAnswerLost) {
            const std::optional<bool> there = RowExists(db, record);
            if (!there) {
                return Outcome::kUnknown;
            }
            if (!*there) {
                break;
            }
        }
        // Not carried out: the link was down, or it broke before the server took it.
        if (!again) {
            return Outcome::kNotSaved;
        }
    }
    if (CHistoryRecorder::Active()) {
        if (!before) {
            // Read failed: the entry still says which row went.
            before.emplace();
            before->SetString(record.KeyColumn(), key);
        }
        CHistoryRecorder::RecordDelete(record.TableName(), key, *before);
    }
    return Outcome::kSaved;
}
