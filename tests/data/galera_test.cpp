#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/guarded_write.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "data/write_refusal.h"
#include "support/statement_relay.h"
#include "support/test_database.h"

namespace {

// The private three-node Galera cluster the test run started (VENLORA_TEST_GALERA names its
// folder), with a database of this test process on it.
class GaleraTest : public ::testing::Test {
  protected:
    struct Node {
        std::u16string host;
        int port = 0;
    };

    static void SetUpTestSuite() {
        const char* folder = std::getenv("VENLORA_TEST_GALERA");
        ASSERT_NE(folder, nullptr) << "run the cluster tests through ctest";
        folder_ = folder;
        for (int n = 1; n <= 3; ++n) {
            const std::string content = TestDatabase::ReadFile(std::string(folder) + "/node" +
                                                               std::to_string(n) + "/connection");
            Node node;
            node.host = Field(content, "host");
            node.port = static_cast<int>(ParseLeadingInt(Field(content, "port")));
            account_ = Field(content, "account");
            password_ = Field(content, "password");
            nodes_.push_back(node);
        }
        database_ = u"venlora_galera_" + IntToText(::getpid());
        const auto admin = Open(0, u"");
        ASSERT_TRUE(admin->IsConnected()) << admin->FailureText();
        ASSERT_TRUE(admin->Execute(u"drop database if exists " + database_));
        ASSERT_TRUE(admin->Execute(u"create database " + database_ + u" character set utf8mb4"));
        const auto site = Open(0);
        ASSERT_TRUE(TestDatabase::RunScript(
            *site,
            TestDatabase::ReadFile(std::string(VENLORA_SOURCE_DIR) + "/resources/schema.sql")));
    }
    static void TearDownTestSuite() {
        const auto admin = Open(1, u"");
        if (admin->IsConnected()) {
            admin->Execute(u"drop database if exists " + database_);
        }
        nodes_.clear();
    }
    void TearDown() override {
        // Whatever a case did to node 1 (and however it ended), the next finds it in the cluster.
        const std::string script = std::string(VENLORA_SOURCE_DIR) + "/scripts/private-galera.sh ";
        const std::string quiet = " >/dev/null 2>&1";
        if (std::system((script + "status '" + folder_ + "'" + quiet).c_str()) != 0) {
            (void)std::system((script + "restart '" + folder_ + "' 1" + quiet).c_str());
        }
        (void)std::system((script + "rejoin '" + folder_ + "' 1" + quiet).c_str());
    }

    static std::u16string Field(const std::string& content, const std::string& key) {
        const std::size_t at = content.find(key + "=");
        if (at == std::string::npos) {
            return {};
        }
        const std::size_t end = content.find('\n', at);
        return FromUtf8(content.substr(at + key.size() + 1, end - at - key.size() - 1));
    }
    static CDbConnectOptions Options(std::vector<CDbEndpoint> servers = {}) {
        CDbConnectOptions options;
        options.tls = CDbConnectOptions::Tls::kOff;
        options.connect_timeout_seconds = 5;
        options.read_timeout_seconds = 20;
        options.servers = std::move(servers);
        return options;
    }
    // A link to node n (0-based), going on to the others in order when it does not answer.
    static std::unique_ptr<CDbConnection> Open(int n, std::u16string database = u"?",
                                               bool with_others = false) {
        std::vector<CDbEndpoint> others;
        if (with_others) {
            for (int i = 1; i < 3; ++i) {
                const Node& other = nodes_[static_cast<std::size_t>((n + i) % 3)];
                others.push_back({other.host, other.port});
            }
        }
        const Node& node = nodes_[static_cast<std::size_t>(n)];
        return std::make_unique<CDbConnection>(node.host, database == u"?" ? database_ : database,
                                               account_, password_, node.port, Options(others));
    }
    static void Cluster(const char* command, int node) {
        const std::string line = std::string(VENLORA_SOURCE_DIR) + "/scripts/private-galera.sh " +
                                 command + " '" + folder_ + "' " + std::to_string(node) +
                                 " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
    static std::u16string Value(CDbConnection& db, const std::u16string& select) {
        CRecordList<CRecord> rows;
        return db.LoadRecordList(select, rows) && !rows.empty() ? rows.front().GetString(u"v")
                                                                : u"<failed>";
    }
    static int AddNews(CDbConnection& db, const std::u16string& title) {
        EXPECT_TRUE(
            db.Execute(u"insert into news(title,content) values('" + SqlEscape(title) + u"','c')"));
        return db.InsertId();
    }

    // A news row as an editor holds it: its title, and the key.
    struct NewsTitle : CRecord {
        explicit NewsTitle(int id = 0) { SetInt(u"id", id); }
        std::u16string TableName() const override { return u"news"; }
        std::u16string SelectSql() const override {
            return u"select id,title,content from news where id=" + IntToText(GetInt(u"id"));
        }
        std::u16string UpdateSql() const override {
            return SqlFormat(u"update news set title='%s',content='%s' where id=%d",
                             {SqlEscape(GetString(u"title")), SqlEscape(GetString(u"content")),
                              std::int64_t{GetInt(u"id")}});
        }
    };

    static inline std::string folder_;
    static inline std::vector<Node> nodes_;
    static inline std::u16string account_;
    static inline std::u16string password_;
    static inline std::u16string database_;
};

TEST_F(GaleraTest, AWriteOnAnotherNodeAtTheSameMomentIsAConflictNeverOverwritten) {
    // The console's link to node 1 passes a relay that lets node 2's write land just before the
    // console's own update reaches node 1.
    CStatementRelay relay(nodes_[0].port);
    auto options = Options();
    const auto db = std::make_unique<CDbConnection>(u"127.0.0.1", database_, account_, password_,
                                                    relay.Port(), options);
    ASSERT_TRUE(db->IsConnected());
    const auto other = Open(1);
    const int key = AddNews(*db, u"opened");
    NewsTitle opened(key);
    ASSERT_EQ(db->FindRecord(opened), CDbConnection::Lookup::kFound);
    NewsTitle mine = opened;
    mine.SetString(u"title", u"mine");
    relay.Arm("update news", CStatementRelay::Fault::kOtherFirst, [&](const std::string&) {
        EXPECT_TRUE(other->Execute(u"update news set title='theirs', content='their c' where id=" +
                                   IntToText(key)));
    });
    NewsTitle stored(key);
    EXPECT_EQ(CGuardedWrite::Update(*db, opened, mine, stored), CGuardedWrite::Outcome::kChanged);
    EXPECT_EQ(stored.GetString(u"title"), u"theirs");
    // Neither the cluster's own retry nor the console wrote over it, on any node.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Value(*Open(n), u"select title as v from news where id=" + IntToText(key)),
                  u"theirs")
            << n;
    }
}

