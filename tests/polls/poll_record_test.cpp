/*
 * Round-trips polls and their options through a real database and checks what an insert or an
 * update leaves in the rows. Most checks load a fresh record by the id that InsertId returned, so
 * they see stored values and not the ones still in memory. Start time and vote count are changed
 * with plain SQL between the insert and the update, to show that editing a record leaves them as
 * they were. The list tests compare positions, so they depend on insertion order and on tables
 * that start out empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "polls/poll_option_record.h"
#include "polls/poll_record.h"
#include "support/test_database.h"

namespace {

class PollRecordTest : public DatabaseTest {
  protected:
    static CDbConnection& Db() { return CDbSession::Current(); }

    static CPollRecord LoadPoll(int id) {
        // EXPECT is used because ASSERT cannot return from a function with a result; after a
        // failed load the test goes on with the record as it is.
        CPollRecord poll(id);
        EXPECT_TRUE(Db().LoadRecord(poll));
        return poll;
    }

    static CPollOptionRecord LoadOption(int id) {
        CPollOptionRecord option(id);
        EXPECT_TRUE(Db().LoadRecord(option));
        return option;
    }
};

// Multiple choice is bit 0 (value 1) and anonymous is bit 2 (value 4); the setters change just
// their own bit. Flag 7 with false and true loses the 1 and becomes 6, and 0x100 gains the 4 and
// becomes 0x104.
TEST_F(PollRecordTest, FlagBitsAreStoredAndOtherBitsKept) {
    struct Case {
        int flag_before;
        bool multiple;
        bool anonymous;
        int stored;
    };
    const Case cases[] = {
        {0, true, true, 5},   {0, false, false, 0}, {7, false, true, 6},
        {7, false, false, 2}, {2, true, false, 3},  {0x100, false, true, 0x104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag_before);
        CPollRecord poll;
        // The quote and the backslash are special inside an SQL literal, so the name must be
        // escaped to come back unchanged.
        poll.SetName(u"It's \\ a poll");
        poll.SetInt(u"flag", c.flag_before);
        poll.SetMultipleChoice(c.multiple);
        poll.SetAnonymous(c.anonymous);
        poll.SetEnabled(true);
        ASSERT_TRUE(Db().InsertRecord(poll));
        const CPollRecord loaded = LoadPoll(Db().InsertId());
        EXPECT_EQ(loaded.GetInt(u"flag"), c.stored);
        EXPECT_EQ(loaded.IsMultipleChoice(), c.multiple);
        EXPECT_EQ(loaded.AllowsAnonymous(), c.anonymous);
        EXPECT_TRUE(loaded.IsEnabled());
        EXPECT_EQ(loaded.Name(), u"It's \\ a poll");
    }
}

TEST_F(PollRecordTest, CreationStampsTheStartTimeAndUpdatesNeverMoveIt) {
    CPollRecord poll;
    poll.SetName(u"new poll");
    ASSERT_TRUE(Db().InsertRecord(poll));
    const int id = Db().InsertId();
    // The server computes the age itself, so a different clock or time zone on the test machine
    // does not matter.
    CDbResult result = Db().Query(
        u"select TIMESTAMPDIFF(SECOND, starttime, NOW()) as age, enable from votes where id=" +
        IntToText(id));
    CRecord row;
    ASSERT_TRUE(result.FillNext(row));
    // Released here, so the result is gone before the update below uses the same connection.
    result.Release();
    EXPECT_GE(row.GetInt(u"age"), 0);
    EXPECT_LE(row.GetInt(u"age"), 60);
    EXPECT_EQ(row.GetInt(u"enable"), 0);

    // A fixed time in the past makes it visible if a later update stamps the row again.
    ASSERT_TRUE(Db().Execute(u"update votes set starttime='2008-03-01 09:30:00' where id=" +
                             IntToText(id)));
    CPollRecord edited = LoadPoll(id);
    edited.SetName(u"renamed");
    edited.SetInt(u"flag", 7);
    edited.SetMultipleChoice(false);
    // Only the low 8 bits of the enable flag are written.
    edited.SetInt(u"enable", 0x101);
    ASSERT_TRUE(Db().UpdateRecord(edited));

    const CPollRecord reloaded = LoadPoll(id);
    EXPECT_EQ(reloaded.StartTime(), u"2008-03-01 09:30:00");
    EXPECT_EQ(reloaded.Name(), u"renamed");
    EXPECT_EQ(reloaded.GetInt(u"flag"), 6);
    // 0x101 is 257, and its low byte is 1.
    EXPECT_EQ(reloaded.GetInt(u"enable"), 1);

    CPollRecord disabled = reloaded;
    disabled.SetEnabled(false);
    ASSERT_TRUE(Db().UpdateRecord(disabled));
    EXPECT_FALSE(LoadPoll(id).IsEnabled());
    EXPECT_EQ(LoadPoll(id).StartTime(), u"2008-03-01 09:30:00");
}

TEST_F(PollRecordTest, PollsListInServerOrder) {
    for (const char16_t* name : {u"first", u"second"}) {
        CPollRecord poll;
        poll.SetName(name);
        ASSERT_TRUE(Db().InsertRecord(poll));
    }
    // The list starts with one element to show that LoadPolls appends: 1 + 2 gives 3, and the
    // loaded polls begin at index 1.
    CRecordList<CPollRecord> polls(1);
    ASSERT_TRUE(LoadPolls(polls));
    ASSERT_EQ(polls.size(), 3u);
    EXPECT_EQ(polls[1].Name(), u"first");
    EXPECT_EQ(polls[2].Name(), u"second");
}

TEST_F(PollRecordTest, OptionsKeepTheirVotesAndListByPoll) {
    CPollOptionRecord option;
    // No poll 9 exists in votes; the option is stored under that number all the same.
    option.SetInt(u"voteid", 9);
    option.SetName(u"O'Neil\\x");
    option.SetInt(u"subitemvalue", 3);
    ASSERT_TRUE(Db().InsertRecord(option));
    const int id = Db().InsertId();
    CPollOptionRecord stored = LoadOption(id);
    EXPECT_EQ(stored.GetInt(u"votenum"), 0);
    EXPECT_EQ(stored.Name(), u"O'Neil\\x");
    EXPECT_EQ(stored.GetInt(u"subitemvalue"), 3);

    ASSERT_TRUE(Db().Execute(u"update votesubitems set votenum=17 where id=" + IntToText(id)));
    CPollOptionRecord edited = LoadOption(id);
    edited.SetName(u"renamed");
    edited.SetInt(u"subitemvalue", 0);
    ASSERT_TRUE(Db().UpdateRecord(edited));
    const CPollOptionRecord reloaded = LoadOption(id);
    EXPECT_EQ(reloaded.GetInt(u"votenum"), 17);
    EXPECT_EQ(reloaded.Name(), u"renamed");
    EXPECT_EQ(reloaded.GetInt(u"subitemvalue"), 0);

    // Polls 8 and 10 are neighbours that the query for poll 9 must leave out.
    for (const int vote : {8, 9, 10}) {
        CPollOptionRecord other;
        other.SetInt(u"voteid", vote);
        other.SetName(u"of " + IntToText(vote));
        ASSERT_TRUE(Db().InsertRecord(other));
    }
    CRecordList<CPollOptionRecord> options;
    ASSERT_TRUE(LoadPollOptions(options, 9));
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].Name(), u"renamed");
    EXPECT_EQ(options[1].Name(), u"of 9");

    ASSERT_TRUE(Db().DeleteRecord(CPollOptionRecord(id)));
    // Cleared first, so the count covers this load alone.
    options.clear();
    ASSERT_TRUE(LoadPollOptions(options, 9));
    EXPECT_EQ(options.size(), 1u);
}

}  // namespace
