/*
 * Checks the shared database session against a test server: when its connection is opened,
 * released and replaced, and who is told. The session is reached through static calls, so the
 * tests act on it with Current() and OnIdle() rather than on an object of their own. The fixture
 * feeds the tick clock from now_, which lets a test move time past the idle limit without waiting;
 * OnIdle() then releases the connection and the next Current() opens another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/busy_scope.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/tick_clock.h"
#include "support/probe_record.h"
#include "support/test_database.h"

namespace {

class SessionTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        CTickClock::SetSource([this] { return now_; });
    }

    // Asking goes through Current(), so this also opens a connection when there is none. A failed
    // read fails the test, and no rows give the empty string.
    std::u16string ServerValue(const std::u16string& expression) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(u"select " + expression + u" as v", rows));
        return rows.empty() ? std::u16string() : rows.front().GetString(u"v");
    }

    std::uint32_t now_ = 1000;
};

TEST_F(SessionTest, IdleRuleReleasesAfterMoreThanFiveMinutesAndReconnects) {
    const std::u16string first_id = ServerValue(u"CONNECTION_ID()");
    ASSERT_FALSE(first_id.empty());

    now_ += CDbSession::kIdleLimitMs;
    CDbSession::OnIdle();
    EXPECT_TRUE(CDbSession::HasConnection()) << "exactly the limit keeps the connection";

    now_ += 1;
    CDbSession::OnIdle();
    EXPECT_FALSE(CDbSession::HasConnection());

    const std::u16string second_id = ServerValue(u"CONNECTION_ID()");
    EXPECT_NE(second_id, first_id);
    EXPECT_EQ(CDbSession::Current().Host(), TestServer::Get().host);
    EXPECT_EQ(CDbSession::Current().Port(), TestServer::Get().port);
    // The reconnect switched the new connection to four-byte UTF-8 again.
    EXPECT_EQ(ServerValue(u"@@character_set_client"), u"utf8mb4");
    EXPECT_EQ(ServerValue(u"@@character_set_results"), u"utf8mb4");
}

TEST_F(SessionTest, ElapsedTimeSurvivesTheTickCounterWrapping) {
    now_ = 0xFFFFFF00u;
    CDbSession::Current().Execute(u"select 1");
    now_ = 0x100;  // 512 ms later, after the wrap
    // The difference must be taken modulo 2^32: 0x100 - 0xFFFFFF00 = 0x200.
    CDbSession::OnIdle();
    EXPECT_TRUE(CDbSession::HasConnection());
    // Counted from the statement: if the OnIdle() above had renewed the activity, the elapsed time
    // would be 512 ms shorter and the connection would stay.
    now_ = 0xFFFFFF00u + CDbSession::kIdleLimitMs + 1;  // wraps too
    CDbSession::OnIdle();
    EXPECT_FALSE(CDbSession::HasConnection());
}

TEST_F(SessionTest, StatementsRenewTheLastActivity) {
    CDbSession::Current();
    now_ += 200000;
    CDbSession::Current().Execute(u"select 1");
    // 400000 ms have now passed since the start but 200000 since the statement, and the idle rule
    // must go by the latter.
    now_ += 200000;
    CDbSession::OnIdle();
    EXPECT_TRUE(CDbSession::HasConnection());
}

TEST_F(SessionTest, AFailedReconnectGivesEmptyListsAndFailedSavesAndIsReleasedLikeAnyOther) {
    ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    CDbSession::SetServer(u"127.0.0.1", 1);  // nothing listens there
    now_ += CDbSession::kIdleLimitMs + 1;
    CDbSession::OnIdle();

    // Current() returns an object even when connecting fails, so callers see the failure in the
    // results of its calls.
    CDbConnection& db = CDbSession::Current();
    EXPECT_FALSE(db.IsConnected());
    CRecordList<CProbeRecord> list;
    EXPECT_FALSE(db.LoadRecordList(u"select * from probe", list));
    EXPECT_TRUE(list.empty());
    CProbeRecord record;
    record.SetString(u"name", u"x");
    EXPECT_FALSE(db.InsertRecord(record));

    // Its creation time counts as its last activity.
    now_ += CDbSession::kIdleLimitMs;
    CDbSession::OnIdle();
    // True here means that a connection object is held, not that it is connected.
    EXPECT_TRUE(CDbSession::HasConnection());
    now_ += 1;
    CDbSession::OnIdle();
    EXPECT_FALSE(CDbSession::HasConnection());
}

TEST_F(SessionTest, TheLinkObserverHearsEachConnectAndItsOutcome) {
    using State = CDbSession::LinkState;
    std::vector<State> heard;
    EXPECT_EQ(CDbSession::State(), State::kIdle);
    CDbSession::SetLinkObserver([&heard](State state) { heard.push_back(state); });
    const std::u16string first_id = ServerValue(u"CONNECTION_ID()");
    EXPECT_EQ(CDbSession::State(), State::kConnected);
    EXPECT_EQ(heard, (std::vector<State>{State::kConnecting, State::kConnected}));
    heard.clear();

    // Released while idle, then opened again by the next statement.
    now_ += CDbSession::kIdleLimitMs + 1;
    CDbSession::OnIdle();
    EXPECT_EQ(CDbSession::State(), State::kIdle);
    const std::u16string second_id = ServerValue(u"CONNECTION_ID()");
    EXPECT_NE(second_id, first_id);
    EXPECT_EQ(heard, (std::vector<State>{State::kConnecting, State::kConnected}));

    // A link the server drops is replaced by the next read.
    heard.clear();
    // The kill comes over a separate connection; the session meets the loss in its next read and
    // replaces the link within that call.
    ASSERT_TRUE(TestDatabase::Connect()->Execute(u"KILL " + second_id));
    EXPECT_FALSE(ServerValue(u"1").empty());
    EXPECT_EQ(heard, (std::vector<State>{State::kConnecting, State::kConnected}));

    // A server that cannot be reached: lost, and each operation tries again.
    heard.clear();
    now_ += CDbSession::kIdleLimitMs + 1;
    CDbSession::OnIdle();
    CDbSession::SetServer(u"127.0.0.1", 1);
    // No statement is sent; asking for the connection is enough to try.
    CDbSession::Current();
    CDbSession::Current();
    EXPECT_EQ(heard, (std::vector<State>{State::kConnecting, State::kLost, State::kConnecting,
                                         State::kLost}));
    EXPECT_EQ(CDbSession::State(), State::kLost);
    // The observer refers to the local vector, so it must go before the vector does.
    CDbSession::SetLinkObserver({});
}

TEST_F(SessionTest, StatementsAndReadsCountAsBusyOnceEach) {
    // Connects first, so that the changes heard below come from the statements alone.
    ServerValue(u"1");
    std::vector<bool> heard;
    CBusyScope::SetListener([&heard](bool busy) { heard.push_back(busy); });
    EXPECT_TRUE(CDbSession::Current().Execute(u"DO 1"));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    heard.clear();
    EXPECT_FALSE(ServerValue(u"2").empty());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(CBusyScope::Busy());
    CBusyScope::SetListener({});
}

}  // namespace
