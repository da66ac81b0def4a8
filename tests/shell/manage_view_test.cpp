/*
 * Works a CProbeView, a small list form over one database table, through its buttons, keys and
 * mouse, and checks the same action on several sides: the lines shown, the rows on the server and
 * the messages raised. Three rows are inserted before the form starts, so their keys 1, 2 and 3
 * follow the insertion order. A click runs the whole action at once, so answers for CMessageScript
 * and handlers for CModalRunner have to be in place before it. Two tests use CListModel alone,
 * without the form. Some tests drop or rename the table to make the server refuse a statement.
 */
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "data/utf.h"
#include "probe_view.h"
#include "shell/control_id.h"
#include "shell/qt_text.h"
#include "shell_test.h"

namespace {

// Each test gets its own form over three fresh rows: beta, Alpha and gamma, neither in
// alphabetical order nor alike in case.
class ManageViewTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) {
            AddProbe(name);
        }
        // Start reads the rows, so it comes after they have been inserted; otherwise the list
        // would open empty.
        view_.Start();
        view_.show();
    }

    // The first column from top to bottom as the list has it now, so the result follows sorting
    // and deleting.
    QStringList Names() const { return Column(view_.List(), 0); }

    void Click(int id) { WidgetTestHelpers::Click(&view_, id); }

    // Built together with the fixture and therefore before SetUp runs, which is why loading is
    // left to Start.
    CProbeView view_;
};

TEST_F(ManageViewTest, RefreshListsRowsInServerOrderWithTheirKeys) {
    EXPECT_EQ(Names(), (QStringList{"beta", "Alpha", "gamma"}));
    EXPECT_EQ(view_.List()->Lines().ItemData(2), 3);
    AddProbe(u"delta");
    Click(1009);
    EXPECT_EQ(Names().size(), 4);
    // One refresh came from Start and one from the button.
    EXPECT_EQ(view_.refreshes, 2);
}

// A second sort on the same column turns the direction round, and the result must be the exact
// reverse of the first.
TEST_F(ManageViewTest, SortingByAHeaderTwiceReverses) {
    view_.List()->Lines().SortByColumn(0);
    const QStringList ascending = Names();
    EXPECT_EQ(ascending.indexOf("Alpha") < ascending.indexOf("beta"), true);
    EXPECT_EQ(ascending.indexOf("beta") < ascending.indexOf("gamma"), true);
    view_.List()->Lines().SortByColumn(0);
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Names(), reversed);
    EXPECT_EQ(view_.List()->Lines().SortDirection(), Qt::DescendingOrder);
    // Keys travel with their lines.
    EXPECT_EQ(view_.List()->Lines().ItemData(static_cast<int>(reversed.indexOf("gamma"))), 3);
}

TEST_F(ManageViewTest, SortingComparesOnlyTheFirst31Characters) {
    CListModel model;
    model.SetColumns({"a"});
    // Fills the compared range exactly, so the b and a that follow are character 32. A full
    // comparison would put key 2 before key 1.
    const QString prefix(31, QChar('x'));
    model.AppendRow({prefix + "b"}, 1);
    model.AppendRow({prefix + "a"}, 2);
    model.AppendRow({"a"}, 3);
    model.SortByColumn(0);
    // Equal prefixes keep their order: the stable sort leaves 1 before 2.
    EXPECT_EQ(model.ItemData(0), 3);
    EXPECT_EQ(model.ItemData(1), 1);
    EXPECT_EQ(model.ItemData(2), 2);
}

