/*
 * Keeps a history of row changes in two MySQL tables: one row for each entry and one for each
 * changed column, joined by the entry's id. Statements run on a connection of the object's own
 * when it was made from a login, else on the session's current one. Append goes through Prepare,
 * which creates or extends the tables; reading goes through Select, which only looks for them.
 * Both must learn whether the time_offset column exists before a time is written or compared, and
 * keep that in offsets_. A failure leaves its text in error_ and comes back as false or an empty
 * optional.
 */
#include "data/shared_history.h"

#include <algorithm>
#include <iostream>

#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/history_time.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"

namespace {

// Numbers of texts in the string table, fetched through Text().
constexpr int kMayNotCreate = 421;
constexpr int kCannotCreate = 422;
constexpr int kSiteDatabase = 423;

// The tables are written in the connection's character set (utf8mb4, or utf8 on a server
// without it); %s is that set.
constexpr const char16_t* kCreateEntries =
    u"CREATE TABLE IF NOT EXISTS venlora_history_entries ("
    u"id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
    u"`time` DATETIME NOT NULL, "
    u"`operator` VARCHAR(100) NOT NULL, "
    u"machine VARCHAR(255) NOT NULL, "
    u"server VARCHAR(255) NOT NULL, "
    u"database_name VARCHAR(64) NOT NULL, "
    u"table_name VARCHAR(64) NOT NULL, "
    u"row_key VARCHAR(255) NOT NULL, "
    u"`action` VARCHAR(6) NOT NULL, "
    u"time_offset SMALLINT NULL, "
    u"KEY by_operator (`operator`), KEY by_row (table_name, row_key), KEY by_time (`time`)"
    u") ENGINE=InnoDB DEFAULT CHARSET=%s";
// The key on entry and position keeps the columns in the order they were recorded. No foreign key
// ties a change to its entry, so Prune has to delete from both tables.
constexpr const char16_t* kCreateChanges =
    u"CREATE TABLE IF NOT EXISTS venlora_history_changes ("
    u"entry_id BIGINT UNSIGNED NOT NULL, "
    u"position INT NOT NULL, "
    u"column_name VARCHAR(64) NOT NULL, "
    u"old_value LONGTEXT NULL, "
    u"new_value LONGTEXT NULL, "
    u"secret TINYINT NOT NULL DEFAULT 0, "
    u"PRIMARY KEY (entry_id, position)"
    u") ENGINE=InnoDB DEFAULT CHARSET=%s";
// How many of the two tables are there, and whether the entries hold their writers' offsets
// (tables made by an earlier version do not).
constexpr const char16_t* kTablesThere =
    u"SELECT COUNT(DISTINCT table_name) AS n, COALESCE(SUM(column_name='time_offset'),0) AS "
    u"offsets FROM information_schema.columns WHERE table_schema=DATABASE() AND "
    u"table_name IN ('venlora_history_entries','venlora_history_changes')";
// The entries already there keep no offset: they hold the local clock they were written in.
constexpr const char16_t* kAddOffsets =
    u"ALTER TABLE venlora_history_entries ADD COLUMN time_offset SMALLINT NULL";
// The first and last %s add the offset column and its value. Both are filled or both empty, or the
// column and value counts would differ and the server would refuse the statement.
constexpr const char16_t* kInsertEntry =
    u"INSERT INTO venlora_history_entries(`time`,`operator`,machine,server,database_name,"
    u"table_name,row_key,`action`%s) VALUES('%s','%s','%s','%s','%s','%s','%s','%s'%s)";
constexpr const char16_t* kInsertChanges =
    u"INSERT INTO venlora_history_changes(entry_id,position,column_name,old_value,new_value,"
    u"secret) VALUES";
// A secret column keeps no value at all, not even an empty one.
constexpr const char16_t* kChangeValues = u"(%d,%d,'%s','%s','%s',0)";
constexpr const char16_t* kSecretChange = u"(%d,%d,'%s',NULL,NULL,1)";
// %s: the offset column, or NULL in tables without it.
constexpr const char16_t* kSelectEntries =
    u"SELECT id,`time`,`operator`,machine,server,database_name,table_name,row_key,`action`,"
    u"%s AS time_offset FROM venlora_history_entries";
constexpr const char16_t* kSelectChanges =
    u"SELECT column_name,old_value,new_value,secret FROM venlora_history_changes "
    u"WHERE entry_id=%d ORDER BY position";
// The ascending order by entry is what FillColumns relies on to match rows to entries in one pass.
constexpr const char16_t* kColumnsOf =
    u"SELECT entry_id,column_name FROM venlora_history_changes WHERE entry_id IN (%s) "
    u"ORDER BY entry_id,position";
// Finds its rows through the entries, so it has to run while those are still there, before
// kPruneEntries.
constexpr const char16_t* kPruneChanges =
    u"DELETE FROM venlora_history_changes WHERE entry_id IN "
    u"(SELECT id FROM venlora_history_entries WHERE %s)";
constexpr const char16_t* kPruneEntries = u"DELETE FROM venlora_history_entries WHERE %s";
// An entry's time against a bound of a period: an entry with an offset holds UTC, one without its
// writer's clock. The plain comparison with the lesser (or greater) of the two texts first keeps
// the time index of use.
constexpr const char16_t* kTimeFrom =
    u"`time`>='%s' AND ((time_offset IS NOT NULL AND `time`>='%s') OR "
    u"(time_offset IS NULL AND `time`>='%s'))";
constexpr const char16_t* kTimeUntil =
    u"`time`<'%s' AND ((time_offset IS NOT NULL AND `time`<'%s') OR "
    u"(time_offset IS NULL AND `time`<'%s'))";

std::string Text(int number) {
    return ToUtf8(CStringTable::Get(number));
}

// Fills only what the entries table holds; the changes and the list of column names are left empty
// for the caller to add.
HistoryEntry EntryOf(const CRecord& row) {
    HistoryEntry entry;
    entry.id = row.GetInt64(u"id");
    entry.time = row.GetString(u"time");
    entry.operator_name = row.GetString(u"operator");
    entry.machine = row.GetString(u"machine");
    entry.server = row.GetString(u"server");
    entry.database = row.GetString(u"database_name");
    entry.table = row.GetString(u"table_name");
    entry.key = row.GetString(u"row_key");
    entry.action = HistoryActionOf(row.GetString(u"action"));
    // An empty text stands for no stored offset and leaves the field unset, which differs from a
    // stored 0: that entry's time is UTC.
    if (const std::u16string offset = row.GetString(u"time_offset"); !offset.empty()) {
        entry.offset = static_cast<int>(ParseLeadingInt(offset));
    }
    return entry;
}

}  // namespace

