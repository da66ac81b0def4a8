/*
 * Stores the history of changes in a local SQLite file, one row per entry and one row per changed
 * column. Open must succeed first: it makes the file private to its owner, creates the tables and
 * adds the columns that an older file lacks. Append and Prune each write both tables inside one
 * transaction, so an entry and its changes come and go together. Entries gives a filtered page
 * without the single changes, and Entry adds them for one id. When a call fails, its cause is left
 * in error_.
 */
#include "data/change_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "data/history_time.h"
#include "data/sqlite_statement.h"

namespace {

// An existing table is left as it is by these statements, so a column added here needs a step in
// Upgrade as well. With autoincrement an id is not used again after its entry was pruned, so a
// higher id means a later entry.
constexpr const char* kSchema =
    "create table if not exists entries("
    " id integer primary key autoincrement,"
    " time text not null, operator text not null, server text not null,"
    " database text not null, table_name text not null, row_key text not null,"
    " action text not null, machine text not null default '', time_offset integer);"
    "create table if not exists changes("
    " entry_id integer not null references entries(id),"
    " position integer not null, column_name text not null,"
    " old_value text, new_value text, secret integer not null default 0);"
    "create index if not exists changes_of_entry on changes(entry_id, position);";

// The window's filters; made after an earlier version's file got its machine column.
constexpr const char* kIndexes =
    "create index if not exists entries_by_operator on entries(operator);"
    "create index if not exists entries_by_row on entries(table_name, row_key);"
    "create index if not exists entries_by_time on entries(time);";

// ReadEntry takes these columns by number, so the two must change together. The inner select sorts
// by position before the names are joined, which gives the list of changed columns in the order
// they were stored.
constexpr const char* kEntryColumns =
    "select id,time,operator,server,database,table_name,row_key,action,"
    "(select group_concat(column_name, ', ') from (select column_name "
    "from changes where entry_id=entries.id order by position)),machine,time_offset from entries";

// An entry's time against a bound of a period: an entry with an offset holds UTC, one without
// its writer's clock. The plain comparison with the lesser (or greater) of the two texts first
// keeps the time index of use.
constexpr const char* kTimeFrom =
    "time>=? and ((time_offset is not null and time>=?) or (time_offset is null and time>=?))";
// Takes three values in this order: the greater of the two texts, the UTC text and the local text.
// Where UTC is 04:00 and the local clock shows 12:00, the first test lets through what lies before
// 12:00; an entry with an offset must then lie before 04:00, and one without before 12:00.
constexpr const char* kTimeUntil =
    "time<? and ((time_offset is not null and time<?) or (time_offset is null and time<?))";

}  // namespace

std::filesystem::path CChangeHistory::Directory() {
    if (const char* own = std::getenv("VENLORA_STATE_DIR"); own != nullptr && *own != '\0') {
        return own;
    }
    // A relative path in this variable is ignored, as the XDG convention asks.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "venlora";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "venlora";
}

std::filesystem::path CChangeHistory::DefaultFile() {
    return Directory() / "history.sqlite";
}

// The caller builds the text before this runs, so an error taken from db_ is read before Close.
// The constant false lets callers fail and return in one statement.
bool CChangeHistory::Fail(const std::string& what) {
    error_ = what;
    db_.Close();
    return false;
}

bool CChangeHistory::Open(const std::filesystem::path& file) {
    error_.clear();
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    // A file name without a folder has an empty parent, and then there is nothing to create. The
    // permissions are set just on a folder made here; one that already exists keeps its own.
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return Fail(folder.string() + ": " + error.message());
        }
        // Only its owner may look into the folder.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    // The file is created owner-only before SQLite opens it, so it is never readable by others,
    // not even for a moment; an existing file is made owner-only as well.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return Fail(file.string() + ": " + std::strerror(errno));
    }
    // The mode given to open counts only when the file is created, so an existing file gets its
    // mode here.
    const bool private_file = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    if (!private_file) {
        return Fail(file.string() + ": " + std::strerror(errno));
    }
    if (!db_.Open(file)) {
        return Fail(file.string() + ": cannot be opened");
    }
    file_ = file;
    // The order matters: Upgrade inspects the entries table, which a new file does not have until
    // the schema has run. In a new file it finds both columns and changes nothing.
    if (!db_.Exec(kSchema) || !Upgrade() || !db_.Exec(kIndexes)) {
        return Fail(file.string() + ": " + db_.Error());
    }
    return true;
}

bool CChangeHistory::Upgrade() {
    bool has_machine = false;
    bool has_offset = false;
    {
        // One row comes back per column of the table, with the column's name in field 1. The block
        // ends the statement before the table is altered.
        CSqliteStatement columns(db_.Handle(), "pragma table_info(entries)");
        if (!columns) {
            return false;
        }
        while (columns.Step()) {
            has_machine = has_machine || columns.Text(1) == u"machine";
            has_offset = has_offset || columns.Text(1) == u"time_offset";
        }
        // Step gives false both at the end and on an error, and Done tells them apart. Without
        // this test, a read that broke off would look like missing columns.
        if (!columns.Done()) {
            return false;
        }
    }
    // The entries already there keep no offset: they hold the local clock they were written in.
    return (has_machine ||
            db_.Exec("alter table entries add column machine text not null default ''")) &&
           (has_offset || db_.Exec("alter table entries add column time_offset integer"));
}