TEST_F(ManageViewTest, LinesGiveBackEveryCellAsItWasWhateverItHolds) {
    // Awkward contents on purpose: line breaks, empty cells, the control character U+001F, a
    // character outside the basic plane and full-width letters. A model that joined cells with a
    // separator could split them wrongly when reading back.
    const QStringList cases[] = {
        {"Zavu 新歌", "", "a\nb\r\nc"},
        {"", "", ""},
        {QString::fromUtf16(u"\u00a0\U0001F3A4"), QString::fromUtf16(u"全\u001f角"), "x"},
        {QString::fromUtf16(u"\u001f"), "", QString::fromUtf16(u"ＺＡＶＵ")},
    };
    CListModel model;
    model.SetColumns({"a", "b", "c"});
    for (const QStringList& cells : cases) {
        model.AppendRow(cells, model.rowCount() + 1);
    }
    model.BeginAppend();
    // AppendRow returns the index the line will have, here 4, although the model still counts four
    // lines until EndAppend.
    const int held = model.AppendRow(cases[0], 99);
    EXPECT_EQ(model.rowCount(), 4);  // held back until EndAppend
    model.EndAppend();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.ItemData(held), 99);
    const auto cells_of = [&model](int row) {
        return QStringList{model.Cell(row, 0), model.Cell(row, 1), model.Cell(row, 2)};
    };
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cells_of(row), cases[row]) << row;
        // Column 3 lies past the last of the three columns and reads as empty text.
        EXPECT_EQ(model.Cell(row, 3), QString()) << row;
    }
    // Filters find text within a cell, folded, and never across two cells.
    EXPECT_TRUE(model.LineContains(0, QStringLiteral("zavu")));
    // Folding covers width as well as case: the line holds full-width capitals and is found by
    // plain small letters.
    EXPECT_TRUE(model.LineContains(3, QStringLiteral("zavu")));
    // The first cell ends with 歌, the second is empty and the third starts with a, so the text
    // would be found if the cells were searched as one string.
    EXPECT_FALSE(model.LineContains(0, QStringLiteral("歌a")));
    EXPECT_TRUE(model.LineContains(2, QString::fromUtf16(u"\U0001F3A4")));
    // Changing one cell keeps the others and the tick; sorting carries the cells along.
    model.SetChecked(2, true);
    model.SetCell(2, 1, QStringLiteral("新"));
    EXPECT_EQ(cells_of(2), (QStringList{cases[2][0], "新", "x"}));
    EXPECT_TRUE(model.IsChecked(2));
    model.SetCells(3, {"only"});
    // A shorter list of cells blanks the remaining ones; the old third cell does not survive.
    EXPECT_EQ(cells_of(3), (QStringList{"only", "", ""}));
    model.SortByColumn(2);
    // Sorting has moved the lines, so they are looked up by key from here on.
    const int moved = model.FindItemData(4);
    EXPECT_EQ(model.Cell(moved, 0), QStringLiteral("only"));
    EXPECT_EQ(cells_of(model.FindItemData(1)), cases[0]);
}

// Covers two failures with different texts: a refused statement gives 301, an unreachable server
// 300. Both must appear as a message and stay in the list as a notice.
TEST_F(ManageViewTest, AFailedLoadSaysSoInsteadOfShowingAnEmptyList) {
    // The rows cannot be read (the server refuses the statement): an empty list would look real.
    ASSERT_TRUE(CDbSession::Current().Execute(u"drop table probe"));
    Click(1009);
    EXPECT_EQ(Names().size(), 0);
    EXPECT_EQ(Messages(), QStringList{ResourceText(301)});
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    // The list itself says why it is empty, after the message is gone.
    EXPECT_EQ(view_.List()->Notice(), ResourceText(301));

    // The server cannot be reached at all.
    CMessageScript::Shown().clear();
    const std::u16string server = CDbSession::ServerName();
    const int port = CDbSession::Port();
    // Drops the open connection, so that the next refresh has to connect to the server set after
    // it.
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    Click(1009);
    EXPECT_EQ(Names().size(), 0);
    EXPECT_EQ(Messages(), QStringList{ResourceText(300)});
    EXPECT_EQ(view_.List()->Notice(), ResourceText(300));

    // Back again: the list is read and says nothing more.
    CDbSession::Reset();
    CDbSession::SetServer(server, port);
    // The table was dropped at the start of the test and has to be created again before it can be
    // read.
    ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    AddProbe(u"back");
    Click(1009);
    EXPECT_EQ(Names(), QStringList{"back"});
    EXPECT_EQ(view_.List()->Notice(), QString());
}