std::vector<std::u16string> CSharedHistory::CreateStatements(std::u16string_view charset) {
    return {SqlFormat(kCreateEntries, {std::u16string(charset)}),
            SqlFormat(kCreateChanges, {std::u16string(charset)})};
}

CSharedHistory::CSharedHistory() = default;

// A failed connection is only noted in error_; the object stays usable, since Db() tries again
// before each statement.
CSharedHistory::CSharedHistory(const CDbLogin& login) : own_(login.Open()) {
    if (!own_->IsConnected()) {
        error_ = Where();
    }
}

// Every statement takes its connection from here. The session's current connection is asked for at
// each call and not held.
CDbConnection& CSharedHistory::Db() {
    if (!own_) {
        return CDbSession::Current();
    }
    // A connection that could not be made (or was lost) is tried again by each statement.
    if (!own_->IsConnected()) {
        // The outcome is not checked here; if the link is still down, the statement that follows
        // fails and its caller reports it.
        own_->Reconnect();
    }
    return *own_;
}

CSharedHistory::~CSharedHistory() = default;

std::string CSharedHistory::Where() const {
    return Text(kSiteDatabase);
}

// The result is false whatever the text, so that a caller can record the error and return in one
// statement.
bool CSharedHistory::Fail(const std::string& what) {
    error_ = what;
    return false;
}

// To be called once the reading loop has ended: FillNext stops the same way at the last row and at
// a broken link, and only the result's error tells them apart. Without this check a list cut short
// would pass for a complete one.
bool CSharedHistory::RowsComplete(CDbResult& result) {
    const unsigned error = result.Error();
    result.Release();
    if (error != 0) {
        Db().NoteFailure(error);
        return Fail(Where());
    }
    return true;
}

