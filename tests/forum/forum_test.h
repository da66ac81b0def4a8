/*
 * Provides the base fixture for the forum tests, with static helpers that write rows, run
 * statements and pull single columns out of lists. All of them work on the shared current session,
 * so a test sees the rows at once through the same connection. Members are inserted with formatted
 * SQL, because their record class refuses writes, while announcements go through their own record
 * class.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/record_list.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "forum/forum_records.h"
#include "support/test_database.h"

// A fresh site database with empty bulletin-board tables, and ways to fill them.
class ForumTest : public DatabaseTest {
  protected:
    // The defaults let a test name just the fields it cares about, for instance a title and an end
    // time.
    struct Announcement {
        int id = 0;
        std::u16string title = u"title";
        int start = 0;
        int end = 0;
        std::u16string forum = u"*";
        int views = 0;
        int member = 0;
        int active = 1;
    };

    static void Exec(std::u16string_view statement) {
        // A failed assertion returns from this helper alone; the calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(CDbSession::Current().Execute(statement)) << ToUtf8(statement);
    }

    // The first column "n" of a one-row query.
    static std::u16string Scalar(std::u16string_view statement) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(statement, rows)) << ToUtf8(statement);
        // A query without rows gives an empty text.
        return rows.empty() ? u"" : rows.front().GetString(u"n");
    }

    static int Count(std::u16string_view table) {
        return static_cast<int>(
            ParseLeadingInt(Scalar(u"select count(*) as n from " + std::u16string(table))));
    }

    static void AddMember(int id, std::u16string_view name, std::u16string_view email) {
        Exec(SqlFormat(u"insert into ibf_members (id,name,email) values (%d,'%s','%s')",
                       {std::int64_t{id}, SqlEscape(name), SqlEscape(email)}));
    }

    // Inserts through the table class; the new key.
    static int AddAnnouncement(const Announcement& a) {
        CAnnouncementRecord record(a.id);
        record.SetString(u"announce_title", a.title);
        record.SetString(u"announce_post", u"body");
        record.SetString(u"announce_forum", a.forum);
        record.SetInt(u"announce_member_id", a.member);
        record.SetInt(u"announce_views", a.views);
        record.SetInt(u"announce_start", a.start);
        record.SetInt(u"announce_end", a.end);
        record.SetInt(u"announce_active", a.active);
        CDbConnection& db = CDbSession::Current();
        EXPECT_TRUE(db.InsertRecord(record)) << ToUtf8(record.InsertSql());
        // Read directly after the insert, since a later insert on this connection would change it.
        return db.InsertId();
    }

    template <typename Record>
    static std::vector<int> Ints(const CRecordList<Record>& list, std::u16string_view column) {
        std::vector<int> values;
        for (const Record& record : list) {
            values.push_back(record.GetInt(column));
        }
        return values;
    }
};
