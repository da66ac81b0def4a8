// The main window's status line against real links: how each is protected, and what the link is
// doing while the server stops and starts again under a running console.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "data/link_peer.h"
#include "data/settings.h"
#include "data/tick_clock.h"
#include "data/utf.h"
#include "probe_view.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell_test.h"

namespace {

constexpr int kConnected = 335;
constexpr int kLost = 337;
constexpr int kIdle = 338;
constexpr int kClearText = 405;
constexpr int kClearTextWarning = 406;
constexpr int kServerUnreachable = 300;

// The plain server (no TLS) is this program's own: it may be pointed at, stopped and started.
class LinkStatusTest : public ShellTest {
  protected:
    void TearDown() override {
        SetRemoteStandIn({});
        if (stopped_) {
            Server("start");
        }
        if (on_plain_) {
            // The deployment points at the main test server again.
            const TestServer& main = TestServer::Get();
            CSettings settings;
            settings.WriteText("DatabaseAccount", main.account);
            settings.WriteText("DatabasePassword", main.password);
            const TestServer& plain = TestServer::Plain();
            CDbConnection admin(plain.host, u"", plain.account, plain.password, plain.port);
            admin.Execute(u"DROP DATABASE IF EXISTS " + TestDatabase::Name());
        }
        ShellTest::TearDown();
    }

    // Points the session at the plain server, reached at host, with a probe table of its own.
    void UsePlainServer(const std::u16string& host) {
        const TestServer& plain = TestServer::Plain();
        if (!on_plain_) {
            CDbConnection admin(plain.host, u"", plain.account, plain.password, plain.port);
            ASSERT_TRUE(admin.IsConnected());
            ASSERT_TRUE(admin.Execute(u"DROP DATABASE IF EXISTS " + TestDatabase::Name()));
            ASSERT_TRUE(admin.Execute(u"CREATE DATABASE " + TestDatabase::Name()));
            ASSERT_TRUE(admin.Execute(
                u"CREATE TABLE " + TestDatabase::Name() +
                u".probe (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(255), body TEXT)"));
            ASSERT_TRUE(admin.Execute(u"INSERT INTO " + TestDatabase::Name() +
                                      u".probe (name, body) VALUES ('一', 'a'), ('二', 'b')"));
            CSettings settings;
            settings.WriteText("DatabaseAccount", plain.account);
            settings.WriteText("DatabasePassword", plain.password);
            on_plain_ = true;
        }
        CDbSession::Reset();
        CDbSession::SetServer(host, plain.port);
    }

    // Runs the private-server script on the plain server: "stop" or "start".
    void Server(const std::string& command) {
        const std::string line = std::string("'") + VENLORA_SOURCE_DIR +
                                 "/scripts/private-mariadb.sh' " + command + " '" +
                                 TestServer::Plain().folder.string() + "'";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        stopped_ = command == "stop";
        if (!stopped_) {
            // It came back on the port the session knows.
            const std::string connection =
                TestDatabase::ReadFile(TestServer::Plain().folder / "connection");
            ASSERT_NE(connection.find("port=" + std::to_string(TestServer::Plain().port) + "\n"),
                      std::string::npos);
        }
    }

    // Lets the event loop wait a moment, as after any action: the idle rule and the status line
    // run when it is about to wait.
    static void Settle() {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    }

