// Waits on the database server and the web site with the window answering: the busy line, its
// 取消 button, and what a cancel leaves behind on the server and in the rows.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "data/background_job.h"
#include "data/db_result.h"
#include "data/sql_format.h"
#include "data/statement_waiter.h"
#include "probe_view.h"
#include "shell/busy_line.h"
#include "shell/interface_waiter.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell_test.h"
#include "site/http_test_server.h"
#include "site/site_client.h"
#include "site/unaccepting_listener.h"

namespace {

constexpr int kConnectText = 4300;
constexpr int kReadText = 4301;
constexpr int kWriteText = 4302;
constexpr int kCancelledText = 4307;
constexpr int kSaveFailed = 139;

// A window that counts how often it was painted.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// What a wait looked like from the interface, sampled by a timer while it ran.
struct WaitRecord {
    int ticks = 0;
    // The time of the last sample without a busy line before one showed, and of the first one
    // that showed it; -1 when none.
    qint64 last_without_line = -1;
    qint64 first_with_line = -1;
    QString line_text;
    qint64 cancelled_at = -1;
    qint64 ended_at = -1;
    int paints_during = 0;
    bool other_button_clicked = false;
};

class StatementWaitTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        CInterfaceWaiter::Install();
        window_ = std::make_unique<PaintCounter>();
        window_->resize(400, 300);
        other_button_ = new QPushButton(QStringLiteral("other"), window_.get());
        QObject::connect(other_button_, &QPushButton::clicked, [this] { ++other_clicks_; });
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The session's link is open before the waits begin.
        ASSERT_TRUE(CDbSession::Current().IsConnected());
    }

    void TearDown() override {
        CInterfaceWaiter::Uninstall();
        CStatementWaiter::TakeCancelNotice();
        window_.reset();
        // Kills and left connects end before the next test.
        CBackgroundJob::WaitForAll();
        ShellTest::TearDown();
    }

    // Runs the action while a timer samples the interface every 20 ms: it repaints the window,
    // clicks another button at 400 ms, and presses 取消 (or cancels the line as cancel says) once
    // the busy line shows and cancel_at ms have passed (never when cancel_at is negative).
    WaitRecord Watch(const std::function<void()>& action, qint64 cancel_at,
                     const std::function<void(CBusyLine*)>& cancel = {}) {
        WaitRecord record;
        QElapsedTimer clock;
        const int paints_before = window_->paints;
        const int clicks_before = other_clicks_;
        bool clicked_other = false;
        QTimer sampler;
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            ++record.ticks;
            window_->update();
            const qint64 now = clock.elapsed();
            CBusyLine* line = CInterfaceWaiter::ShownLine();
            if (line == nullptr && record.first_with_line < 0) {
                record.last_without_line = now;
            }
            if (line != nullptr && record.first_with_line < 0) {
                record.first_with_line = now;
                record.line_text = line->Text();
            }
            if (!clicked_other && now >= 400) {
                clicked_other = true;
                QTest::mouseClick(other_button_, Qt::LeftButton);
            }
            if (line != nullptr && cancel_at >= 0 && now >= cancel_at && record.cancelled_at < 0) {
                record.cancelled_at = now;
                if (cancel) {
                    cancel(line);
                } else {
                    QTest::mouseClick(line->CancelButton(), Qt::LeftButton);
                }
            }
        });
        clock.start();
        sampler.start();
        action();
        record.ended_at = clock.elapsed();
        sampler.stop();
        record.paints_during = window_->paints - paints_before;
        record.other_button_clicked = other_clicks_ != clicks_before;
        return record;
    }

    // Whether a statement that starts with the text is running on the server, asked over a
    // connection of its own.
    static bool RunningOnServer(const std::u16string& start) {
        const std::unique_ptr<CDbConnection> connection = TestDatabase::Connect();
        CDbResult result = connection->Query(
            u"select count(*) as n from information_schema.processlist where info like '" +
            SqlEscape(start) + u"%'");
        CRecord row;
        EXPECT_TRUE(result.FillNext(row));
        return row.GetInt(u"n") != 0;
    }

    // Waits up to three seconds for the statement to leave the server's process list.
    static bool GoneFromServer(const std::u16string& start) {
        QElapsedTimer clock;
        clock.start();
        while (RunningOnServer(start)) {
            if (clock.elapsed() > 3000) {
                return false;
            }
            QTest::qWait(50);
        }
        return true;
    }

    static void ExpectAnsweredAndCancelled(const WaitRecord& record, int text) {
        // The window answered all along: timers ran, it painted, and input went nowhere.
        EXPECT_GE(record.ticks, 15);
        EXPECT_GE(record.paints_during, 5);
        EXPECT_FALSE(record.other_button_clicked) << "a click reached the window during the wait";
        // The busy line came after 300 ms, saying what was waited for.
        EXPECT_GE(record.last_without_line, 250);
        ASSERT_GE(record.first_with_line, CInterfaceWaiter::kShowAfterMs);
        EXPECT_TRUE(record.line_text.contains(ResourceText(text).left(4)))
            << record.line_text.toStdString();
        // 取消 ended the wait within a second.
        ASSERT_GE(record.cancelled_at, 0) << "the busy line never showed";
        EXPECT_LT(record.ended_at - record.cancelled_at, 1000);
    }

    std::unique_ptr<PaintCounter> window_;
    QPushButton* other_button_ = nullptr;
    int other_clicks_ = 0;
};

