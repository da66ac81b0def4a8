/*
 * Drives a real CMainFrame from outside, by menu commands, key presses and close requests, and
 * reads back its menus, view windows, stored placement and status line. The fixture registers a
 * small probe view under a command number, so that most window tests need no real area view.
 * Questions and modal dialogs are answered by CMessageScript and CModalRunner, which must be given
 * the answer or handler before the action that raises the question; with no answer given, the
 * tests count on No. Closed view windows are deleted later by Qt, so tests flush the deferred
 * deletes before they look for them. Operator, session, clock and view registry are reached
 * through static or free functions, outside any one frame.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

#include "admins/admin_records.h"
#include "data/busy_scope.h"
#include "data/settings.h"
#include "data/tick_clock.h"
#include "probe_view.h"
#include "shell/about_dlg.h"
#include "shell/button_mnemonics.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/operator.h"
#include "shell/program_identity.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"
#include "shell_test.h"
#include "stars/star_template_view.h"

namespace {

// The number the probe view is registered under; 32828, used further down, is deliberately one
// that has no view.
constexpr int kProbeCommand = 32812;

// Gives each test one probe row and a registered probe view. The single row matters: the
// independence test removes it from one view and expects to count it still in the other.
class MainFrameTest : public ShellTest {
  protected:
    // Runs before each test, so the same command number is registered again and again in one
    // process.
    void SetUp() override {
        ShellTest::SetUp();
        AddProbe(u"one");
        CViewRegistry::Register(kProbeCommand, [] { return std::make_unique<CProbeView>(); });
    }

    // Returns the top-level titles in bar order with their Alt markers left in, which is why the
    // expected texts contain parts such as (&S).
    QStringList MenuTexts(const CMainFrame& frame) {
        QStringList texts;
        for (QAction* action : frame.menuBar()->actions()) {
            texts.append(action->text());
        }
        return texts;
    }
};

// Tries the two extremes of the rights mask: with no bit set three menus remain, with all 32 bits
// set there are nine.
TEST_F(MainFrameTest, TheMenuBarIsPrunedForTheOperator) {
    CMainFrame nothing(0, false);
    // The window menu is the frame's own and stands before help whatever the rights.
    EXPECT_EQ(MenuTexts(nothing), (QStringList{"系统管理(&S)", "窗口(&W)", "帮助(&H)"}));
    QStringList system;
    // Separators are actions as well, so they are passed over to compare just the commands that
    // can be chosen.
    for (QAction* action : nothing.menuBar()->actions()[0]->menu()->actions()) {
        if (!action->isSeparator()) {
            system.append(action->text());
        }
    }
    EXPECT_EQ(system, (QStringList{"修改口令", "历史记录", "重新登录", "退出(&X)"}));

    CMainFrame everything(0xFFFFFFFFu, false);
    EXPECT_EQ(MenuTexts(everything).size(), 9);
    // With nine menus the indexes run from 0 to 8, so 7 is the last but one: the window menu
    // stands directly before help here too.
    EXPECT_EQ(MenuTexts(everything)[7], QStringLiteral("窗口(&W)"));
    EXPECT_EQ(everything.windowTitle(), QStringLiteral("Venlora"));
}

TEST_F(MainFrameTest, EachCommandOpensAnIndependentView) {
    CMainFrame frame(0x4000, false);
    frame.show();
    frame.ExecuteCommand(kProbeCommand);
    frame.ExecuteCommand(kProbeCommand);
    // Running the same command twice must give two windows; a frame that brought the first one
    // forward again would leave one here.
    const auto windows = frame.Views()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* first = qobject_cast<CProbeView*>(windows[0]->widget());
    auto* second = qobject_cast<CProbeView*>(windows[1]->widget());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->List(), second->List());
    // Takes the only row out of the first list. The second still counts 1, so the two views do not
    // share their lines.
    first->List()->Lines().RemoveRow(0);
    EXPECT_EQ(second->List()->Lines().rowCount(), 1);

    // Registrations keep their menu entry, disabled, saying it is not available.
    CMainFrame everything(0xFFFFFFFFu, false);
    QAction* registrations = nullptr;
    // Searches the whole frame, because the entry sits inside a menu and not on the bar. The
    // command number is read from the action's data; an action without data gives 0 and does not
    // match.
    for (QAction* action : everything.findChildren<QAction*>()) {
        if (action->data().toInt() == CMainFrame::kRegistrations) {
            registrations = action;
        }
    }
    ASSERT_TRUE(registrations != nullptr);
    EXPECT_EQ(registrations->text(), QStringLiteral("注册管理"));
    EXPECT_FALSE(registrations->isEnabled());
    EXPECT_EQ(registrations->toolTip(), QStringLiteral("此功能暂不可用。"));

    // Registrations and unregistered commands open nothing.
    frame.ExecuteCommand(CMainFrame::kRegistrations);
    frame.ExecuteCommand(32828);
    // Still the two windows from the start of the test, so neither command opened one or closed
    // one.
    EXPECT_EQ(frame.Views()->subWindowList().size(), 2);
}

// The state of the active view decides how the next one opens: the first has no predecessor and
// opens normal, the second follows a maximised one.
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

TEST_F(MainFrameTest, AViewWindowShrinksOnlyAsFarAsItsFormLetsIt) {
    CMainFrame frame(0x4000, false);
    frame.resize(900, 700);
    frame.show();
    QMdiSubWindow* window = frame.OpenView(std::make_unique<CProbeView>());
    const QSize first = window->size();
    // It opens as its form is laid out, and may be made smaller, not smaller than the form's
    // least size.
    EXPECT_EQ(window->widget()->size(), window->widget()->sizeHint());
    // Far below what the form can take, so the window has to stop at its own lower limit; the
    // checks after it compare with the opening size and with the form's minimum.
    window->resize(20, 20);
    EXPECT_LT(window->width(), first.width());
    EXPECT_LT(window->height(), first.height());
    EXPECT_GE(window->widget()->width(), window->widget()->minimumWidth());
    EXPECT_GE(window->widget()->height(), window->widget()->minimumHeight());
}

// Opens six views in a small frame, enough for a placement that steps down and to the right to run
// out of room.
TEST_F(MainFrameTest, AViewOpensInsideTheWorkspace) {
    CMainFrame frame(0x4000, false);
    frame.resize(500, 400);
    frame.show();
    for (int i = 0; i < 6; ++i) {
        QMdiSubWindow* window = frame.OpenView(std::make_unique<CProbeView>());
        // View windows are placed in viewport coordinates, so the workspace starts at 0,0. It is
        // measured anew in each round, after the view has opened.
        const QRect workspace(QPoint(0, 0), frame.Views()->viewport()->size());
        // A window may reach past the right or bottom edge only when it is already at its minimum
        // size. The left and top edges have no such exception, since the title bar must stay
        // within reach.
        EXPECT_TRUE(workspace.contains(window->geometry()) ||
                    window->size() == window->minimumSize())
            << i;
        EXPECT_GE(window->x(), 0);
        EXPECT_GE(window->y(), 0);
    }
}

TEST_F(MainFrameTest, CloseButtonClosesTheViewWindow) {
    CMainFrame frame(0x4000, false);
    frame.show();
    QMdiSubWindow* window = frame.OpenView(std::make_unique<CProbeView>());
    // A QPointer turns null when its object is destroyed, which shows that the window was deleted
    // and not merely hidden.
    QPointer<QMdiSubWindow> watched(window);
    FindControl<QPushButton>(window->widget(), 1047)->click();
    // Deletion through deleteLater waits for an event loop, and none runs here, so the pending
    // deletes are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
}

// Unsaved text in one view can veto both ways of leaving the window, closing it and logging in
// again, until the question is answered with Yes.
TEST_F(MainFrameTest, AViewKeepingUnsavedEditsKeepsTheProgramOpen) {
    CMainFrame frame(0x4000, false);
    frame.show();
    QMdiSubWindow* window = frame.OpenView(std::make_unique<CStarTemplateView>());
    // Filling the editor from outside is what makes the view count as changed; without it the
    // close would have nothing to ask about.
    FindControl<QPlainTextEdit>(window->widget(), CStarTemplateView::kTextId)
        ->setPlainText(QStringLiteral("unsaved"));
    EXPECT_FALSE(frame.close());  // answered No
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(frame.Views()->subWindowList().size(), 1);
    EXPECT_TRUE(frame.isVisible());

    // Logging in again is refused the same way: the window stays, and no login follows.
    frame.ExecuteCommand(CMainFrame::kLogInAgain);  // answered No
    EXPECT_FALSE(frame.LogInAgainChosen());
    EXPECT_TRUE(frame.isVisible());
    // The script keeps what it has shown: one question from the close above and one from logging
    // in again.
    EXPECT_EQ(CMessageScript::Shown().size(), 2u);

    // Supplied before the close, because the question is asked and answered inside that call.
    CMessageScript::Answer(MessageAnswer::kYes);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
}

// Checks that the frame asks about unsaved work before it closes anything, whichever way the
// closing starts. Three views are open, and after every refusal all three must still be there.
TEST_F(MainFrameTest, ACancelledQuitLeavesEveryViewAsItWas) {
    CMainFrame frame(0x4000, false);
    frame.show();
    frame.activateWindow();
    // Ctrl+Q is a shortcut, and Qt delivers shortcuts to the active window only, so the test stops
    // here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The view with unsaved work stands between two others, so that asking it in the middle of
    // closing would already have closed the first.
    frame.OpenView(std::make_unique<CProbeView>());
    QMdiSubWindow* editing = frame.OpenView(std::make_unique<CStarTemplateView>());
    auto* text = FindControl<QPlainTextEdit>(editing->widget(), CStarTemplateView::kTextId);
    text->setPlainText(QStringLiteral("unsaved"));
    frame.OpenView(std::make_unique<CProbeView>());
    QAction* close_all = nullptr;
    for (QAction* action : frame.WindowMenu()->actions()) {
        // The command is found by its resource text, number 331, because the menu gives the test
        // no other handle on it.
        if (action->text() == ResourceText(331)) {
            close_all = action;
        }
    }
    ASSERT_TRUE(close_all != nullptr);

    // Each way carries a label that is printed when a check fails, since the same four checks run
    // for all three.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Ctrl+Q", [&frame] { QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier); }},
        {"the window's close", [&frame] { frame.close(); }},
        {"close every view", [close_all] { close_all->trigger(); }},
    };
    for (const auto& [way, act] : ways) {
        // Emptied in each round, so that the count of 1 belongs to this way alone and not to the
        // earlier ones.
        CMessageScript::Shown().clear();
        act();  // answered No
        // A view that had been closed by mistake might still be waiting for deletion; flushing
        // first makes it vanish from the count of 3.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CMessageScript::Shown().size(), 1u) << way;
        EXPECT_EQ(frame.Views()->subWindowList().size(), 3) << way;
        EXPECT_EQ(text->toPlainText(), QStringLiteral("unsaved")) << way;
        EXPECT_TRUE(frame.isVisible()) << way;
    }

    // Agreed once, every view closes without a second question.
    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
}

// Logging in again is a close with a flag set: whoever showed the frame can read LogInAgainChosen
// afterwards to tell it from quitting. No view is open here, so nothing can refuse.
TEST_F(MainFrameTest, LogInAgainClosesThisWindowForTheNextLogIn) {
    CMainFrame frame(0, false);
    frame.show();
    EXPECT_FALSE(frame.LogInAgainChosen());
    frame.ExecuteCommand(CMainFrame::kLogInAgain);
    EXPECT_TRUE(frame.LogInAgainChosen());
    EXPECT_FALSE(frame.isVisible());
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
    // The stored rectangle is that of the normal window, 700 wide, although the frame was
    // maximised when it closed. Storing the maximised size instead would leave nothing to restore
    // to.
    EXPECT_EQ(stored.right - stored.left, 700);

    CMainFrame again(0, false);
    again.ShowWithPlacement(&stored);
    EXPECT_TRUE(again.isMaximized());
    // Leaving the maximised state must bring back 700 by 500, so the restored frame has to take
    // the normal rectangle first and be maximised after that.
    again.showNormal();
    EXPECT_EQ(again.normalGeometry().size(), QSize(700, 500));
}

// Goes through the dialog three times, changing one thing at a time: new passwords that differ,
// then a wrong old password, then everything right. Each round leaves one message, and these are
// compared in order at the end.
TEST_F(MainFrameTest, ChangePasswordChecksTheOldPasswordOfTheOperator) {
    ASSERT_TRUE(
        CDbSession::Current().Execute(u"insert into users (name,password) values ('zavu','old')"));
    CUserRecord me;
    ASSERT_TRUE(CheckOperator(CDbSession::Current(), u"zavu", u"old", me));
    // The dialog works on the signed-in operator, so the user just inserted has to be made that
    // operator before the command runs.
    SetOperator(me);
    // The program registers what 修改口令 opens, with the views.
    RegisterAreaViewsOnce();
    CMainFrame frame(0, false);
    auto fill = [](const char* old_password, const char* new_password, const char* confirm) {
        // Copies the three pointers into the handler, which runs later, when fill has returned and
        // its parameters are gone.
        return [=](QDialog& dialog) {
            FindControl<QLineEdit>(&dialog, 1038)->setText(old_password);
            FindControl<QLineEdit>(&dialog, 1037)->setText(new_password);
            FindControl<QLineEdit>(&dialog, 1036)->setText(confirm);
            dialog.accept();
            // A refused accept leaves the dialog on screen. It is then rejected, because otherwise
            // the modal run would not end and the next round could not start.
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
    ASSERT_EQ(CMessageScript::Shown().size(), 3u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("两次输入的口令不一致！"));
    EXPECT_EQ(CMessageScript::Shown()[1].text, ResourceText(2501));
    EXPECT_EQ(CMessageScript::Shown()[2].text, QStringLiteral("已修改用户“zavu”的口令。"));
    CUserRecord check;
    // Signing in with new1 shows that the new password reached the users table and not just the
    // message.
    EXPECT_TRUE(CheckOperator(CDbSession::Current(), u"zavu", u"new1", check));
}

// Walks the whole menu with all rights and opens each registered view in turn, comparing its title
// with the menu text and its button letters with those already taken.
TEST_F(MainFrameTest, EveryViewIsTitledWithTheMenuWordsThatOpenItAndHasItsOwnAltLetters) {
    RegisterAreaViewsOnce();
    CMainFrame frame(0xFFFFFFFFu, true);
    frame.resize(1000, 700);
    frame.show();
    int views = 0;
    int mnemonics = 0;
    for (const MenuEntry& entry : frame.Menu().Entries()) {
        for (const MenuItem& item : entry.items) {
            // Entries with command 0 and commands without a registered view open nothing, so they
            // would fail the window check below.
            if (item.command == 0 || !CViewRegistry::Has(item.command)) {
                continue;
            }
            frame.ExecuteCommand(item.command);
            QMdiSubWindow* window = frame.Views()->activeSubWindow();
            ASSERT_NE(window, nullptr) << item.command;
            // Waits until the view has been filled before its title and buttons are read.
            WaitForFill(window->widget());
            EXPECT_EQ(window->windowTitle(), ToQString(item.text)) << item.command;
            EXPECT_EQ(static_cast<CManageView*>(window->widget())->Title(), ToQString(item.text));
            // Its buttons' Alt letters are its own: none twice, none of the menu bar's.
            QString letters = MenuBarMnemonics();
            for (const QPushButton* button : window->widget()->findChildren<QPushButton*>()) {
                const QChar letter = MnemonicOf(button->text());
                if (!letter.isNull()) {
                    EXPECT_FALSE(letters.contains(letter))
                        << item.command << " " << button->text().toStdString();
                    letters += letter;
                    ++mnemonics;
                }
            }
            window->close();
            // Removes the closed window at once, so that the active window found in the next round
            // is the one just opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++views;
        }
    }
    // Among them the song kind and the programme guide, whose own labels differ from the menu.
    EXPECT_GE(views, 23);
    // Keeps the letter check from passing on buttons that have no letters: 23 views must bring at
    // least 92 between them.
    EXPECT_GE(mnemonics, 4 * views);
    EXPECT_EQ(MenuBarMnemonics(), QStringLiteral("SMPATVFHW"));
}

TEST_F(MainFrameTest, AboutShowsTheProgramAndItsPicture) {
    CMainFrame frame(0, false);
    // Set at the end of the handler. An ASSERT inside a lambda leaves just the lambda, so this
    // flag also catches a handler that stopped early or a dialog that did not open.
    bool shown = false;
    CModalRunner::Then([&](QDialog& dialog) {
        auto* picture = FindControl<QLabel>(&dialog, 205);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Venlora")));
        auto* version = FindControl<QLabel>(&dialog, CAboutDlg::kVersionId);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), QStringLiteral("版本 ") + ProgramVersion());
        shown = true;
        dialog.accept();
    });
    frame.ExecuteCommand(CMainFrame::kAbout);
    EXPECT_TRUE(shown);
}

// The titles of the open views in the window menu, and which one is checked.
struct ViewEntries {
    QStringList titles;
    // An index into titles; -1 means that no view is checked.
    int checked = -1;
};

// Sends aboutToShow by hand, since the entries are brought up to date when the menu is about to
// open. View entries are told from the commands by being checkable.
ViewEntries ListedViews(const CMainFrame& frame) {
    emit frame.WindowMenu()->aboutToShow();
    ViewEntries entries;
    for (QAction* action : frame.WindowMenu()->actions()) {
        if (action->isCheckable()) {
            if (action->isChecked()) {
                // Taken before the title is appended, so the current size is the index this title
                // is about to get.
                entries.checked = static_cast<int>(entries.titles.size());
            }
            entries.titles.append(action->text());
        }
    }
    return entries;
}

// Finds a command of the window menu by its resource text and returns null when there is none. The
// tests use 329 for tiling and 331 for closing all.
QAction* WindowCommand(const CMainFrame& frame, int string_number) {
    for (QAction* action : frame.WindowMenu()->actions()) {
        if (action->text() == ResourceText(string_number)) {
            return action;
        }
    }
    return nullptr;
}

TEST_F(MainFrameTest, TheWindowMenuListsTheViewsAndTheKeysMoveBetweenAndCloseThem) {
    CMainFrame frame(0x4000, false);
    frame.resize(900, 700);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    EXPECT_TRUE(ListedViews(frame).titles.isEmpty());
    // With no view open there is nothing to close, so the command is present but disabled.
    EXPECT_FALSE(WindowCommand(frame, 331)->isEnabled());

    QMdiSubWindow* first = frame.OpenView(std::make_unique<CProbeView>());
    QMdiSubWindow* second = frame.OpenView(std::make_unique<CProbeView>());
    QMdiSubWindow* third = frame.OpenView(std::make_unique<CProbeView>());
    ViewEntries listed = ListedViews(frame);
    EXPECT_EQ(listed.titles, (QStringList{"&1 probe", "&2 probe", "&3 probe"}));
    // The view opened last is the active one, which is index 2 of three.
    EXPECT_EQ(listed.checked, 2);
    // Checked after the view entries have been filled in, so that adding them cannot have pushed
    // out one of the commands.
    for (const int command : {328, 329, 330, 331, 332, 333}) {
        ASSERT_NE(WindowCommand(frame, command), nullptr) << command;
    }

    // Choosing a view in the menu activates it.
    emit frame.WindowMenu()->aboutToShow();
    for (QAction* action : frame.WindowMenu()->actions()) {
        if (action->text() == QStringLiteral("&1 probe")) {
            action->trigger();
        }
    }
    EXPECT_EQ(frame.Views()->activeSubWindow(), first);
    EXPECT_EQ(ListedViews(frame).checked, 0);

    // Ctrl+Tab moves on; Ctrl+F4 closes the active view.
    QWidget* focus = first->widget();
    // Sent to the form inside the window, where a user's focus would be. From the first view the
    // key leads to the second, the next in opening order.
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame.Views()->activeSubWindow(), second);
    QPointer<QMdiSubWindow> closed(second);
    QTest::keyClick(second->widget(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // From here on second points to a deleted window; the rest of the test uses just first and
    // third.
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(frame.Views()->subWindowList().size(), 2);
    EXPECT_EQ(ListedViews(frame).titles.size(), 2);

    // Tile and cascade arrange the views; close all closes them.
    WindowCommand(frame, 329)->trigger();
    // Two views have ample room in a 900 by 700 frame, so tiling must place them apart.
    EXPECT_FALSE(first->geometry().intersects(third->geometry()));
    WindowCommand(frame, 331)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.Views()->subWindowList().isEmpty());
    EXPECT_TRUE(ListedViews(frame).titles.isEmpty());
}

// Tiles first two views, which fit side by side, and then six, which do not, in a workspace
// measured from the view's own minimum size.
TEST_F(MainFrameTest, TileKeepsEveryViewInsideTheWorkspace) {
    CMainFrame frame(0x4000, false);
    frame.show();
    // The sizes of frame and viewport are used in arithmetic below, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    std::vector<QMdiSubWindow*> windows{frame.OpenView(std::make_unique<CProbeView>())};
    // A workspace where four views fit at their smallest, not six.
    const QSize least = windows[0]->minimumSize();
    // Frame size less viewport size is what menus, bars and borders take up. Adding it to the
    // wanted workspace gives the frame size: for a minimum of 200 by 150 the workspace becomes 440
    // by 340, room for two columns and two rows.
    frame.resize(frame.size() - frame.Views()->viewport()->size() + least * 2 + QSize(40, 40));
    QCoreApplication::processEvents();
    const QRect workspace = frame.Views()->viewport()->rect();
    // Confirms the premise: a third column or row must not fit, or six views could be tiled
    // without overlapping.
    ASSERT_LT(workspace.width(), 3 * least.width());
    ASSERT_LT(workspace.height(), 3 * least.height());
    // Holds the vector by reference, so views added later are checked as well when it is called
    // again.
    const auto expect_inside = [&windows, &workspace] {
        for (QMdiSubWindow* window : windows) {
            const QRect placed = window->geometry();
            EXPECT_TRUE(workspace.contains(placed))
                << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                << placed.height() << " in " << workspace.width() << "x" << workspace.height();
            EXPECT_FALSE(window->isMaximized());
        }
    };

    windows.push_back(frame.OpenView(std::make_unique<CProbeView>()));
    // A maximised view would cover the others, so tiling has to return it to normal size before
    // placing it.
    windows[1]->showMaximized();
    WindowCommand(frame, 329)->trigger();
    expect_inside();
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));

    // Six views cannot all fit: they overlap, still inside the workspace.
    while (windows.size() < 6) {
        windows.push_back(frame.OpenView(std::make_unique<CProbeView>()));
    }
    WindowCommand(frame, 329)->trigger();
    expect_inside();
}

// Follows one connection through three states, each with its own text: open (335), released after
// idling (338) and lost (337). Time is moved by a replaced clock, so no real waiting for the idle
// limit is needed.
TEST_F(MainFrameTest, TheStatusLineShowsTheSessionAndWhatItsConnectionIsDoing) {
    CUserRecord me;
    me.SetString(u"name", u"小蓝");
    SetOperator(me);
    const TestServer& server = TestServer::Get();
    CMainFrame frame(0, false);
    frame.show();
    const QString session = frame.SessionText();
    EXPECT_TRUE(session.contains(ToQString(server.host) + ":" + QString::number(server.port)))
        << session.toStdString();
    EXPECT_TRUE(session.contains(QStringLiteral("数据库：") + ToQString(TestDatabase::Name())));
    EXPECT_TRUE(session.contains(QStringLiteral("操作员：小蓝")));
    EXPECT_EQ(frame.LinkText(), ResourceText(335));

    // The event loop waits a moment: the idle rule and the status line run.
    const auto wait_a_moment = [] {
        // A nested loop that ends after 20 milliseconds, long enough for due timers to run.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Released while idle, then opened again by the next statement.
    std::uint32_t now = CTickClock::Now();
    CTickClock::SetSource([&now] { return now; });
    // One past the limit, counted from the clock value read just above.
    now += CDbSession::kIdleLimitMs + 1;
    wait_a_moment();
    EXPECT_FALSE(CDbSession::HasConnection());
    EXPECT_EQ(frame.LinkText(), ResourceText(338));
    // Called for its effect: asking for the session opens the connection again.
    CDbSession::Current();
    EXPECT_EQ(frame.LinkText(), ResourceText(335));

    // A server that cannot be reached: the connection is lost.
    now += CDbSession::kIdleLimitMs + 1;
    wait_a_moment();
    CDbSession::SetServer(u"127.0.0.1", 1);
    CDbSession::Current();
    EXPECT_EQ(frame.LinkText(), ResourceText(337));
    // The operator outlives the frame, so the name is taken back before other tests run.
    SetOperator(CUserRecord());
}

TEST_F(MainFrameTest, AWaitCursorShowsWhileTheProgramIsBusy) {
    CMainFrame frame(0, false);
    QCursor* during = nullptr;
    Qt::CursorShape shape = Qt::ArrowCursor;
    {
        const CBusyScope busy;
        during = QGuiApplication::overrideCursor();
        if (during != nullptr) {
            // The shape is copied while the scope is active. Qt frees the cursor when it is
            // restored, so afterwards the pointer is compared with null and not followed.
            shape = during->shape();
        }
    }
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