    bool on_plain_ = false;
    bool stopped_ = false;
    std::uint32_t now_ = 0;
};

TEST_F(LinkStatusTest, TheStatusLineShowsTheProtectionAndWarnsOnceOfClearTextToAnotherMachine) {
    // As after a login: the session knows its server and has opened no link yet.
    CDbSession::Reset();
    CDbSession::SetServer(TestServer::Get().host, TestServer::Get().port);
    CMainFrame frame(0, false);
    frame.show();
    Settle();
    EXPECT_EQ(frame.ProtectionText(), QString()) << "no link yet";

    // The main test server speaks TLS and the default setting prefers it: the cipher shows, and
    // the server agrees that it is the link's.
    CDbConnection& encrypted = CDbSession::Current();
    Settle();
    const std::string cipher = encrypted.Cipher();
    ASSERT_FALSE(cipher.empty());
    EXPECT_EQ(frame.ProtectionText(), QString::fromStdString(cipher));
    CRecordList<CRecord> rows;
    ASSERT_TRUE(
        encrypted.LoadRecordList(u"select variable_value as v from "
                                 u"information_schema.session_status where "
                                 u"variable_name='Ssl_cipher'",
                                 rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ToUtf8(rows[0].GetString(u"v")), cipher);

    // A server without TLS on this machine: clear text, said without a warning.
    UsePlainServer(u"127.0.0.1");
    ASSERT_TRUE(CDbSession::Current().IsConnected());
    Settle();
    EXPECT_EQ(frame.ProtectionText(), ResourceText(kClearText));
    EXPECT_TRUE(CMessageScript::Shown().empty());

    // The same server at an address that stands for another machine, read by a list over a
    // link of its own: warned of, naming the setting that makes TLS required.
    SetRemoteStandIn("127.0.0.2");
    UsePlainServer(u"127.0.0.2");
    CProbeView view;
    view.streamed_statement = u"select id, name, body from probe order by id";
    view.Start();
    view.show();
    WaitForFill(&view);
    Settle();
    EXPECT_EQ(view.List()->Lines().rowCount(), 2);
    EXPECT_EQ(frame.ProtectionText(), ResourceText(kClearText));
    ASSERT_EQ(Messages(), QStringList{WithValues(ResourceText(kClearTextWarning), {"127.0.0.2"})});
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("DatabaseTls")));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);

    // Once per log-in: the session's own link to it says nothing more.
    ASSERT_TRUE(CDbSession::Current().IsConnected());
    Settle();
    EXPECT_EQ(frame.ProtectionText(), ResourceText(kClearText));
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
}

TEST_F(LinkStatusTest, TheStatusLineFollowsTheLinkThroughStatementsFillsAndAStoppedServer) {
    UsePlainServer(u"127.0.0.1");
    now_ = CTickClock::Now();
    CTickClock::SetSource([this] { return now_; });
    const auto release_idle_link = [this] {
        now_ += CDbSession::kIdleLimitMs + 1;
        Settle();
    };
    CMainFrame frame(0, false);
    frame.show();
    CProbeView view;
    view.streamed_statement = u"select id, name, body from probe order by id";
    view.Start();
    view.show();
    WaitForFill(&view);
    ASSERT_EQ(view.List()->Lines().rowCount(), 2);
    const auto refresh = [&view] {
        view.Refresh();
        WaitForFill(&view);
        Settle();
    };
    const auto statement = [] {
        const bool done = CDbSession::Current().Execute(u"DO 1");
        Settle();
        return done;
    };

    ASSERT_TRUE(statement());
    EXPECT_EQ(frame.LinkText(), ResourceText(kConnected));

    // The server stops under a connected link: the next list says so, and so does the status
    // line, before any save has failed.
    Server("stop");
    refresh();
    EXPECT_EQ(Messages(), QStringList{ResourceText(kServerUnreachable)});
    EXPECT_EQ(frame.LinkText(), ResourceText(kLost));
    EXPECT_FALSE(statement());
    EXPECT_EQ(frame.LinkText(), ResourceText(kLost));
    // A lost link released while idle is still a lost link, not an idle one.
    release_idle_link();
    EXPECT_FALSE(CDbSession::HasConnection());
    EXPECT_EQ(frame.LinkText(), ResourceText(kLost));

    // Back again: a list that reached the server takes the loss back (no link is open until the
    // next statement opens one).
    Server("start");
    refresh();
    EXPECT_EQ(view.List()->Lines().rowCount(), 2);
    EXPECT_EQ(frame.LinkText(), ResourceText(kIdle));
    ASSERT_TRUE(statement());
    EXPECT_EQ(frame.LinkText(), ResourceText(kConnected));

    // Released while idle, then the server stops: the first list that fails says so.
    release_idle_link();
    EXPECT_EQ(frame.LinkText(), ResourceText(kIdle));
    Server("stop");
    refresh();
    EXPECT_EQ(frame.LinkText(), ResourceText(kLost));
    Server("start");
    ASSERT_TRUE(statement());
    EXPECT_EQ(frame.LinkText(), ResourceText(kConnected));
}

}  // namespace
