#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "support/test_database.h"

// The statements that contain the text, sent by the session's connection or by a connection
// opened to this test's database while the log ran (a list reads its rows on one of its own), from
// the server's general log.
class StatementLog {
  public:
    // The log table outlives the server's restarts, and connection ids repeat: it starts empty.
    StatementLog() {
        EXPECT_TRUE(CDbSession::Current().Execute(u"set global general_log=0"));
        EXPECT_TRUE(CDbSession::Current().Execute(u"truncate table mysql.general_log"));
        EXPECT_TRUE(CDbSession::Current().Execute(u"set global log_output='TABLE'"));
        EXPECT_TRUE(CDbSession::Current().Execute(u"set global general_log=1"));
    }
    ~StatementLog() {
        CDbSession::Current().Execute(u"set global general_log=0");
        CDbSession::Current().Execute(u"truncate table mysql.general_log");
    }
    std::vector<std::u16string> Containing(const std::u16string& text) const {
        std::vector<std::u16string> statements;
        CDbResult result = CDbSession::Current().Query(
            u"select convert(argument using utf8mb4) as statement from mysql.general_log where "
            u"(thread_id=connection_id() or thread_id in (select thread_id from "
            u"mysql.general_log where command_type='Connect' and argument like '% on " +
            SqlEscape(TestDatabase::Name()) +
            u" %')) and command_type='Query' and argument not like '%general_log%' and "
            u"argument like '%" +
            SqlEscape(text) + u"%' order by event_time");
        CRecord row;
        while (result.FillNext(row)) {
            statements.push_back(row.GetString(u"statement"));
        }
        return statements;
    }
};
