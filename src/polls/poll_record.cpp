/*
 * Maps a poll to its row in votes by building the SQL text from the record's fields, and loads the
 * list of polls. Yes/no settings share the flag column as single bits, changed through SetFlagBit.
 */
#include "polls/poll_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kSelect = u"select id,name,starttime,flag,enable from votes";
constexpr std::u16string_view kUpdate =
    u"update votes set name='%s',starttime='%s',flag=%d,enable=%d where id=%d";
// The server's clock sets the start time of a new poll, so InsertSql passes no value for it.
constexpr std::u16string_view kInsert =
    u"insert into votes(name,starttime,flag,enable) values('%s',NOW(),%d,%d)";
constexpr std::u16string_view kDelete = u"delete from votes where id=%d";

}  // namespace

CPollRecord::CPollRecord(int id) {
    SetInt(u"id", id);
}

// Other bits are kept: with bit 2, flag 5 becomes 7 when on, and 7 becomes 5 when off.
void CPollRecord::SetFlagBit(int bit, bool on) {
    const int flag = GetInt(u"flag");
    SetInt(u"flag", on ? (flag | bit) : (flag & ~bit));
}

std::u16string CPollRecord::ColumnList() const {
    return u"id,name,starttime,flag,enable";
}

std::u16string CPollRecord::TableName() const {
    return u"votes";
}

std::u16string CPollRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

// Just the low byte of enable is written: 2 stays 2, 257 becomes 1.
std::u16string CPollRecord::UpdateSql() const {
    return SqlFormat(kUpdate,
                     {SqlEscape(Name()), SqlEscape(StartTime()), std::int64_t{GetInt(u"flag")},
                      std::int64_t{GetInt(u"enable") & 0xFF}, std::int64_t{GetInt(u"id")}});
}

std::u16string CPollRecord::InsertSql() const {
    return SqlFormat(kInsert, {SqlEscape(Name()), std::int64_t{GetInt(u"flag")},
                               std::int64_t{GetInt(u"enable") & 0xFF}});
}

std::u16string CPollRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

// A record without an id supplies the select for the list.
bool LoadPolls(CRecordList<CPollRecord>& list) {
    return CDbSession::Current().LoadRecordList(CPollRecord().SelectSql(), list);
}