// Has three outcomes: nothing when the query failed, false when a table is missing, true when both
// are there. It also sets offsets_, and some callers need it for that. The query counts over
// column rows, hence the DISTINCT: tables with the offset column give n = 2 and offsets = 1, older
// ones n = 2 and offsets = 0.
std::optional<bool> CSharedHistory::TablesExist() {
    CRecord row;
    CDbResult result = Db().Query(kTablesThere);
    if (!result || !result.FillNext(row)) {
        return std::nullopt;
    }
    result.Release();
    offsets_ = row.GetInt(u"offsets") != 0;
    return row.GetInt(u"n") == 2;
}

std::u16string CSharedHistory::PeriodCondition(const char16_t* format, std::time_t moment,
                                               bool from) const {
    const CHistoryTime::Bound bound = CHistoryTime::BoundAt(moment);
    // Tables without the column hold local times only, and naming time_offset in the statement
    // would make it fail.
    if (!offsets_) {
        return SqlFormat(from ? u"`time`>='%s'" : u"`time`<'%s'", {bound.local});
    }
    // The first text must let both kinds of entry through. Where local time is 8 hours ahead, a
    // bound of 00:00 UTC is 08:00 local: a start compares with 00:00 first and an end with 08:00,
    // and the bracketed part then decides exactly.
    return SqlFormat(format,
                     {from ? std::min(bound.utc, bound.local) : std::max(bound.utc, bound.local),
                      bound.utc, bound.local});
}

// Does its work once per object. After a failure prepared_ stays false, so the next Append tries
// again.
bool CSharedHistory::Prepare() {
    if (prepared_) {
        return true;
    }
    const std::optional<bool> there = TablesExist();
    if (!there) {
        return Fail(Where());
    }
    if (!*there) {
        const std::u16string charset = FromUtf8(Db().CharacterSet());
        const bool made = Db().Execute(SqlFormat(kCreateEntries, {charset})) &&
                          Db().Execute(SqlFormat(kCreateChanges, {charset}));
        if (!made) {
            // A server that answered refused the statement: the account may not create tables.
            // A lost link is only a failure of this time.
            return Fail(Text(Db().IsConnected() ? kMayNotCreate : kCannotCreate));
        }
        offsets_ = true;
    } else if (!offsets_ && !Db().Execute(kAddOffsets)) {
        // Another console may have added it meanwhile; else the account may not alter the
        // table, and entries go on being written as earlier versions wrote them.
        if (!TablesExist()) {
            return Fail(Where());
        }
        if (!offsets_) {
            std::cerr << "venlora: the shared history keeps local times: "
                         "venlora_history_entries has no time_offset column and this account "
                         "may not add it\n";
        }
    } else {
        // Reached when the column was there already or has just been added.
        offsets_ = true;
    }
    prepared_ = true;
    return true;
}

// The entry and its changes are stored in one transaction, so that neither is seen without the
// other. The caller's entry gets its id only after the commit.
bool CSharedHistory::Append(HistoryEntry& entry) {
    // Has to come before the transaction starts, because creating or altering a table in MySQL
    // commits whatever transaction is open.
    if (!Prepare()) {
        return false;
    }
    if (!Db().Execute(u"START TRANSACTION")) {
        return Fail(Where());
    }
    // Without the offset column the entry is written in the old form, its writer's clock.
    std::u16string offset_column;
    std::u16string offset_value;
    if (offsets_) {
        offset_column = u",time_offset";
        offset_value = u",";
        offset_value += entry.offset ? IntToText(*entry.offset) : std::u16string(u"NULL");
    }
    const std::u16string time = offsets_ ? entry.time : CHistoryTime::WriterClock(entry);
    bool stored = Db().Execute(SqlFormat(
        kInsertEntry,
        {offset_column, SqlEscape(time), SqlEscape(entry.operator_name), SqlEscape(entry.machine),
         SqlEscape(entry.server), SqlEscape(entry.database), SqlEscape(entry.table),
         SqlEscape(entry.key), HistoryActionText(entry.action), offset_value}));
    const std::int64_t id = stored ? static_cast<std::uint32_t>(Db().InsertId()) : 0;
    // The changes need the entry's id, so an insert that yields none counts as failed and is
    // rolled back.
    stored = stored && id != 0;
    if (stored && !entry.changes.empty()) {
        // All changes go in one statement: for entry 7 the values read (7,0,...),(7,1,...), with
        // positions counted from 0. An entry without changes skips this, since VALUES with nothing
        // after it is not valid SQL.
        std::u16string insert = kInsertChanges;
        std::int64_t position = 0;
        for (const HistoryChange& change : entry.changes) {
            if (position != 0) {
                insert += u',';
            }
            // For a secret column only its name enters the statement; the values held in the
            // change are not used.
            insert += change.secret
                          ? SqlFormat(kSecretChange, {id, position, SqlEscape(change.column)})
                          : SqlFormat(kChangeValues,
                                      {id, position, SqlEscape(change.column),
                                       SqlEscape(change.old_value), SqlEscape(change.new_value)});
            ++position;
        }
        stored = Db().Execute(insert);
    }
    if (!stored || !Db().Execute(u"COMMIT")) {
        // Ends the transaction on this connection too, which may be the one the rest of the
        // session works on.
        Db().Execute(u"ROLLBACK");
        return Fail(Where());
    }
    entry.id = id;
    return true;
}

