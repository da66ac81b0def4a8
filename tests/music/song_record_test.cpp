/*
 * Checks the song record in two ways: the first two tests compare generated SQL as plain text, and
 * the others send rows through the database and read them back. Loading goes through a select that
 * joins songs to disks, so a song is returned only while its disk row exists. StoredRow and
 * CountRows show what the songs table holds even when that join hides a row. Disks 10, 11, 20 and
 * 21 are used without being added here, so the test database has to supply them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/song_record.h"
#include "music_rows.h"
#include "support/test_database.h"

namespace {

using music_rows::AddDisk;
using music_rows::AddSong;
using music_rows::CountRows;
using music_rows::Db;
using music_rows::StoredRow;

// The where clause is already opened by the join condition, so a narrower statement only has to
// append " and ...". The first diskid has no table prefix, which works only while disks has no
// column of that name.
constexpr std::u16string_view kSongSelect =
    u"select songs.id,diskid,disks.name as diskname,songs.name,songs.singer,songs.composer,"
    u"songs.lyricist,songs.arranger,songs.lyric,songs.language,songs.songtype,songs.songurl,"
    u"songs.songsize,songs.publishtime,songs.accessnum1,songs.accessnum2,songs.accessnum3,"
    u"songs.reserve,songs.enable from songs,disks where diskid=disks.id";

class SongRecordTest : public DatabaseTest {
  protected:
    // Keeps the order of the list, so comparing the result checks count and order as well as the
    // names.
    static std::vector<std::u16string> Names(const CRecordList<CSongRecord>& list) {
        std::vector<std::u16string> names;
        for (const CSongRecord& song : list) {
            names.push_back(song.Name());
        }
        return names;
    }
};

TEST_F(SongRecordTest, SelectsJoinTheDisksAndNarrowByDisk) {
    const std::u16string all(kSongSelect);
    struct Case {
        std::u16string statement;
        std::u16string expected;
    };
    // Disk 0, an empty list and a record without an id all mean "no narrowing" and not "no rows".
    // A caller whose list happens to be empty therefore gets the songs of all disks. Ids keep the
    // order given, and a single id still uses in(15).
    const Case cases[] = {
        {SongsOfDiskSql(0), all},
        {SongsOfDiskSql(20), all + u" and songs.diskid=20"},
        {SongsOfDisksSql({}), all},
        {SongsOfDisksSql({11, 10}), all + u" and songs.diskid in(11,10)"},
        {SongsOfDisksSql({15}), all + u" and songs.diskid in(15)"},
        {CSongRecord(9).SelectSql(), all + u" and songs.id=9"},
        {CSongRecord().SelectSql(), all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.statement, c.expected);
    }
}

TEST_F(SongRecordTest, WritesMaskOnlyLanguageAndEnable) {
    CSongRecord song(5);
    song.SetInt(u"diskid", 300);
    song.SetName(u"a'b\\c");
    // Only the low byte is written: 258 becomes 2 here, and enable 257 becomes 1. The songtype 300
    // would come out as 44 if it were masked too, and 70000 would not fit in 16 bits.
    song.SetInt(u"language", 258);
    song.SetInt(u"songtype", 300);
    song.SetInt(u"accessnum1", 70000);
    song.SetInt(u"accessnum2", 2);
    song.SetInt(u"accessnum3", 3);
    song.SetInt(u"enable", 257);
    EXPECT_EQ(song.InsertSql(),
              u"insert into songs(diskid,name,singer,composer,lyricist,arranger,lyric,language,"
              u"songtype,songurl,songsize,publishtime,accessnum1,accessnum2,accessnum3,reserve,"
              u"enable) values(300,'a''b\\\\c','','','','','',2,300,'','','',70000,2,3,'',1)");
    // The id given to the constructor appears only in the where clause. The insert leaves it out,
    // so the database assigns it.
    EXPECT_EQ(song.UpdateSql(),
              u"update songs set diskid=300,name='a''b\\\\c',singer='',composer='',lyricist='',"
              u"arranger='',lyric='',language=2,songtype=300,songurl='',songsize='',"
              u"publishtime='',accessnum1=70000,accessnum2=2,accessnum3=3,reserve='',enable=1 "
              u"where id=5");
    EXPECT_EQ(song.DeleteSql(), u"delete from songs where id=5");
    EXPECT_EQ(song.TableName(), u"songs");
}

TEST_F(SongRecordTest, LoadersListTheSongsOfTheirDisksWithTheDiskName) {
    const int album = AddDisk(u"候鸟", 1);
    AddSong({.diskid = album, .name = u"候鸟"});
    AddSong({.diskid = 11, .name = u"音频一"});
    AddSong({.diskid = 10, .name = u"视频一"});
    AddSong({.diskid = 20, .name = u"单曲"});

    CRecordList<CSongRecord> of_album;
    ASSERT_TRUE(LoadSongsOfDisk(album, of_album));
    ASSERT_EQ(Names(of_album), std::vector<std::u16string>{u"候鸟"});
    EXPECT_EQ(of_album[0].DiskName(), u"候鸟");
    EXPECT_EQ(of_album[0].GetInt(u"diskid"), album);

    CRecordList<CSongRecord> media;
    ASSERT_TRUE(LoadSongsOfDisks({11, 10}, media));
    EXPECT_EQ(media.size(), 2u);
    // The select has no order by, so the expected disk name is chosen from each row's own diskid
    // and not from its position.
    for (const CSongRecord& song : media) {
        EXPECT_EQ(song.DiskName(), song.GetInt(u"diskid") == 11 ? u"音频" : u"视频");
    }

    CRecordList<CSongRecord> every;
    ASSERT_TRUE(LoadSongsOfDisks({}, every));
    EXPECT_EQ(every.size(), 4u);
}

TEST_F(SongRecordTest, SongsOfADeletedDiskStayStoredButAreNeverLoaded) {
    const int album = AddDisk(u"旧专辑", 1);
    const int orphan = AddSong({.diskid = album, .name = u"孤儿"});
    AddSong({.diskid = 20, .name = u"单曲"});
    // Deleted with plain SQL, which leaves the song row pointing at a disk that is gone.
    ASSERT_TRUE(Db().Execute(u"delete from disks where id=" + IntToText(album)));

    CRecordList<CSongRecord> by_disk;
    ASSERT_TRUE(LoadSongsOfDisk(album, by_disk));
    EXPECT_TRUE(by_disk.empty());
    CRecordList<CSongRecord> all;
    ASSERT_TRUE(LoadSongsOfDisk(0, all));
    EXPECT_EQ(Names(all), std::vector<std::u16string>{u"单曲"});
    CRecordList<CSongRecord> listed;
    ASSERT_TRUE(LoadSongsOfDisks({album, 20}, listed));
    EXPECT_EQ(Names(listed), std::vector<std::u16string>{u"单曲"});

    // The select for a single record joins disks as well, so an orphan cannot be loaded by its id
    // although its row is still there.
    CSongRecord song(orphan);
    EXPECT_FALSE(Db().LoadRecord(song));
    EXPECT_EQ(StoredRow(u"songs", orphan).GetString(u"name"), u"孤儿");
    EXPECT_EQ(CountRows(u"songs"), 2);
}

TEST_F(SongRecordTest, ANewSongStartsItsCountersAtZeroAndAnUpdateWritesBackTheLoadedOnes) {
    CSongRecord fresh;
    fresh.SetInt(u"diskid", 20);
    fresh.SetName(u"新歌");
    ASSERT_TRUE(Db().InsertRecord(fresh));
    const CRecord stored = StoredRow(u"songs", Db().InsertId());
    for (const char16_t* counter : {u"accessnum1", u"accessnum2", u"accessnum3"}) {
        EXPECT_EQ(stored.GetString(counter), u"0");
    }
    EXPECT_EQ(stored.GetInt(u"enable"), 1);

    const int id =
        AddSong({.diskid = 20, .accessnum1 = 15320, .accessnum2 = 2110, .accessnum3 = 480});
    CSongRecord song(id);
    ASSERT_TRUE(Db().LoadRecord(song));
    // The site counts a play meanwhile; the console writes back what it loaded.
    ASSERT_TRUE(
        Db().Execute(u"update songs set accessnum1=accessnum1+1 where id=" + IntToText(id)));
    song.SetComposer(u"许岚");
    ASSERT_TRUE(Db().UpdateRecord(song));
    const CRecord updated = StoredRow(u"songs", id);
    // The row held 15321 just before the update. UpdateSql writes all three counters, so the
    // loaded 15320 replaces it and the play counted in between is lost.
    EXPECT_EQ(updated.GetInt(u"accessnum1"), 15320);
    EXPECT_EQ(updated.GetInt(u"accessnum2"), 2110);
    EXPECT_EQ(updated.GetInt(u"accessnum3"), 480);
    EXPECT_EQ(updated.GetString(u"composer"), u"许岚");
}

TEST_F(SongRecordTest, QuotesAndBackslashesSurviveInsertUpdateAndReload) {
    // As text this ends in a backslash. Left single, it would escape the closing quote of the SQL
    // literal and run into the next value.
    const std::u16string name = u"It's a \\ song \\' '\\";
    CSongRecord song;
    song.SetInt(u"diskid", 21);
    song.SetName(name);
    song.SetLyric(u"line 'one'\r\nline \\two\\");
    song.SetReserve(u"\\");
    ASSERT_TRUE(Db().InsertRecord(song));
    CSongRecord loaded(Db().InsertId());
    ASSERT_TRUE(Db().LoadRecord(loaded));
    EXPECT_EQ(loaded.Name(), name);
    EXPECT_EQ(loaded.Lyric(), u"line 'one'\r\nline \\two\\");
    EXPECT_EQ(loaded.Reserve(), u"\\");

    // The loaded value is escaped again from its plain form. If loading left the escapes in, the
    // backslashes would double with each round trip.
    loaded.SetName(name + u"'");
    ASSERT_TRUE(Db().UpdateRecord(loaded));
    CSongRecord again(loaded.GetInt(u"id"));
    ASSERT_TRUE(Db().LoadRecord(again));
    EXPECT_EQ(again.Name(), name + u"'");
    EXPECT_EQ(again.Lyric(), u"line 'one'\r\nline \\two\\");
}

}  // namespace
