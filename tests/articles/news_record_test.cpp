/*
 * Runs the news record and its loading and batch functions against the test database. Rows are
 * mostly planted with plain SQL, changed through the code under test and then read back by id into
 * a new record, so the checks see what was stored and not what an object still holds in memory.
 * Expected lists also fix the order in which rows come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "articles/news_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "support/test_database.h"

namespace {

class NewsRecordTest : public DatabaseTest {
  protected:
    static CDbConnection& Db() { return CDbSession::Current(); }

    // A news item dated `days_ago` days before the server's today (negative: in the future).
    static int AddDated(int days_ago, const std::u16string& title) {
        // The date is worked out by the server, and subtracting -1 day gives tomorrow. The title
        // enters the statement as it stands, so it must not contain a quote.
        EXPECT_TRUE(Db().Execute(u"insert into news(title,newsdate) values('" + title +
                                 u"', DATE_FORMAT(CURDATE() - INTERVAL " + IntToText(days_ago) +
                                 u" DAY, '%Y-%m-%d'))"));
        return Db().InsertId();
    }

    static int AddKeyed(const std::u16string& key) {
        EXPECT_TRUE(Db().Execute(u"insert into news(newskey) values('" + key + u"')"));
        return Db().InsertId();
    }

    static CNewsRecord Load(int id) {
        // A new record each time, so no value set earlier in the test can hide a failed write.
        CNewsRecord record(id);
        EXPECT_TRUE(Db().LoadRecord(record));
        return record;
    }

    static std::vector<std::u16string> Titles(const CRecordList<CNewsRecord>& list) {
        std::vector<std::u16string> titles;
        for (const CNewsRecord& record : list) {
            titles.push_back(record.Title());
        }
        return titles;
    }
};

TEST_F(NewsRecordTest, LoadNewsReachesBackTheGivenNumberOfDays) {
    AddDated(-1, u"tomorrow");
    AddDated(0, u"today");
    AddDated(7, u"a week ago");
    AddDated(8, u"eight days ago");
    AddDated(90 * 365, u"ninety years ago");
    // One day past the longest period tested, while 90 * 365 = 32850 days still lies within 36500.
    AddDated(36501, u"beyond a hundred years");

    struct Case {
        int days;
        std::vector<std::u16string> expected;
    };
    // The limit is inclusive: 7 takes in the item seven days old and leaves out the one of eight.
    // There is no upper bound, so tomorrow's item appears even for 0 days.
    const Case cases[] = {
        {0, {u"tomorrow", u"today"}},
        {7, {u"tomorrow", u"today", u"a week ago"}},
        {36500, {u"tomorrow", u"today", u"a week ago", u"eight days ago", u"ninety years ago"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        CRecordList<CNewsRecord> list;
        ASSERT_TRUE(LoadNews(c.days, list));
        EXPECT_EQ(Titles(list), c.expected);
    }
}

TEST_F(NewsRecordTest, InsertStampsTheTimeAndUpdateKeepsTimeAddressAndViews) {
    CNewsRecord item;
    item.SetInt(u"poster", 3);
    item.SetName(u"admin");
    // The quote and the backslash must survive escaping and come back unchanged.
    item.SetTitle(u"It's \\ news");
    item.SetImage(u"Y");
    item.SetNewsDate(u"2008-05-01");
    item.SetNewsKey(u"tour");
    item.SetContent(u"body");
    ASSERT_TRUE(Db().InsertRecord(item));
    const int id = Db().InsertId();

    CNewsRecord stored = Load(id);
    EXPECT_EQ(stored.Title(), u"It's \\ news");
    EXPECT_EQ(stored.GetInt(u"poster"), 3);
    EXPECT_EQ(stored.Publish(), u"");
    EXPECT_EQ(stored.FromIp(), u"");
    // The test never set a time, so a value here comes from the insert.
    EXPECT_FALSE(stored.GetString(u"posttime").empty());

    // Plants known values by plain SQL, so that an update touching any of these three columns
    // would show.
    ASSERT_TRUE(
        Db().Execute(u"update news set posttime='2001-02-03 04:05:06', "
                     u"fromip='10.0.0.1', viewnum=42 where id=" +
                     IntToText(id)));
    CNewsRecord edited = Load(id);
    edited.SetTitle(u"new title");
    edited.SetNewsKey(u"O'Neil\\x");
    edited.SetPublish(u"Y");
    // The address, time and view count are changed in memory only to prove that the update leaves
    // them out; the reload must show the planted values.
    edited.SetFromIp(u"192.0.2.1");
    edited.SetString(u"posttime", u"2020-01-01 00:00:00");
    edited.SetInt(u"viewnum", 0);
    // The closing quote of the last value runs straight into the where clause, so no comma may
    // trail the assignments.
    EXPECT_NE(edited.UpdateSql().find(u"'  where id="), std::u16string::npos);
    ASSERT_TRUE(Db().UpdateRecord(edited));

    const CNewsRecord reloaded = Load(id);
    EXPECT_EQ(reloaded.Title(), u"new title");
    EXPECT_EQ(reloaded.NewsKey(), u"O'Neil\\x");
    EXPECT_EQ(reloaded.Publish(), u"Y");
    EXPECT_EQ(reloaded.GetString(u"posttime"), u"2001-02-03 04:05:06");
    EXPECT_EQ(reloaded.FromIp(), u"10.0.0.1");
    EXPECT_EQ(reloaded.GetInt(u"viewnum"), 42);
}

TEST_F(NewsRecordTest, KeywordsAreTrimmedAndBlankOnesTakeAPlaceButAreDropped) {
    AddKeyed(u"  tour  ");
    AddKeyed(u"   ");
    AddKeyed(u"\t");
    AddKeyed(u"\u3000award");
    AddKeyed(u"");
    AddKeyed(u"release");

    // The existing entry shows that loading appends to the vector instead of replacing it.
    std::vector<std::u16string> keywords{u"kept"};
    ASSERT_TRUE(LoadNewsKeywords(10, keywords));
    EXPECT_EQ(keywords, (std::vector<std::u16string>{u"kept", u"tour", u"award", u"release"}));

    // The blank keywords count against the limit.
    std::vector<std::u16string> first_three;
    // The first three rows are "  tour  ", three spaces and a tab. They use up the limit, so
    // "award" is not reached and one keyword remains.
    ASSERT_TRUE(LoadNewsKeywords(3, first_three));
    EXPECT_EQ(first_three, std::vector<std::u16string>{u"tour"});
}

TEST_F(NewsRecordTest, BatchUpdatesChangeExactlyTheListedItems) {
    const int first = AddKeyed(u"a");
    const int second = AddKeyed(u"b");
    const int third = AddKeyed(u"c");

    // The listed ids leave a gap, so an update running over the range from first to third would
    // also change the second.
    ASSERT_TRUE(SetNewsKeyword({first, third}, u"O'Neil\\x"));
    EXPECT_EQ(Load(first).NewsKey(), u"O'Neil\\x");
    EXPECT_EQ(Load(second).NewsKey(), u"b");
    EXPECT_EQ(Load(third).NewsKey(), u"O'Neil\\x");

    ASSERT_TRUE(SetNewsPublished({second, third}, true));
    // Never listed, so it keeps its empty value and does not turn into 'N'.
    EXPECT_EQ(Load(first).Publish(), u"");
    EXPECT_EQ(Load(second).Publish(), u"Y");
    EXPECT_EQ(Load(third).Publish(), u"Y");
    ASSERT_TRUE(SetNewsPublished({third}, false));
    EXPECT_EQ(Load(second).Publish(), u"Y");
    EXPECT_EQ(Load(third).Publish(), u"N");

    // An empty keyword is a valid value and clears the field.
    ASSERT_TRUE(SetNewsKeyword({second}, u""));
    EXPECT_EQ(Load(second).NewsKey(), u"");

    // An empty id list is reported as failure, so callers cannot treat it as a successful update
    // of nothing.
    EXPECT_FALSE(SetNewsPublished({}, true));
    EXPECT_FALSE(SetNewsKeyword({}, u"x"));
}

}  // namespace
