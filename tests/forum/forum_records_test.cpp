/*
 * Runs the forum's record classes against a real test database, so both the SQL they build and the
 * rows they read back are checked. A test fills the tables with the fixture's helpers or with
 * InsertRecord and UpdateRecord on the current session, then loads through a fresh record built
 * from a key or through a list function. Reading into a new object matters: the values compared
 * then come from the server and not from the memory of the record that was saved. The insert key
 * has to be taken from the connection right after its insert. Later tests cover records that
 * refuse writes and loads whose tables are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "forum/forum_records.h"
#include "forum_test.h"

namespace {

using ForumRecordsTest = ForumTest;

TEST_F(ForumRecordsTest, KeyZeroListsEveryAnnouncementLatestEndFirstAndAKeySelectsOne) {
    AddMember(1, u"admin", u"admin@example.com");
    // The insertion order differs from the expected one, so a list in key order fails. By
    // descending end time the rows come as 300, 200, 100, 0, which puts the open-ended
    // announcement last instead of first.
    const int ended = AddAnnouncement({.title = u"ended", .end = 100, .member = 1});
    const int latest = AddAnnouncement({.title = u"latest", .end = 300, .member = 1, .active = 0});
    const int open = AddAnnouncement({.title = u"open", .end = 0, .member = 1});
    const int middle = AddAnnouncement({.title = u"middle", .end = 200, .member = 1});

    CRecordList<CAnnouncementRecord> all;
    ASSERT_TRUE(LoadAnnouncements(all));
    EXPECT_EQ(Ints(all, u"announce_id"), (std::vector<int>{latest, middle, ended, open}));
    EXPECT_EQ(all.front().GetString(u"announce_title"), u"latest");
    // The announcement row holds just the member's id; this name comes from the member row with id
    // 1.
    EXPECT_EQ(all.front().GetString(u"name"), u"admin");

    CRecordList<CAnnouncementRecord> published;
    // The second argument is matched against announce_active: 1 drops the row ending at 300, 0
    // returns nothing else. The order by end time holds here too.
    ASSERT_TRUE(LoadActiveAnnouncements(published, 1));
    EXPECT_EQ(Ints(published, u"announce_id"), (std::vector<int>{middle, ended, open}));
    CRecordList<CAnnouncementRecord> drafts;
    ASSERT_TRUE(LoadActiveAnnouncements(drafts, 0));
    EXPECT_EQ(Ints(drafts, u"announce_id"), (std::vector<int>{latest}));

    CAnnouncementRecord one(middle);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(one));
    EXPECT_EQ(one.GetString(u"announce_title"), u"middle");
    EXPECT_EQ(one.GetInt(u"announce_end"), 200);
    // A key without a row makes LoadRecord return false, so callers can tell it from a loaded
    // record.
    CAnnouncementRecord missing(9999);
    EXPECT_FALSE(CDbSession::Current().LoadRecord(missing));
}

TEST_F(ForumRecordsTest, AnAnnouncementWhoseMemberIsGoneIsListedWithAnEmptyName) {
    AddMember(3, u"\u84dd\u8272\u5019\u9e1f", u"blue@example.net");
    const int kept = AddAnnouncement({.title = u"kept", .end = 20, .member = 3});
    // No member 27 exists. A query that demanded a matching member row would lose this
    // announcement from the list and from the load by key below.
    const int orphan = AddAnnouncement({.title = u"orphan", .end = 10, .member = 27});

    CRecordList<CAnnouncementRecord> list;
    ASSERT_TRUE(LoadAnnouncements(list));
    ASSERT_EQ(Ints(list, u"announce_id"), (std::vector<int>{kept, orphan}));
    EXPECT_EQ(list[0].GetString(u"name"), u"\u84dd\u8272\u5019\u9e1f");
    EXPECT_EQ(list[1].GetString(u"name"), u"");
    // The stored id stays readable although no name belongs to it.
    EXPECT_EQ(list[1].GetInt(u"announce_member_id"), 27);

    CAnnouncementRecord loaded(orphan);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(loaded));
    EXPECT_EQ(loaded.GetString(u"name"), u"");
}

TEST_F(ForumRecordsTest, QuotesAndBackslashesInAnnouncementsRoundTrip) {
    const std::u16string title = u"It's \\ a \\' test ''\\";
    // The last character lies outside the 16-bit range: two UTF-16 units here and four bytes in
    // UTF-8, so the connection and the column must both carry four-byte characters.
    const std::u16string body = u"<b>\u516c\u544a</b> C:\\path\\ 'quoted' \U0001F3A4";
    CAnnouncementRecord record;
    record.SetString(u"announce_title", title);
    record.SetString(u"announce_post", body);
    record.SetString(u"announce_forum", u"3,5");
    record.SetInt(u"announce_views", 41);
    record.SetInt(u"announce_start", 1199145600);
    record.SetInt(u"announce_member_id", 2);
    const std::u16string insert = record.InsertSql();
    // Quotes and backslashes are both doubled, independently of each other: the pair \' turns into
    // \\'' and the two quotes before the end into four.
    EXPECT_NE(insert.find(u"'It''s \\\\ a \\\\'' test ''''\\\\'"), std::u16string::npos)
        << ToUtf8(insert);
    CDbConnection& db = CDbSession::Current();
    ASSERT_TRUE(db.InsertRecord(record));
    const int id = db.InsertId();
    ASSERT_GT(id, 0);

    CAnnouncementRecord loaded(id);
    ASSERT_TRUE(db.LoadRecord(loaded));
    EXPECT_EQ(loaded.GetString(u"announce_title"), title);
    EXPECT_EQ(loaded.GetString(u"announce_post"), body);
    EXPECT_EQ(loaded.GetString(u"announce_forum"), u"3,5");
    EXPECT_EQ(loaded.GetInt(u"announce_views"), 41);
    EXPECT_EQ(loaded.GetInt(u"announce_start"), 1199145600);

    // Updates need the same escaping as inserts. The leading \' must become \\'' so that the rest
    // stays inside the literal and is stored as plain text.
    const std::u16string changed = u"\\'; delete from ibf_announcements; -- '";
    loaded.SetString(u"announce_title", changed);
    ASSERT_TRUE(db.UpdateRecord(loaded));
    CAnnouncementRecord reloaded(id);
    ASSERT_TRUE(db.LoadRecord(reloaded));
    EXPECT_EQ(reloaded.GetString(u"announce_title"), changed);
    // The update follows a full load, so the fields that were not set again keep their stored
    // values.
    EXPECT_EQ(reloaded.GetString(u"announce_post"), body);
    EXPECT_EQ(reloaded.GetInt(u"announce_views"), 41);

    ASSERT_TRUE(db.DeleteRecord(CAnnouncementRecord(id)));
    EXPECT_EQ(Count(u"ibf_announcements"), 0);
}

TEST_F(ForumRecordsTest, OneByteFlagsAreWrittenAsTheirLowEightBits) {
    struct FlagCase {
        int value;
        int stored;
    };
    // The low byte decides: 256 is 0x100 and stores 0, 257 is 0x101 and stores 1, and -255 ends in
    // the byte 0x01 in two's complement, so it stores 1 as well.
    const FlagCase cases[] = {{0, 0}, {1, 1}, {256, 0}, {257, 1}, {-255, 1}};
    CDbConnection& db = CDbSession::Current();
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.value);
        CAnnouncementRecord announcement;
        announcement.SetInt(u"announce_html_enabled", c.value);
        announcement.SetInt(u"announce_active", c.value);
        ASSERT_TRUE(db.InsertRecord(announcement));
        CAnnouncementRecord inserted(db.InsertId());
        ASSERT_TRUE(db.LoadRecord(inserted));
        EXPECT_EQ(inserted.GetInt(u"announce_html_enabled"), c.stored);
        EXPECT_EQ(inserted.GetInt(u"announce_active"), c.stored);
        // The update path must cut the value in the same way. For 256 this sets 257 and expects 1;
        // for -255 it sets -254 and expects 2.
        inserted.SetInt(u"announce_active", c.value + 1);
        ASSERT_TRUE(db.UpdateRecord(inserted));
        // Loading into the same object has to replace the value set above, or 257 would be read
        // back instead of 1.
        ASSERT_TRUE(db.LoadRecord(inserted));
        EXPECT_EQ(inserted.GetInt(u"announce_active"), (c.value + 1) & 0xFF);

        CFriendLinkRecord link;
        link.SetInt(u"type", c.value);
        link.SetInt(u"enable", c.value);
        ASSERT_TRUE(db.InsertRecord(link));
        CFriendLinkRecord stored_link(db.InsertId());
        ASSERT_TRUE(db.LoadRecord(stored_link));
        EXPECT_EQ(stored_link.GetInt(u"type"), c.stored);
        EXPECT_EQ(stored_link.GetInt(u"enable"), c.stored);
        stored_link.SetInt(u"enable", c.value + 1);
        ASSERT_TRUE(db.UpdateRecord(stored_link));
        ASSERT_TRUE(db.LoadRecord(stored_link));
        EXPECT_EQ(stored_link.GetInt(u"enable"), (c.value + 1) & 0xFF);

        // All passes share the key "flag". UpdateRecord creates the row in the first pass and
        // overwrites it in the later ones, so no insert is needed.
        CCacheStoreRecord entry(u"flag");
        entry.SetInt(u"cs_array", c.value);
        ASSERT_TRUE(db.UpdateRecord(entry));
        CCacheStoreRecord stored_entry(u"flag");
        ASSERT_TRUE(db.LoadRecord(stored_entry));
        EXPECT_EQ(stored_entry.GetInt(u"cs_array"), c.stored);
    }
}

TEST_F(ForumRecordsTest, MemberSearchForms) {
    // The data separates the search forms: "ab" is the whole name of member 1 but only a part of
    // the names of 2 and 3, and "mail" occurs in the addresses of 1, 3 and 4.
    AddMember(1, u"ab", u"ab@mail.com");
    AddMember(2, u"xaby", u"xaby@other.org");
    AddMember(3, u"cab", u"cab@mail.org");
    AddMember(4, u"O'Brien", u"ob@mail.net");
    AddMember(5, u"zz", u"zz@zz.example");

    struct SearchCase {
        const char* what;
        std::u16string name;
        std::u16string email;
        bool fuzzy;
        std::vector<int> ids;
    };
    // An empty field adds no condition, even in an exact search; comparing with an empty name
    // would find nobody. In the pattern cases a_y matches the "aby" inside xaby, and c%b matches
    // cab with the run "a".
    const SearchCase cases[] = {
        {"neither field", u"", u"", true, {1, 2, 3, 4, 5}},
        {"neither field, exact", u"", u"", false, {1, 2, 3, 4, 5}},
        {"name contains", u"ab", u"", true, {1, 2, 3}},
        {"e-mail contains", u"", u"mail", true, {1, 3, 4}},
        {"both must hold", u"ab", u"mail", true, {1, 3}},
        {"name equals", u"ab", u"", false, {1}},
        {"e-mail equals", u"", u"cab@mail.org", false, {3}},
        {"both equal", u"ab", u"ab@mail.com", false, {1}},
        {"both equal, different members", u"ab", u"cab@mail.org", false, {}},
        {"quote in a fuzzy name", u"'b", u"", true, {4}},
        {"quote in an exact name", u"O'Brien", u"", false, {4}},
        {"underscore is any one character", u"a_y", u"", true, {2}},
        {"percent is any run", u"c%b", u"", true, {3}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordList<CForumMemberRecord> found;
        ASSERT_TRUE(SearchMembers(found, CMemberSearchRecord(c.name, c.email, c.fuzzy)));
        std::vector<int> ids = Ints(found, u"id");
        // The search statement ends with its conditions and has no order clause, so the ids are
        // sorted before they are compared.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }

    // Leaving out the third argument gives the contains form. The check covers the end of the
    // statement, so the column list may change without breaking it.
    const std::u16string both = CMemberSearchRecord(u"ab", u"mail").SelectSql();
    EXPECT_TRUE(both.ends_with(u" from ibf_members where name like '%ab%' and email like '%mail%'"))
        << ToUtf8(both);
    // With one field empty, neither its condition nor a stray "and" may remain.
    const std::u16string email_only = CMemberSearchRecord(u"", u"x@y", false).SelectSql();
    EXPECT_TRUE(email_only.ends_with(u" from ibf_members where email='x@y'")) << ToUtf8(email_only);

    CRecordList<CForumMemberRecord> found;
    ASSERT_TRUE(SearchMembers(found, CMemberSearchRecord(u"O'Brien", u"", false)));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Id(), 4);
    EXPECT_EQ(found[0].Name(), u"O'Brien");
    EXPECT_EQ(found[0].Email(), u"ob@mail.net");

    CForumMemberRecord by_key(3);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(by_key));
    EXPECT_EQ(by_key.Name(), u"cab");
}

TEST_F(ForumRecordsTest, TopicRangesIncludeBothBoundsAndAnInvertedRangeIsEmpty) {
    // tid is 64 bits wide; the program works with its low 32 bits.
    Exec(
        u"insert into ibf_topics (tid,title,starter_name,start_date) values "
        u"(1,'before',  'a',999),(2,'at start','b',1000),(4294967297,'inside','c',1500),"
        u"(2147483653,'at end','d',2000),(5,'after','e',2001)");

    struct RangeCase {
        int start;
        int end;
        std::vector<int> tids;
    };
    // The 1 in the first case is the row "inside". The row "before" has tid 1 too, so if it
    // slipped into the range the list would hold two ones and fail.
    const RangeCase cases[] = {
        {1000, 2000, {-2147483643, 1, 2}},
        {1000, 1000, {2}},
        {2000, 2000, {-2147483643}},
        {1001, 1999, {1}},
        {2000, 1000, {}},
        {0, 998, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        CRecordList<CForumTopicRecord> found;
        ASSERT_TRUE(SearchTopicsByDate(found, CTopicDateSearchRecord(c.start, c.end)));
        std::vector<int> tids;
        for (const CForumTopicRecord& topic : found) {
            tids.push_back(topic.Tid());
        }
        // The narrowed tids sort as signed numbers, which is why the expected lists start with the
        // negative one.
        std::sort(tids.begin(), tids.end());
        EXPECT_EQ(tids, c.tids);
    }

    // The full 64-bit key must reach the query. Cut down to 1 it would load the topic "before"
    // instead of "inside". GetString keeps all the digits; Tid() narrows them.
    CForumTopicRecord wide(4294967297LL);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(wide));
    EXPECT_EQ(wide.GetString(u"tid"), u"4294967297");
    EXPECT_EQ(wide.Tid(), 1);
    EXPECT_EQ(wide.Title(), u"inside");
    EXPECT_EQ(wide.StarterName(), u"c");
    EXPECT_EQ(wide.StartDate(), 1500);
}

TEST_F(ForumRecordsTest, FriendLinksAreListedByType) {
    CDbConnection& db = CDbSession::Current();
    struct Link {
        std::u16string title;
        int type;
    };
    // The two types alternate, so a correct list has to skip rows between its matches.
    const Link links[] = {{u"image one", 1}, {u"text one", 0}, {u"image two", 1}, {u"text two", 0}};
    std::vector<int> ids;
    for (const Link& link : links) {
        CFriendLinkRecord record;
        record.SetString(u"title", link.title);
        record.SetString(u"link", u"http://example.com/?a='b'");
        record.SetString(u"logo", u"http://example.com/logo.gif");
        record.SetString(u"description", u"\u6587\u5b57 \\ '");
        record.SetInt(u"type", link.type);
        record.SetInt(u"enable", 1);
        ASSERT_TRUE(db.InsertRecord(record));
        ids.push_back(db.InsertId());
    }
    EXPECT_GT(ids[0], 0);
    // Holds because the inserts follow one another directly on one connection.
    EXPECT_EQ(ids[1], ids[0] + 1);

    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // The list starts with one blank element and loading appends to it: 1 + 2 links gives 3.
        // The loop below therefore begins at index 1.
        CRecordList<CFriendLinkRecord> list(1);
        ASSERT_TRUE(LoadFriendLinks(list, type));
        ASSERT_EQ(list.size(), 3u);
        for (std::size_t i = 1; i < list.size(); ++i) {
            EXPECT_EQ(list[i].GetInt(u"type"), type);
            EXPECT_EQ(list[i].GetString(u"description"), u"\u6587\u5b57 \\ '");
            EXPECT_EQ(list[i].GetString(u"link"), u"http://example.com/?a='b'");
        }
    }

    CFriendLinkRecord edited(ids[1]);
    ASSERT_TRUE(db.LoadRecord(edited));
    EXPECT_EQ(edited.GetString(u"title"), u"text one");
    edited.SetString(u"title", u"renamed");
    ASSERT_TRUE(db.UpdateRecord(edited));
    CRecordList<CFriendLinkRecord> text_links;
    ASSERT_TRUE(LoadFriendLinks(text_links, 0));
    ASSERT_EQ(text_links.size(), 2u);
    // The order within a type is not fixed by this test, so either position may hold the renamed
    // link.
    EXPECT_TRUE(text_links[0].GetString(u"title") == u"renamed" ||
                text_links[1].GetString(u"title") == u"renamed");

    // A record that carries nothing but its key is enough to delete a row. Of the two image links,
    // ids[2] is then left.
    ASSERT_TRUE(db.DeleteRecord(CFriendLinkRecord(ids[0])));
    CRecordList<CFriendLinkRecord> image_links;
    ASSERT_TRUE(LoadFriendLinks(image_links, 1));
    EXPECT_EQ(Ints(image_links, u"id"), (std::vector<int>{ids[2]}));
}

TEST_F(ForumRecordsTest, SavingACacheEntryTwiceLeavesOneRow) {
    CDbConnection& db = CDbSession::Current();
    // Cache rows are identified by this text and not by a generated number, so the second update
    // finds the first one's row and replaces its value.
    CCacheStoreRecord entry(u"announcements");
    entry.SetString(u"cs_value", u"a:0:{}");
    entry.SetString(u"cs_extra", u"x'\\");
    entry.SetInt(u"cs_array", 1);
    ASSERT_TRUE(db.UpdateRecord(entry));
    entry.SetString(u"cs_value", u"second");
    ASSERT_TRUE(db.UpdateRecord(entry));
    CCacheStoreRecord other(u"forum_cache");
    other.SetString(u"cs_value", u"other");
    ASSERT_TRUE(db.UpdateRecord(other));

    // One row for each of the two keys; a third would mean that the second save had added a row.
    EXPECT_EQ(Count(u"ibf_cache_store"), 2);
    CCacheStoreRecord loaded(u"announcements");
    ASSERT_TRUE(db.LoadRecord(loaded));
    EXPECT_EQ(loaded.GetString(u"cs_value"), u"second");
    EXPECT_EQ(loaded.GetString(u"cs_extra"), u"x'\\");
    EXPECT_EQ(loaded.GetInt(u"cs_array"), 1);
    // The key itself goes into the query and holds a quote. No entry was saved under it, so the
    // load reports false.
    CCacheStoreRecord quoted_key(u"it's");
    EXPECT_FALSE(db.LoadRecord(quoted_key));
}

TEST_F(ForumRecordsTest, NothingChangesTheBoardsMembersAndTopicsOrDeletesACacheEntry) {
    AddMember(1, u"ab", u"ab@mail.com");
    Exec(u"insert into ibf_topics (tid,title,start_date) values (1,'topic',1000)");
    CCacheStoreRecord entry(u"announcements");
    entry.SetString(u"cs_value", u"a:0:{}");
    ASSERT_TRUE(CDbSession::Current().UpdateRecord(entry));
    // Joins the ids, names and other identifying columns of three tables into one text. In SQL,
    // group_concat over an empty table gives NULL and concat passes it on, so the tables each need
    // a row for the snapshot to mean something.
    auto checksums = [] {
        return Scalar(
            u"select concat((select group_concat(concat_ws('|',id,name,email)) from "
            u"ibf_members),'/',(select group_concat(concat_ws('|',tid,title)) from "
            u"ibf_topics),'/',(select group_concat(cs_key) from ibf_cache_store)) as n");
    };
    const std::u16string before = checksums();
    // Two empty snapshots would compare equal and prove nothing.
    ASSERT_FALSE(before.empty());

    CForumMemberRecord member(1);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(member));
    // The records are changed in memory first, so an update that did reach the server would alter
    // the snapshot.
    member.SetString(u"name", u"changed");
    CForumTopicRecord topic(1);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(topic));
    topic.SetString(u"title", u"changed");
    CMemberSearchRecord member_search(u"ab", u"");
    CTopicDateSearchRecord topic_search(0, 5000);

    // All four are used through the common base class: refusing a write means an empty statement
    // and a false result from the connection.
    const CRecord* read_only[] = {&member, &topic, &member_search, &topic_search};
    for (const CRecord* record : read_only) {
        EXPECT_EQ(record->InsertSql(), u"");
        EXPECT_EQ(record->UpdateSql(), u"");
        EXPECT_EQ(record->DeleteSql(), u"");
        EXPECT_FALSE(CDbSession::Current().InsertRecord(*record));
        EXPECT_FALSE(CDbSession::Current().UpdateRecord(*record));
        EXPECT_FALSE(CDbSession::Current().DeleteRecord(*record));
    }
    // Unlike the four above, a cache entry can be saved, but its deletion is refused as well.
    EXPECT_FALSE(CDbSession::Current().DeleteRecord(entry));
    // The cache's insert never replaces an existing entry.
    entry.SetString(u"cs_value", u"changed");
    EXPECT_FALSE(CDbSession::Current().InsertRecord(entry));

    EXPECT_EQ(checksums(), before);
    // The snapshot holds only the cache keys, so the entry's value has to be checked separately.
    CCacheStoreRecord kept(u"announcements");
    ASSERT_TRUE(CDbSession::Current().LoadRecord(kept));
    EXPECT_EQ(kept.GetString(u"cs_value"), u"a:0:{}");
}

TEST_F(ForumRecordsTest, AFailedLoadAppendsNothing) {
    // With their tables dropped, the select statements themselves fail, which is a different case
    // from finding no rows. The friend links depend on ibf_leagues.
    Exec(u"drop table ibf_announcements, ibf_members, ibf_topics, ibf_leagues");
    // The one element present beforehand shows that a failed load neither appends to the list nor
    // clears it: the size stays 1 after two failures.
    CRecordList<CAnnouncementRecord> announcements(1);
    EXPECT_FALSE(LoadAnnouncements(announcements));
    EXPECT_FALSE(LoadActiveAnnouncements(announcements, 1));
    EXPECT_EQ(announcements.size(), 1u);
    CRecordList<CForumMemberRecord> members(1);
    EXPECT_FALSE(SearchMembers(members, CMemberSearchRecord()));
    EXPECT_EQ(members.size(), 1u);
    CRecordList<CForumTopicRecord> topics(1);
    EXPECT_FALSE(SearchTopicsByDate(topics, CTopicDateSearchRecord(0, 1)));
    EXPECT_EQ(topics.size(), 1u);
    CRecordList<CFriendLinkRecord> links(1);
    EXPECT_FALSE(LoadFriendLinks(links, 1));
    EXPECT_EQ(links.size(), 1u);
}

}  // namespace
