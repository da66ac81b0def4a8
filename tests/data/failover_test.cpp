#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/guarded_write.h"
#include "data/record.h"
#include "data/utf.h"
#include "support/statement_relay.h"
#include "support/test_database.h"

namespace {

using Fault = CStatementRelay::Fault;

TEST(DatabaseServers, TheListKeepsItsOrderAndLeavesOutWhatIsNoServer) {
    const std::vector<CDbEndpoint> servers = CDbConnectOptions::ParseServers(
        u"db1.example.com:3307, db2 ,,127.0.0.3:3306,db1.example.com:3307,bad:x,:3306,"
        u"big:70000,two words:1,db3:0");
    const std::vector<CDbEndpoint> expected = {
        {u"db1.example.com", 3307}, {u"db2", 3306}, {u"127.0.0.3", 3306}};
    EXPECT_EQ(servers, expected);
    EXPECT_TRUE(CDbConnectOptions::ParseServers(u"").empty());
}

// Two addresses of one database: relays on loopback in front of the private server, each of
// which can be made to stop answering.
class FailoverTest : public DatabaseTest {
  protected:
    std::unique_ptr<CDbConnection> ConnectThroughFirst() {
        const TestServer& server = TestServer::Get();
        CDbConnectOptions options;
        options.tls = CDbConnectOptions::Tls::kOff;
        options.connect_timeout_seconds = 3;
        options.servers = {{u"127.0.0.1", 1}, {u"127.0.0.1", second_.Port()}};
        return std::make_unique<CDbConnection>(u"127.0.0.1", TestDatabase::Name(), server.account,
                                               server.password, first_.Port(), options);
    }
    static std::u16string Value(CDbConnection& db, const std::u16string& select) {
        CRecordList<CRecord> rows;
        return db.LoadRecordList(select, rows) && !rows.empty() ? rows.front().GetString(u"v")
                                                                : u"<failed>";
    }

    CStatementRelay first_{TestServer::Get().port};
    CStatementRelay second_{TestServer::Get().port};
};

TEST_F(FailoverTest, AServerThatStopsAnsweringIsLeftForTheNextInTheList) {
    const std::unique_ptr<CDbConnection> db = ConnectThroughFirst();
    ASSERT_TRUE(db->IsConnected());
    EXPECT_EQ(db->Port(), first_.Port());

    // A read whose link breaks with the first server gone: read once more, on the next server
    // that answers (nothing listens on port 1).
    first_.Arm("select 'read'", Fault::kCutBeforeAndStop);
    EXPECT_EQ(Value(*db, u"select 'read' as v"), u"read");
    EXPECT_EQ(db->Port(), second_.Port());
    // Another link of the session goes to the server in use first.
    EXPECT_EQ(db->Login().port, second_.Port());

    // A save whose answer is lost as that server goes too: the first is back, and the save's
    // outcome is read there; it is never written twice.
    ASSERT_TRUE(db->Execute(u"insert into news(title,content) values('opened','c')"));
    const int key = db->InsertId();
    CRecord opened;
    opened.SetInt(u"id", key);
    opened.SetString(u"title", u"opened");
    first_.Resume();
    second_.Arm("update news", Fault::kLoseAnswerAndStop);
    struct NewsTitle : CRecord {
        std::u16string TableName() const override { return u"news"; }
        std::u16string SelectSql() const override {
            return u"select id,title from news where id=" + IntToText(GetInt(u"id"));
        }
        std::u16string UpdateSql() const override {
            return u"update news set title='" + GetString(u"title") + u"' where id=" +
                   IntToText(GetInt(u"id"));
        }
    };
    NewsTitle before;
    static_cast<CRecord&>(before) = opened;
    NewsTitle mine = before;
    mine.SetString(u"title", u"mine");
    NewsTitle stored;
    stored.SetInt(u"id", key);
    EXPECT_EQ(CGuardedWrite::Update(*db, before, mine, stored), CGuardedWrite::Outcome::kSaved);
    EXPECT_EQ(db->Port(), first_.Port());
    EXPECT_EQ(Value(*db, u"select title as v from news where id=" + IntToText(key)), u"mine");
}

TEST_F(FailoverTest, WhenNoServerAnswersTheLinkSaysSoAndComesBackWithTheFirstThatDoes) {
    const std::unique_ptr<CDbConnection> db = ConnectThroughFirst();
    ASSERT_TRUE(db->IsConnected());
    second_.Stop();
    first_.Arm("select 'gone'", Fault::kCutBeforeAndStop);
    EXPECT_EQ(Value(*db, u"select 'gone' as v"), u"<failed>");
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(db->LastConnectFailure(), CDbConnection::ConnectFailure::kUnreachable);
    first_.Resume();
    second_.Resume();
    EXPECT_EQ(Value(*db, u"select 'back' as v"), u"back");
    EXPECT_EQ(db->Port(), first_.Port());
}

}  // namespace
