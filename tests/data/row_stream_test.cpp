#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/reader_link.h"
#include "data/row_stream.h"
#include "data/tick_clock.h"
#include "data/utf.h"
#include "support/delay_forwarder.h"
#include "support/probe_record.h"
#include "support/test_database.h"

namespace {

// More rows than the reader lets wait, so that it must pause for the taker.
constexpr int kRows = static_cast<int>(CRowStream::kQueueLimit) * 2 + 321;

class RowStreamTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        CDbConnection& db = CDbSession::Current();
        ASSERT_TRUE(db.Execute(CProbeRecord::kCreate));
        // Names that a real list holds, numbered so that the order can be checked.
        ASSERT_TRUE(db.Execute(
            u"insert into probe (name, body) select concat('行', seq, '\u00a0\U0001F3A4'), "
            u"concat('line\\n', seq) from seq_1_to_" +
            IntToText(kRows)));
    }

    static std::unique_ptr<CRowStream> Stream(const std::u16string& statement,
                                              CDbLogin login = CDbSession::Login()) {
        return std::make_unique<CRowStream>(std::move(login), statement,
                                            [] { return std::make_unique<CProbeRecord>(); });
    }

    // Takes every row; the final state.
    static CRowStream::State TakeAll(CRowStream& stream, CRowStream::Batch& rows) {
        for (;;) {
            const CRowStream::State state = stream.Take(rows, 500);
            if (state != CRowStream::State::kRunning) {
                return state;
            }
            stream.WaitForRows(100);
        }
    }
};

TEST_F(RowStreamTest, HandsOverEveryRowInTheServersOrderWithSharedColumnNames) {
    const std::unique_ptr<CRowStream> stream =
        Stream(u"select id, name, body from probe order by id desc");
    CRowStream::Batch rows;
    ASSERT_EQ(TakeAll(*stream, rows), CRowStream::State::kDone);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int number = kRows - static_cast<int>(i);
        ASSERT_EQ(rows[i]->GetInt(u"id"), number) << i;
        ASSERT_EQ(rows[i]->GetString(u"name"), u"行" + IntToText(number) + u"\u00a0\U0001F3A4");
        ASSERT_EQ(rows[i]->GetString(u"body"), u"line\n" + IntToText(number));
        ASSERT_TRUE(rows[i]->SharesNamesWith(*rows.front()));
        ASSERT_NE(dynamic_cast<const CProbeRecord*>(rows[i].get()), nullptr);
    }
}

TEST_F(RowStreamTest, FailuresAreToldAndNeverLookLikeTheEnd) {
    CDbLogin nowhere = CDbSession::Login();
    nowhere.host = u"127.0.0.1";
    nowhere.port = 1;  // nothing listens there
    nowhere.options.connect_timeout_seconds = 2;
    struct Case {
        const char* what;
        std::u16string statement;
        CDbLogin login;
        CRowStream::State state;
    } const cases[] = {
        {"refused statement", u"select * from no_such_table", CDbSession::Login(),
         CRowStream::State::kFailed},
        // The server sends the first rows, then an error in place of the rest.
        {"error after some rows",
         u"select id, if(id < 3000, name, (select p.name from probe p where p.id <= probe.id)) "
         u"as name from probe order by id",
         CDbSession::Login(), CRowStream::State::kFailed},
        {"no server", u"select id from probe", nowhere, CRowStream::State::kUnreachable},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CRowStream> stream = Stream(c.statement, c.login);
        CRowStream::Batch rows;
        EXPECT_EQ(TakeAll(*stream, rows), c.state) << c.what;
        EXPECT_LT(rows.size(), static_cast<std::size_t>(kRows)) << c.what;
    }

    // The server drops the reader's link in the middle of its statement: told apart from a
    // refused statement, as a broken link.
    const std::unique_ptr<CRowStream> dropped = Stream(u"select sleep(20) as id, 'cut' as name");
    const std::unique_ptr<CDbConnection> admin = TestDatabase::Connect();
    std::u16string reader;
    for (int i = 0; i < 400 && reader.empty(); ++i) {
        CRecordList<CRecord> found;
        ASSERT_TRUE(
            admin->LoadRecordList(u"select id from information_schema.processlist "
                                  u"where info like 'select sleep(20) as id,%'",
                                  found));
        if (found.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        } else {
            reader = found.front().GetString(u"id");
        }
    }
    ASSERT_FALSE(reader.empty());
    ASSERT_TRUE(admin->Execute(u"KILL " + reader));
    CRowStream::Batch rows;
    EXPECT_EQ(TakeAll(*dropped, rows), CRowStream::State::kBroken);
    EXPECT_TRUE(rows.empty());
}

