/*
 * Exercises loading, inserting, updating and deleting articles through CArticleRecord against a
 * real database. Rows are either planted with plain SQL, to test reading independently of the
 * record's own writing, or written through the record and loaded back by id, to see what the
 * server really stored. The static session connection is shared by the helpers and the tests, and
 * an id has to be fetched right after its insert because InsertId() refers to the connection's
 * latest one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "articles/article_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "support/test_database.h"

namespace {

class ArticleRecordTest : public DatabaseTest {
  protected:
    static CDbConnection& Db() { return CDbSession::Current(); }

    // The title is derived from the type, so type 21 gets "t21". The time is spliced in unescaped
    // and must be a plain literal. EXPECT is used because a fatal gtest assertion cannot stand in
    // a function that returns a value.
    static int AddRow(int type, const char16_t* posttime, int viewnum = 0) {
        EXPECT_TRUE(
            Db().Execute(u"insert into article(type,title,posttime,viewnum,content) "
                         u"values(" +
                         IntToText(type) + u",'t" + IntToText(type) + u"','" + posttime + u"'," +
                         IntToText(viewnum) + u",'')"));
        return Db().InsertId();
    }

    // Seconds between the row's posttime and the server's clock.
    static int AgeInSeconds(int id) {
        // The server does the subtraction, so a different clock or time zone on the test machine
        // has no influence. A positive result means that the row's time lies in the past.
        CDbResult result = Db().Query(
            u"select TIMESTAMPDIFF(SECOND, posttime, NOW()) as age from article where id=" +
            IntToText(id));
        CRecord row;
        EXPECT_TRUE(result.FillNext(row));
        return row.GetInt(u"age");
    }

    // Keeps the order of the list, so a comparison checks sorting as well as filtering.
    static std::vector<int> Ids(const CRecordList<CArticleRecord>& list) {
        std::vector<int> ids;
        for (const CArticleRecord& record : list) {
            ids.push_back(record.GetInt(u"id"));
        }
        return ids;
    }
};

// "Newest" means the highest id, not the latest posttime: the guide is inserted last and leads the
// list although its date is earlier than that of schedule_2008.
TEST_F(ArticleRecordTest, LoadArticlesFiltersByKindAndYearNewestFirst) {
    const int schedule_2007 = AddRow(21, u"2007-03-01 10:00:00");
    const int fan_2007 = AddRow(1, u"2007-12-31 23:59:59");
    const int schedule_2008 = AddRow(21, u"2008-01-01 00:00:00");
    const int guide_2007 = AddRow(22, u"2007-06-01 08:00:00");

    struct Case {
        int kind;
        int year;
        std::vector<int> expected;
    };
    // Zero switches a filter off. The rows at 2007-12-31 23:59:59 and 2008-01-01 00:00:00 sit on
    // both sides of the year boundary, and only the first counts as 2007. A kind without rows is a
    // success with an empty list, not a failure.
    const Case cases[] = {
        {0, 0, {guide_2007, schedule_2008, fan_2007, schedule_2007}},
        {21, 0, {schedule_2008, schedule_2007}},
        {0, 2007, {guide_2007, fan_2007, schedule_2007}},
        {21, 2007, {schedule_2007}},
        {23, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", year " << c.year);
        CRecordList<CArticleRecord> list;
        ASSERT_TRUE(LoadArticles(c.kind, c.year, list));
        EXPECT_EQ(Ids(list), c.expected);
    }

    // Appends, and every column of the row arrives.
    CRecordList<CArticleRecord> list(1);
    // The list starts with one blank record and one row matches, so the size becomes 2 and the
    // loaded row is at index 1.
    ASSERT_TRUE(LoadArticles(21, 2007, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].GetInt(u"type"), 21);
    EXPECT_EQ(list[1].Title(), u"t21");
    EXPECT_EQ(list[1].PostTime(), u"2007-03-01 10:00:00");
}

TEST_F(ArticleRecordTest, InsertStampsTheServerTimeUnlessATimeIsGiven) {
    CArticleRecord untimed;
    untimed.SetInt(u"type", 200);
    untimed.SetContent(u"a quotation");
    // A fresh record carries a marker instead of a time; the insert recognises it and lets the
    // server supply the time.
    ASSERT_EQ(untimed.PostTime(), CArticleRecord::kNoPostTime);
    ASSERT_TRUE(Db().InsertRecord(untimed));
    const int untimed_id = Db().InsertId();

    CArticleRecord dated;
    dated.SetInt(u"type", 21);
    // A date without a time of day is stored as midnight, as the last check shows.
    dated.SetPostTime(u"2008-05-01");
    ASSERT_TRUE(Db().InsertRecord(dated));
    const int dated_id = Db().InsertId();

    // A hidden, empty time field must not make the insert fail: the server stamps the row.
    CArticleRecord empty_time;
    empty_time.SetInt(u"type", 22);
    empty_time.SetPostTime(u"");
    ASSERT_TRUE(Db().InsertRecord(empty_time));
    const int empty_time_id = Db().InsertId();

    // Sixty seconds leave room for a slow run, and the lower bound rules out a time in the future.
    EXPECT_LE(AgeInSeconds(untimed_id), 60);
    EXPECT_GE(AgeInSeconds(untimed_id), 0);
    EXPECT_LE(AgeInSeconds(empty_time_id), 60);
    EXPECT_GE(AgeInSeconds(empty_time_id), 0);
    CArticleRecord loaded(dated_id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    EXPECT_EQ(loaded.PostTime(), u"2008-05-01 00:00:00");
}

// The type keeps its low 16 bits, read as signed: 65536 + 21 becomes 21, and 65535 becomes -1.
TEST_F(ArticleRecordTest, InsertWritesEveryColumnAndTypeAsASigned16BitValue) {
    // A quote, a backslash and a non-Latin character test escaping and encoding together. The
    // letter appended for each column exposes values stored in the wrong one.
    const std::u16string tricky = u"O'Neil\\x \u5468";
    struct Case {
        int type;
        int stored;
    };
    for (const Case c : {Case{21, 21}, Case{65536 + 21, 21}, Case{-1, -1}, Case{65535, -1}}) {
        SCOPED_TRACE(c.type);
        CArticleRecord article;
        article.SetInt(u"type", c.type);
        article.SetName(tricky + u"n");
        article.SetEmail(tricky + u"e");
        article.SetTitle(tricky + u"t");
        article.SetExtra(tricky + u"x");
        article.SetPostTime(u"2008-05-01 10:00:00");
        article.SetPublish(u"Y");
        article.SetNew(u"Y");
        // Above 65535, which shows that the view count is not narrowed the way the type is.
        article.SetInt(u"viewnum", 70000);
        article.SetContent(tricky + u"c");
        ASSERT_TRUE(Db().InsertRecord(article));
        CArticleRecord loaded(Db().InsertId());
        ASSERT_TRUE(Db().LoadRecord(loaded));
        EXPECT_EQ(loaded.GetInt(u"type"), c.stored);
        EXPECT_EQ(loaded.Name(), tricky + u"n");
        EXPECT_EQ(loaded.Email(), tricky + u"e");
        EXPECT_EQ(loaded.Title(), tricky + u"t");
        EXPECT_EQ(loaded.Extra(), tricky + u"x");
        EXPECT_EQ(loaded.PostTime(), u"2008-05-01 10:00:00");
        EXPECT_EQ(loaded.Publish(), u"Y");
        EXPECT_EQ(loaded.New(), u"Y");
        EXPECT_EQ(loaded.GetInt(u"viewnum"), 70000);
        EXPECT_EQ(loaded.Content(), tricky + u"c");
    }
}

// Type and view count are changed in the record on purpose. The update still succeeds but leaves
// 21 and 99 in the row, so saving an edited article cannot overwrite its counter.
TEST_F(ArticleRecordTest, UpdateNeverTouchesTypeOrViewCount) {
    const int id = AddRow(21, u"2008-05-01 10:00:00", 99);
    CArticleRecord article(id);
    ASSERT_TRUE(Db().LoadRecord(article));
    article.SetInt(u"type", 1);
    article.SetInt(u"viewnum", 0);
    article.SetTitle(u"It's a \\ title");
    article.SetPostTime(u"2009-01-02");
    article.SetPublish(u"N");
    ASSERT_TRUE(Db().UpdateRecord(article));

    CArticleRecord loaded(id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    EXPECT_EQ(loaded.GetInt(u"type"), 21);
    EXPECT_EQ(loaded.GetInt(u"viewnum"), 99);
    EXPECT_EQ(loaded.Title(), u"It's a \\ title");
    EXPECT_EQ(loaded.PostTime(), u"2009-01-02 00:00:00");
    EXPECT_EQ(loaded.Publish(), u"N");

    // Deleting needs nothing but the id. Loading a missing row returns false, which serves here as
    // the proof of deletion.
    ASSERT_TRUE(Db().DeleteRecord(CArticleRecord(id)));
    CArticleRecord deleted(id);
    EXPECT_FALSE(Db().LoadRecord(deleted));
}

}  // namespace
