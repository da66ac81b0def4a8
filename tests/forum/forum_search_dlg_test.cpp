
/*
 * Drives the member and the topic search dialogs the way an operator does, through their controls,
 * against rows placed in the test database. A test fills in the texts or days, clicks search,
 * reads the result list and then confirms with control 1 or cancels with control 2. The dialogs
 * hand back the chosen key and its text through their accessors, which stay at 0 and empty until a
 * line is accepted. Message boxes are not answered by hand: they are recorded, and Messages()
 * returns their texts.
 */
#include "forum/member_search_dlg.h"
#include "forum/topic_search_dlg.h"
#include "forum/unix_date_edit.h"
#include "shell/qt_text.h"
#include "forum_view_test.h"

namespace {

class MemberSearchDlgTest : public ForumViewTest {
  protected:
    void SetUp() override {
        // Must come first, since the members below are written to the database that the base class
        // sets up.
        ForumViewTest::SetUp();
        AddMember(1, u"ab", u"ab@mail.example");
        AddMember(2, u"xaby", u"xaby@other.example");
        AddMember(3, u"cab", u"cab@mail.example");
        AddMember(4, u"o'neil", u"oneil@mail.example");
        AddMember(5, u"zed", u"zed@web.example");
    }

    // Uses a new dialog for each call, so no text or result carries over from the previous case.
    // Returns the names in list order, which the cases compare as it stands.
    static QStringList Find(const QString& name, const QString& email) {
        CMemberSearchDlg dialog;
        SetText(&dialog, CMemberSearchDlg::kNameId, name);
        SetText(&dialog, CMemberSearchDlg::kEmailId, email);
        Click(&dialog, CMemberSearchDlg::kSearchId);
        return Column(dialog.Members(), 0);
    }
};

TEST_F(MemberSearchDlgTest, FieldsAreContainedTextsThatMustBothMatch) {
    struct Case {
        const char* name;
        const char* email;
        QStringList found;
    };
    // The "_e" pattern needs some character before an e, which "ne" in o'neil and "ze" in zed
    // supply. With "ab" and "mail" together xaby drops out, because its address lacks "mail".
    const Case cases[] = {
        {"", "", {"ab", "xaby", "cab", "o'neil", "zed"}},
        {"ab", "", {"ab", "xaby", "cab"}},
        {"ab", "mail", {"ab", "cab"}},
        {"", "WEB", {"zed"}},  // the server's comparison ignores letter case
        {"o'n", "", {"o'neil"}},
        {"x%y", "", {"xaby"}},  // % and _ keep their pattern meaning
        {"_e", "", {"o'neil", "zed"}},
        {"nobody", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.name, c.email), c.found) << c.name << " / " << c.email;
    }
}

TEST_F(MemberSearchDlgTest, AFailedSearchSaysSoInsteadOfFindingNobody) {
    CMemberSearchDlg dialog;
    // A successful search first puts five lines in the list, so the failing one has old results to
    // clear.
    Click(&dialog, CMemberSearchDlg::kSearchId);
    ASSERT_EQ(dialog.Members()->Lines().rowCount(), 5);
    // The server goes away: the next search finds nothing and must say why.
    const std::u16string server = CDbSession::ServerName();
    const int port = CDbSession::Port();
    // Ends the open session, so that the next search has to connect anew, now to a port where no
    // database is expected to listen.
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    Click(&dialog, CMemberSearchDlg::kSearchId);
    // Session and server address are static and outlive this test. The saved address goes back
    // before the checks, so whatever runs next reaches the test server again.
    CDbSession::Reset();
    CDbSession::SetServer(server, port);
    EXPECT_EQ(dialog.Members()->Lines().rowCount(), 0);
    EXPECT_EQ(Messages(), QStringList{ResourceText(300)});
}

TEST_F(MemberSearchDlgTest, ListShowsNameAndMailAndStartsEmpty) {
    CMemberSearchDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("论坛用户查询"));
    EXPECT_EQ(Titles(dialog.Members()), (QStringList{"用户名", "邮件"}));
    EXPECT_EQ(dialog.Members()->Lines().rowCount(), 0);
    SetText(&dialog, CMemberSearchDlg::kEmailId, "mail");
    Click(&dialog, CMemberSearchDlg::kSearchId);
    // "mail" matches members 1, 3 and 4, so index 2 is the third match and carries the member's
    // key, 4, as its item data.
    EXPECT_EQ(Line(dialog.Members(), 2), (QStringList{"o'neil", "oneil@mail.example"}));
    EXPECT_EQ(dialog.Members()->Lines().ItemData(2), 4);
}

