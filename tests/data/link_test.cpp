#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "admins/admin_records.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/reader_link.h"
#include "data/row_stream.h"
#include "data/utf.h"
#include "support/delay_forwarder.h"
#include "support/probe_record.h"
#include "support/stopped_server.h"
#include "support/test_database.h"

namespace {

using namespace std::chrono_literals;

std::u16string Value(CDbConnection& db, std::u16string_view expression) {
    CRecordList<CRecord> rows;
    if (!db.LoadRecordList(u"select " + std::u16string(expression) + u" as v", rows) ||
        rows.empty()) {
        return u"<failed>";
    }
    return rows.front().GetString(u"v");
}

CDbConnectOptions Options(CDbConnectOptions::Tls tls, std::string ca = {}) {
    CDbConnectOptions options;
    options.tls = tls;
    options.ca_file = std::move(ca);
    options.connect_timeout_seconds = 3;
    options.read_timeout_seconds = 2;
    options.write_timeout_seconds = 2;
    return options;
}

std::unique_ptr<CDbConnection> ConnectTo(const TestServer& server, CDbConnectOptions options,
                                         std::u16string_view host = {}) {
    return std::make_unique<CDbConnection>(host.empty() ? server.host : host, u"", server.account,
                                           server.password, server.port, std::move(options));
}

// Kills a connection's thread from another connection, and waits until the server has let it go.
void Kill(const std::u16string& id) {
    const std::unique_ptr<CDbConnection> admin = TestDatabase::Connect();
    ASSERT_TRUE(admin->Execute(u"KILL " + id));
    for (int i = 0; i < 100; ++i) {
        if (Value(*admin, u"(select count(*) from information_schema.processlist where id=" + id +
                              u")") == u"0") {
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "the killed connection stayed";
}

class LinkTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    }
    static std::u16string Count() {
        return Value(*TestDatabase::Connect(), u"(select count(*) from probe)");
    }
};

TEST_F(LinkTest, ALinkTheServerDroppedIsReplacedForTheNextListAndTheNextSave) {
    const std::u16string first = Value(CDbSession::Current(), u"CONNECTION_ID()");
    Kill(first);
    // A list after the drop is read again on a new link: the operator sees the real rows.
    CProbeRecord row;
    row.SetString(u"name", u"seen");
    ASSERT_TRUE(TestDatabase::Connect()->InsertRecord(row));
    CRecordList<CProbeRecord> rows;
    ASSERT_TRUE(CDbSession::Current().LoadRecordList(u"select * from probe", rows));
    EXPECT_EQ(rows.size(), 1u);
    const std::u16string second = Value(CDbSession::Current(), u"CONNECTION_ID()");
    EXPECT_NE(second, first);
    // The new link talks utf8mb4 again.
    EXPECT_EQ(Value(CDbSession::Current(), u"@@character_set_client"), u"utf8mb4");

    // A save on a link dropped while idle: the link is replaced before the write, which is sent
    // once.
    Kill(second);
    CProbeRecord record;
    record.SetString(u"name", u"once");
    EXPECT_TRUE(CDbSession::Current().InsertRecord(record));
    EXPECT_GT(CDbSession::Current().InsertId(), 1);
    EXPECT_EQ(Count(), u"2");
}

TEST_F(LinkTest, AWriteRightAfterAnAnswerGoesWithoutAPingAndOneAfterAQuietSpellIsPingedFirst) {
    // Clear text through a forwarder that counts the commands the client sends (statements and
    // pings: the round trips of an open link).
    const TestServer& server = TestServer::Get();
    CDelayForwarder forwarder(server.port, 0);
    const auto db = std::make_unique<CDbConnection>(
        u"127.0.0.1", TestDatabase::Name(), server.account, server.password, forwarder.Port(),
        Options(CDbConnectOptions::Tls::kOff));
    ASSERT_TRUE(db->IsConnected()) << db->FailureText();
    CProbeRecord row;
    row.SetString(u"name", u"read");
    ASSERT_TRUE(db->InsertRecord(row));
    row.SetInt(u"id", db->InsertId());
    std::this_thread::sleep_for(CDbConnection::kAnsweredLately);
    forwarder.Take();

    // A save: the row read for the conflict check, then written at once.
    ASSERT_EQ(db->FindRecord(row), CDbConnection::Lookup::kFound);
    row.SetString(u"name", u"written");
    ASSERT_TRUE(db->UpdateRecord(row));
    EXPECT_EQ(forwarder.Take().commands, 2);

    // A write after the link was quiet is preceded by a ping.
    std::this_thread::sleep_for(CDbConnection::kAnsweredLately);
    row.SetString(u"name", u"later");
    ASSERT_TRUE(db->UpdateRecord(row));
    EXPECT_EQ(forwarder.Take().commands, 2);
    EXPECT_EQ(
        Value(*TestDatabase::Connect(), u"(select name from " + TestDatabase::Name() +
                                            u".probe where id=" + row.GetString(u"id") + u")"),
        u"later");
}

TEST_F(LinkTest, ASaveWhoseLinkIsCutDuringTheWriteFailsAndIsNotSentAgain) {
    CDbConnection& db = CDbSession::Current();
    const std::u16string id = Value(db, u"CONNECTION_ID()");
    std::thread killer([id] {
        std::this_thread::sleep_for(500ms);
        TestDatabase::Connect()->Execute(u"KILL " + id);
    });
    const bool saved =
        db.Execute(u"insert into probe (name) select 'cut' from dual where sleep(10)=0");
    killer.join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(Count(), u"0");
    // The next save goes through on a new link.
    CProbeRecord record;
    record.SetString(u"name", u"after");
    EXPECT_TRUE(CDbSession::Current().InsertRecord(record));
    EXPECT_EQ(Count(), u"1");
}

TEST_F(LinkTest, AListCutOffOnTheWayIsAFailedLoadNotAShortList) {
    CDbConnection& db = CDbSession::Current();
    const std::u16string id = Value(db, u"CONNECTION_ID()");
    long seen = 0;
    const bool complete =
        db.ForEachRecord<CRecord>(u"select seq from seq_1_to_3000000", [&](const CRecord&) {
            if (++seen == 100) {
                Kill(id);
            }
        });
    EXPECT_FALSE(complete);
    EXPECT_GE(seen, 100);
    EXPECT_LT(seen, 3000000);
    // The same for a single record, and the connection recovers for the next list.
    CRecordList<CRecord> rows;
    EXPECT_TRUE(CDbSession::Current().LoadRecordList(u"select seq from seq_1_to_5", rows));
    EXPECT_EQ(rows.size(), 5u);
}

TEST_F(LinkTest, LocalhostWithAPortGoesToThatPortOverTcp) {
    const TestServer& server = TestServer::Get();
    const auto db = ConnectTo(server, Options(CDbConnectOptions::Tls::kOff), u"localhost");
    ASSERT_TRUE(db->IsConnected());
    // The server that answered is the one of that port (no default socket is consulted).
    EXPECT_EQ(Value(*db, u"@@port"), IntToText(server.port));
    EXPECT_EQ(Value(*db, u"@@datadir").rfind(FromUtf8(server.folder.string()), 0), 0u);
}

TEST_F(LinkTest, TlsModesAgainstServersWithAndWithoutTls) {
    const TestServer& tls_server = TestServer::Get();
    const TestServer& plain_server = TestServer::Plain();
    const std::string right_ca = (tls_server.folder / "tls" / "ca.pem").string();
    TemporaryFolder other;
    const std::string wrong_ca = (other.Path() / "ca.pem").string();
    const std::string make_ca =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
        "'/CN=Another CA' -keyout '" +
        (other.Path() / "key.pem").string() + "' -out '" + wrong_ca + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make_ca.c_str()), 0);

    using Tls = CDbConnectOptions::Tls;
    struct Case {
        const TestServer* server;
        Tls tls;
        std::string ca;
        bool connects;
        bool encrypted;
    };
    const Case cases[] = {
        {&tls_server, Tls::kVerify, right_ca, true, true},
        {&tls_server, Tls::kVerify, wrong_ca, false, false},
        {&tls_server, Tls::kRequired, {}, true, true},
        {&tls_server, Tls::kPreferred, {}, true, true},
        {&tls_server, Tls::kOff, {}, true, false},
        {&plain_server, Tls::kVerify, right_ca, false, false},
        {&plain_server, Tls::kRequired, {}, false, false},
        {&plain_server, Tls::kPreferred, {}, true, false},
    };
    for (const Case& c : cases) {
        const auto db = ConnectTo(*c.server, Options(c.tls, c.ca));
        const std::string label = std::to_string(static_cast<int>(c.tls)) + " " + c.ca + " " +
                                  (c.server == &tls_server ? "tls server" : "plain server");
        EXPECT_EQ(db->IsConnected(), c.connects) << label;
        EXPECT_EQ(!db->Cipher().empty(), c.encrypted) << label;
        if (c.encrypted) {
            // The server agrees that the link is encrypted.
            EXPECT_NE(Value(*db,
                            u"(select variable_value from information_schema.session_status "
                            u"where variable_name='Ssl_cipher')"),
                      u"")
                << label;
        }
    }
}

