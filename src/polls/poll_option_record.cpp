/*
 * Maps a poll option to its row in votesubitems by building the SQL text for each operation from
 * the record's fields. PollOptionsSql and LoadPollOptions do the same for the options of one poll.
 */
#include "polls/poll_option_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// This select and the next list the same columns as ColumnList; a new column has to be added to
// each of them, and to the update and insert as well.
constexpr std::u16string_view kSelect =
    u"select id,voteid,name,subitemvalue,votenum from votesubitems";
constexpr std::u16string_view kSelectOfPoll =
    u"select id,voteid,name,subitemvalue,votenum from votesubitems where voteid=%d";
constexpr std::u16string_view kUpdate =
    u"update votesubitems set voteid=%d,name='%s',subitemvalue=%d,votenum=%d where id=%d";
constexpr std::u16string_view kInsert =
    u"insert into votesubitems(voteid,name,subitemvalue,votenum) values(%d,'%s',%d,%d)";
constexpr std::u16string_view kDelete = u"delete from votesubitems where id=%d";

}  // namespace

CPollOptionRecord::CPollOptionRecord(int id) {
    SetInt(u"id", id);
}

std::u16string CPollOptionRecord::ColumnList() const {
    return u"id,voteid,name,subitemvalue,votenum";
}

std::u16string CPollOptionRecord::TableName() const {
    return u"votesubitems";
}

std::u16string CPollOptionRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

// The arguments fill the placeholders by position, with the id last for the where clause. The name
// stands between quotes in the statement, so it goes through SqlEscape; the numbers need no
// quoting.
std::u16string CPollOptionRecord::UpdateSql() const {
    return SqlFormat(kUpdate, {std::int64_t{GetInt(u"voteid")}, SqlEscape(Name()),
                               std::int64_t{GetInt(u"subitemvalue")},
                               std::int64_t{GetInt(u"votenum")}, std::int64_t{GetInt(u"id")}});
}

std::u16string CPollOptionRecord::InsertSql() const {
    return SqlFormat(kInsert,
                     {std::int64_t{GetInt(u"voteid")}, SqlEscape(Name()),
                      std::int64_t{GetInt(u"subitemvalue")}, std::int64_t{GetInt(u"votenum")}});
}

std::u16string CPollOptionRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

std::u16string PollOptionsSql(int vote_id) {
    return SqlFormat(kSelectOfPoll, {std::int64_t{vote_id}});
}

bool LoadPollOptions(CRecordList<CPollOptionRecord>& list, int vote_id) {
    return CDbSession::Current().LoadRecordList(PollOptionsSql(vote_id), list);
}