TEST_F(ManageViewTest, MessageBoxesShowNamesWithMarkupAsTheyWereTyped) {
    const QString name = QStringLiteral("<b>粗体</b><a href=\"http://x\">链接</a>");
    const auto box =
        BuildMessageBox(&view_, {name, MessageButtons::kYesNo, MessageIcon::kQuestion, {}});
    // By default Qt guesses whether a message text is rich text, and this name would then be shown
    // in bold with a link.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), name);
    EXPECT_EQ(box->windowTitle(), ResourceText(128));
}

TEST_F(ManageViewTest, DeleteWithNothingSelectedDoesNothing) {
    // No answer is supplied: the click must end before any question is asked.
    Click(1007);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Names().size(), 3);
}

// The same delete is tried twice, first refused and then agreed, to show that the answer alone
// decides.
TEST_F(ManageViewTest, DeleteAsksWithTheRowTextAndRemovesOnlyOnYes) {
    view_.List()->SelectRow(1);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除用户：Alpha 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    // Enter (or Esc) at the real question deletes nothing.
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0]), MessageAnswer::kNo);
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0], true), MessageAnswer::kNo);
    EXPECT_EQ(Names().size(), 3);

    CMessageScript::Answer(MessageAnswer::kYes);
    Click(1007);
    EXPECT_EQ(Names(), (QStringList{"beta", "gamma"}));
    CProbeRecord gone(2);
    // Alpha was inserted second and so has key 2. Failing to load it shows that the row is gone
    // from the server and not just from the list.
    EXPECT_FALSE(CDbSession::Current().LoadRecord(gone));
}

TEST_F(ManageViewTest, ShiftAndCtrlSelectSeveralLinesWhichCopyAndDeleteTogether) {
    CReportList* list = view_.List();
    const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        // Clicks go to the viewport, where Qt item views take their mouse events, at the middle of
        // the line's cell.
        const QRect cell = list->visualRect(list->IndexOfLine(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 1, 2}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 2}));
    // Copied text has a tab between cells and a line break after each line. The second column is
    // empty, so a tab stands right before the break.
    EXPECT_EQ(list->SelectedText(), QStringLiteral("beta\t\ngamma\t\n"));

    // One question names every line that would go; No leaves them all.
    click(1, Qt::ControlModifier);
    Click(1007);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0],
              QStringLiteral("您确认要删除选中的3项吗？\r\n“beta”\n“Alpha”\n“gamma”"));
    EXPECT_EQ(Names().size(), 3);

    CMessageScript::Shown().clear();
    list->SelectRow(0);
    // The second argument adds the line to the selection instead of replacing it.
    list->SelectRow(2, true);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(1007);
    EXPECT_EQ(Messages(), QStringList{"您确认要删除选中的2项吗？\r\n“beta”\n“gamma”"});
    EXPECT_EQ(Names(), QStringList{"Alpha"});
    CProbeRecord gone(3);
    EXPECT_FALSE(CDbSession::Current().LoadRecord(gone));
}