TEST_F(StatementWaitTest, AStatementHeldOnTheServerLeavesTheWindowAnsweringAndEndsOnCancel) {
    bool got_rows = true;
    const WaitRecord record = Watch(
        [&] {
            CDbResult result = CDbSession::Current().Query(u"SELECT SLEEP(30) AS held");
            got_rows = static_cast<bool>(result);
        },
        600);
    ExpectAnsweredAndCancelled(record, kReadText);
    EXPECT_FALSE(got_rows);
    // The action says it was cancelled: its warning gives way to the cancel's word, once.
    ShowMessage(nullptr, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
    ShowMessage(nullptr, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
    EXPECT_EQ(Messages(), QStringList({ResourceText(kCancelledText), ResourceText(kSaveFailed)}));
    // The server was told: the statement is gone, not left to run out its 30 seconds.
    EXPECT_TRUE(GoneFromServer(u"SELECT SLEEP(30) AS held"));
    // The next statement works on a new link.
    CDbResult next = CDbSession::Current().Query(u"select 7 as seven");
    CRecord row;
    ASSERT_TRUE(next.FillNext(row));
    EXPECT_EQ(row.GetInt(u"seven"), 7);
}

TEST_F(StatementWaitTest, ACancelledSaveLeavesTheRowAsItWasAndTheNextSaveWorks) {
    AddProbe(u"before");
    const int id = CDbSession::Current().InsertId();
    // Another connection holds the row: the save's update waits for it on the server.
    const std::unique_ptr<CDbConnection> holder = TestDatabase::Connect();
    ASSERT_TRUE(holder->Execute(u"set session innodb_lock_wait_timeout=40"));
    ASSERT_TRUE(holder->Execute(u"begin"));
    {
        CDbResult held = holder->Query(
            SqlFormat(u"select * from probe where id=%d for update", {std::int64_t{id}}));
        CRecord row;
        ASSERT_TRUE(held.FillNext(row));
    }
    CProbeDlg editor(id);
    editor.show();
    auto* name = FindControl<QLineEdit>(&editor, 1002);
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("after"));
    editor.setResult(QDialog::Rejected);
    const WaitRecord record = Watch([&] { editor.accept(); }, 600);
    ExpectAnsweredAndCancelled(record, kWriteText);
    // The editor stays open and says the save was cancelled.
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(Messages(), QStringList({ResourceText(kCancelledText)}));
    EXPECT_TRUE(GoneFromServer(u"update probe"));
    ASSERT_TRUE(holder->Execute(u"rollback"));
    CProbeRecord stored(id);
    ASSERT_TRUE(TestDatabase::Connect()->LoadRecord(stored));
    EXPECT_EQ(stored.GetString(u"name"), u"before");
    // Saved again, with nothing in the way, it is written.
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_TRUE(TestDatabase::Connect()->LoadRecord(stored));
    EXPECT_EQ(stored.GetString(u"name"), u"after");
}

TEST_F(StatementWaitTest, StatementsThatAnswerWithin300MsShowNoBusyLine) {
    const WaitRecord record = Watch(
        [] {
            CDbConnection& db = CDbSession::Current();
            for (const char16_t* statement :
                 {u"select sleep(0.2) as a", u"select 1 as b", u"select sleep(0.1) as c"}) {
                CDbResult result = db.Query(statement);
                CRecord row;
                EXPECT_TRUE(result.FillNext(row));
            }
            EXPECT_TRUE(db.Execute(u"do sleep(0.2)"));
        },
        -1);
    EXPECT_EQ(record.first_with_line, -1) << record.line_text.toStdString();
    EXPECT_GE(record.ticks, 20);
    EXPECT_FALSE(CStatementWaiter::CancelNoticePending());
}

TEST_F(StatementWaitTest, AConnectToAServerThatNeverAnswersEndsOnCancel) {
    const UnacceptingListener listener;
    CDbConnectOptions options;
    options.tls = CDbConnectOptions::Tls::kOff;
    options.connect_timeout_seconds = 4;
    std::unique_ptr<CDbConnection> connection;
    const WaitRecord record = Watch(
        [&] {
            connection = std::make_unique<CDbConnection>(
                u"127.0.0.1", TestDatabase::Name(), TestServer::Get().account,
                TestServer::Get().password, listener.Port(), options);
        },
        600);
    ExpectAnsweredAndCancelled(record, kConnectText);
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(StatementWaitTest, ASiteCallToAStalledServerEndsOnCancel) {
    HttpTestServer server;
    server.Route("/include/gencache.php?t=eword", HttpTestServer::Answer::Silent());
    std::u16string body = u"kept";
    bool answered = true;
    const WaitRecord record = Watch(
        [&] { answered = CSiteClient::Request(server.Url("/include/gencache.php?t=eword"), body); },
        600);
    constexpr int kSiteCallText = 4303;
    ExpectAnsweredAndCancelled(record, kSiteCallText);
    EXPECT_FALSE(answered);
    EXPECT_EQ(body, u"kept");
    // The request reached the server, and the cancel closed its connection.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&server] { return server.OpenNow() == 0; }, 2000));
}

TEST_F(StatementWaitTest, ACancelNoMessageToldOfIsSaidInTheMainWindowsStatusLine) {
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Watch([] { CDbSession::Current().Execute(u"do sleep(30)"); }, 400);
    // The action ignored its failure (as the cache rebuild does): once it is over and the event
    // loop waits for the operator again, the status line says that it was cancelled.
    QEventLoop idle;
    QTimer::singleShot(200, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(main.statusBar()->currentMessage(), ResourceText(kCancelledText));
    EXPECT_FALSE(CStatementWaiter::CancelNoticePending());
    EXPECT_TRUE(GoneFromServer(u"do sleep(30)"));
}

TEST_F(StatementWaitTest, EscCancelsAWaitInTheMainWindowAsInAnEditor) {
    // A view in the main window has an Esc of its own (it clears the list's filter): during a
    // wait the key is the busy line's.
    CMainFrame frame(0, false);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto owned = std::make_unique<CProbeView>();
    CProbeView* view = owned.get();
    frame.OpenView(std::move(owned));
    QDialog editor;
    editor.resize(300, 200);
    auto* field = new QLineEdit(&editor);
    const std::pair<const char*, QWidget*> windows[] = {{"main window", view->List()},
                                                        {"editor", field}};
    for (const auto& [name, focus] : windows) {
        QWidget* window = focus->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << name;
        focus->setFocus();
        const WaitRecord record = Watch(
            [] { CDbSession::Current().Execute(u"do sleep(30)"); }, 600,
            [window](CBusyLine*) { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); });
        ExpectAnsweredAndCancelled(record, kWriteText);
        EXPECT_TRUE(CStatementWaiter::TakeCancelNotice()) << name;
        EXPECT_TRUE(GoneFromServer(u"do sleep(30)")) << name;
    }
}

}  // namespace
