#include "data/change_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "data/sqlite_statement.h"

namespace {

constexpr const char* kSchema =
    "create table if not exists entries("
    " id integer primary key autoincrement,"
    " time text not null, operator text not null, server text not null,"
    " database text not null, table_name text not null, row_key text not null,"
    " action text not null);"
    "create table if not exists changes("
    " entry_id integer not null references entries(id),"
    " position integer not null, column_name text not null,"
    " old_value text, new_value text, secret integer not null default 0);"
    "create index if not exists changes_of_entry on changes(entry_id, position);";

std::u16string ActionText(HistoryEntry::Action action) {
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

HistoryEntry::Action ActionOf(const std::u16string& text) {
    if (text == u"insert") {
        return HistoryEntry::Action::kInsert;
    }
    if (text == u"delete") {
        return HistoryEntry::Action::kDelete;
    }
    return HistoryEntry::Action::kUpdate;
}

}  // namespace

std::filesystem::path CChangeHistory::Directory() {
    if (const char* own = std::getenv("VENLORA_STATE_DIR"); own != nullptr && *own != '\0') {
        return own;
    }
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "venlora";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "venlora";
}

std::filesystem::path CChangeHistory::DefaultFile() {
    return Directory() / "history.sqlite";
}

bool CChangeHistory::Fail(const std::string& what) {
    error_ = what;
    db_.Close();
    return false;
}

bool CChangeHistory::Open(const std::filesystem::path& file) {
    error_.clear();
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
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
    const bool private_file = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    if (!private_file) {
        return Fail(file.string() + ": " + std::strerror(errno));
    }
    if (!db_.Open(file)) {
        return Fail(file.string() + ": cannot be opened");
    }
    if (!db_.Exec(kSchema)) {
        return Fail(file.string() + ": " + db_.Error());
    }
    return true;
}

bool CChangeHistory::Append(HistoryEntry& entry) {
    if (!db_) {
        error_ = "not open";
        return false;
    }
    if (!db_.Exec("begin immediate")) {
        error_ = db_.Error();
        return false;
    }
    bool stored = false;
    {
        CSqliteStatement insert(
            db_.Handle(),
            "insert into entries(time,operator,server,database,table_name,row_key,action) "
            "values(?,?,?,?,?,?,?)");
        stored = insert && insert.Bind(1, entry.time) && insert.Bind(2, entry.operator_name) &&
                 insert.Bind(3, entry.server) && insert.Bind(4, entry.database) &&
                 insert.Bind(5, entry.table) && insert.Bind(6, entry.key) &&
                 insert.Bind(7, ActionText(entry.action)) && !insert.Step() && insert.Done();
    }
    const std::int64_t id = db_.LastInsertId();
    std::int64_t position = 0;
    for (const HistoryChange& change : entry.changes) {
        if (!stored) {
            break;
        }
        CSqliteStatement insert(db_.Handle(),
                                "insert into changes(entry_id,position,column_name,old_value,"
                                "new_value,secret) values(?,?,?,?,?,?)");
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

std::optional<std::vector<HistoryEntry>> CChangeHistory::Entries() {
    CSqliteStatement select(db_.Handle(),
                            "select id,time,operator,server,database,table_name,row_key,action,"
                            "(select group_concat(column_name, ', ') from (select column_name "
                            "from changes where entry_id=entries.id order by position)) "
                            "from entries order by id desc");
    if (!select) {
        return std::nullopt;
    }
    std::vector<HistoryEntry> entries;
    while (select.Step()) {
        HistoryEntry entry;
        entry.id = select.Int(0);
        entry.time = select.Text(1);
        entry.operator_name = select.Text(2);
        entry.server = select.Text(3);
        entry.database = select.Text(4);
        entry.table = select.Text(5);
        entry.key = select.Text(6);
        entry.action = ActionOf(select.Text(7));
        entry.columns = select.Text(8);
        entries.push_back(std::move(entry));
    }
    if (!select.Done()) {
        return std::nullopt;
    }
    return entries;
}

std::optional<std::vector<HistoryChange>> CChangeHistory::Changes(std::int64_t entry_id) {
    CSqliteStatement select(db_.Handle(),
                            "select column_name,old_value,new_value,secret from changes "
                            "where entry_id=? order by position");
    if (!select || !select.Bind(1, entry_id)) {
        return std::nullopt;
    }
    std::vector<HistoryChange> changes;
    while (select.Step()) {
        changes.push_back(
            HistoryChange{select.Text(0), select.Text(1), select.Text(2), select.Int(3) != 0});
    }
    if (!select.Done()) {
        return std::nullopt;
    }
    return changes;
}

std::optional<HistoryEntry> CChangeHistory::Entry(std::int64_t entry_id) {
    CSqliteStatement select(db_.Handle(),
                            "select id,time,operator,server,database,table_name,row_key,action "
                            "from entries where id=?");
    if (!select || !select.Bind(1, entry_id) || !select.Step()) {
        return std::nullopt;
    }
    HistoryEntry entry;
    entry.id = select.Int(0);
    entry.time = select.Text(1);
    entry.operator_name = select.Text(2);
    entry.server = select.Text(3);
    entry.database = select.Text(4);
    entry.table = select.Text(5);
    entry.key = select.Text(6);
    entry.action = ActionOf(select.Text(7));
    std::optional<std::vector<HistoryChange>> changes = Changes(entry_id);
    if (!changes) {
        return std::nullopt;
    }
    entry.changes = std::move(*changes);
    return entry;
}
