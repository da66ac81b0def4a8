#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/statement_columns.h"

class CDbConnection;
class CRecord;

// Writes of one row that carry their own check, so that nothing another operator stored is lost,
// not even between a read and a write: an update writes only the columns it changes, and only if
// each of them still holds the value it had when the row was read (compared byte for byte, NULL
// as the empty text it reads as); a column nobody changed is never written. It holds on tables
// without transactions, and costs one statement when nothing collides.
//
// A write whose answer was lost (the link broke after the statement left) is never taken for a
// failure: the row is read again on a new link and the outcome told from what it holds. Only when
// the server cannot be asked is the outcome unknown.
//
// Each write that went through is recorded in the history (CHistoryRecorder) with what it
// actually wrote.
class CGuardedWrite {
  public:
    enum class Outcome {
        kSaved,     // the server holds the values written
        kNothing,   // nothing to write: no column changed
        kChanged,   // a column to write no longer holds its value as read: stored holds the row now
        kGone,      // the row is no longer there
        kRefused,   // the server refused the statement (its error on the connection)
        kNotSaved,  // the link was down: nothing was written, the row is as before
        kUnknown,   // the link broke after the statement left and the row cannot be read again
    };

    // Writes the columns in which mine differs from opened (the row as read), guarded by their
    // opened values. After kChanged, stored (a record of the table's class with its key) holds
    // the row as it is now, for the conflict question; the next write then starts from it.
    static Outcome Update(CDbConnection& db, const CRecord& opened, const CRecord& mine,
                          CRecord& stored);
    // The columns an update of mine over opened would write, with their expressions.
    static std::vector<ColumnValue> ChangedValues(const CRecord& opened, const CRecord& mine);

    // Inserts the row with the statement (its table's own insert unless given); id becomes the
    // key the server gave. An insert whose answer was lost is looked for by what it wrote.
    static Outcome Insert(CDbConnection& db, const CRecord& row, int& id,
                          std::optional<std::u16string> statement = std::nullopt);
    // The key of a row that holds what the insert wrote (the newest such row), for an insert
    // whose answer was lost: 0 when there is none, nothing when the server cannot be asked.
    static std::optional<int> FindInserted(CDbConnection& db, const CRecord& row,
                                           std::u16string_view statement);

    // Deletes the row by its key with its table's statement; kGone when it was not there.
    // read_before: the row as the caller read it for the history (else it is read here, while
    // the history records).
    static Outcome Delete(CDbConnection& db, const CRecord& record,
                          const CRecord* read_before = nullptr);

    // The guard of one column: true while it holds the text read.
    static std::u16string HoldsAsRead(const CDbConnection& db, std::u16string_view column,
                                      std::u16string_view read);
    // True while the column holds what the expression stores into it: the same text, or a value
    // equal to it in the column's own type (a time typed as "2009-2-3 20:30").
    static std::u16string HoldsWritten(const CDbConnection& db, std::u16string_view column,
                                       std::u16string_view expression);
};
