/*
 * Opens poll, poll option and article editors on rows inserted straight into the database, changes
 * a control or nothing, accepts, and reads the column back. The subject is the gap between what a
 * control can show and what the column holds: a tick box over a number, free text over an integer,
 * a day picker over a full timestamp.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <QDateEdit>

#include "articles/article_dlg.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "editor_test.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

namespace {

class EditorMendsTest : public EditorTest {
  protected:
    static std::u16string Stored(const std::u16string& expression) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(u"select " + expression + u" as v", rows));
        return rows.empty() ? u"<none>" : rows.front().GetString(u"v");
    }
};

TEST_F(EditorMendsTest, APollEnabledWithAnyNonZeroValueOpensTickedAndKeepsItsValue) {
    // The tick box has two states, so the stored 2 tells an untouched save apart from one that
    // writes 1 for ticked.
    const int id = Insert(u"insert into votes(name,flag,enable) values('p',0,2)");
    CPollDlg dialog(id);
    EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CPollDlg::kEnabledId)->isChecked());
    dialog.accept();
    EXPECT_EQ(Stored(u"(select enable from votes where id=" + IntToText(id) + u")"), u"2");
    // Unticking it is a change the operator made.
    CPollDlg again(id);
    FindControl<QCheckBox>(&again, CPollDlg::kEnabledId)->setChecked(false);
    again.accept();
    EXPECT_EQ(Stored(u"(select enable from votes where id=" + IntToText(id) + u")"), u"0");
}

TEST_F(EditorMendsTest, APollOptionValueTheColumnCannotHoldIsRefusedWithMessage208) {
    const int poll = Insert(u"insert into votes(name) values('p')");
    const int id = Insert(u"insert into votesubitems(voteid,name,subitemvalue) values(" +
                          IntToText(poll) + u",'o',5)");
    // 2147483647 is the largest signed 32-bit value and 2147483648 is one more. The value that
    // fits comes last because its save replaces the 5 that the refused passes expect to find.
    for (const char* value : {"2147483648", "99999999999", "2147483647"}) {
        CMessageScript::Shown().clear();
        CPollOptionDlg dialog(id, poll);
        auto* edit = FindControl<QLineEdit>(&dialog, CPollOptionDlg::kValueId);
        // The box opens with the stored 5, and typed keys would be added to it.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(value));
        dialog.accept();
        const bool fits = std::string(value) == "2147483647";
        EXPECT_EQ(dialog.result() == QDialog::Accepted, fits) << value;
        EXPECT_EQ(Messages(), fits ? QStringList{} : QStringList{ResourceText(208)}) << value;
        EXPECT_EQ(
            Stored(u"(select subitemvalue from votesubitems where id=" + IntToText(id) + u")"),
            fits ? u"2147483647" : u"5")
            << value;
    }
}

TEST_F(EditorMendsTest, AnArticleKeepsItsTimeOfDayWhenAnotherDayIsPicked) {
    const int id = Insert(
        u"insert into article(type,title,posttime,content) values(21,'t','2006-05-04 "
        u"21:30:17','')");
    CArticleDlg schedule(CArticleDlg::kScheduleTemplate, id, 21, 21);
    FindControl<QDateEdit>(&schedule, CArticleDlg::kTimeId)->setDate(QDate(2009, 2, 3));
    schedule.accept();
    EXPECT_EQ(Stored(u"(select posttime from article where id=" + IntToText(id) + u")"),
              u"2009-02-03 21:30:17");

    // The programme guide's broadcast time is the whole stored time, and an edit of it is stored
    // as typed.
    CArticleDlg programme(CArticleDlg::kProgrammeTemplate, id, 22, 22);
    // The same control id is a day picker in the schedule template and a text box in this one.
    auto* time = FindControl<QLineEdit>(&programme, CArticleDlg::kTimeId);
    EXPECT_EQ(time->text(), QStringLiteral("2009-02-03 21:30:17"));
    time->setText(QStringLiteral("2009-02-04 20:00"));
    programme.accept();
    EXPECT_EQ(Stored(u"(select posttime from article where id=" + IntToText(id) + u")"),
              u"2009-02-04 20:00:00");
}

}  // namespace
