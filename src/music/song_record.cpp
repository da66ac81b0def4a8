/*
 * Builds the SQL statements for song rows and runs the list and count queries through the current
 * session. Every select starts from the same join of songs and disks, which already ends in a
 * where condition, so a filter is added by appending " and ...". Values are placed in the
 * statements by position, with text escaped first.
 */
#include "music/song_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// Leaves out "diskname", which comes from the joined disks table and is not a column of songs.
constexpr std::u16string_view kColumns =
    u"id,diskid,name,singer,composer,lyricist,arranger,lyric,language,songtype,songurl,songsize,"
    u"publishtime,accessnum1,accessnum2,accessnum3,reserve,enable";
// Both tables have "id" and "name", so these are qualified, and the disk's name gets an alias to
// keep it apart from the song's.
constexpr std::u16string_view kSelect =
    u"select songs.id,diskid,disks.name as diskname,songs.name,songs.singer,songs.composer,"
    u"songs.lyricist,songs.arranger,songs.lyric,songs.language,songs.songtype,songs.songurl,"
    u"songs.songsize,songs.publishtime,songs.accessnum1,songs.accessnum2,songs.accessnum3,"
    u"songs.reserve,songs.enable from songs,disks where diskid=disks.id";
// The placeholders are matched by position: a column added here needs its placeholder and its
// argument in InsertSql at the same place.
constexpr std::u16string_view kInsert =
    u"insert into songs(diskid,name,singer,composer,lyricist,arranger,lyric,language,songtype,"
    u"songurl,songsize,publishtime,accessnum1,accessnum2,accessnum3,reserve,enable) "
    u"values(%d,'%s','%s','%s','%s','%s','%s',%d,%d,'%s','%s','%s',%d,%d,%d,'%s',%d)";
constexpr std::u16string_view kUpdate =
    u"update songs set diskid=%d,name='%s',singer='%s',composer='%s',lyricist='%s',"
    u"arranger='%s',lyric='%s',language=%d,songtype=%d,songurl='%s',songsize='%s',"
    u"publishtime='%s',accessnum1=%d,accessnum2=%d,accessnum3=%d,reserve='%s',enable=%d "
    u"where id=%d";
constexpr std::u16string_view kDelete = u"delete from songs where id=%d";

// Language and enable are one-byte columns: only their low 8 bits are written.
std::int64_t LowByte(int value) {
    // For example, 300 becomes 44 and -1 becomes 255.
    return value & 0xFF;
}

}  // namespace

CSongRecord::CSongRecord(int id) {
    SetInt(u"id", id);
    // A record is enabled unless a loaded row or the editor sets another value.
    SetInt(u"enable", 1);
}

std::u16string CSongRecord::ColumnList() const {
    return std::u16string(kColumns);
}

std::u16string CSongRecord::TableName() const {
    return u"songs";
}

std::u16string CSongRecord::SelectSql() const {
    // The key is appended to the join's where clause, and has to be qualified because disks has an
    // "id" too.
    return KeyedSelect(kSelect, u" and songs.id=");
}

std::u16string CSongRecord::InsertSql() const {
    return SqlFormat(
        kInsert,
        {std::int64_t{GetInt(u"diskid")}, SqlEscape(Name()), SqlEscape(Singer()),
         SqlEscape(Composer()), SqlEscape(Lyricist()), SqlEscape(Arranger()), SqlEscape(Lyric()),
         LowByte(GetInt(u"language")), std::int64_t{GetInt(u"songtype")}, SqlEscape(SongUrl()),
         SqlEscape(SongSize()), SqlEscape(PublishTime()), std::int64_t{GetInt(u"accessnum1")},
         std::int64_t{GetInt(u"accessnum2")}, std::int64_t{GetInt(u"accessnum3")},
         SqlEscape(Reserve()), LowByte(GetInt(u"enable"))});
}

// Takes the same values in the same order as InsertSql, followed by the id for the where clause.
std::u16string CSongRecord::UpdateSql() const {
    return SqlFormat(
        kUpdate,
        {std::int64_t{GetInt(u"diskid")}, SqlEscape(Name()), SqlEscape(Singer()),
         SqlEscape(Composer()), SqlEscape(Lyricist()), SqlEscape(Arranger()), SqlEscape(Lyric()),
         LowByte(GetInt(u"language")), std::int64_t{GetInt(u"songtype")}, SqlEscape(SongUrl()),
         SqlEscape(SongSize()), SqlEscape(PublishTime()), std::int64_t{GetInt(u"accessnum1")},
         std::int64_t{GetInt(u"accessnum2")}, std::int64_t{GetInt(u"accessnum3")},
         SqlEscape(Reserve()), LowByte(GetInt(u"enable")), std::int64_t{GetInt(u"id")}});
}

std::u16string CSongRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

// Disk 5 appends " and songs.diskid=5"; 0 appends nothing and so selects the songs of all disks.
std::u16string SongsOfDiskSql(int disk_id) {
    std::u16string statement(kSelect);
    if (disk_id != 0) {
        statement += u" and songs.diskid=" + IntToText(disk_id);
    }
    return statement;
}

std::u16string SongsOfDisksSql(const std::vector<int>& disk_ids) {
    std::u16string ids;
    for (const int id : disk_ids) {
        // Each id brings a trailing comma and the last one is removed below: 20 and 21 give
        // "20,21," and then "in(20,21)". With no ids the filter is left out, since an empty "in()"
        // is not valid SQL.
        ids += IntToText(id) + u",";
    }
    std::u16string statement(kSelect);
    if (!ids.empty()) {
        ids.pop_back();
        statement += u" and songs.diskid in(" + ids + u")";
    }
    return statement;
}

bool LoadSongsOfDisk(int disk_id, CRecordList<CSongRecord>& list) {
    return CDbSession::Current().LoadRecordList(SongsOfDiskSql(disk_id), list);
}

bool LoadSongsOfDisks(const std::vector<int>& disk_ids, CRecordList<CSongRecord>& list) {
    return CDbSession::Current().LoadRecordList(SongsOfDisksSql(disk_ids), list);
}

// A single 0 means all disks here, because it goes through SongsOfDiskSql; next to other ids, 0 is
// an ordinary value in the list.
std::u16string SongListSql(const std::vector<int>& disk_ids) {
    return disk_ids.size() == 1 ? SongsOfDiskSql(disk_ids.front()) : SongsOfDisksSql(disk_ids);
}

// Counts in songs alone, without the join, so songs whose disks row is gone are included.
bool CountSongsOfDisk(int disk_id, int& count) {
    CDbResult result = CDbSession::Current().Query(
        u"select count(*) as n from songs where diskid=" + IntToText(disk_id));
    if (!result) {
        return false;
    }
    CRecord row;
    bool counted = false;
    // Reading to the end lets the final Error() check cover the fetching as well. The count may
    // already be set when the result is false, so callers must test the result first.
    while (result.FillNext(row)) {
        count = row.GetInt(u"n");
        counted = true;
    }
    return counted && result.Error() == 0;
}
