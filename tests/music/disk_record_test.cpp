/*
 * Checks album records from two sides: the exact statements they build, and what the database
 * holds after those statements have run. The first tests compare SQL text, which fixes the column
 * order, the escaping and the cut of number codes to one byte. The later ones load albums by kind,
 * save one and reload it. StoredRow reads the result back with a plain select, so a mistake shared
 * by saving and loading would still show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/disk_record.h"
#include "music_rows.h"
#include "support/test_database.h"

namespace {

using music_rows::AddDisk;
using music_rows::Db;
using music_rows::StoredRow;

class DiskRecordTest : public DatabaseTest {
  protected:
    // Keeps the order of the list, so the comparisons below check the order of the albums as well
    // as their names.
    static std::vector<std::u16string> Names(const CRecordList<CDiskRecord>& list) {
        std::vector<std::u16string> names;
        for (const CDiskRecord& disk : list) {
            names.push_back(disk.Name());
        }
        return names;
    }
};

TEST_F(DiskRecordTest, StatementsEscapeTextsMaskBytesAndKeepTheBlankBeforeEnable) {
    CDiskRecord album(7);
    // One quote and one backslash in the stored text. In the statement both are doubled.
    album.SetName(u"It's \\ok");
    album.SetSn(u"SN-1");
    // Beyond one byte on purpose: 300 - 256 = 44 is what the statements carry.
    album.SetInt(u"language", 300);
    album.SetPublishTime(u"2003");
    album.SetCoverUrl(u"a.jpg|b.jpg");
    album.SetWriting(u"w");
    album.SetDescription(u"曲目|12");
    // 257 is cut the same way and becomes 1.
    album.SetInt(u"enable", 257);
    // The id is not among the inserted columns; the database assigns it. The blank before the last
    // value appears in the insert only, not in the update below.
    EXPECT_EQ(album.InsertSql(),
              u"insert into disks(name,sn,language,publishtime,coverurl,writing,description,"
              u"enable) values('It''s \\\\ok','SN-1',44,'2003','a.jpg|b.jpg','w','曲目|12', 1)");
    EXPECT_EQ(album.UpdateSql(),
              u"update disks set name='It''s \\\\ok',sn='SN-1',language=44,publishtime='2003',"
              u"coverurl='a.jpg|b.jpg',writing='w',description='曲目|12',enable=1 where id=7");
    EXPECT_EQ(album.DeleteSql(), u"delete from disks where id=7");
    EXPECT_EQ(album.SelectSql(),
              u"select id,name,sn,language,publishtime,coverurl,writing,description,enable from "
              u"disks where id=7");
    // A record without an id gets no where clause and so selects the whole table.
    EXPECT_EQ(CDiskRecord().SelectSql(),
              u"select id,name,sn,language,publishtime,coverurl,writing,description,enable from "
              u"disks");
    // A new album is enabled unless told otherwise.
    EXPECT_EQ(CDiskRecord().GetInt(u"enable"), 1);
    EXPECT_EQ(album.TableName(), u"disks");
}

// The filter is decided after the cut to a byte: 256 becomes 0 and adds no condition, while 258
// becomes 2 and filters on it.
TEST_F(DiskRecordTest, TheLanguageFilterUsesTheLowByteOfTheCode) {
    const std::u16string all =
        u"select id,name,sn,language,publishtime,coverurl,writing,description,enable from disks "
        u"where enable=1";
    struct Case {
        int code;
        std::u16string expected;
    };
    const Case cases[] = {
        {0, all},
        {2, all + u" and language=2"},
        {256, all},
        {258, all + u" and language=2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisksSql(c.code), c.expected) << c.code;
    }
}

TEST_F(DiskRecordTest, LoadDisksListsEnabledAlbumsOfTheChosenKind) {
    AddDisk(u"国语一", 1);
    AddDisk(u"粤语一", 2);
    // Shares kind 2 with two enabled albums, so the filtered load below has to leave it out.
    const int hidden = AddDisk(u"粤语停用", 2, 0);
    AddDisk(u"粤语二", 2);
    AddDisk(u"精选", 8);

    CRecordList<CDiskRecord> all;
    ASSERT_TRUE(LoadDisks(0, all));
    // The category rows of the schema are not enabled, so only the albums come back.
    EXPECT_EQ(Names(all), (std::vector<std::u16string>{u"国语一", u"粤语一", u"粤语二", u"精选"}));

    CRecordList<CDiskRecord> cantonese;
    ASSERT_TRUE(LoadDisks(2, cantonese));
    EXPECT_EQ(Names(cantonese), (std::vector<std::u16string>{u"粤语一", u"粤语二"}));

    // Appends to what the list holds.
    ASSERT_TRUE(LoadDisks(8, cantonese));
    // The two albums of kind 2 and the one of kind 8. A caller that wants a fresh list has to
    // empty it first.
    EXPECT_EQ(cantonese.size(), 3u);

    // A disabled album is not listed but still loads by id.
    CDiskRecord disabled(hidden);
    // Loading by id does not look at enable, so a disabled album can still be opened.
    ASSERT_TRUE(Db().LoadRecord(disabled));
    EXPECT_EQ(disabled.Name(), u"粤语停用");
    EXPECT_EQ(disabled.GetInt(u"enable"), 0);
}

TEST_F(DiskRecordTest, AFailedLoadLeavesTheListAsItWas) {
    // Starts with one record, so a load that emptied the list before its query failed would be
    // noticed.
    CRecordList<CDiskRecord> list(1);
    // With the table gone the query is bound to fail.
    ASSERT_TRUE(Db().Execute(u"drop table disks"));
    EXPECT_FALSE(LoadDisks(0, list));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(DiskRecordTest, SaveAndReloadKeepsEveryTextAndStoresLowBytes) {
    CDiskRecord album;
    // The texts mix quotes, backslashes, line breaks and Chinese characters, so both the escaping
    // and the character set are put to the test.
    album.SetName(u"O'Neil \\ 候鸟");
    album.SetSn(u"S'N\\");
    album.SetInt(u"language", 300);
    album.SetPublishTime(u"2003-09-18 '\\'");
    album.SetCoverUrl(u"a'.jpg|b\\.jpg");
    album.SetWriting(u"第一行\r\n'second' \\line");
    album.SetDescription(u"曲目|12\r\n备注|限量版");
    ASSERT_TRUE(Db().InsertRecord(album));
    // Taken straight after the insert, before another statement can change it.
    const int id = Db().InsertId();

    CDiskRecord loaded(id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    for (const char16_t* column :
         {u"name", u"sn", u"publishtime", u"coverurl", u"writing", u"description"}) {
        EXPECT_EQ(loaded.GetString(column), album.GetString(column)) << ToUtf8(column);
    }
    EXPECT_EQ(loaded.GetInt(u"language"), 44);
    // The album was saved without setting enable, so the default of 1 was stored.
    EXPECT_EQ(loaded.GetInt(u"enable"), 1);

    // The name begins and ends with a backslash. Left single, the last one would escape the
    // closing quote of the SQL text.
    loaded.SetName(u"\\'again'\\");
    // The low byte of 256 is 0, so this update disables the album.
    loaded.SetInt(u"enable", 256);
    ASSERT_TRUE(Db().UpdateRecord(loaded));
    const CRecord stored = StoredRow(u"disks", id);
    EXPECT_EQ(stored.GetString(u"name"), u"\\'again'\\");
    EXPECT_EQ(stored.GetInt(u"enable"), 0);
    // The update writes the other columns too, and they keep what was loaded.
    EXPECT_EQ(stored.GetString(u"description"), u"曲目|12\r\n备注|限量版");
}

}  // namespace