// The plain server is this program's own: its global mode and its process may be changed.
class PlainServerTest : public ::testing::Test {
  protected:
    const TestServer& server_ = TestServer::Plain();
};

TEST_F(PlainServerTest, TheSessionModeIsStrictAndBackslashesStayEscapes) {
    const auto admin = ConnectTo(server_, Options(CDbConnectOptions::Tls::kOff));
    ASSERT_TRUE(admin->IsConnected());
    const std::u16string saved_mode = Value(*admin, u"@@GLOBAL.sql_mode");
    const std::u16string database = u"link_test_" + IntToText(getpid());
    ASSERT_TRUE(admin->Execute(u"SET GLOBAL sql_mode='NO_BACKSLASH_ESCAPES'"));
    ASSERT_TRUE(admin->Execute(u"CREATE DATABASE " + database + u" CHARACTER SET utf8mb4"));
    ASSERT_TRUE(admin->Execute(u"CREATE TABLE " + database + u".t (name VARCHAR(5))"));

    const auto db = ConnectTo(server_, Options(CDbConnectOptions::Tls::kOff));
    ASSERT_TRUE(db->IsConnected());
    const std::u16string mode = Value(*db, u"@@SESSION.sql_mode");
    EXPECT_NE(mode.find(u"STRICT_TRANS_TABLES"), std::u16string::npos) << ToUtf8(mode);
    EXPECT_EQ(mode.find(u"NO_BACKSLASH_ESCAPES"), std::u16string::npos) << ToUtf8(mode);
    // The escaping's "\\" is one backslash, and a text too long for its column is refused.
    EXPECT_TRUE(db->Execute(u"INSERT INTO " + database + u".t VALUES ('a\\\\b')"));
    EXPECT_EQ(Value(*db, u"(select name from " + database + u".t)"), u"a\\b");
    EXPECT_FALSE(db->Execute(u"INSERT INTO " + database + u".t VALUES ('abcdef')"));
    EXPECT_EQ(Value(*db, u"(select count(*) from " + database + u".t)"), u"1");

    EXPECT_TRUE(admin->Execute(u"SET GLOBAL sql_mode='" + saved_mode + u"'"));
    EXPECT_TRUE(admin->Execute(u"DROP DATABASE " + database));
}

