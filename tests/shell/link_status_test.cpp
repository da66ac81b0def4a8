// The main window's status line against real links: how each is protected, and what the link is
// doing while the server stops and starts again under a running console.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <cstdlib>
#include <memory>

#include "data/background_job.h"
#include "data/link_peer.h"
#include "data/settings.h"
#include "data/tick_clock.h"
#include "data/utf.h"
#include "probe_view.h"
#include "shell/busy_line.h"
#include "shell/interface_waiter.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell_test.h"
#include "support/stopped_server.h"

namespace {

constexpr int kConnected = 335;
constexpr int kLost = 337;
constexpr int kIdle = 338;
constexpr int kClearText = 405;
constexpr int kClearTextWarning = 406;
constexpr int kServerUnreachable = 300;
constexpr int kCancelled = 4307;
constexpr int kListCancelled = 4308;

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The processor time this process has used, in milliseconds.
double ProcessorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The plain server (no TLS) is this program's own: it may be pointed at, stopped and started.
class LinkStatusTest : public ShellTest {
  protected:
    void TearDown() override {
        SetRemoteStandIn({});
        CInterfaceWaiter::Uninstall();
        CStatementWaiter::TakeCancelNotice();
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
    // The status line speaks of the session's link, which the list left closed (idle).
    EXPECT_EQ(frame.LinkText(), ResourceText(kIdle));
    EXPECT_EQ(frame.ProtectionText(), QString());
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
    EXPECT_EQ(frame.ProtectionText(), ResourceText(kClearText));
    // Released while idle: no link is open, so none is said to be unencrypted.
    release_idle_link();
    EXPECT_EQ(frame.LinkText(), ResourceText(kIdle));
    EXPECT_EQ(frame.ProtectionText(), QString());
    ASSERT_TRUE(statement());
    EXPECT_EQ(frame.ProtectionText(), ResourceText(kClearText));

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

// 取消 on a server that stopped answering (its process stopped, its connections open): one press
// ends the whole action, however many connects and statements it had still to wait for, and the
// action says that it was cancelled.
TEST_F(LinkStatusTest, OneCancelEndsASaveOnAStalledServerAndTheSaveSaysSo) {
    UsePlainServer(u"127.0.0.1");
    CInterfaceWaiter::Install();
    CMainFrame frame(0, false);
    frame.show();
    CProbeDlg editor(1);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    FindControl<QLineEdit>(&editor, 1002)->setText(QStringLiteral("changed"));
    editor.setResult(QDialog::Rejected);
    // The session's link was given up before (a read that timed out): the save reconnects first.
    CDbSession::Current().MarkLost();
    StoppedServer stopped(TestServer::Plain());
    ASSERT_TRUE(stopped.Stopped());

    // Every busy line that shows is cancelled at once.
    int lines = 0;
    QElapsedTimer clock;
    qint64 cancelled_at = -1;
    QPointer<CBusyLine> last;
    QTimer canceller;
    canceller.setInterval(20);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        CBusyLine* line = CInterfaceWaiter::ShownLine();
        if (line != nullptr && line != last) {
            last = line;
            ++lines;
            cancelled_at = clock.elapsed();
            QTest::mouseClick(line->CancelButton(), Qt::LeftButton);
        }
    });
    clock.start();
    canceller.start();
    editor.accept();
    const qint64 ended_at = clock.elapsed();
    canceller.stop();
    EXPECT_EQ(lines, 1);
    ASSERT_GE(cancelled_at, 0) << "no busy line showed";
    EXPECT_LT(ended_at - cancelled_at, 1000);
    EXPECT_EQ(Messages(), QStringList{ResourceText(kCancelled)});
    EXPECT_EQ(editor.result(), QDialog::Rejected);

    stopped.Resume();
    CBackgroundJob::WaitForAll();
    CProbeRecord stored(1);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(stored));
    EXPECT_EQ(stored.GetString(u"name"), u"一");
}

