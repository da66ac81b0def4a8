/*
 * Drives the announcement dialog against the forum tables: each test puts rows in place,
 * constructs the dialog with a row's key or with 0 for a new announcement, works its controls,
 * calls accept() and reads the stored columns back as text. The dialogs run without a modal loop
 * of their own, so every step takes effect before the next line. Several tests open one dialog
 * after another on the same row, and each starts from what the previous one saved, so their order
 * matters. Message boxes and the nested topic search are scripted through shared state, which has
 * to be prepared before the action that raises them.
 */
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "admins/admin_records.h"
#include "data/settings.h"
#include "forum/announcement_dlg.h"
#include "forum/checked_date_edit.h"
#include "forum/topic_search_dlg.h"
#include "forum/unix_date_edit.h"
#include "forum_view_test.h"
#include "shell/html_preview_button.h"
#include "shell/qt_text.h"

namespace {

constexpr int kJan2008 = 1199145600;  // 2008-01-01 00:00:00 UTC

// The helpers look a control up by its id on every call and keep no pointer, so they work for
// whichever of a test's dialogs is passed in.
class AnnouncementDlgTest : public ForumViewTest {
  protected:
    // Gives the column as text whatever its type, which is why numbers are compared with literals
    // such as u"42" or with IntToText.
    static std::u16string Saved(int id, std::u16string_view column) {
        return Stored(u"ibf_announcements", u"announce_id", id, column);
    }
    static CCheckedDateEdit* Date(const QWidget* dialog, int id) {
        return FindControl<CCheckedDateEdit>(dialog, id);
    }
    static QPlainTextEdit* Post(const QWidget* dialog) {
        return FindControl<QPlainTextEdit>(dialog, CAnnouncementDlg::kPostId);
    }
    static QListWidget* Forums(const QWidget* dialog) {
        return FindControl<QListWidget>(dialog, CAnnouncementDlg::kForumsId);
    }
    // The id has to be that of a check box on the dialog, since the result is dereferenced at
    // once.
    static bool Ticked(const QWidget* dialog, int id) {
        return FindControl<QCheckBox>(dialog, id)->isChecked();
    }
};

// Two members have names that differ only by a trailing digit, and the longer name has the lower
// id. The expected poster is 42, so a lookup by prefix or one that takes the first row would fail
// here. The operator's forum_uid of 9 must stay unused until member 42 is deleted.
TEST_F(AnnouncementDlgTest, NewAnnouncementIsPostedByTheForumAccountElseByTheOperator) {
    AddMember(41, u"Quelmar2", u"");
    AddMember(42, u"Quelmar", u"q@bbs.example");
    CUserRecord operator_row;
    operator_row.SetInt(u"forum_uid", 9);
    SetOperator(operator_row);

    CAnnouncementDlg first(0);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("公告信息"));
    EXPECT_TRUE(Ticked(&first, CAnnouncementDlg::kHtmlId));
    EXPECT_TRUE(Ticked(&first, CAnnouncementDlg::kActiveId));
    ASSERT_EQ(Forums(&first)->count(), 1);
    EXPECT_EQ(Forums(&first)->item(0)->text(), QStringLiteral("--所有论坛--"));
    // Shown in every forum unless the operator chooses otherwise (an empty choice would publish
    // it nowhere).
    EXPECT_TRUE(Forums(&first)->item(0)->isSelected());
    // A new announcement starts now and has no end.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The clock is read after the dialog was built, so the two values can differ slightly; five
    // seconds are allowed for that.
    EXPECT_NEAR(static_cast<double>(Date(&first, CAnnouncementDlg::kStartId)->UnixTime()),
                static_cast<double>(now), 5.0);
    // Zero is how "no end" is represented, both in the control and in the announce_end column
    // checked below.
    EXPECT_EQ(Date(&first, CAnnouncementDlg::kEndId)->UnixTime(), 0);
    // The picker is compared with the UTC date, which near midnight is not the local one.
    EXPECT_EQ(Date(&first, CAnnouncementDlg::kStartId)->Picker()->date(),
              QDateTime::fromSecsSinceEpoch(now, Qt::UTC).date());