// The log-in reads the operator's row before its link's set-up: on a server whose own mode would
// read a backslash as itself, the row is still found by a name with a quote and a backslash, and
// the set-up follows before anything else is sent.
TEST_F(PlainServerTest, ARowReadBeforeTheSetUpIsFoundAndTheSetUpFollowsWhereTheModeNeedsIt) {
    const auto admin = ConnectTo(server_, Options(CDbConnectOptions::Tls::kOff));
    ASSERT_TRUE(admin->IsConnected());
    const std::u16string saved_mode = Value(*admin, u"@@GLOBAL.sql_mode");
    const std::u16string database = u"link_defer_" + IntToText(getpid());
    ASSERT_TRUE(admin->Execute(u"CREATE DATABASE " + database + u" CHARACTER SET utf8mb4"));
    ASSERT_TRUE(admin->Execute(u"CREATE TABLE " + database +
                               u".users (id INT, name VARCHAR(20), password VARCHAR(20))"));
    ASSERT_TRUE(
        admin->Execute(u"INSERT INTO " + database + u".users VALUES (1,'o\\'\\\\小雨😀','pw')"));
    for (const bool backslashes_plain : {false, true}) {
        SCOPED_TRACE(backslashes_plain);
        ASSERT_TRUE(admin->Execute(backslashes_plain
                                       ? u"SET GLOBAL sql_mode='NO_BACKSLASH_ESCAPES'"
                                       : u"SET GLOBAL sql_mode='STRICT_TRANS_TABLES'"));
        CDbConnectOptions options = Options(CDbConnectOptions::Tls::kOff);
        options.defer_session_setup = true;
        CDbConnection db(server_.host, database, server_.account, server_.password, server_.port,
                         options);
        ASSERT_TRUE(db.IsConnected());
        EXPECT_TRUE(db.SetupDeferred());
        CUserRecord record;
        EXPECT_EQ(CheckOperatorRow(db, u"o'\\小雨😀", u"pw", record), OperatorCheck::kPassed);
        EXPECT_EQ(record.GetString(u"name"), u"o'\\小雨😀");
        EXPECT_FALSE(db.SetupDeferred());
        const std::u16string mode = Value(db, u"@@SESSION.sql_mode");
        EXPECT_NE(mode.find(u"STRICT_TRANS_TABLES"), std::u16string::npos) << ToUtf8(mode);
        EXPECT_EQ(mode.find(u"NO_BACKSLASH_ESCAPES"), std::u16string::npos) << ToUtf8(mode);
        // Links opened later are set up as usual.
        EXPECT_FALSE(db.Login().options.defer_session_setup);
    }
    EXPECT_TRUE(admin->Execute(u"SET GLOBAL sql_mode='" + saved_mode + u"'"));
    EXPECT_TRUE(admin->Execute(u"DROP DATABASE " + database));
}

