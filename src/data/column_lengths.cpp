#include "data/column_lengths.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <tuple>

#include "data/db_connection.h"
#include "data/record.h"
#include "data/session_memo.h"
#include "data/sql_format.h"

namespace {

// What the session has read: per database (the login's host, port and database), the lengths of
// each table, and whether every table's were read at once.
struct DatabaseLengths {
    bool all_read = false;
    std::map<std::u16string, CColumnLengths, std::less<>> tables;
};

using DatabaseKey = std::tuple<std::u16string, int, std::u16string>;

struct Known {
    std::mutex mutex;
    std::map<DatabaseKey, DatabaseLengths> databases;
    // The databases whose lengths are being read ahead.
    std::set<DatabaseKey> expected;
    std::condition_variable arrived;
};

Known& Held() {
    static Known known;
    return known;
}

DatabaseKey DatabaseOf(const CDbLogin& login) {
    return {login.host, login.port, login.database};
}

DatabaseKey DatabaseOf(const CDbConnection& connection) {
    return DatabaseOf(connection.Login());
}

}  // namespace

CColumnLengths CColumnLengths::Load(CDbConnection& connection, std::u16string_view table) {
    const DatabaseKey database = DatabaseOf(connection);
    Known& held = Held();
    bool read_all = false;
    {
        std::unique_lock lock(held.mutex);
        if (held.expected.contains(database)) {
            lock.unlock();
            if (!WaitForArrival(held.mutex, held.arrived,
                                [&] { return !held.expected.contains(database); })) {
                return CColumnLengths();
            }
            lock.lock();
        }
        DatabaseLengths& known = held.databases[database];
        const auto found = known.tables.find(table);
        if (found != known.tables.end()) {
            return found->second;
        }
        read_all = !known.all_read;
    }
    if (!Read(connection, table, read_all)) {
        return CColumnLengths();
    }
    const std::lock_guard lock(held.mutex);
    return held.databases[database].tables.find(table)->second;
}

void CColumnLengths::Expect(const CDbLogin& login) {
    const std::lock_guard lock(Held().mutex);
    Held().expected.insert(DatabaseOf(login));
}

void CColumnLengths::ReadAhead(const CDbLogin& login, CDbConnection* link) {
    const DatabaseKey database = DatabaseOf(login);
    if (link != nullptr) {
        Read(*link, u"", true);
    }
    {
        const std::lock_guard lock(Held().mutex);
        Held().expected.erase(database);
    }
    Held().arrived.notify_all();
}

bool CColumnLengths::Read(CDbConnection& connection, std::u16string_view table, bool read_all) {
    const DatabaseKey database = DatabaseOf(connection);
    // The first time every table's lengths come in one statement; a table made since then (or
    // one the first read missed) alone.
    std::u16string statement =
        u"select TABLE_NAME as tab, COLUMN_NAME as name, CHARACTER_MAXIMUM_LENGTH as length from "
        u"information_schema.COLUMNS where TABLE_SCHEMA=DATABASE() and DATA_TYPE in "
        u"('char','varchar')";
    if (!read_all) {
        statement += SqlFormat(u" and TABLE_NAME='%s'", {SqlEscape(table)});
    }
    CRecordList<CRecord> rows;
    if (!connection.LoadRecordList(statement, rows)) {
        return false;
    }
    std::map<std::u16string, CColumnLengths, std::less<>> read;
    for (const CRecord& row : rows) {
        const int length = row.GetInt(u"length");
        CColumnLengths& lengths = read[row.GetString(u"tab")];
        if (length > 0) {
            lengths.lengths_.insert_or_assign(row.GetString(u"name"), length);
        }
    }
    // A table with no such columns (or none at all) is known too: it is not asked for again.
    if (!table.empty()) {
        read.try_emplace(std::u16string(table));
    }
    const std::lock_guard lock(Held().mutex);
    DatabaseLengths& known = Held().databases[database];
    known.all_read = known.all_read || read_all;
    for (auto& [name, lengths] : read) {
        known.tables.insert_or_assign(name, std::move(lengths));
    }
    return true;
}

void CColumnLengths::Forget() {
    {
        const std::lock_guard lock(Held().mutex);
        Held().databases.clear();
        // A read ahead still under way keeps what it reads for a session that is over: nobody
        // waits for it any more.
        Held().expected.clear();
    }
    Held().arrived.notify_all();
}

int CColumnLengths::Of(std::u16string_view column) const {
    const auto found = lengths_.find(column);
    return found != lengths_.end() ? found->second : 0;
}
