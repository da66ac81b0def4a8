#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "admins/admin_records.h"
#include "app/idle_lock.h"
#include "app/unlock_dlg.h"
#include "articles/news_view.h"
#include "data/settings.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/operator.h"
#include "shell/probe_view.h"
#include "shell/qt_text.h"
#include "shell/record_editor.h"
#include "shell/shell_test.h"

// The console locks after a time without input, shows nothing while locked, and opens again to
// its administrator's password alone.
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kIdle{400};

class IdleLockTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto db = TestDatabase::Connect();
        ASSERT_TRUE(
            db->Execute(u"insert into users (name,password,power) values ('zavu','Secret',-1)"));
        CUserRecord row;
        ASSERT_TRUE(CheckOperator(*db, u"zavu", u"Secret", row));
        SetOperator(row);
    }
    void TearDown() override {
        SetOperator(CRecord());
        ShellTest::TearDown();
    }

    // True when the window, painted as it is, is one plain colour: nothing of it shows.
    static bool ShowsNothing(QWidget* window) {
        const QImage image = window->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Types the password into the unlock dialog and presses 解锁; gives what the dialog answered.
    static QString TryPassword(const CIdleLock& lock, const QString& password) {
        CUnlockDlg* dialog = lock.Dialog();
        EXPECT_TRUE(dialog != nullptr);
        if (dialog == nullptr) {
            return {};
        }
        FindControl<QLineEdit>(dialog, CUnlockDlg::kPasswordId)->setText(password);
        QTest::mouseClick(FindControl<QPushButton>(dialog, 1), Qt::LeftButton);
        return lock.Dialog() != nullptr
                   ? FindControl<QLabel>(lock.Dialog(), CUnlockDlg::kAnswerId)->text()
                   : QString();
    }

    static bool WaitForLock(const CIdleLock& lock) {
        return QTest::qWaitFor([&lock] { return lock.Locked(); }, 5000);
    }
};

TEST_F(IdleLockTest, TheIdleTimeIsReadFromTheDeployment) {
    TemporaryFolder config;
    struct Case {
        const char* line;  // of the deployment file; empty: not set
        milliseconds idle;
    };
    const Case cases[] = {
        {"", milliseconds{15 * 60000}},
        {"IdleLockMinutes\tnumber\t5", milliseconds{5 * 60000}},
        {"IdleLockMinutes\tnumber\t0", milliseconds{0}},  // never
        // A fraction of a minute, as a text (short times for tests).
        {"IdleLockMinutes\ttext\t0.01", milliseconds{600}},
        {"IdleLockMinutes\ttext\t 2.5 ", milliseconds{150000}},
        {"IdleLockMinutes\ttext\tsoon", milliseconds{15 * 60000}},
        {"IdleLockMinutes\ttext\t-1", milliseconds{15 * 60000}},
        // QTimer's longest wait: 24 days.
        {"IdleLockMinutes\tnumber\t4000000000", milliseconds{24LL * 24 * 60 * 60000}},
    };
    for (const Case& one : cases) {
        std::ofstream(config.Path() / "deployment", std::ios::trunc) << one.line << '\n';
        EXPECT_EQ(CIdleLock::IdleTime(CSettings(config.Path())).count(), one.idle.count())
            << one.line;
    }
}

TEST_F(IdleLockTest, InputKeepsTheConsoleOpenAndItsAbsenceLocksIt) {
    // The deployment's own value, a hundredth of a minute.
    const std::string deployment = TestDatabase::ReadFile(CSettings().DeploymentFile());
    std::ofstream(CSettings().DeploymentFile(), std::ios::app) << "IdleLockMinutes\ttext\t0.01\n";
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.resize(800, 600);
    frame.show();
    CIdleLock lock(&frame, CIdleLock::IdleTime(CSettings()));
    std::ofstream(CSettings().DeploymentFile(), std::ios::trunc) << deployment;
    ASSERT_EQ(lock.IdleTime().count(), 600);
    // Input more often than the idle time, for twice as long.
    QElapsedTimer clock;
    clock.start();
    int step = 0;
    while (clock.elapsed() < 1200) {
        QTest::mouseMove(&frame, QPoint(100 + (step++ % 2) * 50, 100));
        QTest::qWait(100);
    }
    EXPECT_FALSE(lock.Locked());
    QTest::mouseMove(&frame, QPoint(300, 300));
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(WaitForLock(lock));
    EXPECT_GE(quiet.elapsed(), 550) << "locked before the idle time ran out";
}

