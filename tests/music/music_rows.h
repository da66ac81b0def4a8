/*
 * Writes and reads music rows for the tests with SQL built here. AddDisk and AddSong insert a row
 * and return its id, while StoredRow and CountRows look at the result afterwards. They share the
 * connection of the current session, which therefore has to be open first.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"

// Rows of the music tables written and read with plain statements, so that the tests do not rely
// on the records they check.
namespace music_rows {

// The defaults describe a complete row, so a test names only the fields it cares about. Designated
// initializers have to follow the order of declaration: diskid before name, name before language.
struct Song {
    // The disks row that the singles view lists.
    int diskid = 20;
    std::u16string name = u"song";
    int language = 1;
    std::u16string singer{};
    std::u16string composer{};
    int songtype = 1;
    int accessnum1 = 0;
    int accessnum2 = 0;
    int accessnum3 = 0;
    int enable = 1;
    std::u16string songurl{};
    std::u16string reserve{};
};

inline CDbConnection& Db() {
    return CDbSession::Current();
}

// A failed insert is reported but does not stop the test, and the id returned then belongs to no
// new row.
inline int AddDisk(const std::u16string& name, int language, int enable = 1,
                   const std::u16string& description = u"") {
    EXPECT_TRUE(Db().Execute(SqlFormat(
        u"insert into disks(name,language,description,enable) values('%s',%d,'%s',%d)",
        {SqlEscape(name), std::int64_t{language}, SqlEscape(description), std::int64_t{enable}})));
    return Db().InsertId();
}

// Texts are escaped because they are set between quotes in the statement. The values follow the
// column list by position, so a new column has to be added to the list, the placeholders and the
// arguments alike.
inline int AddSong(const Song& song) {
    EXPECT_TRUE(Db().Execute(SqlFormat(
        u"insert into songs(diskid,name,language,singer,composer,songtype,accessnum1,accessnum2,"
        u"accessnum3,enable,songurl,reserve) values(%d,'%s',%d,'%s','%s',%d,%d,%d,%d,%d,'%s','%s')",
        {std::int64_t{song.diskid}, SqlEscape(song.name), std::int64_t{song.language},
         SqlEscape(song.singer), SqlEscape(song.composer), std::int64_t{song.songtype},
         std::int64_t{song.accessnum1}, std::int64_t{song.accessnum2},
         std::int64_t{song.accessnum3}, std::int64_t{song.enable}, SqlEscape(song.songurl),
         SqlEscape(song.reserve)})));
    return Db().InsertId();
}

// The stored row of a table by id, without any join; empty when there is none.
inline CRecord StoredRow(const std::u16string& table, int id) {
    CRecord row;
    // The table name goes into the statement unchanged, so it has to be a plain name.
    CDbResult result = Db().Query(u"select * from " + table + u" where id=" + IntToText(id));
    result.FillNext(row);
    return row;
}

// Counts disabled rows too, and for disks also the eight rows that come with the schema.
inline int CountRows(const std::u16string& table) {
    CRecord row;
    CDbResult result = Db().Query(u"select count(*) as n from " + table);
    result.FillNext(row);
    return row.GetInt(u"n");
}

}  // namespace music_rows
