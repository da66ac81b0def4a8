/*
 * Keeps a table line for each announced editor and reads which others hold the same row. Announce
 * and Others first go through Prepare, which finds or makes the table and clears out old lines
 * until it has succeeded once for the object. An editor calls Announce again and again while open,
 * and Withdraw when it closes.
 */
#include "data/edit_presence.h"

#include <mysqld_error.h>

#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// %s: the connection's character set.
constexpr const char16_t* kCreate =
    u"CREATE TABLE IF NOT EXISTS venlora_editing ("
    u"editor_id VARCHAR(100) NOT NULL PRIMARY KEY, "
    u"table_name VARCHAR(64) NOT NULL, "
    u"row_key VARCHAR(255) NOT NULL, "
    u"`operator` VARCHAR(100) NOT NULL, "
    u"machine VARCHAR(255) NOT NULL, "
    u"since DATETIME NOT NULL, "
    u"seen DATETIME NOT NULL, "
    u"KEY by_row (table_name, row_key)"
    u") ENGINE=InnoDB DEFAULT CHARSET=%s";
// Lines that no console has renewed for a day are of consoles long gone.
constexpr const char16_t* kForget =
    u"DELETE FROM venlora_editing WHERE seen < UTC_TIMESTAMP() - INTERVAL 1 DAY";
// A renewal meets the existing editor_id and moves only seen, so since keeps the time of the first
// announcement.
constexpr const char16_t* kAnnounce =
    u"INSERT INTO venlora_editing (editor_id,table_name,row_key,`operator`,machine,since,seen) "
    u"VALUES ('%s','%s','%s','%s','%s',UTC_TIMESTAMP(),UTC_TIMESTAMP()) "
    u"ON DUPLICATE KEY UPDATE seen=UTC_TIMESTAMP()";
// With 30 seconds, a line seen at 12:00:00 still counts at 12:00:29 but not at 12:00:30. Only the
// asking editor is left out, not other editors of the same operator.
constexpr const char16_t* kOthers =
    u"SELECT `operator`,machine,since FROM venlora_editing "
    u"WHERE table_name='%s' AND row_key='%s' AND editor_id<>'%s' "
    u"AND seen > UTC_TIMESTAMP() - INTERVAL %d SECOND ORDER BY since, `operator`";
constexpr const char16_t* kLookAt = u"SELECT 1 FROM venlora_editing LIMIT 0";
constexpr const char16_t* kWithdraw = u"DELETE FROM venlora_editing WHERE editor_id='%s'";

}  // namespace

std::u16string CEditPresence::CreateStatement(std::u16string_view charset) {
    return SqlFormat(kCreate, {std::u16string(charset)});
}

bool CEditPresence::Prepare() {
    if (prepared_) {
        return true;
    }
    // A table already there is used as it is: an account that may write it need not be one
    // that may make tables.
    if (!db_.Query(kLookAt)) {
        // Only a missing table leads to making one. After a lost link or a refused right prepared_
        // stays false, so the next call tries again.
        if (!db_.IsConnected() || db_.LastError() != ER_NO_SUCH_TABLE ||
            !db_.Execute(CreateStatement(FromUtf8(db_.CharacterSet())))) {
            return false;
        }
    }
    // The result is not checked: Others passes over lines that old anyway.
    db_.Execute(kForget);
    prepared_ = true;
    return true;
}

bool CEditPresence::Announce(const Mine& mine) {
    return Prepare() &&
           db_.Execute(SqlFormat(
               kAnnounce, {SqlEscape(mine.editor_id), SqlEscape(mine.table), SqlEscape(mine.key),
                           SqlEscape(mine.operator_name), SqlEscape(mine.machine)}));
}

std::optional<std::vector<CEditPresence::Editor>> CEditPresence::Others(const Mine& mine) {
    if (!Prepare()) {
        return std::nullopt;
    }
    CDbResult result =
        db_.Query(SqlFormat(kOthers, {SqlEscape(mine.table), SqlEscape(mine.key),
                                      SqlEscape(mine.editor_id), std::int64_t{kExpirySeconds}}));
    if (!result) {
        return std::nullopt;
    }
    std::vector<Editor> editors;
    CRecord row;
    while (result.FillNext(row)) {
        editors.push_back(
            Editor{row.GetString(u"operator"), row.GetString(u"machine"), row.GetString(u"since")});
    }
    // The loop can end at a failure as well as at the last row, so the error is checked lest a
    // list broken off pass for a complete one.
    const unsigned error = result.Error();
    result.Release();
    if (error != 0) {
        return std::nullopt;
    }
    return editors;
}

// Without a successful Prepare this object has announced nothing, so there is no line of its own
// to remove.
bool CEditPresence::Withdraw(const Mine& mine) {
    return prepared_ && db_.Execute(SqlFormat(kWithdraw, {SqlEscape(mine.editor_id)}));
}