    SetText(&first, CAnnouncementDlg::kTitleId, QStringLiteral("维护通知"));
    Post(&first)->setPlainText(QStringLiteral("第一行\n第二行"));
    first.accept();
    ASSERT_EQ(first.result(), QDialog::Accepted);
    const int id = first.AnnounceId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(Saved(id, u"announce_member_id"), u"42");
    EXPECT_EQ(Saved(id, u"announce_title"), u"维护通知");
    // The editor separates lines with a bare line feed, while newly typed text is stored with a
    // carriage return and line feed.
    EXPECT_EQ(Saved(id, u"announce_post"), u"第一行\r\n第二行");
    EXPECT_EQ(Saved(id, u"announce_forum"), u"*");
    EXPECT_EQ(Saved(id, u"announce_html_enabled"), u"1");
    EXPECT_EQ(Saved(id, u"announce_active"), u"1");
    EXPECT_EQ(Saved(id, u"announce_views"), u"0");
    EXPECT_EQ(Saved(id, u"announce_end"), u"0");

    // Without the forum account the operator's linked member posts.
    Exec(u"delete from ibf_members where id=42");
    CAnnouncementDlg second(0);
    SetText(&second, CAnnouncementDlg::kTitleId, QStringLiteral("第二条"));
    Forums(&second)->item(0)->setSelected(true);
    FindControl<QCheckBox>(&second, CAnnouncementDlg::kHtmlId)->setChecked(false);
    // The body was left empty, and the save is still expected to succeed.
    second.accept();
    ASSERT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(Saved(second.AnnounceId(), u"announce_member_id"), u"9");
    EXPECT_EQ(Saved(second.AnnounceId(), u"announce_forum"), u"*");
    EXPECT_EQ(Saved(second.AnnounceId(), u"announce_html_enabled"), u"0");
}

// Opens three dialogs in turn on one row: the first saves it untouched, the second edits both
// dates and the active flag, the third clears the end date. The untouched save must give back each
// column as it was, including those the test finds no control for, such as the views and the
// poster.
TEST_F(AnnouncementDlgTest, SavingUnchangedKeepsDatesViewsPosterAndBody) {
    // Early in a UTC day and late in one: west and east of UTC the local dates differ.
    const int start = kJan2008 + 3661;              // 2008-01-01 01:01:01 UTC
    // Forty days after 1 January is 10 February, and 79200 seconds are 22 hours. In a zone two or
    // more hours east this is already 11 February, so showing local dates would be noticed.
    const int end = kJan2008 + 40 * 86400 + 79200;  // 2008-02-10 22:00:00 UTC
    const int id = AddAnnouncement(
        {.title = u"it's \\ fine", .start = start, .end = end, .views = 77, .member = 3});
    // The SQL text holds a backslash followed by n inside the quotes, which the server turns into
    // a single line feed, so the stored body has no carriage return.
    Exec(
        u"update ibf_announcements set announce_post='line1\\nline2<br>',"
        u"announce_html_enabled=0 where announce_id=" +
        IntToText(id));

    CAnnouncementDlg dialog(id);
    EXPECT_EQ(Text(&dialog, CAnnouncementDlg::kTitleId), QStringLiteral("it's \\ fine"));
    EXPECT_EQ(Post(&dialog)->toPlainText(), QStringLiteral("line1\nline2<br>"));
    const std::optional<QDateTime> shown = Date(&dialog, CAnnouncementDlg::kStartId)->Value();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->date(), QDate(2008, 1, 1));
    EXPECT_EQ(shown->time(), QTime(1, 1, 1));
    EXPECT_EQ(Date(&dialog, CAnnouncementDlg::kStartId)->Picker()->date(), QDate(2008, 1, 1));
    EXPECT_EQ(Date(&dialog, CAnnouncementDlg::kEndId)->UnixTime(), end);
    EXPECT_EQ(Date(&dialog, CAnnouncementDlg::kEndId)->Picker()->date(), QDate(2008, 2, 10));
    EXPECT_FALSE(Ticked(&dialog, CAnnouncementDlg::kHtmlId));
    EXPECT_TRUE(Ticked(&dialog, CAnnouncementDlg::kActiveId));
    EXPECT_TRUE(Forums(&dialog)->item(0)->isSelected());

    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Saved(id, u"announce_start"), IntToText(start));
    EXPECT_EQ(Saved(id, u"announce_end"), IntToText(end));
    EXPECT_EQ(Saved(id, u"announce_views"), u"77");
    EXPECT_EQ(Saved(id, u"announce_member_id"), u"3");
    EXPECT_EQ(Saved(id, u"announce_forum"), u"*");
    EXPECT_EQ(Saved(id, u"announce_title"), u"it's \\ fine");
    // The body the board wrote with bare line feeds comes back byte for byte.
    EXPECT_EQ(Saved(id, u"announce_post"), u"line1\nline2<br>");

    // A new day keeps the UTC time of day; a cleared box stores no date; unticking unpublishes.
    CAnnouncementDlg edited(id);
    // Only the day is picked. Midnight UTC of 2009-02-03 is 1233619200, and adding the kept 3661
    // seconds gives the 1233622861 expected below.
    Date(&edited, CAnnouncementDlg::kStartId)->Picker()->setDate(QDate(2009, 2, 3));
    Date(&edited, CAnnouncementDlg::kEndId)->Picker()->setDate(QDate(2009, 3, 1));
    FindControl<QCheckBox>(&edited, CAnnouncementDlg::kActiveId)->setChecked(false);
    edited.accept();
    EXPECT_EQ(Saved(id, u"announce_start"), u"1233622861");  // 2009-02-03 01:01:01 UTC
    EXPECT_EQ(Saved(id, u"announce_end"), u"1235944800");    // 2009-03-01 22:00:00 UTC
    EXPECT_EQ(Saved(id, u"announce_active"), u"0");

    CAnnouncementDlg cleared(id);
    // Unticking the box is enough to store 0, although the picker still had a date when the dialog
    // opened.
    Date(&cleared, CAnnouncementDlg::kEndId)->Tick()->setChecked(false);
    cleared.accept();
    EXPECT_EQ(Saved(id, u"announce_start"), u"1233622861");
    EXPECT_EQ(Saved(id, u"announce_end"), u"0");
}

