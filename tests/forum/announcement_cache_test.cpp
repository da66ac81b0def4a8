/*
 * Fills the announcement table, runs RebuildAnnouncementCache() and compares the cache row it
 * leaves with PHP-serialized text. The rebuild passes nothing back to the tests, so they judge it
 * by reloading the row under kAnnouncementCacheKey. Between them they fix the exact bytes, the
 * string lengths, which announcements get in and in what order, and what happens to a row that
 * already exists. One test calls SerializeAnnouncement() directly, with no database row behind the
 * record.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "forum/announcement_cache.h"
#include "forum/forum_records.h"
#include "forum_test.h"

namespace {

class AnnouncementCacheTest : public ForumTest {
  protected:
    // Loads the row afresh on every call, so a test sees what the last rebuild stored. A failed
    // load is recorded as a test failure, but the record is still returned.
    static CCacheStoreRecord StoredEntry() {
        CCacheStoreRecord entry(kAnnouncementCacheKey);
        EXPECT_TRUE(CDbSession::Current().LoadRecord(entry));
        return entry;
    }

    static std::u16string StoredValue() { return StoredEntry().GetString(u"cs_value"); }

    // Tells a replaced row from a second one added under the same key.
    static int EntryRows() {
        return static_cast<int>(ParseLeadingInt(
            Scalar(u"select count(*) as n from ibf_cache_store where cs_key='announcements'")));
    }

    // Also creates the row when there is none yet, which the tests that call it before the first
    // rebuild depend on. The ASSERT leaves this helper alone; the calling test runs on.
    static void SaveEntry(std::u16string_view value, std::u16string_view extra, int array) {
        CCacheStoreRecord entry(kAnnouncementCacheKey);
        entry.SetString(u"cs_value", value);
        entry.SetString(u"cs_extra", extra);
        entry.SetInt(u"cs_array", array);
        ASSERT_TRUE(CDbSession::Current().UpdateRecord(entry));
    }

    // The announcement ids of a serialized array, in order.
    static std::vector<int> EntryIds(const std::u16string& value) {
        const std::string text = ToUtf8(value);
        // Matches an outer index together with the header of its eight-field array, such as
        // i:7;a:8:{ and captures the 7. The string fields inside an entry start with s: and so are
        // passed over.
        static const std::regex entry(R"(i:(-?\d+);a:8:\{)");
        std::vector<int> ids;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
             it != std::sregex_iterator(); ++it) {
            ids.push_back(std::stoi((*it)[1].str()));
        }
        return ids;
    }
};

TEST_F(AnnouncementCacheTest, WithNothingPublishedTheValueIsAnEmptyArray) {
    // The end date lies far ahead, so it is the active flag of 0 that keeps this one out.
    AddAnnouncement({.title = u"draft", .start = 0, .end = 2000000000, .active = 0});

    // No entry yet: the new row is flagged as holding an array.
    RebuildAnnouncementCache();
    CCacheStoreRecord created = StoredEntry();
    EXPECT_EQ(created.GetString(u"cs_value"), u"a:0:{}");
    EXPECT_EQ(created.GetString(u"cs_extra"), u"");
    EXPECT_EQ(created.GetInt(u"cs_array"), 1);

    // An existing entry keeps its extra data and flag.
    SaveEntry(u"a:1:{i:1;a:0:{}}", u"extra 'data' \\", 0);
    RebuildAnnouncementCache();
    CCacheStoreRecord rebuilt = StoredEntry();
    EXPECT_EQ(rebuilt.GetString(u"cs_value"), u"a:0:{}");
    EXPECT_EQ(rebuilt.GetString(u"cs_extra"), u"extra 'data' \\");
    EXPECT_EQ(rebuilt.GetInt(u"cs_array"), 0);
    EXPECT_EQ(EntryRows(), 1);
}

TEST_F(AnnouncementCacheTest, TheWorkedExampleByteForByte) {
    AddMember(3, u"admin", u"admin@example.com");
    AddAnnouncement({.id = 7,
                     .title = u"Hello",
                     .start = 1199145600,
                     .end = 0,
                     .forum = u"*",
                     .views = 12,
                     .member = 3,
                     .active = 1});
    // The old value must be replaced whole; nothing of it is merged into the new one.
    SaveEntry(u"stale", u"", 1);

    RebuildAnnouncementCache();
    // One outer element with index 7 holds eight fields. Numbers are written as strings too: the
    // start 1199145600 becomes s:10 because it has ten digits, and the views 12 become s:2.
    const std::string expected =
        "a:1:{i:7;a:8:{s:11:\"announce_id\";s:1:\"7\";s:14:\"announce_title\";s:5:\"Hello\";s:14:"
        "\"announce_start\";s:10:\"1199145600\";s:12:\"announce_end\";s:1:\"0\";s:14:\"announce_"
        "forum\";s:1:\"*\";s:14:\"announce_views\";s:2:\"12\";s:9:\"member_id\";s:1:\"3\";s:11:"
        "\"member_name\";s:5:\"admin\";}}";
    EXPECT_EQ(ToUtf8(StoredValue()), expected);
    // The bytes as the server holds them.
    std::u16string hex;
    // Builds the form that hex() returns, high half first: the leading 'a' is 0x61 and gives "61".
    // The byte is unsigned so that values above 127 would still index the digits correctly.
    for (const unsigned char byte : expected) {
        constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    EXPECT_EQ(Scalar(u"select hex(cs_value) as n from ibf_cache_store"), hex);
}

TEST_F(AnnouncementCacheTest, LengthsCountUtf8Bytes) {
    struct LengthCase {
        std::u16string title;
        std::u16string serialized;
    };
    // A Chinese character takes three bytes, an accented e two and the microphone four, so the
    // last title counts 1 + 3 + 2 + 1 = 7. The microphone is two UTF-16 units, so counting units
    // would give 3 for that title, not 5.
    const LengthCase cases[] = {
        {u"", u"s:0:\"\";"},
        {u"\u516c\u544a", u"s:6:\"\u516c\u544a\";"},
        {u"caf\u00e9", u"s:5:\"caf\u00e9\";"},
        {u"\U0001F3A4!", u"s:5:\"\U0001F3A4!\";"},
        {u"1\u4e2d\u00e92", u"s:7:\"1\u4e2d\u00e92\";"},
    };
    for (const LengthCase& c : cases) {
        CAnnouncementRecord record;
        record.SetString(u"announce_title", c.title);
        const std::u16string entry = SerializeAnnouncement(record);
        // The trailing s:14: opens the next field's name, which proves that the value ends right
        // where its length says.
        EXPECT_NE(entry.find(u"s:14:\"announce_title\";" + c.serialized + u"s:14:"),
                  std::u16string::npos)
            << ToUtf8(entry);
    }

    // Through the database: two Chinese characters are six bytes.
    AddAnnouncement({.id = 1, .title = u"\u516c\u544a", .views = 5});
    RebuildAnnouncementCache();
    EXPECT_NE(StoredValue().find(u"s:14:\"announce_title\";s:6:\"\u516c\u544a\";"),
              std::u16string::npos)
        << ToUtf8(StoredValue());
}

TEST_F(AnnouncementCacheTest, QuotesAndBackslashesAreStoredUnchangedAndEscapedOnlyInTheStatement) {
    const std::u16string title = u"it's \"q\" \\ end";
    // No member 99 is added, so the name is expected as an empty string, s:0, while the id is
    // kept.
    AddAnnouncement({.id = 4, .title = title, .member = 99});

    RebuildAnnouncementCache();
    const std::u16string expected =
        u"a:1:{i:4;a:8:{s:11:\"announce_id\";s:1:\"4\";s:14:\"announce_title\";s:14:\"it's \"q\" "
        u"\\ end\";s:14:\"announce_start\";s:1:\"0\";s:12:\"announce_end\";s:1:\"0\";s:14:"
        u"\"announce_forum\";s:1:\"*\";s:14:\"announce_views\";s:1:\"0\";s:9:\"member_id\";s:2:"
        u"\"99\";s:11:\"member_name\";s:0:\"\";}}";
    const CCacheStoreRecord stored = StoredEntry();
    EXPECT_EQ(stored.GetString(u"cs_value"), expected);
    // The statement that saves this value carries the quote and the backslash doubled.
    EXPECT_NE(stored.UpdateSql().find(u"s:14:\"it''s \"q\" \\\\ end\";"), std::u16string::npos)
        << ToUtf8(stored.UpdateSql());
}

TEST_F(AnnouncementCacheTest, OnlyPublishedAnnouncementsLatestEndFirst) {
    const int now = 1700000000;
    AddMember(1, u"Quelmar", u"bbs@example.com");
    // Long past its end and still expected in the cache: the active flag decides, not the dates.
    const int expired =
        AddAnnouncement({.title = u"expired", .start = 1, .end = 1000, .member = 1});
    AddAnnouncement(
        {.title = u"unpublished", .start = now - 100, .end = now + 100, .member = 1, .active = 0});
    const int endless = AddAnnouncement({.title = u"no end", .start = now, .end = 0, .member = 1});
    const int current = AddAnnouncement({.title = u"current", .end = now + 86400, .member = 1});

    RebuildAnnouncementCache();
    const std::u16string value = StoredValue();
    EXPECT_TRUE(value.starts_with(u"a:3:{")) << ToUtf8(value);
    EXPECT_TRUE(value.ends_with(u";}}")) << ToUtf8(value);
    // Sorted by the end value downwards: now + 86400, then 1000, then 0. An announcement without
    // an end therefore comes last, not first.
    EXPECT_EQ(EntryIds(value), (std::vector<int>{current, expired, endless}));
    EXPECT_EQ(value.find(u"unpublished"), std::u16string::npos);
}

TEST_F(AnnouncementCacheTest, EqualEndDatesKeepTheServersOrder) {
    const int first = AddAnnouncement({.id = 30, .end = 5000});
    AddAnnouncement({.id = 10, .end = 5000});
    AddAnnouncement({.id = 20, .end = 9000});
    AddAnnouncement({.id = 40, .end = 5000});
    AddAnnouncement({.id = 50, .end = 5000, .active = 0});
    ASSERT_EQ(first, 30);

    // Four active rows remain and three of them share the end 5000, so their order is up to the
    // server. It is read through the loader instead of being written down here; just the leading
    // 20, with its end of 9000, is fixed.
    CRecordList<CAnnouncementRecord> server_order;
    ASSERT_TRUE(LoadActiveAnnouncements(server_order, 1));
    const std::vector<int> expected = Ints(server_order, u"announce_id");
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(expected.front(), 20);

    RebuildAnnouncementCache();
    EXPECT_EQ(EntryIds(StoredValue()), expected);
}

TEST_F(AnnouncementCacheTest, ASecondRebuildReplacesTheRow) {
    AddAnnouncement({.id = 1, .title = u"one", .end = 100});
    RebuildAnnouncementCache();
    EXPECT_EQ(EntryIds(StoredValue()), (std::vector<int>{1}));
    AddAnnouncement({.id = 2, .title = u"two", .end = 200});
    RebuildAnnouncementCache();
    EXPECT_EQ(EntryIds(StoredValue()), (std::vector<int>{2, 1}));
    EXPECT_TRUE(StoredValue().starts_with(u"a:2:{"));
    EXPECT_EQ(EntryRows(), 1);
    // Counts the whole table, so a row saved under some other key would show up as well.
    EXPECT_EQ(Count(u"ibf_cache_store"), 1);
}

TEST_F(AnnouncementCacheTest, AnUnreadableAnnouncementTableLeavesTheEntryAsItWas) {
    AddAnnouncement({.id = 1, .title = u"one"});
    SaveEntry(u"a:1:{previous}", u"", 1);
    // With the table renamed, reading the announcements fails. That has to be told apart from
    // reading none, which would store a:0:{} and empty the board's list.
    Exec(u"rename table ibf_announcements to ibf_announcements_away");
    RebuildAnnouncementCache();
    EXPECT_EQ(StoredValue(), u"a:1:{previous}");
}

}  // namespace