TEST_F(RowStreamTest, CancelStopsTheReaderEvenInTheMiddleOfAStatement) {
    // A reader paused for room, and one waiting on a statement that answers only after a minute.
    std::unique_ptr<CRowStream> paused = Stream(u"select id, name from probe");
    paused->WaitForRows(5000);
    std::unique_ptr<CRowStream> waiting = Stream(u"select sleep(60) as id");

    const auto started = std::chrono::steady_clock::now();
    paused->Cancel();
    CRowStream::Batch rows;
    EXPECT_EQ(paused->Take(rows, 10), CRowStream::State::kCancelled);
    EXPECT_TRUE(rows.empty());
    paused.reset();
    waiting.reset();
    CRowStream::WaitForStoppedReaders();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
        << "a stopped reader kept waiting for its statement";

    // The session's own connection is untouched.
    EXPECT_TRUE(CDbSession::Current().Execute(u"select 1"));
}

}  // namespace

namespace {

TEST_F(RowStreamTest, AListRightAfterTheLogInTakesTheLinkOpenedBesideInsteadOfOpeningAnother) {
    // A distant server: the link opened beside the session's at log-in takes several round trips,
    // and the first list starts before it is there.
    CDelayForwarder forwarder(TestServer::Get().port, 40);
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", forwarder.Port());
    std::unique_ptr<CDbConnection> session = CDbSession::Login().Open();
    ASSERT_TRUE(session->IsConnected()) << session->FailureText();
    CDbSession::Adopt(std::move(session));
    const std::unique_ptr<CRowStream> stream = Stream(u"select id, name from probe order by id");
    CRowStream::Batch rows;
    EXPECT_EQ(TakeAll(*stream, rows), CRowStream::State::kDone);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(forwarder.Take().connections, 2) << "the session's link and the readers' one";
    EXPECT_TRUE(CReaderLink::Kept());
}

TEST_F(RowStreamTest, TheLinkIsKeptBetweenListsReplacedWhenLostAndReleasedWhenIdle) {
    const std::u16string statement = u"select id, name from probe order by id";
    const auto read_all = [&statement] {
        const std::unique_ptr<CRowStream> stream = Stream(statement);
        CRowStream::Batch rows;
        EXPECT_EQ(TakeAll(*stream, rows), CRowStream::State::kDone);
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    };
    read_all();
    ASSERT_TRUE(CReaderLink::Kept());
    // The server drops the kept link while it waits: the next list opens another and reads all.
    CDbConnection& db = CDbSession::Current();
    CRecordList<CRecord> others;
    ASSERT_TRUE(
        db.LoadRecordList(u"select ID as id from information_schema.PROCESSLIST where DB='" +
                              TestDatabase::Name() + u"' and ID<>connection_id()",
                          others));
    ASSERT_EQ(others.size(), 1u);
    ASSERT_TRUE(db.Execute(u"kill " + others.front().GetString(u"id")));
    read_all();
    EXPECT_TRUE(CReaderLink::Kept());
    // Quiet for longer than the idle limit: closed at the next idle turn, as the session's is.
    std::uint32_t now = CTickClock::Now();
    CTickClock::SetSource([&now] { return now; });
    now += CDbSession::kIdleLimitMs + 1;
    CDbSession::OnIdle();
    EXPECT_FALSE(CReaderLink::Kept());
    CTickClock::SetSource({});
}

}  // namespace
