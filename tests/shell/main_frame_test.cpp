#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "admins/admin_records.h"
#include "shell/operator.h"
#include "data/settings.h"
#include "probe_view.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/view_registry.h"
#include "shell_test.h"

namespace {

constexpr int kProbeCommand = 32812;

class MainFrameTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddProbe(u"one");
        CViewRegistry::Register(kProbeCommand, [] { return std::make_unique<CProbeView>(); });
    }

    QStringList MenuTexts(const CMainFrame& frame) {
        QStringList texts;
        for (QAction* action : frame.menuBar()->actions()) {
            texts.append(action->text());
        }
        return texts;
    }
};

TEST_F(MainFrameTest, TheMenuBarIsPrunedForTheOperator) {
    CMainFrame nothing(0, false);
    EXPECT_EQ(MenuTexts(nothing), (QStringList{"系统管理(&S)", "帮助(&H)"}));
    QStringList system;
    for (QAction* action : nothing.menuBar()->actions()[0]->menu()->actions()) {
        if (!action->isSeparator()) {
            system.append(action->text());
        }
    }
    EXPECT_EQ(system, (QStringList{"修改口令", "重新登录", "退出(&X)"}));

    CMainFrame everything(0xFFFFFFFFu, false);
    EXPECT_EQ(MenuTexts(everything).size(), 8);
    EXPECT_EQ(everything.windowTitle(), QStringLiteral("Venlora"));
}

TEST_F(MainFrameTest, EachCommandOpensAnIndependentView) {
    CMainFrame frame(0x4000, false);
    frame.show();
    frame.ExecuteCommand(kProbeCommand);
    frame.ExecuteCommand(kProbeCommand);
    const auto windows = frame.Views()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* first = qobject_cast<CProbeView*>(windows[0]->widget());
    auto* second = qobject_cast<CProbeView*>(windows[1]->widget());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->List(), second->List());
    first->List()->Lines().RemoveRow(0);
    EXPECT_EQ(second->List()->Lines().rowCount(), 1);

    // Registrations and unregistered commands open nothing.
    frame.ExecuteCommand(CMainFrame::kRegistrations);
    frame.ExecuteCommand(32828);
    EXPECT_EQ(frame.Views()->subWindowList().size(), 2);
}

TEST_F(MainFrameTest, AViewOpenedWhileTheActiveOneIsMaximisedOpensMaximised) {
    CMainFrame frame(0x4000, false);
    frame.resize(900, 700);
    frame.show();
    QMdiSubWindow* first = frame.OpenView(std::make_unique<CProbeView>());
    EXPECT_FALSE(first->isMaximized());
    first->showMaximized();
    QMdiSubWindow* second = frame.OpenView(std::make_unique<CProbeView>());
    EXPECT_TRUE(second->isMaximized());
}

TEST_F(MainFrameTest, AViewWindowCannotShrinkBelowItsForm) {
    CMainFrame frame(0x4000, false);
    frame.resize(900, 700);
    frame.show();
    QMdiSubWindow* window = frame.OpenView(std::make_unique<CProbeView>());
    const QSize first = window->size();
    window->resize(20, 20);
    EXPECT_GE(window->width(), first.width());
    EXPECT_GE(window->height(), first.height());
    EXPECT_GE(window->widget()->width(), window->widget()->minimumWidth());
}

TEST_F(MainFrameTest, CloseButtonClosesTheViewWindow) {
    CMainFrame frame(0x4000, false);
    frame.show();
    QMdiSubWindow* window = frame.OpenView(std::make_unique<CProbeView>());
    QPointer<QMdiSubWindow> watched(window);
    FindControl<QPushButton>(window->widget(), 1047)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
}

TEST_F(MainFrameTest, LogInAgainStartsTheProgramAndClosesThisWindow) {
    int started = 0;
    CMainFrame::SetRelauncher([&] {
        ++started;
        return true;
    });
    CMainFrame frame(0, false);
    frame.show();
    frame.ExecuteCommand(CMainFrame::kLogInAgain);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(frame.isVisible());
    CMainFrame::SetRelauncher(nullptr);
}

TEST_F(MainFrameTest, ClosingSavesThePlacementAndAMaximisedWindowComesBackMaximised) {
    {
        CMainFrame frame(0, false);
        frame.setGeometry(50, 60, 700, 500);
        frame.show();
        frame.showMaximized();
        frame.close();
    }
    WindowPlacement stored;
    ASSERT_TRUE(CSettings().ReadPlacement("MainFrame", stored));
    EXPECT_EQ(stored.length, 44);
    EXPECT_EQ(stored.show_state, WindowPlacement::kShowMaximized);
    EXPECT_EQ(stored.right - stored.left, 700);

    CMainFrame again(0, false);
    again.ShowWithPlacement(&stored);
    EXPECT_TRUE(again.isMaximized());
    again.showNormal();
    EXPECT_EQ(again.normalGeometry().size(), QSize(700, 500));
}

TEST_F(MainFrameTest, ChangePasswordChecksTheOldPasswordOfTheOperator) {
    ASSERT_TRUE(
        CDbSession::Current().Execute(u"insert into users (name,password) values ('zavu','old')"));
    CUserRecord me;
    ASSERT_TRUE(CheckOperator(CDbSession::Current(), u"zavu", u"old", me));
    SetOperator(me);
    CMainFrame frame(0, false);
    auto fill = [](const char* old_password, const char* new_password, const char* confirm) {
        return [=](QDialog& dialog) {
            FindControl<QLineEdit>(&dialog, 1038)->setText(old_password);
            FindControl<QLineEdit>(&dialog, 1037)->setText(new_password);
            FindControl<QLineEdit>(&dialog, 1036)->setText(confirm);
            dialog.accept();
            if (dialog.isVisible()) {
                dialog.reject();
            }
        };
    };
    CModalRunner::Then(fill("old", "new1", "new2"));
    frame.ExecuteCommand(CMainFrame::kChangePassword);
    CModalRunner::Then(fill("wrong", "new1", "new1"));
    frame.ExecuteCommand(CMainFrame::kChangePassword);
    CModalRunner::Then(fill("old", "new1", "new1"));
    frame.ExecuteCommand(CMainFrame::kChangePassword);
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("两次输入的口令不一致！"));
    EXPECT_TRUE(CMessageScript::Shown()[1].text.startsWith(QStringLiteral("修改口令失败")));
    CUserRecord check;
    EXPECT_TRUE(CheckOperator(CDbSession::Current(), u"zavu", u"new1", check));
}

TEST_F(MainFrameTest, AboutShowsTheProgramAndItsPicture) {
    CMainFrame frame(0, false);
    bool shown = false;
    CModalRunner::Then([&](QDialog& dialog) {
        auto* picture = FindControl<QLabel>(&dialog, 205);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Venlora")));
        shown = true;
        dialog.accept();
    });
    frame.ExecuteCommand(CMainFrame::kAbout);
    EXPECT_TRUE(shown);
}

}  // namespace
