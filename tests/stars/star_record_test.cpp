/*
 * These tests pin down how CStarRecord is turned into SQL and read back. They check the generated
 * statement text, then write rows through the current session's connection and load them into
 * fresh records, so an expectation meets what the database holds and not what the writing object
 * remembers. The cases cover default values, quoting, the columns an update leaves alone,
 * deletion, and the template row, which shares the star table under the id -1. Order matters
 * inside a test: an insert comes before the id it yields, and a save before the load that proves
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "stars/profile_merge.h"
#include "stars/star_record.h"
#include "support/test_database.h"

namespace {

class StarRecordTest : public DatabaseTest {
  protected:
    static CDbConnection& Db() { return CDbSession::Current(); }

    // The statement has to alias its result column as value. An absent row is recorded as a
    // failure with the statement's text but does not stop the test.
    static std::u16string Value(const std::u16string& statement) {
        CDbResult result = Db().Query(statement);
        CRecord row;
        EXPECT_TRUE(result.FillNext(row)) << ToUtf8(statement);
        return row.GetString(u"value");
    }
};

TEST_F(StarRecordTest, AnEmptyNewStarIsInsertedWithEmptyTextsAndTheServerTime) {
    const CStarRecord star;
    EXPECT_EQ(star.ColumnList(),
              u"id,starno,name,sex,birthday,clime,address,postalcode,telephone,likes,nickname,"
              u"wyear,oicq,icq,msn,email,hyear,disc,song,hlike,allure,leave,photo,regtime,publish,"
              u"content,");
    // The id is left out so that the database assigns it, and the time is the bare function Now(),
    // since a quoted text there would be stored as a literal.
    EXPECT_EQ(star.InsertSql(),
              u"insert into star(`starno`,`name`,`sex`,`birthday`,`clime`,`address`,`postalcode`,"
              u"`telephone`,`likes`,`nickname`,`wyear`,`oicq`,`icq`,`msn`,`email`,`hyear`,`disc`,"
              u"`song`,`hlike`,`allure`,`leave`,`photo`,`regtime`,`publish`,`content`) values('',"
              u"'','','','','','','','','','0','','','','','','','','','','','',Now(),'N','')");
    ASSERT_TRUE(Db().InsertRecord(star));
    const int id = Db().InsertId();
    ASSERT_GT(id, 0);

    CStarRecord loaded(id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    for (const std::u16string_view column : CStarRecord::kColumns) {
        if (column == u"wyear") {
            EXPECT_EQ(loaded.GetString(column), u"0");
        } else if (column == u"publish") {
            EXPECT_EQ(loaded.GetString(column), u"N");
        } else if (column != u"regtime") {
            EXPECT_EQ(loaded.GetString(column), u"") << ToUtf8(column);
        }
    }
    // The database works out the age itself, so neither the clock nor the time zone of the test
    // machine matters. A row stored at 12:00:00 and read at 12:00:02 gives 2, inside the allowed 0
    // to 60.
    const std::u16string age = Value(
        u"select TIMESTAMPDIFF(SECOND, regtime, NOW()) as value "
        u"from star where `id`=" +
        IntToText(id));
    EXPECT_GE(ParseLeadingInt(age), 0);
    EXPECT_LE(ParseLeadingInt(age), 60);
}

TEST_F(StarRecordTest, EveryTextColumnSurvivesQuotesAndBackslashes) {
    CStarRecord star;
    for (const std::u16string_view column : CStarRecord::kColumns) {
        star.SetString(column, u"'\\" + std::u16string(column));
    }
    // These setters come after the loop because it has just filled the same columns with quoted
    // texts.
    star.SetString(u"sex", u"F");
    star.SetString(u"hyear", u"2003");
    star.SetWYear(5);
    star.SetPublish(u"Y");
    ASSERT_TRUE(Db().InsertRecord(star));
    const int id = Db().InsertId();

    CStarRecord loaded(id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    for (const std::u16string_view column : CStarRecord::kColumns) {
        if (column != u"regtime") {
            EXPECT_EQ(loaded.GetString(column), star.GetString(column)) << ToUtf8(column);
        }
    }

    // The update writes the same texts back unchanged.
    for (const std::u16string_view column : CStarRecord::kColumns) {
        if (column != u"regtime" && column != u"wyear") {
            loaded.SetString(column, loaded.GetString(column) + u"'\\");
        }
    }
    loaded.SetString(u"sex", u"M");
    loaded.SetString(u"publish", u"N");
    loaded.SetString(u"hyear", u"2004");
    ASSERT_TRUE(Db().UpdateRecord(loaded));
    CStarRecord updated(id);
    ASSERT_TRUE(Db().LoadRecord(updated));
    // The registration time is compared here as well, because an update has to leave it as it was
    // loaded.
    for (const std::u16string_view column : CStarRecord::kColumns) {
        EXPECT_EQ(updated.GetString(column), loaded.GetString(column)) << ToUtf8(column);
    }
}

TEST_F(StarRecordTest, UpdateLeavesRegistrationTimeAndWritesBackYearAndPhoto) {
    ASSERT_TRUE(
        Db().Execute(u"insert into star(`id`,`name`,`wyear`,`photo`,`regtime`) "
                     u"values(7,'before',3,'star/007.jpg','2008-05-12 20:31:07')"));
    CStarRecord star(7);
    ASSERT_TRUE(Db().LoadRecord(star));
    star.SetName(u"after");
    // This changes only the record in memory. The update must not carry it into the row, so the
    // old time is expected below.
    star.SetRegTime(u"2020-01-01 00:00:00");
    ASSERT_TRUE(Db().UpdateRecord(star));

    CStarRecord loaded(7);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    EXPECT_EQ(loaded.Name(), u"after");
    EXPECT_EQ(loaded.RegTime(), u"2008-05-12 20:31:07");
    EXPECT_EQ(loaded.WYear(), 3);
    EXPECT_EQ(loaded.Photo(), u"star/007.jpg");

    ASSERT_TRUE(Db().DeleteRecord(CStarRecord(7)));
    CStarRecord deleted(7);
    EXPECT_FALSE(Db().LoadRecord(deleted));
    // A missing row leaves the record as built.
    EXPECT_EQ(deleted.Publish(), u"N");
    EXPECT_EQ(deleted.Name(), u"");
}

TEST_F(StarRecordTest, TheTemplateRowIsReachedWithIdMinusOne) {
    EXPECT_EQ(LoadTemplate(), u"");
    CStarRecord missing(CStarRecord::kTemplateId);
    EXPECT_FALSE(Db().LoadRecord(missing));
    EXPECT_TRUE(CStarRecord(-1).SelectSql().ends_with(u" from star where `id`=-1"));
    EXPECT_EQ(CStarRecord(0).SelectSql().find(u"where"), std::u16string::npos);

    // The first save creates the row, later saves update it.
    const std::u16string first = u"<p>It's <!--Name--> \\ </p>";
    ASSERT_TRUE(SaveTemplate(first));
    EXPECT_EQ(LoadTemplate(), first);
    CStarRecord row(CStarRecord::kTemplateId);
    ASSERT_TRUE(Db().LoadRecord(row));
    EXPECT_EQ(row.StarNo(), u"模板");
    EXPECT_EQ(row.Name(), u"管理员");
    EXPECT_EQ(row.Publish(), u"N");

    ASSERT_TRUE(SaveTemplate(u"second"));
    EXPECT_EQ(LoadTemplate(), u"second");
    // One row after two saves shows that the second one updated and did not insert.
    EXPECT_EQ(Value(u"select count(*) as value from star"), u"1");

    // The list of all stars includes the template row.
    ASSERT_TRUE(Db().Execute(u"insert into star(`id`,`name`) values(5,'fan')"));
    CRecordList<CStarRecord> stars;
    ASSERT_TRUE(LoadStars(stars));
    ASSERT_EQ(stars.size(), 2u);
    // The ids are -1 and 5, and checking their sum keeps the test independent of the order in
    // which the rows arrive.
    EXPECT_EQ(stars[0].GetInt(u"id") + stars[1].GetInt(u"id"), 4);
}

}  // namespace