TEST_F(IdleLockTest, LockedNothingShowsOrTakesInputAndOnlyThePasswordUnlocks) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.resize(800, 600);
    frame.show();
    AddProbe(u"one");
    frame.OpenView(std::make_unique<CProbeView>());
    auto* view = qobject_cast<CProbeView*>(frame.Views()->subWindowList().front()->widget());
    ASSERT_TRUE(view != nullptr);
    WaitForFill(view);
    ASSERT_FALSE(ShowsNothing(&frame));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return QApplication::activeWindow() == &frame; }));
    view->List()->setFocus();
    QTest::keyClick(view->List(), Qt::Key_F5);
    WaitForFill(view);
    const int refreshes = view->refreshes;
    ASSERT_GE(refreshes, 2) << "F5 refreshes an open console";

    CIdleLock lock(&frame, kIdle);
    ASSERT_TRUE(WaitForLock(lock));
    ASSERT_TRUE(lock.Dialog() != nullptr);
    EXPECT_TRUE(lock.Dialog()->isVisible());
    EXPECT_TRUE(ShowsNothing(&frame));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Venlora（已锁定）"));
    EXPECT_EQ(FindControl<QLabel>(lock.Dialog(), CUnlockDlg::kTextId)->text(),
              QStringLiteral("超过%1分钟没有操作，Venlora 已锁定，窗口中的内容都已隐藏。请输入"
                             "管理员“zavu”的口令解锁。")
                  .arg(QString::number(400 / 60000.0)));

    // Left alone, the locked console sleeps: nothing wakes it.
    struct TimerCount : QObject {
        int timers = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            timers += event->type() == QEvent::Timer ? 1 : 0;
            return false;
        }
    } count;
    qApp->installEventFilter(&count);
    QTest::qWait(1200);
    qApp->removeEventFilter(&count);
    EXPECT_EQ(count.timers, 0);

    // Keys and clicks reach nothing under the cover: nothing is read again.
    view->List()->setFocus();
    QTest::keyClick(view->List(), Qt::Key_F5);
    QTest::mouseClick(FindControl<QPushButton>(view, 1009), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(view->refreshes, refreshes);

    EXPECT_EQ(TryPassword(lock, QStringLiteral("secret")),
              QStringLiteral("口令不对，请重新输入。"));
    EXPECT_TRUE(lock.Locked());
    EXPECT_TRUE(FindControl<QLineEdit>(lock.Dialog(), CUnlockDlg::kPasswordId)->text().isEmpty());
    EXPECT_TRUE(ShowsNothing(&frame));
    // Esc and the close button leave it locked.
    QTest::keyClick(lock.Dialog(), Qt::Key_Escape);
    lock.Dialog()->close();
    EXPECT_TRUE(lock.Locked());
    EXPECT_TRUE(lock.Dialog()->isVisible());

    TryPassword(lock, QStringLiteral("Secret"));
    EXPECT_FALSE(lock.Locked());
    EXPECT_TRUE(lock.Dialog() == nullptr);
    EXPECT_FALSE(ShowsNothing(&frame));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Venlora"));
    // The input goes back to the window, and a key does what it did before.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return QApplication::activeWindow() == &frame; }));
    view->List()->setFocus();
    QTest::keyClick(view->List(), Qt::Key_F5);
    WaitForFill(view);
    EXPECT_EQ(view->refreshes, refreshes + 1);
    EXPECT_TRUE(frame.isVisible());
    // The idle time runs again from the unlock.
    ASSERT_TRUE(WaitForLock(lock));
}

TEST_F(IdleLockTest, AnEditorKeepsItsTextUnderTheLockAndADeletedAdministratorCannotUnlock) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.resize(800, 600);
    frame.show();
    frame.OpenView(std::make_unique<CNewsView>());
    auto* view = qobject_cast<CManageView*>(frame.Views()->subWindowList().front()->widget());
    ASSERT_TRUE(view != nullptr);
    WaitForFill(view);
    CIdleLock lock(&frame, kIdle);

    QString typed;
    CModalRunner::Then([&](QDialog& editor) {
        ASSERT_TRUE(qobject_cast<CRecordEditor*>(&editor) != nullptr);
        ASSERT_TRUE(AppendToFirstField(editor));
        const QString title = editor.windowTitle();
        ASSERT_FALSE(ShowsNothing(&editor));
        ASSERT_TRUE(WaitForLock(lock));
        EXPECT_TRUE(ShowsNothing(&editor));
        EXPECT_TRUE(ShowsNothing(&frame));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Venlora（已锁定）"));
        // Unlocked, the editor is as it was left.
        TryPassword(lock, QStringLiteral("Secret"));
        ASSERT_FALSE(lock.Locked());
        EXPECT_EQ(editor.windowTitle(), title);
        EXPECT_FALSE(ShowsNothing(&editor));
        EXPECT_TRUE(static_cast<CRecordEditor&>(editor).HasChanges());

        // Locked again, with the administrator deleted meanwhile.
        ASSERT_TRUE(WaitForLock(lock));
        ASSERT_TRUE(TestDatabase::Connect()->Execute(u"delete from users where name='zavu'"));
        CMessageScript::Answer(MessageAnswer::kOk);
        // Asked whether the editor's changes may go: no.
        CMessageScript::Answer(MessageAnswer::kNo);
        TryPassword(lock, QStringLiteral("Secret"));
        EXPECT_TRUE(lock.Locked());
        EXPECT_TRUE(editor.isVisible()) << "kept: its text is not thrown away unasked";
        EXPECT_TRUE(static_cast<CRecordEditor&>(editor).HasChanges());
        EXPECT_TRUE(ShowsNothing(&editor));
        const QStringList said = Messages();
        ASSERT_EQ(said.size(), 2);
        EXPECT_EQ(said[0], QStringLiteral("网站的管理员中已没有“zavu”（可能已被删除），不能解锁。"
                                          "Venlora 将结束这次会话。"));
        EXPECT_EQ(said[1], QStringLiteral("所做的修改还没有保存，确定要放弃这些修改吗？"));
        EXPECT_EQ(FindControl<QLabel>(lock.Dialog(), CUnlockDlg::kAnswerId)->text(),
                  QStringLiteral("还有没有保存的修改，会话没有结束。解锁后可以保存这些修改。"));
        // 结束会话, and yes: the session ends.
        CMessageScript::Answer(MessageAnswer::kYes);
        QTest::mouseClick(FindControl<QPushButton>(lock.Dialog(), CUnlockDlg::kEndId),
                          Qt::LeftButton);
        EXPECT_EQ(Messages().size(), 3);
        EXPECT_FALSE(editor.isVisible());
        typed = QStringLiteral("asked");
    });
    view->NewRow();
    EXPECT_EQ(typed, QStringLiteral("asked"));
    // The window closes as closing it does, once the editor's own call has returned.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.isVisible(); }, 5000));
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
}

}  // namespace
