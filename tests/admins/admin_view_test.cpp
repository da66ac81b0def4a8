/*
 * Drives the administrator list and its dialogs as a user would, by filling controls and clicking
 * buttons by id, then compares the list, the messages and the database rows. Tests add rows before
 * opening the view, because the view reads them when it opens. Answers to message boxes and steps
 * for modal dialogs are set up before the click that needs them. The password dialog is also built
 * directly, without the view, to go through its refusals one by one.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "admin_gui_test.h"
#include "admins/admin_dlg.h"
#include "admins/admin_view.h"
#include "admins/password_dlg.h"
#include "data/column_lengths.h"
#include "shell/qt_text.h"

namespace {

// Holds the view under test and short helpers for its list. The view is opened by each test
// itself, not in SetUp, so that the test can fill the table first.
class AdminViewTest : public AdminGuiTest {
  protected:
    void OpenView() {
        view_ = Open<CAdminView>(CAdminView::kCommand);
        // ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(view_ != nullptr);
    }
    QStringList Names() const { return Column(view_->List(), 0); }
    std::vector<int> Selected() const { return view_->List()->SelectedRows(); }
    // Types the text and presses the search button. A hit is added to the selection, so successive
    // searches in one test build on each other.
    void SearchFor(const QString& text) {
        SetText(view_.get(), CAdminView::kSearchTextId, text);
        Click(view_.get(), CAdminView::kSearchId);
    }

    std::unique_ptr<CAdminView> view_;
};

TEST_F(AdminViewTest, ListsEveryAdministratorWithSexAndForumName) {
    // Member 7 is the one the first administrator links to. The third links to 99, which does not
    // exist, and must still be listed, with an empty forum name.
    AddMember(7, u"论坛老猫", u"cat@bbs.example");
    AddUser({.name = u"zavu", .email = u"zavu@example.com", .forum_uid = 7});
    AddUser({.name = u"小雨", .sex = u"F"});
    AddUser({.name = u"odd", .sex = u"x", .forum_uid = 99});
    OpenView();

    EXPECT_EQ(view_->Title(), QStringLiteral("用户管理"));
    EXPECT_EQ(Titles(view_->List()),
              (QStringList{"姓名", "注册日期", "性别", "邮件", "论坛用户名"}));
    EXPECT_EQ(Line(view_->List(), 0),
              (QStringList{"zavu", "2008-03-01 10:20:30", "男", "zavu@example.com", "论坛老猫"}));
    // mid(2, 1) cuts out the sex cell alone, the third of the five columns.
    EXPECT_EQ(Line(view_->List(), 1).mid(2, 1), QStringList{"女"});
    // Any sex other than "F" shows as male; a link to no member shows no name.
    EXPECT_EQ(Line(view_->List(), 2), (QStringList{"odd", "2008-03-01 10:20:30", "男", "", ""}));

    // Every button is enabled, whatever is selected.
    for (const int id : {1004, 1005, 1006, 1007, 1008, 1009, 1047}) {
        EXPECT_TRUE(Enabled(view_.get(), id)) << id;
    }
}

TEST_F(AdminViewTest, SearchPrefersTheWholeNameIgnoringCaseThenTheFirstPrefix) {
    for (const char16_t* name : {u"Bobby", u"alice", u"BOB", u"Alicia", u"carol"}) {
        AddUser({.name = name});
    }
    OpenView();
    // Search adds to the selection, so a line selected beforehand would show up in the results
    // below.
    view_->List()->clearSelection();

    SearchFor("bob");
    EXPECT_EQ(Selected(), std::vector<int>{2});
    // The first name that begins with the text; the line found before stays selected.
    SearchFor("ALI");
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    SearchFor("aliCIA");
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    // Nothing found: nothing changes.
    SearchFor("dave");
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
}

TEST_F(AdminViewTest, NewAdministratorGetsAutomaticColourAndTheLocalAddress) {
    AddUser({.name = u"zavu"});
    OpenView();
    // The steps are registered before the click that opens the dialog, since that click does not
    // return until the modal dialog has closed.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户信息"));
        for (const int id : {CAdminDlg::kRegipId, CAdminDlg::kRegipLabelId, CAdminDlg::kRegtimeId,
                             CAdminDlg::kRegtimeLabelId}) {
            // A new administrator has no registration address or date yet, so those fields and
            // their labels are hidden.
            EXPECT_TRUE(FindControl(&dialog, id)->isHidden()) << id;
        }
        EXPECT_FALSE(FindControl(&dialog, CAdminDlg::kEmailId)->isHidden());
        SetText(&dialog, CAdminDlg::kNameId, QStringLiteral("新管理员"));
        SetText(&dialog, CAdminDlg::kEmailId, QStringLiteral("new@example.com"));
        // No sex is assumed: saving without a choice says so and stores nothing.
        auto* sex = FindControl<QComboBox>(&dialog, CAdminDlg::kSexId);
        // An index of -1 is how QComboBox reports that nothing is chosen.
        EXPECT_EQ(sex->currentIndex(), -1);
        Click(&dialog, 1);
        EXPECT_EQ(Messages(), QStringList{"请选择“性别”后再保存。"});
        // The refused save puts the focus on the field that needs an answer and keeps the dialog
        // open, which lets the steps go on and save a second time.
        EXPECT_EQ(dialog.focusWidget(), sex);
        // Only the administrator added at the start is in the table; the refused save inserted
        // nothing.
        EXPECT_EQ(Count(u"users"), 1);
        Choose(&dialog, CAdminDlg::kSexId, 0);
        Click(&dialog, 1);
    });
    Click(view_.get(), 1005);

    ASSERT_EQ(Names(), (QStringList{"zavu", "新管理员"}));
    // The new line is appended and becomes the only selected one.
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // Each line carries its record's id as item data, which leads from a line in the list to its
    // row in the database.
    const int id = static_cast<int>(view_->List()->Lines().ItemData(1));
    // The automatic colour is 0xFF000000, stored as a signed number.
    EXPECT_EQ(UserColumn(id, u"color"), u"-16777216");
    EXPECT_EQ(UserColumn(id, u"regip"), u"127.0.0.1");
    EXPECT_EQ(UserColumn(id, u"sex"), u"M");
    EXPECT_EQ(UserColumn(id, u"power"), u"0");
    EXPECT_EQ(UserColumn(id, u"forum_uid"), u"0");
    EXPECT_EQ(UserColumn(id, u"email"), u"new@example.com");
    EXPECT_FALSE(view_->List()->Lines().Cell(1, 1).isEmpty()) << "regtime set by the server";
}

TEST_F(AdminViewTest, EditingRewritesTheLineAndActivationEditsTheActivatedLine) {
    AddUser({.name = u"first"});
    AddUser({.name = u"second"});
    OpenView();
    view_->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CAdminDlg::kNameId), QStringLiteral("second"));
        SetText(&dialog, CAdminDlg::kNameId, QStringLiteral("Second"));
        Click(&dialog, 1);
    });
    // The activated line is edited, not the first selected one.
    emit view_->List()->RowActivated(1);
    // The edited line is rewritten in place: the order and the number of lines stay as they were.
    EXPECT_EQ(Names(), (QStringList{"first", "Second"}));
    EXPECT_EQ(UserColumn(static_cast<int>(view_->List()->Lines().ItemData(1)), u"name"), u"Second");

    // The edit button takes the first selected line.
    view_->List()->SelectRow(1);
    view_->List()->SelectRow(0, true);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CAdminDlg::kNameId), QStringLiteral("first"));
        Click(&dialog, 2);
    });
    Click(view_.get(), 1006);

    // Edit with nothing selected opens nothing.
    view_->List()->clearSelection();
    Click(view_.get(), 1006);
}

// Asks three times: for one name answered no, for two names answered no, and for the same two
// answered yes. Only the last answer may remove anything.
TEST_F(AdminViewTest, DeleteAsksWithTheNamesAndRemovesEverySelectedLine) {
    AddUser({.name = u"keep"});
    const int gone = AddUser({.name = u"gone"});
    const int also = AddUser({.name = u"also selected"});
    OpenView();
    SelectLine(view_->List(), "gone");
    // The answer has to be in place before the click, because the question appears while the click
    // is being handled.
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_.get(), 1007);
    SelectLine(view_->List(), "also selected", true);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_.get(), 1007);
    // Both refusals left the list complete.
    EXPECT_EQ(Names().size(), 3);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_.get(), 1007);
    EXPECT_EQ(Names(), QStringList{"keep"});
    EXPECT_EQ(Count(u"users"), 1);
    // UserColumn gives empty text for a row that is gone, so both deleted ids are checked in the
    // database as well as in the list.
    EXPECT_EQ(UserColumn(gone, u"name"), u"");
    EXPECT_EQ(UserColumn(also, u"name"), u"");

    // Fatal, because the lines below index into the messages and need them to be there.
    ASSERT_EQ(CMessageScript::Shown().size(), 3);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除用户：gone 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[1].text,
              QStringLiteral("您确认要删除选中的2项吗？\r\n“gone”\n“also selected”"));
    EXPECT_EQ(CMessageScript::Shown()[1].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[1].icon, MessageIcon::kQuestion);
}

// Resetting from the list works on the selected administrator and needs no old password, so its
// field is hidden. The first administrator is there to show that the selection decides whose
// password changes.
TEST_F(AdminViewTest, ResettingAPasswordNeverAsksForTheOldOne) {
    AddUser({.name = u"zavu", .password = u"mine"});
    const int id = AddUser({.name = u"forgetful", .password = u"lost"});
    OpenView();

    // Nothing selected: no dialog.
    view_->List()->clearSelection();
    Click(view_.get(), CAdminView::kPasswordId);

    SelectLine(view_->List(), "forgetful");
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_TRUE(FindControl(&dialog, CPasswordDlg::kOldId)->isHidden());
        EXPECT_FALSE(FindControl(&dialog, CPasswordDlg::kNewId)->isHidden());
        SetText(&dialog, CPasswordDlg::kNewId, QStringLiteral("fresh"));
        SetText(&dialog, CPasswordDlg::kConfirmId, QStringLiteral("fresh"));
        Click(&dialog, 1);
        // The dialog accepts only once the change is stored; a refusal would leave the result at
        // Rejected.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    Click(view_.get(), CAdminView::kPasswordId);
    EXPECT_EQ(UserColumn(id, u"password"), u"fresh");
    // Says whose password it was: the selected administrator's, not the operator's.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("已修改用户“forgetful”的口令。")});
}

// A change of one's own password must pass the old password, the confirmation and the check for an
// empty one. The case that saves comes last, because the others expect "Old" still to be stored
// after them.
TEST_F(AdminViewTest, OwnPasswordChangeChecksTheOldOneAndTheConfirmation) {
    const int id = AddUser({.name = u"zavu", .password = u"Old"});
    struct Case {
        const char* old_password;
        const char* new_password;
        const char* confirmation;
        int message;  // 0: saved
    };
    const Case cases[] = {
        {"old", "new", "new", 2501},  // wrong old password (letter case counts)
        {"Old", "new", "New", 140},   // confirmation differs: nothing reaches the database
        {"Old", "", "", 302},         // an empty password would lock the administrator out
        {"Old", "new", "new", 0},
    };
    for (const Case& c : cases) {
        // Messages pile up over a test; clearing them leaves just the ones this case causes.
        CMessageScript::Shown().clear();
        CPasswordDlg dialog(id, false);
        EXPECT_FALSE(FindControl(&dialog, CPasswordDlg::kOldId)->isHidden());
        SetText(&dialog, CPasswordDlg::kOldId, c.old_password);
        SetText(&dialog, CPasswordDlg::kNewId, c.new_password);
        SetText(&dialog, CPasswordDlg::kConfirmId, c.confirmation);
        dialog.accept();
        if (c.message == 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(Messages(), QStringList{QStringLiteral("已修改用户“zavu”的口令。")});
            EXPECT_EQ(UserColumn(id, u"password"), u"new");
        } else {
            // Rejected is also the result of a QDialog that has not been closed, so this shows
            // that accept() did not go through.
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.message;
            EXPECT_EQ(Messages(), QStringList{ResourceText(c.message)});
            // A differing confirmation is shown without an icon; the other refusals are warnings.
            EXPECT_EQ(CMessageScript::Shown()[0].icon,
                      c.message == 140 ? MessageIcon::kNone : MessageIcon::kWarning);
            EXPECT_EQ(UserColumn(id, u"password"), u"Old");
        }
    }
}

TEST_F(AdminViewTest, APasswordChangeSaysWhatFailed) {
    const int id = AddUser({.name = u"zavu", .password = u"Old"});
    // Runs one change that is expected to fail and returns the messages it showed. It uses EXPECT,
    // so a failure here does not end the test before the real server is restored further down.
    auto change = [&](int target, bool reset, const char* old_password) {
        CMessageScript::Shown().clear();
        CPasswordDlg dialog(target, reset);
        SetText(&dialog, CPasswordDlg::kOldId, old_password);
        SetText(&dialog, CPasswordDlg::kNewId, QStringLiteral("new"));
        SetText(&dialog, CPasswordDlg::kConfirmId, QStringLiteral("new"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        return Messages();
    };
    // A reset or a change of an administrator deleted meanwhile.
    for (const bool reset : {true, false}) {
        // The missing administrator is reported before any talk of a wrong password, with or
        // without a reset.
        EXPECT_EQ(change(id + 1000, reset, "Old"), QStringList{ResourceText(2502)}) << reset;
    }
    // The server cannot be reached: the link failed, not the old password.
    const std::u16string server = CDbSession::ServerName();
    const int port = CDbSession::Port();
    // The session is dropped before the new address is set, so the dialog cannot go on using the
    // connection that is already open.
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    for (const bool reset : {true, false}) {
        // The old password given is the right one, so the link is the only thing that can fail.
        EXPECT_EQ(change(id, reset, "Old"), QStringList{ResourceText(2507)}) << reset;
    }
    // The session's settings are shared by the whole program. Without this the check below, and
    // the tests that follow, would still be aimed at the unreachable server.
    CDbSession::Reset();
    CDbSession::SetServer(server, port);
    EXPECT_EQ(UserColumn(id, u"password"), u"Old");
}

TEST_F(AdminViewTest, TheNewPasswordStopsAtItsColumnWithTheCountShown) {
    const int id = AddUser({.name = u"zavu", .password = u"Old"});
    // The limit is read from the table itself, so the test follows the column if its length
    // changes.
    const int most = CColumnLengths::Load(CDbSession::Current(), u"users").Of(u"password");
    ASSERT_GT(most, 0);
    CPasswordDlg dialog(id, true);
    auto* field = FindControl<QLineEdit>(&dialog, CPasswordDlg::kNewId);
    auto* count = FindControl<QLabel>(&dialog, CPasswordDlg::kCountId);
    ASSERT_NE(count, nullptr);
    // The counter shows the characters typed and the most allowed, starting at 0.
    EXPECT_EQ(count->text(), WithValues(ResourceText(2505), {"0", QString::number(most)}));
    field->setFocus();
    // Five keys more than the column holds are typed. With a column of 64 that is 69 keys, of
    // which 64 stay in the field.
    QTest::keyClicks(field, QString(most + 5, QLatin1Char('k')));
    EXPECT_EQ(field->text().size(), most);
    EXPECT_EQ(count->text(),
              WithValues(ResourceText(2505), {QString::number(most), QString::number(most)}));

    // A password the column cannot hold (set past the field) is refused as too long.
    const std::u16string longer(static_cast<std::size_t>(most) + 1, u'x');
    CUserRecord record(id);
    EXPECT_EQ(TryChangePassword(CDbSession::Current(), record, longer, true),
              PasswordChange::kTooLong);
    // The record carries no old password, so without the reset flag the refusal is about the old
    // password, although "x" would fit.
    EXPECT_EQ(TryChangePassword(CDbSession::Current(), record, u"x", false),
              PasswordChange::kOldPasswordWrong);
    EXPECT_EQ(UserColumn(id, u"password"), u"Old");
}

TEST_F(AdminViewTest, ColumnsWidenToALongDateAndALongAddressButNotWithoutEnd) {
    const std::u16string address = u"someone.with.a.long.name@mail.subdomain.example.com";
    AddUser({.name = u"甲", .email = address});
    OpenView();
    CReportList* list = view_->List();
    // Widths are measured in the list's own font, so the test does not depend on pixel values of
    // one system.
    const QFontMetrics metrics(list->font());
    // Registration date and address, then the last column that takes the rest.
    EXPECT_GE(list->columnWidth(1),
              metrics.horizontalAdvance(QStringLiteral("2008-03-01 10:20:30")));
    EXPECT_GE(list->columnWidth(3), metrics.horizontalAdvance(ToQString(address)));
    EXPECT_GE(list->columnWidth(0),
              list->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("姓名")));
    // The last column fills the list's width, and keeps what its lines need in a list too narrow
    // for them.
    QHeaderView* header = list->horizontalHeader();
    const int last = header->count() - 1;
    // Taken before resizing: the width the last column needs for its content, whatever room the
    // window gives it.
    const int needed = list->FittedWidth(last);
    view_->resize(view_->width() + 800, view_->height());
    // With 800 pixels to spare, the last column's right edge must meet the edge of the viewport.
    EXPECT_EQ(header->sectionPosition(last) + header->sectionSize(last), list->viewport()->width());
    view_->resize(view_->minimumSize());
    // Confirms that the list really is too narrow at its minimum size; otherwise the next check
    // would prove nothing.
    EXPECT_LT(list->viewport()->width(), header->sectionPosition(last) + needed);
    EXPECT_GE(header->sectionSize(last), needed);

    // An address far longer than a column should be gets a capped width.
    AddUser({.name = u"乙", .email = std::u16string(100, u'x') + u"@example.com"});
    // The row was added behind the view's back, so the view has to read the table again before its
    // columns can adapt.
    Click(view_.get(), 1009);
    EXPECT_GE(list->columnWidth(3), metrics.horizontalAdvance(ToQString(address)));
    // The new address has 112 characters. The column must stay narrower than 100 of them, yet keep
    // room for the first address.
    EXPECT_LT(list->columnWidth(3), metrics.horizontalAdvance(QString(100, QChar('x'))));
}

}  // namespace