// Stores the entry and its changes, or neither. entry.id is set after the commit, so a failed call
// leaves the entry as it was given.
bool CChangeHistory::Append(HistoryEntry& entry) {
    if (!db_) {
        error_ = "not open";
        return false;
    }
    // Takes the write lock at once, so a file that another writer holds is noticed here and not
    // halfway through the inserts.
    if (!db_.Exec("begin immediate")) {
        error_ = db_.Error();
        return false;
    }
    bool stored = false;
    {
        CSqliteStatement insert(
            db_.Handle(),
            "insert into entries(time,operator,server,database,table_name,row_key,action,"
            "machine,time_offset) values(?,?,?,?,?,?,?,?,?)");
        // The chain stops at the first step that fails. An insert returns no row, so success is a
        // Step that gives false with Done true.
        stored =
            insert && insert.Bind(1, entry.time) && insert.Bind(2, entry.operator_name) &&
            insert.Bind(3, entry.server) && insert.Bind(4, entry.database) &&
            insert.Bind(5, entry.table) && insert.Bind(6, entry.key) &&
            insert.Bind(7, HistoryActionText(entry.action)) && insert.Bind(8, entry.machine) &&
            (entry.offset ? insert.Bind(9, std::int64_t{*entry.offset}) : insert.BindNull(9)) &&
            !insert.Step() && insert.Done();
    }
    // Read before the changes are inserted, because each row added to that table replaces the last
    // insert id.
    const std::int64_t id = db_.LastInsertId();
    std::int64_t position = 0;
    for (const HistoryChange& change : entry.changes) {
        if (!stored) {
            break;
        }
        CSqliteStatement insert(db_.Handle(),
                                "insert into changes(entry_id,position,column_name,old_value,"
                                "new_value,secret) values(?,?,?,?,?,?)");
        // Positions count from 0 in the order of entry.changes, and the reads sort by them.
        stored = insert && insert.Bind(1, id) && insert.Bind(2, position++) &&
                 insert.Bind(3, change.column);
        // A secret column keeps no value at all, not even an empty one.
        if (change.secret) {
            stored = stored && insert.BindNull(4) && insert.BindNull(5);
        } else {
            stored = stored && insert.Bind(4, change.old_value) && insert.Bind(5, change.new_value);
        }
        stored = stored && insert.Bind(6, std::int64_t{change.secret ? 1 : 0}) && !insert.Step() &&
                 insert.Done();
    }
    if (!stored) {
        // The message is fetched before the rollback, which is a statement of its own and would
        // replace it.
        error_ = db_.Error();
        db_.Exec("rollback");
        return false;
    }
    if (!db_.Exec("commit")) {
        error_ = db_.Error();
        db_.Exec("rollback");
        return false;
    }
    entry.id = id;
    return true;
}

namespace {

HistoryEntry ReadEntry(const CSqliteStatement& select) {
    HistoryEntry entry;
    entry.id = select.Int(0);
    entry.time = select.Text(1);
    entry.operator_name = select.Text(2);
    entry.server = select.Text(3);
    entry.database = select.Text(4);
    entry.table = select.Text(5);
    entry.key = select.Text(6);
    entry.action = HistoryActionOf(select.Text(7));
    entry.columns = select.Text(8);
    entry.machine = select.Text(9);
    // A null offset leaves entry.offset empty, which marks a time written by the local clock and
    // not in UTC.
    if (!select.IsNull(10)) {
        entry.offset = static_cast<int>(select.Int(10));
    }
    return entry;
}

}  // namespace