// Takes the conditions as a function because they can only be written after TablesExist has set
// offsets_. An empty list means that nothing matched; an empty optional means that the query
// failed.
std::optional<std::vector<HistoryEntry>> CSharedHistory::Select(
    const std::function<std::u16string(const CSharedHistory&)>& where, const HistoryQuery& query) {
    std::vector<HistoryEntry> entries;
    if (!prepared_) {
        const std::optional<bool> there = TablesExist();
        if (!there) {
            Fail(Where());
            return std::nullopt;
        }
        if (!*there) {
            // Nothing was ever recorded in this database.
            return entries;
        }
        prepared_ = true;
    }
    // The function's text follows the table name directly, so it must be empty or begin with a
    // space. The descending ids put the newest entry first, as FillColumns expects.
    std::u16string statement =
        SqlFormat(kSelectEntries, {std::u16string(offsets_ ? u"time_offset" : u"NULL")}) +
        where(*this) + u" ORDER BY id DESC";
    // A limit of 0 or less reads all matching entries.
    if (query.limit > 0) {
        statement += SqlFormat(u" LIMIT %d", {std::int64_t{query.limit}});
    }
    CDbResult result = Db().Query(statement);
    if (!result) {
        Fail(Where());
        return std::nullopt;
    }
    CRecord row;
    while (result.FillNext(row)) {
        entries.push_back(EntryOf(row));
    }
    if (!RowsComplete(result)) {
        return std::nullopt;
    }
    return entries;
}

// A filter that is empty or unset adds no condition, and the others are joined with AND: operator
// "ann" before id 50 gives " WHERE `operator`='ann' AND id<50".
std::optional<std::vector<HistoryEntry>> CSharedHistory::Entries(const HistoryQuery& query) {
    // Made once the tables are known: the period's conditions depend on their columns.
    const auto where = [&query](const CSharedHistory& history) {
        std::u16string where;
        const auto condition = [&where](const std::u16string& clause) {
            where += where.empty() ? u" WHERE " : u" AND ";
            where += clause;
        };
        if (!query.operator_name.empty()) {
            condition(SqlFormat(u"`operator`='%s'", {SqlEscape(query.operator_name)}));
        }
        if (!query.table.empty()) {
            condition(SqlFormat(u"table_name='%s'", {SqlEscape(query.table)}));
        }
        if (!query.key.empty()) {
            condition(SqlFormat(u"row_key='%s'", {SqlEscape(query.key)}));
        }
        // The start belongs to the period and the end does not, so two periods that share a bound
        // have no entry in common.
        if (query.from) {
            condition(history.PeriodCondition(kTimeFrom, *query.from, true));
        }
        if (query.until) {
            condition(history.PeriodCondition(kTimeUntil, *query.until, false));
        }
        // The id itself is left out, so passing the last id of one page continues with the next
        // older entry.
        if (query.before_id > 0) {
            condition(SqlFormat(u"id<%d", {query.before_id}));
        }
        return where;
    };
    std::optional<std::vector<HistoryEntry>> entries = Select(where, query);
    // When the column names cannot be read the whole list is given up, so that no entry appears to
    // have changed nothing.
    if (entries && !FillColumns(*entries)) {
        return std::nullopt;
    }
    return entries;
}

