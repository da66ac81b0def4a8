/*
 * Deletes a list of records through CGuardedWrite::Delete and returns one outcome per record, in
 * the same order. When the history is active and there are several records, one select first
 * fetches the stored rows into a map by key, and each delete is then handed its stored row.
 */
#include "data/delete_rows.h"

#include <map>
#include <string>

#include "data/db_connection.h"
#include "data/history_recorder.h"
#include "data/record.h"
#include "data/sql_format.h"

std::vector<CGuardedWrite::Outcome> DeleteRecords(
    CDbConnection& connection, const std::vector<std::unique_ptr<CRecord>>& records) {
    std::vector<CGuardedWrite::Outcome> outcomes;
    if (records.empty()) {
        return outcomes;
    }
    // With one record or no history a joint read gains nothing, so Delete gets no stored row.
    if (records.size() == 1 || !CHistoryRecorder::Active()) {
        for (const std::unique_ptr<CRecord>& record : records) {
            outcomes.push_back(CGuardedWrite::Delete(connection, *record));
        }
        return outcomes;
    }
    // The first record supplies table and key column for the select, so the whole list must share
    // both.
    const CRecord& first = *records.front();
    const std::u16string key_column = first.KeyColumn();
    // The rows as stored, by key, for the history.
    std::map<std::u16string, CRecord> before;
    std::u16string keys;
    for (const std::unique_ptr<CRecord>& record : records) {
        // Keys 7 and 9 give '7','9'.
        keys += (keys.empty() ? u"'" : u",'") + SqlEscape(record->GetString(key_column)) + u"'";
    }
    CDbResult rows = connection.Query(u"select * from " + first.TableName() + u" where " +
                                      key_column + u" in (" + keys + u")");
    CRecord row;
    while (rows.FillNext(row)) {
        before.insert_or_assign(row.GetString(key_column), row);
    }
    // The result is released before the deletes go over the same connection.
    rows.Release();
    for (const std::unique_ptr<CRecord>& record : records) {
        const std::u16string key = record->GetString(key_column);
        const auto found = before.find(key);
        CRecord stored;
        if (found != before.end()) {
            stored = found->second;
        } else {
            // Not read: the entry still says which row went.
            stored.SetString(key_column, key);
        }
        outcomes.push_back(CGuardedWrite::Delete(connection, *record, &stored));
    }
    return outcomes;
}
