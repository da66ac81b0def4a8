/*
 * Drives the poll list, its option list and their two editors through clicks and typed text, then
 * compares what the widgets show with the stored rows. A view test first inserts its polls and
 * options with plain SQL, then opens the view, selects a line and waits for the option list to
 * fill before reading it. A modal editor blocks the click that opens it, so its script is queued
 * beforehand. Message boxes are recorded in one shared list, which a test clears when it counts
 * boxes in stages. Some tests use literal ids and rely on the votes table numbering from 1.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "polls/poll_view.h"
#include "polls/vote_share_delegate.h"
#include "shell/button_mnemonics.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"
#include "support/area_view_test.h"
#include "support/test_database.h"

namespace {

using Column = CPollView::Column;

// Widget tests of the poll screens against the private database: message boxes and modal dialogs
// are answered by the test; rows are written and read with plain statements.
class PollViewTest : public AreaViewTest {
  protected:
    // Inserts a poll and returns its id. In flag, bit 0 means multiple choice and bit 2 anonymous,
    // so 5 (1 + 4) sets both. The default start time is fixed, which lets tests compare the date
    // column literally.
    static int AddPoll(const std::u16string& name, int flag, int enable,
                       const std::u16string& start = u"2008-03-01 09:30:00") {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. If the insert fails, the test is marked failed but carries on with
        // whatever id comes back.
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into votes(name,starttime,flag,enable) values('%s','%s',%d,%d)",
            {SqlEscape(name), SqlEscape(start), std::int64_t{flag}, std::int64_t{enable}})));
        // Read straight after the insert and on the same connection, before another statement can
        // change the last id.
        return Db().InsertId();
    }

    // Nothing here stops two options of one poll from getting the same value; that rule is tested
    // through the option editor, so callers choose distinct values themselves.
    static int AddOption(int poll, const std::u16string& name, int value, int votes) {
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into votesubitems(voteid,name,subitemvalue,votenum) values(%d,'%s',%d,%d)",
            {std::int64_t{poll}, SqlEscape(name), std::int64_t{value}, std::int64_t{votes}})));
        return Db().InsertId();
    }

    // Reads from the database rather than from the view, so a test can tell a saved change from
    // one that is merely displayed. The table name goes into the statement unescaped and must be a
    // plain literal. With no matching row, the returned record stays empty.
    static CRecord StoredRow(const std::u16string& table, int id) {
        CRecord row;
        CDbResult result = Db().Query(u"select * from " + table + u" where id=" + IntToText(id));
        result.FillNext(row);
        return row;
    }

    // An aggregate without grouping yields one row even for an empty table, so the count comes
    // back as 0 and not as a missing record.
    static int CountRows(const std::u16string& table) {
        CRecord row;
        CDbResult result = Db().Query(u"select count(*) as n from " + table);
        result.FillNext(row);
        return row.GetInt(u"n");
    }

    // Call it after the rows are inserted, as the tests do, and before anything that uses view_.
    // The fatal assertion leaves this function alone: the calling test would still run on after a
    // failed cast.
    void OpenView() {
        opened_ = Open(CPollView::kCommand);
        view_ = qobject_cast<CPollView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
    }

    // The qualification is needed: this one-argument overload hides the inherited one, so an
    // unqualified call would find just this function and not compile.
    bool Enabled(int id) const { return WidgetTestHelpers::Enabled(view_, id); }
    // The switch's words; its Alt letter stays the same whatever they say.
    QString SwitchLabel() const {
        // A copy of the button's text, so removing the mnemonic below doesn't alter the button.
        // The letter is checked on each call, which covers it in both states of the switch.
        QString text = FindControl<QPushButton>(view_, CPollView::kSwitchId)->text();
        EXPECT_EQ(MnemonicOf(text), QChar(u'J')) << text.toStdString();
        return text.remove(QStringLiteral("(&J)"));
    }

    // Looks the control up as QAbstractButton, so one helper serves radio buttons and check boxes
    // alike.
    static bool Checked(QDialog& dialog, int id) {
        return FindControl<QAbstractButton>(&dialog, id)->isChecked();
    }
    // Sets the state directly without a click. Turning one radio button on is enough to turn its
    // counterpart off, which the tests rely on when they change between single and multiple
    // choice.
    static void Check(QDialog& dialog, int id, bool on) {
        FindControl<QAbstractButton>(&dialog, id)->setChecked(on);
    }

    // Owns the opened view; view_ below is the same object under its concrete type and must not
    // outlive it or be deleted separately.
    std::unique_ptr<CManageView> opened_;
    CPollView* view_ = nullptr;
};

TEST_F(PollViewTest, PollLinesShowMarksStatusAndTheStartDate) {
    // 5 is binary 101, so both marks are expected. The third poll's 2 is binary 010, a bit with no
    // column of its own, so its marks match those of flag 0.
    AddPoll(u"多选匿名", 5, 1);
    AddPoll(u"单选", 0, 0, u"2009-11-12 00:00:00");
    AddPoll(u"其他位", 2, 1);
    OpenView();

    EXPECT_EQ(view_->Title(), QStringLiteral("投票管理"));
    EXPECT_EQ(Titles(view_->List()), (QStringList{"标题", "多选", "匿名", "状态", "开始时间"}));
    EXPECT_EQ(Titles(view_->Options()), (QStringList{"选项", "值", "票数"}));
    EXPECT_EQ(Line(view_->List(), 0), (QStringList{"多选匿名", "√", "√", "启用", "2008-03-01"}));
    EXPECT_EQ(Line(view_->List(), 1), (QStringList{"单选", "×", "×", "禁用", "2009-11-12"}));
    // Flag bits other than 0 and 2 show nothing.
    EXPECT_EQ(Line(view_->List(), 2), (QStringList{"其他位", "×", "×", "启用", "2008-03-01"}));

    // With no poll selected nothing acts on one, the switch included.
    for (const int id : {1006, CPollView::kNewOptionId, CPollView::kEditOptionId,
                         CPollView::kDeleteOptionId, CPollView::kSwitchId}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // With nothing selected the switch is disabled but still carries a label, the one used for an
    // enabled poll.
    EXPECT_EQ(SwitchLabel(), QStringLiteral("禁用投票"));
    EXPECT_EQ(FindControl(view_, 1007), nullptr);
}

TEST_F(PollViewTest, ThePollsAndOptionsShareASplitterThatIsKept) {
    OpenView();
    ExpectListsSplitAndKept(CPollView::kCommand, view_->List(), view_->Options());
}

TEST_F(PollViewTest, SelectingAPollListsItsOptionsAndNamesTheSwitch) {
    const int first = AddPoll(u"开启的", 0, 1);
    const int second = AddPoll(u"停用的", 0, 0);
    AddOption(first, u"甲", 1, 10);
    AddOption(second, u"乙", 2, 20);
    AddOption(second, u"丙", 3, 30);
    OpenView();

    // Row 1 is the second poll, since the lines follow insertion order. Its options arrive after
    // the selection, so the option list may be read only once WaitForFill returns.
    view_->List()->SelectRow(1);
    WaitForFill(view_);
    EXPECT_EQ(SwitchLabel(), QStringLiteral("启用投票"));
    EXPECT_EQ(Column(view_->Options(), 0), (QStringList{"乙", "丙"}));
    EXPECT_EQ(Line(view_->Options(), 1), (QStringList{"丙", "3", "30"}));
    for (const int id : {1006, CPollView::kNewOptionId, CPollView::kSwitchId}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // A selected poll is enough to add an option, but editing or deleting one also needs a
    // selected option line.
    EXPECT_FALSE(Enabled(CPollView::kEditOptionId));
    view_->Options()->SelectRow(0);
    EXPECT_TRUE(Enabled(CPollView::kEditOptionId));
    EXPECT_TRUE(Enabled(CPollView::kDeleteOptionId));

    // Enabling rewrites the status and renames the switch.
    ClickEnabled(view_, CPollView::kSwitchId);
    // Before "::" only types and namespaces are looked up, so Column is the alias for the view's
    // type here, while Column(view_->Options(), 0) calls the inherited helper of the same name.
    EXPECT_EQ(view_->List()->Lines().Cell(1, Column::kStatus), QStringLiteral("启用"));
    EXPECT_EQ(SwitchLabel(), QStringLiteral("禁用投票"));
    EXPECT_EQ(StoredRow(u"votes", second).GetInt(u"enable"), 1);
    // Switching must write the status alone and leave the start time as it was.
    EXPECT_EQ(StoredRow(u"votes", second).GetString(u"starttime"), u"2008-03-01 09:30:00");
    // The same button now does the reverse, taking enable from 1 back to 0, so the click has to
    // follow the current state and not the one the poll was loaded with.
    ClickEnabled(view_, CPollView::kSwitchId);
    EXPECT_EQ(view_->List()->Lines().Cell(1, Column::kStatus), QStringLiteral("禁用"));
    EXPECT_EQ(SwitchLabel(), QStringLiteral("启用投票"));
    EXPECT_EQ(StoredRow(u"votes", second).GetInt(u"enable"), 0);

    view_->List()->SelectRow(0);
    WaitForFill(view_);
    EXPECT_EQ(SwitchLabel(), QStringLiteral("禁用投票"));
    EXPECT_EQ(Column(view_->Options(), 0), QStringList{"甲"});
    // The option picked under the other poll must not carry over: a newly filled list starts with
    // no selection.
    EXPECT_FALSE(Enabled(CPollView::kEditOptionId));

    // Deselecting keeps the options of the poll selected last.
    view_->List()->clearSelection();
    for (const int id : {1006, CPollView::kNewOptionId, CPollView::kSwitchId}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(Column(view_->Options(), 0), QStringList{"甲"});

    // Refresh empties the option list until a poll is selected.
    ClickEnabled(view_, 1009);
    EXPECT_EQ(view_->List()->Lines().rowCount(), 2);
    EXPECT_EQ(view_->Options()->Lines().rowCount(), 0);
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

// The option list draws each option's share of the votes as a bar beside its count; a poll
// nobody voted in has empty bars.
TEST_F(PollViewTest, EachOptionShowsItsShareOfTheVotesAsABar) {
    const int voted = AddPoll(u"最喜欢的歌", 0, 1);
    AddOption(voted, u"甲", 1, 30);
    AddOption(voted, u"乙", 2, 10);
    AddOption(voted, u"丙", 3, 0);
    const int unvoted = AddPoll(u"新投票", 0, 1);
    AddOption(unvoted, u"丁", 1, 0);
    AddOption(unvoted, u"戊", 2, 0);
    OpenView();
    CReportList* options = view_->Options();
    // Column 2 holds the vote counts. The cast also proves that the bar delegate is the one
    // installed there.
    auto* bars = qobject_cast<CVoteShareDelegate*>(options->itemDelegateForColumn(2));
    ASSERT_NE(bars, nullptr);

    // The filled length of each line's bar as drawn, against the length of the whole bar.
    auto drawn = [&](int row) {
        // Measures the painted result and not just the computed share. The cell is scrolled into
        // view first, because the grab covers the visible viewport alone.
        const QModelIndex cell = options->IndexOfLine(row, 2);
        options->scrollTo(cell);
        QStyleOptionViewItem option;
        option.initFrom(options);
        option.rect = options->visualRect(cell);
        const QRect bar = bars->BarRect(option);
        // A share of 1.0 gives the full area that can be filled, without any frame around it, so
        // its width is the right base for the proportions.
        const QRect inside = CVoteShareDelegate::FilledRect(bar, 1.0);
        const QImage shot = options->viewport()->grab().toImage();
        const QColor fill = options->palette().color(QPalette::Highlight);
        int filled = 0;
        // Counts pixels in the highlight colour along the middle row of the bar. The lines must
        // stay unselected while this runs, as a selection background could use the same colour.
        for (int x = inside.left(); x <= inside.right(); ++x) {
            filled += shot.pixelColor(x, inside.center().y()) == fill ? 1 : 0;
        }
        return std::pair{filled, inside.width()};
    };

    view_->List()->SelectRow(0);
    WaitForFill(view_);
    ASSERT_EQ(Column(options, 2), (QStringList{"30", "10", "0"}));
    // The total is 30 + 10 + 0 = 40, so the shares are 30/40 = 0.75, 10/40 = 0.25 and 0.
    EXPECT_DOUBLE_EQ(bars->Share(0), 0.75);
    EXPECT_DOUBLE_EQ(bars->Share(1), 0.25);
    EXPECT_DOUBLE_EQ(bars->Share(2), 0.0);
    const auto [most, width] = drawn(0);
    // A very narrow bar would make the one-pixel tolerance below meaningless. At 21 pixels the two
    // expected lengths are 15.75 and 5.25, still far apart.
    ASSERT_GT(width, 20);
    EXPECT_NEAR(most, 0.75 * width, 1.0);
    EXPECT_NEAR(drawn(1).first, 0.25 * width, 1.0);
    EXPECT_EQ(drawn(2).first, 0);

    view_->List()->SelectRow(1);
    WaitForFill(view_);
    ASSERT_EQ(Column(options, 2), (QStringList{"0", "0"}));
    for (int row = 0; row < 2; ++row) {
        // The total is 0 here, so a plain division would give NaN, which compares unequal to 0.0
        // and fails this check.
        EXPECT_EQ(bars->Share(row), 0.0);
        EXPECT_EQ(drawn(row).first, 0) << row;
    }
}

TEST_F(PollViewTest, AFailedSwitchLeavesTheLine) {
    AddPoll(u"投票", 0, 1);
    OpenView();
    view_->List()->SelectRow(0);
    WaitForFill(view_);
    // The trigger makes the server reject updates of votes while reads still work. It is created
    // after the view is filled, so the switch's update is the step that fails.
    ASSERT_TRUE(
        Db().Execute(u"create trigger votes_keep before update on votes for each row "
                     u"signal sqlstate '45000'"));
    ClickEnabled(view_, CPollView::kSwitchId);
    // Line and label must change only after a successful write. Had the view changed them first,
    // they would now disagree with the stored 1.
    EXPECT_EQ(view_->List()->Lines().Cell(0, Column::kStatus), QStringLiteral("启用"));
    EXPECT_EQ(SwitchLabel(), QStringLiteral("禁用投票"));
    EXPECT_EQ(StoredRow(u"votes", 1).GetInt(u"enable"), 1);
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

TEST_F(PollViewTest, ANewPollStartsSingleAndStoresItsFlagsWithTheServerTime) {
    AddPoll(u"旧的", 0, 1);
    OpenView();
    // Queued before the click that opens the editor, since that click doesn't return until the
    // dialog closes.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("投票信息"));
        EXPECT_TRUE(Checked(dialog, CPollDlg::kSingleChoiceId));
        EXPECT_FALSE(Checked(dialog, CPollDlg::kMultipleChoiceId));
        EXPECT_FALSE(Checked(dialog, CPollDlg::kAnonymousId));
        EXPECT_FALSE(Checked(dialog, CPollDlg::kEnabledId));
        SetText(&dialog, CPollDlg::kNameId, QStringLiteral("最喜欢的歌"));
        Check(dialog, CPollDlg::kMultipleChoiceId, true);
        Check(dialog, CPollDlg::kAnonymousId, true);
        Check(dialog, CPollDlg::kEnabledId, true);
        // In both editors button 1 saves and button 2 cancels.
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1005);

    ASSERT_EQ(view_->List()->Lines().rowCount(), 2);
    // The new poll is appended after the old one and becomes the selected line.
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{1});
    const CRecord stored = StoredRow(u"votes", 2);
    EXPECT_EQ(stored.GetString(u"name"), u"最喜欢的歌");
    // Multiple choice and anonymous give 1 + 4 = 5.
    EXPECT_EQ(stored.GetInt(u"flag"), 5);
    EXPECT_EQ(stored.GetInt(u"enable"), 1);
    CRecord recent;
    // The server compares the start time with its own clock, so a difference between its time and
    // the test machine's can't matter. Up to a minute of delay is accepted.
    CDbResult result = Db().Query(
        u"select abs(timestampdiff(second, starttime, now())) < 60 as v from votes "
        u"where id=2");
    ASSERT_TRUE(result.FillNext(recent));
    EXPECT_EQ(recent.GetInt(u"v"), 1);
    result.Release();
    // Stops before the fifth column, because the start date depends on the day the test runs.
    EXPECT_EQ(Line(view_->List(), 1).mid(0, 4), (QStringList{"最喜欢的歌", "√", "√", "启用"}));
}

TEST_F(PollViewTest, EditingAPollKeepsItsStartTimeAndOtherFlagBits) {
    // 7 sets bits 0, 1 and 2. Choosing single clears bit 0 alone, giving 6: bit 1 has no control
    // in the editor and has to survive the save.
    const int id = AddPoll(u"七", 7, 1);
    OpenView();
    view_->List()->SelectRow(0);
    WaitForFill(view_);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, CPollDlg::kNameId)->text(), QStringLiteral("七"));
        EXPECT_TRUE(Checked(dialog, CPollDlg::kMultipleChoiceId));
        EXPECT_TRUE(Checked(dialog, CPollDlg::kAnonymousId));
        EXPECT_TRUE(Checked(dialog, CPollDlg::kEnabledId));
        Check(dialog, CPollDlg::kSingleChoiceId, true);
        Check(dialog, CPollDlg::kEnabledId, false);
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1006);
    const CRecord stored = StoredRow(u"votes", id);
    EXPECT_EQ(stored.GetInt(u"flag"), 6);
    EXPECT_EQ(stored.GetInt(u"enable"), 0);
    EXPECT_EQ(stored.GetString(u"starttime"), u"2008-03-01 09:30:00");
    EXPECT_EQ(Line(view_->List(), 0), (QStringList{"七", "×", "√", "禁用", "2008-03-01"}));
    // The switch follows the rewritten line.
    EXPECT_EQ(SwitchLabel(), QStringLiteral("启用投票"));

    // Activating a line edits too; Cancel writes nothing.
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CPollDlg::kNameId, QStringLiteral("不保存"));
        ClickEnabled(&dialog, 2);
    });
    // Emits the list's signal directly in place of a double click or Enter. The editor script
    // above has to be queued first here too.
    emit view_->List()->RowActivated(0);
    EXPECT_EQ(StoredRow(u"votes", id).GetString(u"name"), u"七");
}

TEST_F(PollViewTest, ARejectedPollSaveWarnsAndKeepsTheEditorOpen) {
    OpenView();
    CModalRunner::Then([](QDialog& dialog) {
        // 300 characters are more than the name column takes, so the failure comes from the
        // database on saving.
        SetText(&dialog, CPollDlg::kNameId, QString(300, QChar(u'长')));
        ClickEnabled(&dialog, 1);
        // These checks run inside the script because the editor must be seen still open after the
        // failed save. The Cancel at the end then closes it and lets the opening click return.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text,
                  QStringLiteral("更新投票信息失败！请检查数据后重试。"));
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
        ClickEnabled(&dialog, 2);
    });
    ClickEnabled(view_, 1005);
    EXPECT_EQ(view_->List()->Lines().rowCount(), 0);
    EXPECT_EQ(CountRows(u"votes"), 0);
}

TEST_F(PollViewTest, CopyingTheAddressPutsThePollPageOnTheClipboard) {
    // Eleven polls come first so that the next one gets number 12, and the address is tested with
    // a number of two digits. The assertion on the id guards the literal 12 in the expected
    // address.
    for (int i = 1; i < 12; ++i) {
        AddPoll(u"p", 0, 1);
    }
    const int id = AddPoll(u"十二", 0, 1);
    ASSERT_EQ(id, 12);
    const std::u16string server = CDbSession::ServerName();
    const QString address =
        QStringLiteral("http://%1/quelmar/vote/iframe.php?voteid=12").arg(ToQString(server));

    CPollDlg dialog(id);
    dialog.show();
    // A known text beforehand shows that the address really was put there by the click.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ClickEnabled(&dialog, CPollDlg::kCopyAddressId);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("已经将本投票地址拷贝到剪贴板中：\r\n") + address);
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // A poll that was never saved has no number yet: refused, the clipboard and the table are
    // left alone.
    CMessageScript::Shown().clear();
    CPollDlg fresh(0);
    fresh.show();
    SetText(&fresh, CPollDlg::kNameId, QStringLiteral("未保存"));
    ClickEnabled(&fresh, CPollDlg::kCopyAddressId);
    // Still the address from the first dialog: the refused copy has written nothing over it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("该投票还没有保存，没有编号，无法拷贝地址。请先保存投票。"));
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(CountRows(u"votes"), 12);
}

// The value tells a poll's options apart: one another option of the same poll has is refused
// naming the field and that option, for a new option and for a changed one; other polls' values
// and a value left as stored do not count.
TEST_F(PollViewTest, AnOptionValueAnotherOptionOfThePollHasIsRefused) {
    const int poll = AddPoll(u"投票", 0, 1);
    const int other_poll = AddPoll(u"别的", 0, 1);
    AddOption(poll, u"甲", 1, 0);
    const int second = AddOption(poll, u"乙", 2, 0);
    AddOption(other_poll, u"丙", 3, 0);
    struct Case {
        int option;  // 0: a new one
        QString value;
        QString taken_by;  // empty: stored
    };
    // The order matters. Value 2 is tried for a new option while the second option still holds it;
    // the last case moves that option to 4. Value 3 is taken only in the other poll, so it is
    // accepted, and saving 2 again shows that an option doesn't collide with itself.
    const Case cases[] = {
        {0, "1", "甲"}, {0, "2", "乙"},    {second, "1", "甲"},
        {0, "3", {}},   {second, "2", {}}, {second, "4", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value.toStdString() + " " + std::to_string(test.option));
        CMessageScript::Shown().clear();
        const int rows = CountRows(u"votesubitems");
        CPollOptionDlg dialog(test.option, poll);
        // An existing option keeps the name loaded from its row; a new one needs a name of its
        // own.
        if (test.option == 0) {
            SetText(&dialog, CPollOptionDlg::kNameId, QStringLiteral("新"));
        }
        SetText(&dialog, CPollOptionDlg::kValueId, test.value);
        // Called directly, with the dialog never shown, so no modal script is needed and the
        // outcome is read from result().
        dialog.accept();
        const bool stored = test.taken_by.isEmpty();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, stored);
        EXPECT_EQ(Messages(), stored
                                  ? QStringList{}
                                  : QStringList{WithValues(ResourceText(3010),
                                                           {"选项值", test.value, test.taken_by})});
        if (!stored) {
            // For a window that isn't shown, focusWidget() still returns the child that last asked
            // for focus, so this works without an active window.
            EXPECT_EQ(dialog.focusWidget(), FindControl(&dialog, CPollOptionDlg::kValueId));
        }
        // A stored change to an existing option leaves the row count alone; just an accepted new
        // option adds one.
        EXPECT_EQ(CountRows(u"votesubitems"), rows + (stored && test.option == 0 ? 1 : 0));
        if (stored && test.option == 0) {
            // Added for this case only.
            ASSERT_TRUE(Db().Execute(
                SqlFormat(u"delete from votesubitems where id=%d", {std::int64_t{dialog.Key()}})));
        }
    }
    // The value from the last case, 4, is what remains after the two earlier edits of this option:
    // a refused 1 and an unchanged 2.
    EXPECT_EQ(StoredRow(u"votesubitems", second).GetInt(u"subitemvalue"), 4);
}

TEST_F(PollViewTest, OptionsAreAddedEditedAndDeletedUnderTheSelectedPoll) {
    AddPoll(u"别的", 0, 1);
    const int poll = AddPoll(u"投票", 0, 1);
    const int kept = AddOption(poll, u"原有", 4, 99);
    OpenView();
    view_->List()->SelectRow(1);
    WaitForFill(view_);

    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("投票选项信息"));
        SetText(&dialog, CPollOptionDlg::kNameId, QStringLiteral("新选项"));
        // The value edit takes digits only; left empty it is stored as 0.
        auto* value = FindControl<QLineEdit>(&dialog, CPollOptionDlg::kValueId);
        QTest::keyClicks(value, QStringLiteral("a-"));
        EXPECT_EQ(value->text(), QString());
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CPollView::kNewOptionId);
    ASSERT_EQ(view_->Options()->Lines().rowCount(), 2);
    // The new option goes to the end even though its value 0 is lower than the 4 above it: the
    // view doesn't sort by value.
    EXPECT_EQ(view_->Options()->SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(Line(view_->Options(), 1), (QStringList{"新选项", "0", "0"}));
    // The line's item data carries the option's id, which leads to the stored row without assuming
    // a number.
    const int added = static_cast<int>(view_->Options()->Lines().ItemData(1));
    CRecord stored = StoredRow(u"votesubitems", added);
    EXPECT_EQ(stored.GetInt(u"voteid"), poll);
    EXPECT_EQ(stored.GetInt(u"subitemvalue"), 0);
    EXPECT_EQ(stored.GetInt(u"votenum"), 0);

    // Editing keeps the vote count and the poll.
    view_->Options()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, CPollOptionDlg::kNameId)->text(),
                  QStringLiteral("原有"));
        auto* value = FindControl<QLineEdit>(&dialog, CPollOptionDlg::kValueId);
        EXPECT_EQ(value->text(), QStringLiteral("4"));
        // Emptied first, as typing would otherwise add to the loaded 4. Of the three keys typed,
        // the x is dropped and 12 remains.
        value->clear();
        QTest::keyClicks(value, QStringLiteral("1x2"));
        EXPECT_EQ(value->text(), QStringLiteral("12"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CPollView::kEditOptionId);
    EXPECT_EQ(Line(view_->Options(), 0), (QStringList{"原有", "12", "99"}));
    stored = StoredRow(u"votesubitems", kept);
    EXPECT_EQ(stored.GetInt(u"votenum"), 99);
    EXPECT_EQ(stored.GetInt(u"voteid"), poll);

    // Delete asks with the option's text; No keeps it, Yes removes it.
    view_->Options()->SelectRow(0);
    // No answer is queued for this first question, and the option stays. Yes has to be queued
    // before the second click, because the box is answered while that click is running.
    ClickEnabled(view_, CPollView::kDeleteOptionId);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除投票选项：原有 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(CountRows(u"votesubitems"), 2);
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(view_, CPollView::kDeleteOptionId);
    EXPECT_EQ(Column(view_->Options(), 0), QStringList{"新选项"});
    EXPECT_EQ(CountRows(u"votesubitems"), 1);
}

TEST_F(PollViewTest, AnOptionEditorFollowsTheOptionsOwnPollAndWarnsOnRejection) {
    const int poll = AddPoll(u"投票", 0, 1);
    const int other = AddPoll(u"另一个", 0, 1);
    const int option = AddOption(poll, u"选项", 1, 5);

    // The poll passed in deliberately differs from the option's own. For an existing option the
    // stored voteid wins; otherwise saving would move the option to the other poll.
    CPollOptionDlg dialog(option, other);
    EXPECT_EQ(dialog.PollId(), poll);
    dialog.show();
    SetText(&dialog, CPollOptionDlg::kNameId, QString(300, QChar(u'长')));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("更新投票选项信息失败！请检查数据后重试。"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);

    // The same dialog is used again after the failure, showing that a rejected save leaves it able
    // to store corrected data.
    SetText(&dialog, CPollOptionDlg::kNameId, QStringLiteral("改名"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CRecord stored = StoredRow(u"votesubitems", option);
    EXPECT_EQ(stored.GetString(u"name"), u"改名");
    EXPECT_EQ(stored.GetInt(u"voteid"), poll);
    EXPECT_EQ(stored.GetInt(u"votenum"), 5);
}

}  // namespace