// Ticks take precedence over the selection, but just for lines the filter shows. When no line is
// ticked, delete falls back to the selected ones.
TEST_F(ManageViewTest, TickedLinesAreWhatADeleteActsOnAndAreNamed) {
    CReportList* list = view_.List();
    list->SetCheckable(true);
    list->Lines().SetChecked(1, true);
    list->Lines().SetChecked(2, true);
    // A ticked line the filter hides takes no part.
    view_.FilterBox()->setText(QStringLiteral("a"));
    ASSERT_EQ(list->ShownCount(), 3);
    // The letter a occurs in all three names, while Al leaves just Alpha. Gamma stays ticked but
    // hidden, so the question counts one line.
    view_.FilterBox()->setText(QStringLiteral("Al"));
    list->SelectRow(1);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(1007);
    EXPECT_EQ(Messages(), QStringList{"您确认要删除勾选的1项吗？\r\n“Alpha”"});
    view_.FilterBox()->clear();
    EXPECT_EQ(Names(), (QStringList{"beta", "gamma"}));

    // Without ticks the selection is offered instead of refused.
    list->Lines().SetChecked(1, false);
    CMessageScript::Shown().clear();
    list->SelectRow(0);
    Click(1007);
    EXPECT_EQ(Messages(), QStringList{"您确认要删除用户：beta 吗？"});
}

// Three rows from the fixture and twelve new ones make 15. Ten are named, beta, Alpha, gamma and
// p0 to p6, and the other five are counted.
TEST_F(ManageViewTest, ALongDeleteQuestionNamesTenLinesAndCountsTheRest) {
    for (int i = 0; i < 12; ++i) {
        AddProbe(u"p" + IntToText(i));
    }
    Click(1009);
    view_.List()->selectAll();
    Click(1007);
    ASSERT_EQ(Messages().size(), 1);
    const QStringList lines = Messages()[0].split(QLatin1Char('\n'));
    // One line for the question, ten for names and one for the rest. The first keeps its carriage
    // return, because the text is split at the line feed alone.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("您确认要删除选中的15项吗？\r"));
    EXPECT_EQ(lines[1], QStringLiteral("“beta”"));
    EXPECT_EQ(lines[10], QStringLiteral("“p6”"));
    EXPECT_EQ(lines[11], QStringLiteral("……以及另外5项"));
}

TEST_F(ManageViewTest, ButtonsHaveAltLetters) {
    const auto text = [this](int id) { return FindControl<QPushButton>(&view_, id)->text(); };
    EXPECT_EQ(text(1005), QStringLiteral("增加(&N)"));
    EXPECT_EQ(text(1006), QStringLiteral("编辑(&E)"));
    EXPECT_EQ(text(1007), QStringLiteral("删除(&D)"));
    EXPECT_EQ(text(1009), QStringLiteral("刷新(&R)"));
    EXPECT_EQ(text(1047), QStringLiteral("关闭(&C)"));
    // Qt binds each to Alt and its letter.
    EXPECT_EQ(QKeySequence::mnemonic(text(1007)), QKeySequence(Qt::ALT | Qt::Key_D));
    EXPECT_EQ(QKeySequence::mnemonic(text(1005)), QKeySequence(Qt::ALT | Qt::Key_N));
}

TEST_F(ManageViewTest, ARejectedDeleteKeepsTheLine) {
    view_.List()->SelectRow(0);
    // Without the table the delete statement fails although the user agreed, and a line must not
    // disappear while its row could not be deleted.
    ASSERT_TRUE(CDbSession::Current().Execute(u"drop table probe"));
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(1007);
    EXPECT_EQ(Names().size(), 3);
}

// Aaron would sort before all the others, so finding it last shows that a new line is appended and
// not sorted in, where the user might lose sight of it.
TEST_F(ManageViewTest, ANewRowGoesToTheEndSelectedEvenInASortedList) {
    view_.List()->Lines().SortByColumn(0);
    CModalRunner::Then([](QDialog& dialog) {
        FindControl<QLineEdit>(&dialog, 1002)->setText(QStringLiteral("Aaron"));
        dialog.accept();
    });
    Click(1005);
    const QStringList names = Names();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.last(), QStringLiteral("Aaron"));
    EXPECT_EQ(view_.List()->SelectedRows(), std::vector<int>{3});
    // Key 4 follows the three rows of the fixture and has come back from the insert into the new
    // line.
    EXPECT_EQ(view_.List()->Lines().ItemData(3), 4);
}

