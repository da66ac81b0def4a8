/*
 * Drives the administrator dialog through its controls and checks what ends up in the users table.
 * Tests add users or members through the fixture, open CAdminDlg on an id, change fields, accept,
 * and read the columns back. They cover the rights bits, fields that must survive a save, tab
 * order, field widths, the colour palette, the member search and a refused save. Where a modal
 * dialog is run, the steps for it are queued with CModalRunner::Then beforehand, since the call
 * that opens it does not return until it closes.
 */
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "admin_gui_test.h"
#include "admins/admin_dlg.h"
#include "admins/admin_records.h"
#include "forum/member_search_dlg.h"
#include "shell/qt_text.h"
#include "site/colour_picker.h"
#include "site/colour_popup.h"

namespace {

// Adds helpers for the rights list and for key presses to the shared fixture.
class AdminDlgTest : public AdminGuiTest {
  protected:
    // Rows come back in ascending order, so a result can be compared directly with a sorted
    // vector.
    static std::vector<int> CheckedRows(const CAdminDlg& dialog) {
        std::vector<int> rows;
        const CListModel& lines = dialog.Rights()->Lines();
        for (int row = 0; row < lines.rowCount(); ++row) {
            if (lines.IsChecked(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    static void CheckOnly(CAdminDlg& dialog, const std::vector<int>& rows) {
        CListModel& lines = dialog.Rights()->Lines();
        for (int row = 0; row < lines.rowCount(); ++row) {
            // Sets each row either way, so rights the user already had are cleared unless they are
            // named.
            lines.SetChecked(row, std::find(rows.begin(), rows.end(), row) != rows.end());
        }
    }

    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Goes straight to the widget whatever has the focus, and sends the press without a
        // release.
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(AdminDlgTest, RightsListHoldsTheTwentyRightsAndSavesTheirBits) {
    // Starts with two rights set, so the first case, with no rows, proves that bits are cleared as
    // well as set.
    const int id = AddUser({.name = u"zavu", .power = 0x8 | 0x40000});
    struct Case {
        std::vector<int> rows;
        const char16_t* power;
    };
    // The column holds a signed 32-bit number. Row 19 is the top bit, 0x80000000, stored as
    // -2147483648; adding row 18, 0x40000 or 262144, gives -2147221504.
    const Case cases[] = {
        {{}, u"0"},
        {{19}, u"-2147483648"},
        {{0, 3, 17}, u"131081"},  // 0x1 | 0x8 | 0x20000
        {{18, 19}, u"-2147221504"},
    };
    // The cases run on the same user one after another, so each starts from the rights the one
    // before it stored.
    for (const Case& c : cases) {
        CAdminDlg dialog(id);
        CheckOnly(dialog, c.rows);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(UserColumn(id, u"power"), c.power);
        // Opening again checks exactly the stored bits.
        CAdminDlg reopened(id);
        EXPECT_EQ(CheckedRows(reopened), c.rows);
    }

    CAdminDlg dialog(id);
    const CListModel& lines = dialog.Rights()->Lines();
    ASSERT_EQ(lines.rowCount(), 20);
    EXPECT_EQ(lines.Cell(0, 0), QStringLiteral("留言管理"));
    EXPECT_EQ(lines.Cell(19, 0), QStringLiteral("用户权限管理"));
    // The cast makes the comparison hold whether the top bit comes back as a negative or a
    // positive number.
    EXPECT_EQ(static_cast<std::uint32_t>(lines.ItemData(19)), 0x80000000u);
}

TEST_F(AdminDlgTest, EditingShowsTheRowAndKeepsALinkToAMissingMember) {
    // No member 99 is added, so the link points at nobody. The signature uses "\r\n" to show that
    // line breaks survive the trip through the edit.
    const int id = AddUser({.name = u"小雨",
                            .sex = u"F",
                            .email = u"rain@example.com",
                            .color = 0x00FF0000,
                            .power = 0x400,
                            .forum_uid = 99,
                            .signature = u"第一行\r\n第二行"});
    CAdminDlg dialog(id);
    EXPECT_EQ(Text(&dialog, CAdminDlg::kNameId), QStringLiteral("小雨"));
    // The test does not set the registration time and address, the birthday or the site; they are
    // what AddUser fills in.
    EXPECT_EQ(Text(&dialog, CAdminDlg::kRegtimeId), QStringLiteral("2008-03-01 10:20:30"));
    EXPECT_EQ(Text(&dialog, CAdminDlg::kRegipId), QStringLiteral("10.0.0.8"));
    EXPECT_FALSE(FindControl(&dialog, CAdminDlg::kRegipId)->isHidden());
    EXPECT_EQ(FindControl<QComboBox>(&dialog, CAdminDlg::kSexId)->currentText(),
              QStringLiteral("女"));
    EXPECT_EQ(Text(&dialog, CAdminDlg::kEmailId), QStringLiteral("rain@example.com"));
    EXPECT_EQ(Text(&dialog, CAdminDlg::kBirthdayId), QStringLiteral("1990-05-04"));
    EXPECT_EQ(Text(&dialog, CAdminDlg::kWebsiteUrlId), QStringLiteral("http://zavu.example"));
    // The edit gives its line breaks as "\n"; after the save the column must hold "\r\n" again.
    EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, CAdminDlg::kSignatureId)->toPlainText(),
              QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(dialog.Colour()->Colour(), 0x00FF0000u);
    // Power 0x400 is bit 10, which is row 10 of the list.
    EXPECT_EQ(CheckedRows(dialog), std::vector<int>{10});
    // The member is gone: no name, but the link stays as stored.
    EXPECT_EQ(Text(&dialog, CAdminDlg::kMemberId), QString());
    EXPECT_EQ(dialog.LinkedMemberId(), 99);

    // The password changes behind the open dialog. If the save wrote back a password read at
    // opening, "kept" would be lost.
    Exec(u"update users set password='kept' where id=" + IntToText(id));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(UserColumn(id, u"forum_uid"), u"99");
    EXPECT_EQ(UserColumn(id, u"sex"), u"F");
    // 0x00FF0000 in decimal.
    EXPECT_EQ(UserColumn(id, u"color"), u"16711680");
    EXPECT_EQ(UserColumn(id, u"signature"), u"第一行\r\n第二行");
    EXPECT_EQ(UserColumn(id, u"regip"), u"10.0.0.8");
    EXPECT_EQ(UserColumn(id, u"regtime"), u"2008-03-01 10:20:30");
    EXPECT_EQ(UserColumn(id, u"password"), u"kept");
}

// The control number of the focused field (or of the field a focused part belongs to).
int FocusedId() {
    // Composite controls give the focus to an inner widget without a number, so the search climbs
    // the parents until one has a number; 0 means none was found.
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (ControlId(widget) != 0) {
            return ControlId(widget);
        }
    }
    return 0;
}

TEST_F(AdminDlgTest, TabGoesAlongEachRowOfFieldsThenToTheRights) {
    const int id = AddUser({.name = u"zavu"});
    CAdminDlg dialog(id);
    std::vector<int> visited;
    CModalRunner::Then([&visited](QDialog& shown) {
        shown.activateWindow();
        // The focus widget is null while no window of the program is active, and the key clicks
        // below need one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        visited.push_back(FocusedId());
        // Twelve steps and the starting field make the thirteen entries expected below. The last
        // two, 1 and 2, are the dialog's closing buttons.
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(FocusedId());
        }
        shown.reject();
    });
    CModalRunner::Run(dialog);
    // The registration fields and the linked member are read-only and skipped.
    EXPECT_EQ(visited, (std::vector<int>{CAdminDlg::kNameId, CAdminDlg::kSexId, CAdminDlg::kEmailId,
                                         CAdminDlg::kBirthdayId, CAdminDlg::kColourId,
                                         CAdminDlg::kWebsiteNameId, CAdminDlg::kWebsiteUrlId,
                                         CAdminDlg::kWebsiteEmailId, CAdminDlg::kChooseMemberId,
                                         CAdminDlg::kSignatureId, CAdminDlg::kRightsId, 1, 2}));
}

TEST_F(AdminDlgTest, TheRegistrationTimeAndALongAddressShowWholeAtTheFirstSize) {
    const QString email = QStringLiteral("someone.with.a.long.name@mail.zavu-fans.example.com");
    const int id = AddUser({.name = u"zavu", .email = ToU16(email)});
    CAdminDlg dialog(id);
    // Shown before measuring, so the fields have the widths of their first layout.
    dialog.show();
    QLineEdit probe;
    // The probe takes the field's own font, so its size hint and the text are measured alike.
    probe.setFont(FindControl<QLineEdit>(&dialog, CAdminDlg::kEmailId)->font());
    // What a line edit adds around its text: its usual width less its 17 characters.
    const int around =
        probe.sizeHint().width() - probe.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    for (const int field : {CAdminDlg::kRegtimeId, CAdminDlg::kEmailId}) {
        auto* edit = FindControl<QLineEdit>(&dialog, field);
        // The field must hold the whole text and its surroundings; the text is printed when it
        // does not.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + around)
            << edit->text().toStdString();
    }
    EXPECT_EQ(Text(&dialog, CAdminDlg::kRegtimeId), QStringLiteral("2008-03-01 10:20:30"));
    dialog.reject();
}

TEST_F(AdminDlgTest, ColourChosenInThePaletteIsSaved) {
    const int id = AddUser({.name = u"zavu"});
    CAdminDlg dialog(id);
    dialog.show();
    // A user added without a colour opens on the automatic one, so the later change can only come
    // from the palette.
    EXPECT_EQ(dialog.Colour()->Colour(), CColourPicker::kAutomatic);
    EXPECT_EQ(dialog.Colour()->DefaultColour(), QColor(Qt::black));
    dialog.Colour()->click();
    CColourPopup* popup = dialog.Colour()->Popup();
    ASSERT_TRUE(popup != nullptr);
    // Nothing, the automatic box, Black, Brown.
    for (int step = 0; step < 3; ++step) {
        Key(popup, Qt::Key_Right);
    }
    // Checked before use as an index, because a negative value would mean that no colour cell is
    // highlighted.
    ASSERT_GE(popup->Highlighted(), 0);
    // Read from the popup and not written out here, so the test does not depend on the palette's
    // exact values.
    const std::uint32_t chosen = popup->ColourOf(popup->Highlighted());
    Key(popup, Qt::Key_Return);
    ASSERT_EQ(dialog.Colour()->Colour(), chosen);
    ASSERT_NE(chosen, CColourPicker::kAutomatic);

    dialog.accept();
    // Stored as a signed number, like the rights, so the expected value is cast before it is
    // turned into text.
    EXPECT_EQ(UserColumn(id, u"color"), IntToText(static_cast<std::int32_t>(chosen)));
}

TEST_F(AdminDlgTest, ForumUserIsChosenInTheMemberSearch) {
    AddMember(5, u"ab", u"ab@mail.example");
    AddMember(6, u"cab", u"cab@other.example");
    AddMember(8, u"zz", u"zz@mail.example");
    const int id = AddUser({.name = u"zavu", .forum_uid = 8});
    CAdminDlg dialog(id);
    EXPECT_EQ(Text(&dialog, CAdminDlg::kMemberId), QStringLiteral("zz"));

    // Cancel keeps the link.
    CModalRunner::Then([](QDialog& search) { Click(&search, 2); });
    Click(&dialog, CAdminDlg::kChooseMemberId);
    EXPECT_EQ(dialog.LinkedMemberId(), 8);

    CModalRunner::Then([](QDialog& search) {
        EXPECT_EQ(search.windowTitle(), QStringLiteral("论坛用户查询"));
        SetText(&search, CMemberSearchDlg::kNameId, QStringLiteral("ab"));
        Click(&search, CMemberSearchDlg::kSearchId);
        auto* members = FindControl<CReportList>(&search, CMemberSearchDlg::kListId);
        // "ab" matches anywhere in the name, so "cab" is found too and "zz" is not.
        ASSERT_EQ(Column(members, 0), (QStringList{"ab", "cab"}));
        // Row 1 is "cab", member 6, so the test would notice if the first hit were taken whatever
        // was selected.
        members->SelectRow(1);
        Click(&search, 1);
    });
    Click(&dialog, CAdminDlg::kChooseMemberId);
    EXPECT_EQ(Text(&dialog, CAdminDlg::kMemberId), QStringLiteral("cab"));
    EXPECT_EQ(dialog.LinkedMemberId(), 6);
    dialog.accept();
    EXPECT_EQ(UserColumn(id, u"forum_uid"), u"6");
}

TEST_F(AdminDlgTest, RejectedSaveWarnsAndStaysOpen) {
    const int id = AddUser({.name = u"zavu"});
    // The name column holds 64 characters: the server refuses a longer one.
    const QString too_long(65, QChar('n'));
    // Target 0 tries to add a user and the other edits an existing one, so both the insert and the
    // update are refused once.
    for (const int target : {0, id}) {
        // The shown messages outlive a dialog, so they are cleared to let each pass count its own.
        CMessageScript::Shown().clear();
        CAdminDlg dialog(target);
        SetText(&dialog, CAdminDlg::kNameId, too_long);
        FindControl<QComboBox>(&dialog, CAdminDlg::kSexId)->setCurrentIndex(0);
        dialog.accept();
        // Rejected is also the result of a dialog that was never closed, which is the case here:
        // accept() returned without finishing it.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << target;
        // A failed insert must leave the id at 0, so that another try is still an insert.
        EXPECT_EQ(dialog.UserId(), target);
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text,
                  QStringLiteral("更新用户信息失败！请检查数据后重试。"));
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    }
    // The refused insert left no row behind, and the refused update left the old name in place.
    EXPECT_EQ(Count(u"users"), 1);
    EXPECT_EQ(UserColumn(id, u"name"), u"zavu");
}

}  // namespace