// The body is a page only while 启用HTML is ticked: only then can it be previewed, and only then
// are its tags coloured.
TEST_F(AnnouncementDlgTest, TheBodyIsPreviewedAndColouredOnlyAsHtml) {
    const int id = AddAnnouncement({});
    Exec(
        u"update ibf_announcements set announce_post='<b>bold</b>',announce_html_enabled=0 "
        u"where announce_id=" +
        IntToText(id));
    CAnnouncementDlg dialog(id);
    auto* preview = FindControl<CHtmlPreviewButton>(&dialog, CHtmlPreviewButton::kControlId);
    ASSERT_NE(preview, nullptr);
    // Looks at the formats held by the block's layout, which affect display only and are not part
    // of the document's text. The body is a single line, so its first block is all of it.
    auto coloured = [&dialog] {
        return !Post(&dialog)->document()->firstBlock().layout()->formats().isEmpty();
    };
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(coloured());
    FindControl<QCheckBox>(&dialog, CAnnouncementDlg::kHtmlId)->setChecked(true);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(coloured());
    EXPECT_EQ(preview->Page(), QStringLiteral("<b>bold</b>"));
    FindControl<QCheckBox>(&dialog, CAnnouncementDlg::kHtmlId)->setChecked(false);
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(coloured());
}

// The test adds no forums, so ids 3 and 5 have no name to show and appear as bare numbers. They
// must still be selected, or saving would drop them from the list.
TEST_F(AnnouncementDlgTest, ForumsThatAreNotListedAreShownAndKept) {
    const int id = AddAnnouncement({.title = u"some forums", .forum = u"3,5"});
    CAnnouncementDlg dialog(id);
    QStringList selected;
    for (const QListWidgetItem* item : Forums(&dialog)->selectedItems()) {
        selected.append(item->text());
    }
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(selected, (QStringList{"3", "5"}));
    dialog.accept();
    EXPECT_EQ(Saved(id, u"announce_forum"), u"3,5");

    // Dropping one of them is the operator's change.
    CAnnouncementDlg edited(id);
    // The last row is forum 5, so 3 is what remains.
    Forums(&edited)->item(Forums(&edited)->count() - 1)->setSelected(false);
    edited.accept();
    EXPECT_EQ(Saved(id, u"announce_forum"), u"3");
}

// No ForumHost is set here. The redirect is asked for by a direct call, and the one message shown
// must be resource text 306.
TEST_F(AnnouncementDlgTest, ARedirectWithoutAForumHostSaysSoAndChangesNothing) {
    const int id = AddAnnouncement({.title = u"t"});
    CAnnouncementDlg dialog(id);
    const QString body = Post(&dialog)->toPlainText();
    dialog.InsertTopicRedirect();
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, ResourceText(306));
    EXPECT_EQ(Post(&dialog)->toPlainText(), body);
}