TEST_F(MemberSearchDlgTest, OkNeedsAChosenLineAndDoubleClickChoosesOne) {
    CMemberSearchDlg dialog;
    dialog.show();
    Click(&dialog, CMemberSearchDlg::kSearchId);
    // Removes a selection that filling the list may have made, so that OK really meets no choice.
    dialog.Members()->clearSelection();
    Click(&dialog, 1);
    // Rejected is also the result of a dialog that has not been closed, so the visibility check is
    // what shows that it stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages(), QStringList{"请选择论坛用户！"});
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(dialog.MemberId(), 0);
    EXPECT_EQ(dialog.MemberName(), QString());

    // Index 2 in the unfiltered list is cab, whose id is 3.
    DoubleClick(dialog.Members(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.MemberId(), 3);
    EXPECT_EQ(dialog.MemberName(), QStringLiteral("cab"));
}

TEST_F(MemberSearchDlgTest, EnterInEitherFieldSearchesInsteadOfPressingOk) {
    for (const int field : {CMemberSearchDlg::kNameId, CMemberSearchDlg::kEmailId}) {
        // The record of shown messages is shared between dialogs; without clearing it the second
        // pass could see messages from the first.
        CMessageScript::Shown().clear();
        CMemberSearchDlg dialog;
        dialog.show();
        auto* box = FindControl<QLineEdit>(&dialog, field);
        box->setFocus();
        QTest::keyClicks(box, field == CMemberSearchDlg::kNameId ? "ab" : "web");
        // In a Qt dialog this key can trigger the default button. Pressed as OK it would close the
        // dialog or ask for a choice, and the checks below exclude both.
        QTest::keyClick(box, Qt::Key_Return);
        WaitForFill(&dialog);
        EXPECT_TRUE(dialog.isVisible()) << field;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << field;
        EXPECT_TRUE(Messages().isEmpty()) << field;
        EXPECT_EQ(Column(dialog.Members(), 0), field == CMemberSearchDlg::kNameId
                                                   ? (QStringList{"ab", "xaby", "cab"})
                                                   : QStringList{"zed"});
        // The keypad's Enter does the same.
        box->clear();
        // Qt reports the keypad key as Key_Enter, a different code from Key_Return, so handling
        // one does not cover the other. The emptied field now finds all five members.
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        WaitForFill(&dialog);
        EXPECT_EQ(dialog.Members()->Lines().rowCount(), 5) << field;
        EXPECT_TRUE(dialog.isVisible()) << field;
    }
}

class TopicSearchDlgTest : public ForumViewTest {
  protected:
    // 2020-09-13 00:00:00 UTC: 08:00 of that day in Shanghai, 17:00 of the day before in
    // California.
    static constexpr qint64 kDay = 1599955200;
    // A UTC day has this length throughout the year, with no shift for daylight saving.
    static constexpr qint64 kDaySeconds = 86400;

    // Writes the row with plain SQL because topic records refuse to be inserted. The key is passed
    // as 64 bits, and it also names the starter, so a line can be traced back to its topic.
    static void AddTopic(qint64 tid, const std::u16string& title, qint64 start_date) {
        Exec(
            SqlFormat(u"insert into ibf_topics (tid,title,starter_name,start_date) values "
                      u"(%d,'%s','starter %d',%d)",
                      {tid, SqlEscape(title), tid, start_date}));
    }

    // Chooses a day in a picker, as the operator does in its calendar.
    static void Pick(CUnixDateEdit* picker, const QDate& day) { picker->setDate(day); }

    // Works on the caller's dialog, so a repeated search must replace the lines of the one before.
    static QStringList Search(CTopicSearchDlg& dialog, const QDate& from, const QDate& to) {
        Pick(dialog.From(), from);
        Pick(dialog.To(), to);
        Click(&dialog, CTopicSearchDlg::kSearchId);
        return Column(dialog.Topics(), 0);
    }
};

TEST_F(TopicSearchDlgTest, DaysAreUtcDaysFromTheirFirstToTheirLastSecond) {
    AddTopic(11, u"day before, last second", kDay - 1);
    AddTopic(12, u"first second", kDay);
    AddTopic(13, u"morning", kDay + 3600);
    // 22:00 UTC is already 06:00 of the next day in Shanghai, so a range built from local days
    // would miss this topic.
    AddTopic(14, u"evening", kDay + 22 * 3600);
    AddTopic(15, u"last second", kDay + kDaySeconds - 1);
    AddTopic(16, u"day after, first second", kDay + kDaySeconds);
    // Only the low 32 bits of a 64-bit key identify the topic.
    AddTopic((qint64{1} << 32) + 1234, u"wide key", kDay + 3 * kDaySeconds);

    CTopicSearchDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("论坛贴查询"));
    EXPECT_EQ(Titles(dialog.Topics()), (QStringList{"标题", "发帖人", "发帖时间"}));
    EXPECT_EQ(dialog.Topics()->Lines().rowCount(), 0);

    const QDate day(2020, 9, 13);
    struct Case {
        QDate from;
        QDate to;
        QStringList found;
    };
    // For the single day the range runs from 1599955200 to 1600041599, which is the start plus
    // 86399. The topics one second outside it on either side must stay out.
    const Case cases[] = {
        // The same day in both pickers finds that whole day, whatever the machine's zone.
        {day, day, {"first second", "morning", "evening", "last second"}},
        {day.addDays(-1), day.addDays(-1), {"day before, last second"}},
        {day.addDays(1), day.addDays(3), {"day after, first second", "wide key"}},
        {day.addDays(-1),
         day.addDays(1),
         {"day before, last second", "first second", "morning", "evening", "last second",
          "day after, first second"}},
        // A first day after the last one finds nothing.
        {day.addDays(1), day, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Search(dialog, c.from, c.to), c.found)
            << c.from.toString(Qt::ISODate).toStdString() << " - "
            << c.to.toString(Qt::ISODate).toStdString();
    }

    // The last case left the list empty, so the day is searched again before its lines are read.
    Search(dialog, day, day);
    EXPECT_EQ(Line(dialog.Topics(), 0),
              (QStringList{"first second", "starter 12", "2020-09-13 00:00:00"}));
    EXPECT_EQ(Line(dialog.Topics(), 3),
              (QStringList{"last second", "starter 15", "2020-09-13 23:59:59"}));
    Search(dialog, day.addDays(3), day.addDays(3));
    // The stored key is 2^32 + 1234; its low 32 bits leave 1234, which Tid() returns too once the
    // line is accepted.
    EXPECT_EQ(dialog.Topics()->Lines().ItemData(0), 1234);
    dialog.Topics()->SelectRow(0);
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Tid(), 1234);
    EXPECT_EQ(dialog.TopicTitle(), QStringLiteral("wide key"));
}

