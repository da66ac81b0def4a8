#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "support/test_database.h"

// The statements sent to this test's database while the log ran, from the server's general log:
// by every connection that was open to it when the log started (the session's link, a list
// reader's kept link) or that connected to it since (a list's new reader). The log's own
// connection is not counted; the handshake and pings are not statements.
//
// The general log is the server's own, and test programs run side by side: the first log of a
// program takes a lock of the server's (held until its last log ends), so that no program turns
// the log off or empties it while another counts. Logs of one program may nest.
class StatementLog {
  public:
    StatementLog() : own_(TestDatabase::Connect()) {
        if (Holders()++ == 0) {
            const std::string lock = (TestServer::Get().folder / "statement-log.lock").string();
            LockFile() = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
            EXPECT_GE(LockFile(), 0) << lock;
            if (LockFile() >= 0) {
                EXPECT_EQ(::flock(LockFile(), LOCK_EX), 0);
            }
            // The log table outlives the server's restarts, and connection ids repeat: it starts
            // empty.
            EXPECT_TRUE(own_->Execute(u"set global general_log=0"));
            EXPECT_TRUE(own_->Execute(u"truncate table mysql.general_log"));
            EXPECT_TRUE(own_->Execute(u"set global log_output='TABLE'"));
            EXPECT_TRUE(own_->Execute(u"set global general_log=1"));
        }
        CDbResult open =
            own_->Query(u"select ID as id from information_schema.PROCESSLIST where DB='" +
                        SqlEscape(TestDatabase::Name()) + u"' and ID<>connection_id()");
        CRecord row;
        while (open.FillNext(row)) {
            open_threads_ += u"," + row.GetString(u"id");
        }
        open.Release();
        CDbResult now = own_->Query(u"select now(6) as t");
        if (now.FillNext(row)) {
            start_ = row.GetString(u"t");
        }
        now.Release();
        EXPECT_FALSE(start_.empty());
    }
    ~StatementLog() {
        if (--Holders() == 0) {
            own_->Execute(u"set global general_log=0");
            own_->Execute(u"truncate table mysql.general_log");
            if (LockFile() >= 0) {
                ::flock(LockFile(), LOCK_UN);
                ::close(LockFile());
                LockFile() = -1;
            }
        }
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The statements that contain the text, in the order the server took them.
    std::vector<std::u16string> Containing(const std::u16string& text) const {
        std::vector<std::u16string> statements;
        CDbResult result = own_->Query(
            u"select convert(argument using utf8mb4) as statement from mysql.general_log where "
            u"event_time>'" +
            start_ + u"' and thread_id<>connection_id() and (thread_id in (-1" + open_threads_ +
            u") or thread_id in (select thread_id from mysql.general_log where "
            u"command_type='Connect' and argument like '% on " +
            SqlEscape(TestDatabase::Name()) + u" %' and event_time>'" + start_ +
            u"')) and command_type='Query' and argument not like '%general_log%' and "
            u"argument like '%" +
            SqlEscape(text) + u"%' order by event_time");
        CRecord row;
        while (result.FillNext(row)) {
            statements.push_back(row.GetString(u"statement"));
        }
        return statements;
    }
    // Every statement sent.
    std::vector<std::u16string> All() const { return Containing(u""); }

    // The statements, one a line, for a failure's message.
    static std::string Listed(const std::vector<std::u16string>& statements) {
        std::string text;
        for (const std::u16string& statement : statements) {
            text += "\n  " + ToUtf8(statement);
        }
        return text;
    }
    // How many of the statements contain the text.
    static std::size_t CountContaining(const std::vector<std::u16string>& statements,
                                       std::u16string_view text) {
        std::size_t count = 0;
        for (const std::u16string& statement : statements) {
            count += statement.find(text) != std::u16string::npos ? 1 : 0;
        }
        return count;
    }

  private:
    static int& Holders() {
        static int holders = 0;
        return holders;
    }
    static int& LockFile() {
        static int file = -1;
        return file;
    }

    std::unique_ptr<CDbConnection> own_;
    // ",<id>" for each connection open to the database when the log started.
    std::u16string open_threads_;
    // The server's time when the log started.
    std::u16string start_;
};