TEST_F(AnnouncementDlgTest, TopicRedirectReplacesTheSelectionAndTheTitle) {
    ASSERT_TRUE(CSettings().WriteText("ForumHost", u"bbs.example.com"));
    // The search below is run without changing its criteria, so the topic has to fall within the
    // defaults; it is dated an hour ago.
    const qint64 opened = QDateTime::currentSecsSinceEpoch() - 3600;
    Exec(
        SqlFormat(u"insert into ibf_topics (tid,title,starter_name,start_date) values "
                  u"(1234,'演唱会','小雨',%d)",
                  {opened}));
    const int id = AddAnnouncement({.title = u"old title"});
    CAnnouncementDlg dialog(id);
    Post(&dialog)->setPlainText(QStringLiteral("前言\nXX后记"));
    QTextCursor cursor = Post(&dialog)->textCursor();
    // The line break counts as one position: the two characters before it take 0 and 1, the break
    // 2, and the X's 3 and 4. Selecting from 3 to 5 therefore covers exactly the X's.
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);  // "XX"
    // textCursor() returned a copy, so the selection reaches the editor only when it is set back.
    Post(&dialog)->setTextCursor(cursor);

    // Cancel in the topic search changes nothing.
    CModalRunner::Then([](QDialog& search) { Click(&search, 2); });
    // The scripted step is queued before this click because the search opens within it, and the
    // click returns only after the search has closed.
    Click(&dialog, CAnnouncementDlg::kRedirectId);
    EXPECT_EQ(Post(&dialog)->toPlainText(), QStringLiteral("前言\nXX后记"));
    EXPECT_EQ(Text(&dialog, CAnnouncementDlg::kTitleId), QStringLiteral("old title"));

    CModalRunner::Then([](QDialog& search) {
        Click(&search, CTopicSearchDlg::kSearchId);
        auto* topics = FindControl<CReportList>(&search, CTopicSearchDlg::kListId);
        ASSERT_EQ(Column(topics, 0), QStringList{"演唱会"});
        DoubleClick(topics, 0);
    });
    Click(&dialog, CAnnouncementDlg::kRedirectId);
    const QString redirect = QStringLiteral(
        "页面跳转中，请等待...\n<META HTTP-EQUIV=Refresh CONTENT=\"0; "
        "URL=http://bbs.example.com/index.php?showtopic=1234\">");
    EXPECT_EQ(Post(&dialog)->toPlainText(), "前言\n" + redirect + "后记");
    EXPECT_EQ(Text(&dialog, CAnnouncementDlg::kTitleId), QStringLiteral("演唱会"));
    // The replacement leaves nothing to undo, so the earlier body cannot be brought back that way.
    EXPECT_FALSE(Post(&dialog)->document()->isUndoAvailable());

    dialog.accept();
    EXPECT_EQ(Saved(id, u"announce_title"), u"演唱会");
    // Both line breaks, the typed one and the one inside the redirect text, are stored as carriage
    // return and line feed.
    EXPECT_EQ(Saved(id, u"announce_post"),
              u"前言\r\n页面跳转中，请等待...\r\n<META HTTP-EQUIV=Refresh CONTENT=\"0; "
              u"URL=http://bbs.example.com/index.php?showtopic=1234\">后记");
}

TEST_F(AnnouncementDlgTest, RejectedSaveWarnsAndStaysOpen) {
    const int id = AddAnnouncement({.title = u"short"});
    // The title column holds 255 characters.
    const QString too_long(256, QChar('t'));
    // Target 0 exercises the insert of a new row and id the update of an existing one; both must
    // fail in the same way.
    for (const int target : {0, id}) {
        // The list of shown messages is shared between passes, so it is emptied to make index 0
        // below this pass's own message.
        CMessageScript::Shown().clear();
        CAnnouncementDlg dialog(target);
        SetText(&dialog, CAnnouncementDlg::kTitleId, too_long);
        dialog.accept();
        // Rejected is also the result a QDialog has before it is closed, so this shows that
        // accept() did not go through.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << target;
        EXPECT_EQ(dialog.AnnounceId(), target);
        EXPECT_EQ(Messages(), QStringList{"更新公告失败！请检查数据后重试。"});
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    }
    // The one row is the one added at the start: the failed insert left nothing behind, and the
    // failed update left its title alone.
    EXPECT_EQ(Count(u"ibf_announcements"), 1);
    EXPECT_EQ(Saved(id, u"announce_title"), u"short");
}

}  // namespace
