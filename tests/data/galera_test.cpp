/*
 * Tries guarded updates and the move to another server on a real three-node Galera cluster. An
 * edit takes the same path each time: FindRecord fills the row as opened, a copy gets the new
 * title, and CGuardedWrite::Update writes the copy only if the stored row still matches the opened
 * one. The result is then read through another link or another node. Open and Nodes() count nodes
 * from 0 but the cluster commands count from 1, so Open(0) and Cluster("kill", 1) mean the same
 * node. The tests share the cluster, which is why node 1 is restored after each.
 */
#include <gtest/gtest.h>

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
#include "support/galera_cluster.h"
#include "support/statement_relay.h"
#include "support/test_database.h"

namespace {

// The console's links against the private three-node Galera cluster.
class GaleraTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test's body, but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(CGaleraCluster::Prepare()); }
    // Whatever a case did to node 1 (and however it ended), the next finds it in the cluster.
    void TearDown() override { CGaleraCluster::RestoreFirstNode(); }

    // With with_others the link also knows the other nodes and can move on to them; without it,
    // losing its node leaves it nowhere to go.
    static std::unique_ptr<CDbConnection> Open(int n, bool with_others = false) {
        return CGaleraCluster::Open(n, with_others);
    }
    static void Cluster(const char* command, int node) {
        ASSERT_TRUE(CGaleraCluster::Run(command, node)) << command << " " << node;
    }
    // The select has to name its column v. A failed read and an empty result both give the same
    // marker, which equals none of the titles used here.
    static std::u16string Value(CDbConnection& db, const std::u16string& select) {
        CRecordList<CRecord> rows;
        return db.LoadRecordList(select, rows) && !rows.empty() ? rows.front().GetString(u"v")
                                                                : u"<failed>";
    }
    // The key is taken from the link and not assumed to be 1, since Galera by default spaces
    // auto-increment values out between the nodes.
    static int AddNews(CDbConnection& db, const std::u16string& title) {
        EXPECT_TRUE(
            db.Execute(u"insert into news(title,content) values('" + SqlEscape(title) + u"','c')"));
        return db.InsertId();
    }

    // A news row as an editor holds it: its title, and the key.
    struct NewsTitle : CRecord {
        explicit NewsTitle(int id = 0) { SetInt(u"id", id); }
        std::u16string TableName() const override { return u"news"; }
        // The content is read along with the title because UpdateSql writes both; without it, a
        // change of title would blank the content.
        std::u16string SelectSql() const override {
            return u"select id,title,content from news where id=" + IntToText(GetInt(u"id"));
        }
        std::u16string UpdateSql() const override {
            return SqlFormat(u"update news set title='%s',content='%s' where id=%d",
                             {SqlEscape(GetString(u"title")), SqlEscape(GetString(u"content")),
                              std::int64_t{GetInt(u"id")}});
        }
    };
};

TEST_F(GaleraTest, AWriteOnAnotherNodeAtTheSameMomentIsAConflictNeverOverwritten) {
    // The console's link to node 1 passes a relay that lets node 2's write land just before the
    // console's own update reaches node 1.
    CStatementRelay relay(CGaleraCluster::Nodes()[0].port);
    // The relay recognises the update by its text, so the link through it has to be unencrypted.
    CDbConnectOptions options;
    options.tls = CDbConnectOptions::Tls::kOff;
    const auto db = std::make_unique<CDbConnection>(
        u"127.0.0.1", CGaleraCluster::Database(), CGaleraCluster::Account(),
        CGaleraCluster::Password(), relay.Port(), options);
    ASSERT_TRUE(db->IsConnected());
    const auto other = Open(1);
    const int key = AddNews(*db, u"opened");
    NewsTitle opened(key);
    ASSERT_EQ(db->FindRecord(opened), CDbConnection::Lookup::kFound);
    NewsTitle mine = opened;
    mine.SetString(u"title", u"mine");
    // Armed only after the row was read, so the other write falls between that read and the
    // update: opened is read, node 2 stores theirs, then the update carrying mine arrives and must
    // find the row changed.
    relay.Arm("update news", CStatementRelay::Fault::kOtherFirst, [&](const std::string&) {
        EXPECT_TRUE(other->Execute(u"update news set title='theirs', content='their c' where id=" +
                                   IntToText(key)));
    });
    // Only the key is set; on a conflict the row as it now stands is filled in, here with the
    // other side's title.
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
    // Galera lets a commit return before the other nodes have applied it, unless the reader waits
    // for them. A stale read is thus a matter of timing, and twenty rounds with a different title
    // each give it twenty chances to show.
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
    const auto db = Open(0, true);
    ASSERT_TRUE(db->IsConnected());
    const int key = AddNews(*db, u"opened");
    Cluster("kill", 1);
    // The next read works through node 2.
    EXPECT_EQ(Value(*db, u"select title as v from news where id=" + IntToText(key)), u"opened");
    EXPECT_EQ(db->Port(), CGaleraCluster::Nodes()[1].port);
    NewsTitle opened(key);
    ASSERT_EQ(db->FindRecord(opened), CDbConnection::Lookup::kFound);
    NewsTitle mine = opened;
    mine.SetString(u"title", u"mine");
    NewsTitle stored(key);
    EXPECT_EQ(CGuardedWrite::Update(*db, opened, mine, stored), CGuardedWrite::Outcome::kSaved);
    // The table held this one row, so a count of 1 shows that moving to node 2 added no second
    // one.
    EXPECT_EQ(Value(*db, u"select count(*) as v from news"), u"1");
    // Node 1 was down during the save, so reading the new title there shows that it caught up on
    // rejoining.
    Cluster("restart", 1);
    EXPECT_EQ(Value(*Open(0), u"select title as v from news where id=" + IntToText(key)), u"mine");
}

TEST_F(GaleraTest, ANodeCutOffFromTheOthersIsPassedOverAndNamedWhenNoneIsLeft) {
    const auto db = Open(0, true);
    ASSERT_TRUE(db->IsConnected());
    const int key = AddNews(*db, u"opened");
    // An isolated node still runs and answers, but one of three is no majority, so it refuses
    // statements. The link has to move on because of an error answer, not a broken connection.
    Cluster("isolate", 1);
    EXPECT_EQ(Value(*db, u"select title as v from news where id=" + IntToText(key)), u"opened");
    EXPECT_EQ(db->Port(), CGaleraCluster::Nodes()[1].port);

    // A link that knows no other server says why it cannot go on.
    const auto alone = Open(0);
    EXPECT_EQ(Value(*alone, u"select title as v from news where id=" + IntToText(key)),
              u"<failed>");
    // LastError still holds the code of the select that just failed, as nothing else has been sent
    // on this link.
    EXPECT_EQ(ClassifyWriteRefusal(alone->LastError()), WriteRefusal::kNotAccepting)
        << alone->LastError() << " " << alone->LastErrorText();
    Cluster("rejoin", 1);
    // The same link object works again once its node is back; no new one is opened.
    EXPECT_EQ(Value(*alone, u"select title as v from news where id=" + IntToText(key)), u"opened");
}

}  // namespace