TEST_F(ManageViewTest, EditRewritesTheSameLineAndCancelChangesNothing) {
    view_.List()->SelectRow(2);
    CModalRunner::Then([](QDialog& dialog) {
        auto* name = FindControl<QLineEdit>(&dialog, 1002);
        EXPECT_EQ(name->text(), QStringLiteral("gamma"));
        // A quote and a backslash both have a meaning in an SQL string, so they return unchanged
        // only if they are escaped on the way out.
        name->setText(QStringLiteral("Gamma'\\"));
        dialog.accept();
    });
    Click(1006);
    // The edited line keeps its place at the end, and the other two are untouched.
    EXPECT_EQ(Names(), (QStringList{"beta", "Alpha", "Gamma'\\"}));

    CModalRunner::Then([](QDialog& dialog) { dialog.reject(); });
    Click(1006);
    EXPECT_EQ(Names()[2], QStringLiteral("Gamma'\\"));

    // Edit with nothing selected opens nothing (the script would count an unexpected dialog).
    view_.List()->clearSelection();
    Click(1006);
}

TEST_F(ManageViewTest, ARejectedSaveKeepsTheEditorOpenWithItsMessage) {
    // Renamed instead of dropped, so that the table can be brought back with its rows for the last
    // check.
    ASSERT_TRUE(CDbSession::Current().Execute(u"rename table probe to probe_away"));
    CModalRunner::Then([](QDialog& dialog) {
        FindControl<QLineEdit>(&dialog, 1002)->setText(QStringLiteral("far too long"));
        dialog.accept();
        // The refused save happens inside accept: the dialog stays open with what was typed, and
        // the handler has to reject it to let the modal run end.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        dialog.reject();
    });
    Click(1005);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(Names().size(), 3);
    ASSERT_TRUE(CDbSession::Current().Execute(u"rename table probe_away to probe"));
    // A fourth row would have been given key 4; it cannot be loaded, so the failed save left
    // nothing behind.
    CProbeRecord none(4);
    EXPECT_FALSE(CDbSession::Current().LoadRecord(none));
}

TEST_F(ManageViewTest, TheFormShrinksAsFarAsItsControlsLetItAndControlsFollowItsEdges) {
    const QSize first = view_.size();
    auto* close = FindControl<QPushButton>(&view_, 1047);
    auto* add = FindControl<QPushButton>(&view_, 1005);
    auto* refresh = FindControl<QPushButton>(&view_, 1009);
    auto* remove = FindControl<QPushButton>(&view_, 1007);
    // Smaller than the controls allow, so Qt holds the form at its minimum size, which is then
    // read back as the least size.
    view_.resize(10, 10);
    const QSize least = view_.size();
    EXPECT_LT(least.width(), first.width());
    EXPECT_LT(least.height(), first.height());
    // At its smallest the bottom row still stands apart, and the list keeps a few lines.
    EXPECT_LT(remove->geometry().right(), refresh->geometry().left());
    EXPECT_FALSE(view_.List()->geometry().intersects(add->geometry()));
    EXPECT_GE(view_.List()->height(), 72);
    EXPECT_TRUE(view_.rect().contains(close->geometry()));
    // Back to the opening size, so that the movements measured below start from a known layout.
    view_.resize(first);

    const QPoint close_at = close->pos();
    const QPoint add_at = add->pos();
    const QSize list_size = view_.List()->size();
    view_.resize(first.width() + 40, first.height() + 30);
    // The form grows by 40 and 30. The close button follows the right and bottom edges, the add
    // button the bottom edge alone, and the list takes up the whole gain in both directions.
    EXPECT_EQ(close->pos(), close_at + QPoint(40, 30));
    EXPECT_EQ(add->pos(), add_at + QPoint(0, 30));
    EXPECT_EQ(view_.List()->size(), list_size + QSize(40, 30));
}

}  // namespace