TEST_F(PlainServerTest, AStatementOnAServerThatStoppedAnsweringReturnsWithinTheTimeOut) {
    const auto db = ConnectTo(server_, Options(CDbConnectOptions::Tls::kOff));
    ASSERT_TRUE(db->IsConnected());
    StoppedServer stopped(server_);
    ASSERT_TRUE(stopped.Stopped());

    const auto started = std::chrono::steady_clock::now();
    CRecordList<CRecord> rows;
    const bool loaded = db->LoadRecordList(u"select 1 as v", rows);
    const auto read_waited = std::chrono::steady_clock::now() - started;
    const bool saved = db->Execute(u"do 1");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(saved);
    // Two seconds of read time-out (a silent server is not asked twice), then one connect
    // attempt of at most three seconds for the write.
    EXPECT_LT(read_waited, 4s);
    EXPECT_LT(waited, 9s);
    stopped.Resume();
    // Once the server answers again, so does the connection.
    EXPECT_EQ(Value(*db, u"1+1"), u"2");
}

TEST_F(PlainServerTest, AListOnAServerThatStoppedAnsweringEndsWithinOneTimeOut) {
    const CDbLogin login{server_.host,     u"",          server_.account,
                         server_.password, server_.port, Options(CDbConnectOptions::Tls::kOff)};
    // The reader's link kept from the last list times out in its select: that is the end of the
    // list, not a link to open again (whose handshake and select would wait once more). Without
    // a kept link the handshake of a new one times out.
    struct Case {
        const char* name;
        bool kept;
        std::chrono::seconds time_out;
        CRowStream::State state;
    };
    const Case cases[] = {
        {"kept link", true, std::chrono::seconds(login.options.read_timeout_seconds),
         CRowStream::State::kBroken},
        {"new link", false, std::chrono::seconds(login.options.connect_timeout_seconds),
         CRowStream::State::kUnreachable},
    };
    for (const Case& c : cases) {
        CReaderLink::Release();
        if (c.kept) {
            CReaderLink::OpenBeside(login);
            // Take waits for the link being opened; it goes back at once.
            CReaderLink::GiveBack(CReaderLink::Take(login));
            ASSERT_TRUE(CReaderLink::Kept()) << c.name;
        }
        StoppedServer stopped(server_);
        ASSERT_TRUE(stopped.Stopped()) << c.name;
        const auto started = std::chrono::steady_clock::now();
        CRowStream stream(login, u"select 1 as v", [] { return std::make_unique<CRecord>(); });
        CRowStream::Batch rows;
        CRowStream::State state = CRowStream::State::kRunning;
        while ((state = stream.Take(rows, 100)) == CRowStream::State::kRunning) {
            stream.WaitForRows(50);
        }
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_TRUE(rows.empty()) << c.name;
        if (c.kept) {
            // The select did wait for its answer.
            EXPECT_GE(waited, c.time_out - 100ms) << c.name;
        }
        EXPECT_LT(waited, c.time_out + 1s) << c.name;
    }
    CReaderLink::Release();
    // Once the server answers again, so does the next list.
    CRowStream stream(login, u"select 1 as v", [] { return std::make_unique<CRecord>(); });
    CRowStream::Batch rows;
    CRowStream::State state = CRowStream::State::kRunning;
    while ((state = stream.Take(rows, 100)) == CRowStream::State::kRunning) {
        stream.WaitForRows(50);
    }
    EXPECT_EQ(state, CRowStream::State::kDone);
    EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