// Returns the matching entries newest first. To page, the caller passes the last id it received as
// before_id: with 120 and a limit of 50 it gets at most 50 entries, all with ids below 120. An
// empty text filter, a before_id of 0 or a limit of 0 sets no condition.
std::optional<std::vector<HistoryEntry>> CChangeHistory::Entries(const HistoryQuery& query) {
    // Each condition that is set adds its clause; the values are bound in the same order.
    std::string sql = kEntryColumns;
    std::vector<std::u16string> texts;
    // The first clause is joined with where, and each later one with and.
    const char* joint = " where ";
    const auto condition = [&](const char* clause, const std::u16string& value) {
        if (!value.empty()) {
            sql += joint;
            sql += clause;
            texts.push_back(value);
            joint = " and ";
        }
    };
    condition("operator=?", query.operator_name);
    condition("table_name=?", query.table);
    condition("row_key=?", query.key);
    const auto period = [&](const char* clause, std::time_t moment, bool from) {
        const CHistoryTime::Bound bound = CHistoryTime::BoundAt(moment);
        sql += joint;
        sql += clause;
        // The lower bound needs the lesser text and the upper bound the greater, so that the plain
        // comparison drops no entry that the exact one would keep.
        texts.push_back(from ? std::min(bound.utc, bound.local) : std::max(bound.utc, bound.local));
        texts.push_back(bound.utc);
        texts.push_back(bound.local);
        joint = " and ";
    };
    if (query.from) {
        period(kTimeFrom, *query.from, true);
    }
    if (query.until) {
        period(kTimeUntil, *query.until, false);
    }
    if (query.before_id > 0) {
        sql += joint;
        sql += "id<?";
    }
    sql += " order by id desc";
    if (query.limit > 0) {
        sql += " limit ?";
    }
    CSqliteStatement select(db_.Handle(), sql);
    if (!select) {
        error_ = db_.Error();
        return std::nullopt;
    }
    int index = 1;
    bool bound = true;
    // Binding follows the order of the question marks. With an operator and a start time, the
    // texts take 1 to 4, before_id takes 5 and the limit 6.
    for (const std::u16string& text : texts) {
        bound = bound && select.Bind(index++, text);
    }
    if (query.before_id > 0) {
        bound = bound && select.Bind(index++, query.before_id);
    }
    if (query.limit > 0) {
        bound = bound && select.Bind(index++, std::int64_t{query.limit});
    }
    if (!bound) {
        error_ = db_.Error();
        return std::nullopt;
    }
    std::vector<HistoryEntry> entries;
    while (select.Step()) {
        entries.push_back(ReadEntry(select));
    }
    // Rows already read are given up when the read breaks off, so a partial list is not taken for
    // the whole.
    if (!select.Done()) {
        error_ = db_.Error();
        return std::nullopt;
    }
    return entries;
}

// Gives nullopt both for an id that does not exist and for a failed read; error_ is set here just
// for the failure.
std::optional<HistoryEntry> CChangeHistory::Entry(std::int64_t entry_id) {
    std::optional<HistoryEntry> entry;
    {
        CSqliteStatement select(db_.Handle(), std::string(kEntryColumns) + " where id=?");
        if (!select || !select.Bind(1, entry_id)) {
            error_ = db_.Error();
            return std::nullopt;
        }
        if (select.Step()) {
            entry = ReadEntry(select);
        } else if (!select.Done()) {
            error_ = db_.Error();
        }
    }
    if (!entry) {
        return std::nullopt;
    }
    std::optional<std::vector<HistoryChange>> changes = Changes(entry_id);
    if (!changes) {
        return std::nullopt;
    }
    entry->changes = std::move(*changes);
    return entry;
}

// Deletes the entries older than the moment along with their changes. An entry at exactly that
// moment stays, because the comparison is strict.
bool CChangeHistory::Prune(std::time_t before) {
    if (!db_.Exec("begin immediate")) {
        error_ = db_.Error();
        return false;
    }
    const CHistoryTime::Bound bound = CHistoryTime::BoundAt(before);
    // The greater text goes first, as kTimeUntil expects; both deletes contain that clause once,
    // so one helper binds them.
    const std::u16string widest = std::max(bound.utc, bound.local);
    const auto bind = [&](CSqliteStatement& statement) {
        return statement && statement.Bind(1, widest) && statement.Bind(2, bound.utc) &&
               statement.Bind(3, bound.local);
    };
    bool pruned = false;
    {
        CSqliteStatement changes(db_.Handle(), std::string("delete from changes where entry_id in "
                                                           "(select id from entries where ") +
                                                   kTimeUntil + ")");
        CSqliteStatement entries(db_.Handle(),
                                 std::string("delete from entries where ") + kTimeUntil);
        // The changes go first: their delete finds its rows through the entries, which must still
        // be there.
        pruned = bind(changes) && !changes.Step() && changes.Done() && bind(entries) &&
                 !entries.Step() && entries.Done();
    }
    if (!pruned || !db_.Exec("commit")) {
        error_ = db_.Error();
        db_.Exec("rollback");
        return false;
    }
    return true;
}

// An entry without changes gives an empty list, not nullopt. For a secret column both values are
// null in the table, and the flag is what marks it.
std::optional<std::vector<HistoryChange>> CChangeHistory::Changes(std::int64_t entry_id) {
    CSqliteStatement select(db_.Handle(),
                            "select column_name,old_value,new_value,secret from changes "
                            "where entry_id=? order by position");
    if (!select || !select.Bind(1, entry_id)) {
        error_ = db_.Error();
        return std::nullopt;
    }
    std::vector<HistoryChange> changes;
    while (select.Step()) {
        changes.push_back(
            HistoryChange{select.Text(0), select.Text(1), select.Text(2), select.Int(3) != 0});
    }
    if (!select.Done()) {
        error_ = db_.Error();
        return std::nullopt;
    }
    return changes;
}