// A refresh whose list reader waits on a stalled server shows the busy line over its view after
// 300 ms; its 取消, or Esc in the view, ends the fill at once: the list says it was not read.
TEST_F(LinkStatusTest, ARefreshOnAStalledServerShowsTheBusyLineAndEndsOnCancel) {
    UsePlainServer(u"127.0.0.1");
    CInterfaceWaiter::Install();
    CMainFrame frame(0, false);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto owned = std::make_unique<CProbeView>();
    CProbeView* view = owned.get();
    view->streamed_statement = u"select id, name, body from probe order by id";
    frame.OpenView(std::move(owned));
    WaitForFill(view);
    ASSERT_EQ(view->List()->Lines().rowCount(), 2);

    const std::pair<const char*, std::function<void(CBusyLine*)>> ways[] = {
        {"取消", [](CBusyLine* line) { QTest::mouseClick(line->CancelButton(), Qt::LeftButton); }},
        {"Esc",
         [&frame, view](CBusyLine*) {
             view->List()->setFocus();
             QTest::keyClick(frame.windowHandle(), Qt::Key_Escape);
         }},
    };
    for (const auto& [way, cancel] : ways) {
        CMessageScript::Shown().clear();
        StoppedServer stopped(TestServer::Plain());
        ASSERT_TRUE(stopped.Stopped());
        QElapsedTimer clock;
        clock.start();
        view->Refresh();
        const auto shown = [view] {
            const CBusyLine* line = view->findChild<CBusyLine*>();
            return line != nullptr && line->isVisible();
        };
        ASSERT_TRUE(QTest::qWaitFor(shown, 3000)) << way;
        EXPECT_GE(clock.elapsed(), CInterfaceWaiter::kShowAfterMs) << way;
        CBusyLine* line = view->findChild<CBusyLine*>();
        EXPECT_TRUE(line->Text().contains(ResourceText(4301).left(4))) << way;
        const qint64 cancelled_at = clock.elapsed();
        cancel(line);
        EXPECT_TRUE(QTest::qWaitFor([view] { return !view->IsFilling(); }, 1000)) << way;
        EXPECT_LT(clock.elapsed() - cancelled_at, 1000) << way;
        EXPECT_FALSE(shown()) << way;
        EXPECT_EQ(Messages(), QStringList{ResourceText(kCancelled)}) << way;
        EXPECT_EQ(view->List()->Lines().rowCount(), 0) << way;
        EXPECT_EQ(view->List()->Notice(), ResourceText(kListCancelled)) << way;
    }
    // Back again, the next refresh reads the list.
    CRowStream::WaitForStoppedReaders();
    view->Refresh();
    WaitForFill(view);
    EXPECT_EQ(view->List()->Lines().rowCount(), 2);
}

// A console left alone uses no processor, whatever its status line shows: the line repaints when
// what it shows changes, not each time the event loop is about to wait.
TEST_F(LinkStatusTest, AnIdleConsoleRepaintsItsStatusLineOnlyWhenItChanges) {
    UsePlainServer(u"127.0.0.1");
    CMainFrame frame(0, false);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    PaintCount count;
    frame.statusBar()->installEventFilter(&count);
    for (QWidget* part : frame.statusBar()->findChildren<QWidget*>()) {
        part->installEventFilter(&count);
    }
    const auto idle = [&count] {
        Settle();
        count.paints = 0;
        const double before = ProcessorMs();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        return std::pair<int, double>{count.paints, ProcessorMs() - before};
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        int text;
    };
    const Case cases[] = {
        {"connected", [] { ASSERT_TRUE(CDbSession::Current().Execute(u"DO 1")); }, kConnected},
        {"lost",
         [this] {
             Server("stop");
             EXPECT_FALSE(CDbSession::Current().Execute(u"DO 1"));
         },
         kLost},
    };
    for (const Case& c : cases) {
        c.make();
        Settle();
        ASSERT_EQ(frame.LinkText(), ResourceText(c.text)) << c.name;
        const auto [paints, processor_ms] = idle();
        // A second of waiting for the operator: no repaint at all, and next to no processor time
        // (a line repainted over and over takes the whole second).
        EXPECT_EQ(paints, 0) << c.name;
        EXPECT_LT(processor_ms, 250) << c.name;
    }
}

}  // namespace