bool CSharedHistory::FillColumns(std::vector<HistoryEntry>& entries) {
    // With no ids the statement would read "IN ()", which MySQL refuses.
    if (entries.empty()) {
        return true;
    }
    std::u16string ids;
    for (const HistoryEntry& entry : entries) {
        if (!ids.empty()) {
            ids += u',';
        }
        ids += IntToText(entry.id);
    }
    CDbResult result = Db().Query(SqlFormat(kColumnsOf, {ids}));
    if (!result) {
        return Fail(Where());
    }
    // The entries are newest first and the rows come by entry in ascending order: walk back.
    auto entry = entries.rbegin();
    CRecord row;
    while (result.FillNext(row)) {
        const std::int64_t id = row.GetInt64(u"entry_id");
        // With entries 9, 7, 4 and rows for 4, 4, 9 the walk starts at 4, adds both names there,
        // then passes 7, which keeps an empty list, and stops at 9 for the last row.
        while (entry != entries.rend() && entry->id < id) {
            ++entry;
        }
        if (entry == entries.rend() || entry->id != id) {
            continue;
        }
        if (!entry->columns.empty()) {
            entry->columns += u", ";
        }
        entry->columns += row.GetString(u"column_name");
    }
    return RowsComplete(result);
}

// An entry that has no changes, or does not exist, gives an empty list; only a failed query gives
// an empty optional.
std::optional<std::vector<HistoryChange>> CSharedHistory::Changes(std::int64_t entry_id) {
    CDbResult result = Db().Query(SqlFormat(kSelectChanges, {entry_id}));
    if (!result) {
        Fail(Where());
        return std::nullopt;
    }
    std::vector<HistoryChange> changes;
    CRecord row;
    while (result.FillNext(row)) {
        changes.push_back(HistoryChange{row.GetString(u"column_name"), row.GetString(u"old_value"),
                                        row.GetString(u"new_value"), row.GetInt(u"secret") != 0});
    }
    if (!RowsComplete(result)) {
        return std::nullopt;
    }
    return changes;
}

// Gives nothing both when the entry is not there and when reading failed; only a failure sets
// error_.
std::optional<HistoryEntry> CSharedHistory::Entry(std::int64_t entry_id) {
    std::optional<std::vector<HistoryEntry>> found =
        Select([entry_id](const CSharedHistory&) { return SqlFormat(u" WHERE id=%d", {entry_id}); },
               HistoryQuery{});
    if (!found || found->empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<HistoryChange>> changes = Changes(entry_id);
    if (!changes) {
        return std::nullopt;
    }
    HistoryEntry entry = std::move(found->front());
    // Builds the same ", " list as FillColumns from the changes already read, which spares a
    // second query. It has to run before the changes are moved into the entry.
    for (const HistoryChange& change : *changes) {
        if (!entry.columns.empty()) {
            entry.columns += u", ";
        }
        entry.columns += change.column;
    }
    entry.changes = std::move(*changes);
    return entry;
}

// Deletes the entries older than the given moment; one exactly at it stays. TablesExist is asked
// each time, as it also sets offsets_, which the condition below depends on.
bool CSharedHistory::Prune(std::time_t before) {
    if (!TablesExist().value_or(false)) {
        // Nothing recorded yet, or not known: nothing to prune now.
        return true;
    }
    const std::u16string older = PeriodCondition(kTimeUntil, before, false);
    if (!Db().Execute(u"START TRANSACTION")) {
        return Fail(Where());
    }
    // The changes go first: once the entries were deleted, the subquery would find no ids and the
    // changes would stay behind. Both statements use the same condition, and a failure in either
    // undoes both.
    if (!Db().Execute(SqlFormat(kPruneChanges, {older})) ||
        !Db().Execute(SqlFormat(kPruneEntries, {older})) || !Db().Execute(u"COMMIT")) {
        Db().Execute(u"ROLLBACK");
        return Fail(Where());
    }
    return true;
}
