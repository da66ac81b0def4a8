/*
 * Checks what the editors refuse to save and how they tell the operator. Each test opens a dialog
 * on key 0 for a new row or on a stored one, sets its controls by id and calls accept(). It then
 * compares the dialog's result, the messages shown, the focus and the row in the database. Shown
 * messages add up in CMessageScript::Shown(), so it is cleared between steps whose messages are
 * compared. A refused dialog is often corrected and accepted again, which shows that it stayed
 * usable.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admins/admin_dlg.h"
#include "articles/article_dlg.h"
#include "articles/news_dlg.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "editor_test.h"
#include "forum/announcement_dlg.h"
#include "forum/checked_date_edit.h"
#include "forum/friend_link_dlg.h"
#include "forum/unix_date_edit.h"
#include "music/album_dlg.h"
#include "music/song_dlg.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "stars/star_dlg.h"

namespace {

// Ids handed to ResourceText. kFillField, kChooseField, kFieldForm and kEndBeforeStart are
// sentences completed with values, while kDayForm, kReleaseDateForm and kBoardDayForm describe a
// date form and are put into kFieldForm as its second value. Expected texts are looked up by id,
// so the tests check which message appears and with which values, not its wording.
constexpr int kFillField = 3000;
constexpr int kChooseField = 3001;
constexpr int kFieldForm = 3002;
constexpr int kDayForm = 3003;
constexpr int kReleaseDateForm = 3004;
constexpr int kBoardDayForm = 3005;
constexpr int kEndBeforeStart = 3006;

// The helpers are static and keep no state, so what one test step leaves for the next is only in
// the database, the dialog and the list of shown messages.
class EditorChecksTest : public EditorTest {
  protected:
    // One value the server holds: "column from table where ...".
    static std::u16string Stored(const std::u16string& query) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(
            CDbSession::Current().LoadRecordList(u"select (select " + query + u") as v", rows));
        return rows.empty() ? u"<none>" : rows.front().GetString(u"v");
    }
    static int Count(const std::u16string& table) {
        return std::stoi(ToUtf8(Stored(u"count(*) from " + table)));
    }
    // Types into a field as the operator does: a one-line or multi-line edit, or the item of a
    // drop-down list.
    static void Fill(QWidget* dialog, int id, const QString& text) {
        // Finds out the control's type by trying casts, as qobject_cast gives null for a type that
        // does not fit.
        QWidget* control = FindControl(dialog, id);
        // A failed ASSERT leaves only this function; the calling test goes on and reports its own
        // failures as well.
        ASSERT_TRUE(control != nullptr) << id;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(text);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
            multi->setPlainText(text);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // For a list the text is the index of the entry, counted from 0, so "1" picks the
            // second. A text that is no number converts to 0 and would pick the first entry.
            list->setCurrentIndex(text.toInt());
        } else {
            FAIL() << id;
        }
    }
    // Selects the picker's text and types over it.
    static void TypeDate(QAbstractSpinBox* picker, const QString& text) {
        // Real key presses are used because a value like 2026-13-45 is no date and could not be
        // set through the picker's date. Pending events are handled before the text is selected,
        // so that work done on gaining focus cannot undo the selection. The first key then
        // replaces the whole text. Nothing is confirmed at the end: the typed text is still being
        // edited when this returns.
        picker->setFocus();
        QApplication::processEvents();
        picker->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(picker, text);
    }
    static QString Message(int string, const QStringList& values) {
        return WithValues(ResourceText(string), values);
    }
};

// A new row of every editor without a field the site cannot show it without is not stored: one
// message names the field, the editor stays open with the focus on it; filled in, it saves.
TEST_F(EditorChecksTest, ANewRowWithoutARequiredFieldIsRefusedNamingIt) {
    SetOperator(CRecord());
    // Parents for the song, the poll option and the photo rows. They are stored ahead of the loop,
    // so the row counts taken there already include them.
    const int disk = Insert(u"insert into disks(name,enable) values('d',1)");
    const int poll = Insert(u"insert into votes(name) values('p')");
    const int category = Insert(u"insert into photo(pid,type,name) values(0,'C','c')");
    using Make = std::function<std::unique_ptr<QDialog>()>;
    // One required field of one editor. The fields in others are filled so that missing is the
    // sole reason to refuse, and fill is what later makes the row valid. An editor with two
    // required fields has two cases with the roles swapped, as with the news title and content.
    // For a list, fill is an entry's index.
    struct Case {
        const char* name;
        // A factory and not a dialog, so that each dialog is created in its own turn of the loop,
        // after the message list was cleared and the rows counted.
        Make make;
        std::vector<std::pair<int, QString>> others;
        int missing;
        QString fill;
        QString message;
        const char16_t* table;
    };
    // The label is the one the message shows, which need not be the name used in the case: the
    // news content is reported as "新闻内容".
    const auto fill = [](const char* label) { return Message(kFillField, {label}); };
    const std::vector<Case> cases = {
        {"news title",
         [] { return std::make_unique<CNewsDlg>(0); },
         {{CNewsDlg::kContentId, "正文"}},
         CNewsDlg::kTitleId,
         "标题",
         fill("标题"),
         u"news"},
        {"news content",
         [] { return std::make_unique<CNewsDlg>(0); },
         {{CNewsDlg::kTitleId, "标题"}},
         CNewsDlg::kContentId,
         "正文",
         fill("新闻内容"),
         u"news"},
        {"fan article title",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kFanArticleTemplate, 0, 3, 3); },
         {{CArticleDlg::kContentId, "文章"}},
         CArticleDlg::kTitleId,
         "标题",
         fill("标题"),
         u"article"},
        {"quotation",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kQuotationTemplate, 0, 200, 200); },
         {},
         CArticleDlg::kContentId,
         "一句话",
         fill("精彩文字"),
         u"article"},
        {"administrator name",
         [] { return std::make_unique<CAdminDlg>(0); },
         {{CAdminDlg::kSexId, "1"}},
         CAdminDlg::kNameId,
         "zavu",
         fill("姓名"),
         u"users"},
        {"administrator sex",
         [] { return std::make_unique<CAdminDlg>(0); },
         {{CAdminDlg::kNameId, "zavu"}},
         CAdminDlg::kSexId,
         "1",
         Message(kChooseField, {"性别"}),
         u"users"},
        {"album",
         [] { return std::make_unique<CAlbumDlg>(0); },
         {},
         CAlbumDlg::kNameId,
         "候鸟",
         fill("名称"),
         u"disks"},
        {"song",
         [disk] { return std::make_unique<CSongDlg>(CSongDlg::kSongTemplate, 0, disk); },
         {{1060, "Zavu"}},
         1002,
         "候鸟",
         fill("歌曲名称"),
         u"songs"},
        {"fan star",
         [] { return std::make_unique<CStarDlg>(0); },
         {{CStarDlg::kSexId, "1"}},
         CStarDlg::kNameId,
         "小星",
         fill("名字"),
         u"star"},
        {"fan star sex",
         [] { return std::make_unique<CStarDlg>(0); },
         {{CStarDlg::kNameId, "小星"}},
         CStarDlg::kSexId,
         "1",
         Message(kChooseField, {"性别"}),
         u"star"},
        {"poll",
         [] { return std::make_unique<CPollDlg>(0); },
         {},
         CPollDlg::kNameId,
         "投票",
         fill("名称"),
         u"votes"},
        {"poll option",
         [poll] { return std::make_unique<CPollOptionDlg>(0, poll); },
         {},
         CPollOptionDlg::kNameId,
         "选项",
         fill("选项名称"),
         u"votesubitems"},
        {"announcement",
         [] { return std::make_unique<CAnnouncementDlg>(0); },
         {},
         CAnnouncementDlg::kTitleId,
         "通知",
         fill("标题"),
         u"ibf_announcements"},
        {"friend link name",
         [] { return std::make_unique<CFriendLinkDlg>(0, CFriendLinkDlg::kTextLink); },
         {{CFriendLinkDlg::kLinkId, "http://a.example"}},
         CFriendLinkDlg::kTitleId,
         "A",
         fill("名称"),
         u"ibf_leagues"},
        {"friend link address",
         [] { return std::make_unique<CFriendLinkDlg>(0, CFriendLinkDlg::kTextLink); },
         {{CFriendLinkDlg::kTitleId, "A"}},
         CFriendLinkDlg::kLinkId,
         "http://a.example",
         fill("网址"),
         u"ibf_leagues"},
        {"photo category",
         [category] { return std::make_unique<CPhotoCategoryDlg>(0, category); },
         {{CPhotoCategoryDlg::kPathId, "live"}},
         CPhotoCategoryDlg::kNameId,
         "演唱会",
         fill("名称"),
         u"photo"},
        {"photo category folder",
         [category] { return std::make_unique<CPhotoCategoryDlg>(0, category); },
         {{CPhotoCategoryDlg::kNameId, "演唱会"}},
         CPhotoCategoryDlg::kPathId,
         "live",
         fill("栏目路径"),
         u"photo"},
        {"photo album",
         [category] { return std::make_unique<CPhotoAlbumDlg>(0, category); },
         {{CPhotoAlbumDlg::kPathId, "beijing"}},
         CPhotoAlbumDlg::kNameId,
         "北京站",
         fill("名称"),
         u"photo"},
        {"photo album folder",
         [category] { return std::make_unique<CPhotoAlbumDlg>(0, category); },
         {{CPhotoAlbumDlg::kNameId, "北京站"}},
         CPhotoAlbumDlg::kPathId,
         "beijing",
         fill("专辑路径"),
         u"photo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are compared as a whole list below, so one left over from the case before
        // would fail this one.
        CMessageScript::Shown().clear();
        // Taken anew for each case, because the cases before it have added rows to the same
        // tables.
        const int rows = Count(c.table);
        std::unique_ptr<QDialog> dialog = c.make();
        // The dialog has to be on screen for the visibility check below, as a widget in a hidden
        // window never counts as visible.
        dialog->show();
        for (const auto& [id, text] : c.others) {
            Fill(dialog.get(), id, text);
        }
        // Blanks are no name.
        if (auto* edit = FindControl<QLineEdit>(dialog.get(), c.missing)) {
            // Only one-line edits get the blanks. Lists and multi-line edits, such as the sex or
            // the news content, keep the state the new dialog gave them.
            edit->setText(QStringLiteral("  "));
        }
        // The id is looked up in every dialog, but the step applies only where a tab bar is found
        // under it. Starting on the other page means that the refusal must also turn back to the
        // page of the field.
        if (auto* tabs = FindControl<QTabBar>(dialog.get(), CStarDlg::kTabsId)) {
            // The field is on the first page; the operator is on the second.
            tabs->setCurrentIndex(1);
        }
        dialog->accept();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // Exactly one message is expected, so an editor that also complained about a second field
        // would fail.
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_EQ(dialog->focusWidget(), FindControl(dialog.get(), c.missing));
        // Focus alone is not enough: a field on a tab page that is not shown is not visible to the
        // operator.
        EXPECT_TRUE(FindControl(dialog.get(), c.missing)->isVisible());
        EXPECT_EQ(Count(c.table), rows);

        // The same dialog is used on, without reopening, so its other fields must have survived
        // the refusal.
        Fill(dialog.get(), c.missing, c.fill);
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // One more row, not two: the refused attempt must have left nothing behind.
        EXPECT_EQ(Count(c.table), rows + 1);
    }
}

// Covers both sides of the rule for stored rows: a title that the operator empties is refused,
// while one that was already empty in the database does not block saving a change elsewhere.
TEST_F(EditorChecksTest, AStoredRowIsRefusedOnlyWhenTheOperatorEmptiedTheField) {
    const int article = Insert(
        u"insert into article(type,title,posttime,content) values(3,'标题','2006-05-04 "
        u"21:30:17','文章')");
    CArticleDlg cleared(CArticleDlg::kFanArticleTemplate, article, 3, 3);
    SetText(&cleared, CArticleDlg::kTitleId, QString());
    cleared.accept();
    EXPECT_NE(cleared.result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), QStringList{Message(kFillField, {"标题"})});
    // Read back from the database, as the dialog's own field is empty by now and says nothing
    // about the stored row.
    EXPECT_EQ(Stored(u"title from article where id=" + IntToText(article)), u"标题");

    // A row the site already holds without a title keeps it so when another field is edited.
    CMessageScript::Shown().clear();
    // The content and a readable date are given, so the empty title is the only required value
    // this row lacks.
    const int news =
        Insert(u"insert into news(title,content,newsdate) values('','旧','2008-01-10')");
    CNewsDlg edited(news);
    // The title is left alone, and only the content changes. If the check looked just at the
    // current text, this save would be refused too.
    FindControl<QPlainTextEdit>(&edited, CNewsDlg::kContentId)->setPlainText(QStringLiteral("新"));
    edited.accept();
    EXPECT_EQ(edited.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Stored(u"content from news where id=" + IntToText(news)), u"新");
}

// The album's release date: a year, a month or a day the site reads, or none; anything else is
// refused naming the field and the forms. A stored date in another form is kept when untouched.
TEST_F(EditorChecksTest, AnAlbumReleaseDateTheSiteWouldMisreadIsRefused) {
    // The stored value is a form that is neither year, month nor day in digits, so it tells an
    // untouched field from a rewritten one.
    const int album =
        Insert(u"insert into disks(name,publishtime,enable) values('候鸟','2003年秋',1)");
    struct Case {
        const char* typed;
        bool stored;
    };
    // The refused values fail in different ways: slashes, a month 13, 29 February in 2003, which
    // is no leap year, a month of one digit and a year of two. 2004-02-29 passes because 2004 is a
    // leap year, and the empty text stands for no date.
    const Case cases[] = {
        {"2003/13/45", false}, {"2003-13", false},   {"2003-02-29", false}, {"2003-9-18", false},
        {"03-09-18", false},   {"2003-09-18", true}, {"2004-02-29", true},  {"2003-09", true},
        {"2003", true},        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CMessageScript::Shown().clear();
        // Insert is used here to run an update, and its result is ignored. The reset is needed
        // because an accepted value has replaced the stored one, and it comes before the dialog is
        // opened on the row.
        Insert(u"update disks set publishtime='2003年秋' where id=" + IntToText(album));
        CAlbumDlg dialog(album);
        SetText(&dialog, CAlbumDlg::kPublishTimeId, QString::fromUtf8(c.typed));
        dialog.accept();
        // One comparison serves both outcomes: the save must succeed exactly when the case says
        // so.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.stored);
        EXPECT_EQ(Messages(), c.stored
                                  ? QStringList{}
                                  : QStringList{Message(
                                        kFieldForm, {"发行时间", ResourceText(kReleaseDateForm)})});
        // After a refusal the old text must still be there; after a save, the typed text character
        // for character, including the empty one.
        EXPECT_EQ(Stored(u"publishtime from disks where id=" + IntToText(album)),
                  c.stored ? ToU16(QString::fromUtf8(c.typed)) : u"2003年秋");
    }
    // Untouched, the stored form stays.
    CMessageScript::Shown().clear();
    Insert(u"update disks set publishtime='2003年秋' where id=" + IntToText(album));
    CAlbumDlg renamed(album);
    // Changing the name gives the save something to write, while the release date keeps a form
    // that is not among the accepted ones.
    SetText(&renamed, CAlbumDlg::kNameId, QStringLiteral("候鸟（再版）"));
    renamed.accept();
    EXPECT_EQ(renamed.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Stored(u"publishtime from disks where id=" + IntToText(album)), u"2003年秋");
}

// A typed day that is no day stays in the picker when the field is left (it used to turn back
// into the old date, or into another day), and the save says what is wrong with it.
TEST_F(EditorChecksTest, ATypedImpossibleDayStaysAndIsRefusedNamingTheField) {
    SetOperator(CRecord());
    CNewsDlg dialog(0);
    dialog.show();
    dialog.activateWindow();
    // Focus changes and key presses reach the picker reliably only in an active window, so the
    // test stops here if the window does not get that far.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Title and content are both required, so they are filled to leave the date as the only thing
    // to complain about.
    SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("标题"));
    FindControl<QPlainTextEdit>(&dialog, CNewsDlg::kContentId)
        ->setPlainText(QStringLiteral("正文"));
    auto* date = FindControl<QDateEdit>(&dialog, CNewsDlg::kDateId);
    TypeDate(date, QStringLiteral("2026-13-45"));
    // Moving the focus away is the moment when a date picker normally corrects its text, so the
    // next line checks that the typed one survived.
    FindControl(&dialog, CNewsDlg::kTitleId)->setFocus();
    EXPECT_EQ(date->text(), QStringLiteral("2026-13-45"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), QStringList{Message(kFieldForm, {"日期", ResourceText(kDayForm)})});
    // The focus was on the title when the save was tried, so the refusal itself must have moved it
    // to the date.
    EXPECT_EQ(dialog.focusWidget(), date);
    EXPECT_EQ(Stored(u"count(*) from news"), u"0");

    TypeDate(date, QStringLiteral("2026-12-25"));
    dialog.accept();
    // Stops on failure, because the next line needs the key. The dialog was opened with 0, so
    // Key() has to give the id of the row just stored.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(u"newsdate from news where id=" + IntToText(dialog.Key())), u"2026-12-25");
}

// Takes one stored row through three attempts in the same dialog: an end before the start, an end
// that is no day, and an end on the day of the start.
TEST_F(EditorChecksTest, AnAnnouncementEndingBeforeItStartsIsRefused) {
    // 2008-02-10 12:00 to 2008-02-09 12:00 UTC, stored before the check existed.
    const int id = Insert(
        u"insert into ibf_announcements(announce_title,announce_post,announce_forum,"
        u"announce_start,announce_end,announce_active) values('t','p','*',1202644800,1202558400,"
        u"1)");
    // The order of the values matters: the end field comes first, then the start field it is
    // compared with.
    const QString end_first = Message(kEndBeforeStart, {"结束日期", "开始日期"});
    CAnnouncementDlg dialog(id);
    // A changed title makes a wrong save visible: the check on the stored "t" below would find the
    // new text.
    SetText(&dialog, CAnnouncementDlg::kTitleId, QStringLiteral("维护通知"));
    auto* end = FindControl<CCheckedDateEdit>(&dialog, CAnnouncementDlg::kEndId);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), QStringList{end_first});
    // The end field is a compound control, so the focus is expected on the picker inside it and
    // not on the control itself.
    EXPECT_EQ(dialog.focusWidget(), end->Picker());
    EXPECT_EQ(Stored(u"announce_title from ibf_announcements where announce_id=" + IntToText(id)),
              u"t");

    // A day the picker cannot read names the field and its form.
    CMessageScript::Shown().clear();
    // The first attempt worked on a dialog that was never shown, but typing needs an active
    // window.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // February 2008 has 29 days, so the 30th is no day. The message must be about the form of the
    // date, with this editor's own description of it, and not about the order of the two days.
    TypeDate(end->Picker(), QStringLiteral("2008-02-30"));
    dialog.accept();
    EXPECT_EQ(Messages(),
              QStringList{Message(kFieldForm, {"结束日期", ResourceText(kBoardDayForm)})});

    // Ending on the day it starts is fine; so is no end at all.
    CMessageScript::Shown().clear();
    TypeDate(end->Picker(), QStringLiteral("2008-02-10"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().isEmpty());
    // The typed day is stored as 1202644800, noon UTC and the very value of the start. So equal
    // times pass, and only an end earlier than the start is refused.
    EXPECT_EQ(Stored(u"announce_end from ibf_announcements where announce_id=" + IntToText(id)),
              u"1202644800");
}

}  // namespace