TEST_F(GaleraTest, AReadOnAnotherNodeRightAfterASaveShowsIt) {
    const auto writer = Open(0);
    const auto reader = Open(2);
    const int key = AddNews(*writer, u"opened");
    for (int i = 0; i < 20; ++i) {
        const std::u16string title = u"saved " + IntToText(i);
        NewsTitle opened(key);
        ASSERT_EQ(writer->FindRecord(opened), CDbConnection::Lookup::kFound);
        NewsTitle mine = opened;
        mine.SetString(u"title", title);
        NewsTitle stored(key);
        ASSERT_EQ(CGuardedWrite::Update(*writer, opened, mine, stored),
                  CGuardedWrite::Outcome::kSaved);
        EXPECT_EQ(Value(*reader, u"select title as v from news where id=" + IntToText(key)), title);
    }
}

TEST_F(GaleraTest, ANodeKilledWhileLinkedIsLeftForTheNextAndNoWriteGoesTwice) {
    const auto db = Open(0, u"?", true);
    ASSERT_TRUE(db->IsConnected());
    const int key = AddNews(*db, u"opened");
    Cluster("kill", 1);
    // The next read works through node 2.
    EXPECT_EQ(Value(*db, u"select title as v from news where id=" + IntToText(key)), u"opened");
    EXPECT_EQ(db->Port(), nodes_[1].port);
    NewsTitle opened(key);
    ASSERT_EQ(db->FindRecord(opened), CDbConnection::Lookup::kFound);
    NewsTitle mine = opened;
    mine.SetString(u"title", u"mine");
    NewsTitle stored(key);
    EXPECT_EQ(CGuardedWrite::Update(*db, opened, mine, stored), CGuardedWrite::Outcome::kSaved);
    EXPECT_EQ(Value(*db, u"select count(*) as v from news"), u"1");
    Cluster("restart", 1);
    EXPECT_EQ(Value(*Open(0), u"select title as v from news where id=" + IntToText(key)), u"mine");
}

TEST_F(GaleraTest, ANodeCutOffFromTheOthersIsPassedOverAndNamedWhenNoneIsLeft) {
    const auto db = Open(0, u"?", true);
    ASSERT_TRUE(db->IsConnected());
    const int key = AddNews(*db, u"opened");
    Cluster("isolate", 1);
    EXPECT_EQ(Value(*db, u"select title as v from news where id=" + IntToText(key)), u"opened");
    EXPECT_EQ(db->Port(), nodes_[1].port);

    // A link that knows no other server says why it cannot go on.
    const auto alone = Open(0);
    EXPECT_EQ(Value(*alone, u"select title as v from news where id=" + IntToText(key)),
              u"<failed>");
    EXPECT_EQ(ClassifyWriteRefusal(alone->LastError()), WriteRefusal::kNotAccepting)
        << alone->LastError() << " " << alone->LastErrorText();
    Cluster("rejoin", 1);
    EXPECT_EQ(Value(*alone, u"select title as v from news where id=" + IntToText(key)), u"opened");
}

}  // namespace