TEST_F(TopicSearchDlgTest, PickersStartOnTheLastWeekToTheEndOfTodayAndOkNeedsAChoice) {
    CTopicSearchDlg dialog;
    // Both pickers show UTC days: the last one today, the first one the day of a week ago.
    const QDate today = dialog.To()->date();
    const QDate utc_now = QDateTime::currentDateTimeUtc().date();
    // Midnight may pass between opening the dialog and reading the clock, so a picker one day
    // behind is accepted.
    ASSERT_TRUE(today == utc_now || today == utc_now.addDays(-1));
    EXPECT_EQ(dialog.From()->date(), today.addDays(-7));

    const qint64 midnight = QDateTime(today, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // The first day begins at midnight minus 604800 seconds. This topic is one second older and
    // must be left out, while the next one lies exactly on the bound.
    AddTopic(20, u"eight days ago", midnight - 7 * kDaySeconds - 1);
    AddTopic(21, u"a week ago, first second", midnight - 7 * kDaySeconds);
    // Lies in the future for nearly the whole day, so a range ending at the current time would
    // miss it.
    AddTopic(22, u"later today", midnight + kDaySeconds - 1);
    AddTopic(23, u"tomorrow", midnight + kDaySeconds);
    dialog.show();
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Messages(), QStringList{"请选择论坛贴！"});
    Click(&dialog, CTopicSearchDlg::kSearchId);
    EXPECT_EQ(Column(dialog.Topics(), 0), (QStringList{"a week ago, first second", "later today"}));
    Click(&dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancelling after a search that found topics still leaves no choice behind.
    EXPECT_EQ(dialog.Tid(), 0);
    EXPECT_EQ(dialog.TopicTitle(), QString());
}

}  // namespace
