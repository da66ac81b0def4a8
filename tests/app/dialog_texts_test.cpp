/*
 * Shows the console's editors, shell dialogs, message boxes and registered views one after another
 * and fails on each visible button, caption, column title or tab that has no words. Each test only
 * builds its windows and hands them to ExpectWordsEverywhere, which shows the window and lets
 * WordlessParts walk its child widgets. WordlessParts leaves out the inner pieces of composite
 * controls through IsPartOfControl and returns one line per finding, written by Describe. Nothing
 * is run modally, so no window waits for an answer. A part on a page that is not in front counts
 * as hidden, so a window with tabs has to be checked once per page.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The picker holds its popup by a guarded pointer, which needs the popup's whole class.
#include "site/colour_popup.h"

#include "admins/admin_dlg.h"
#include "admins/password_dlg.h"
#include "app/login_dlg.h"
#include "app/unlock_dlg.h"
#include "articles/article_dlg.h"
#include "articles/news_dlg.h"
#include "data/change_history.h"
#include "data/history_entry.h"
#include "forum/announcement_dlg.h"
#include "forum/checked_date_edit.h"
#include "forum/friend_link_dlg.h"
#include "forum/member_search_dlg.h"
#include "forum/topic_search_dlg.h"
#include "music/album_dlg.h"
#include "music/album_note_dlg.h"
#include "shell/date_pick_dlg.h"
#include "music/song_dlg.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "shell/about_dlg.h"
#include "shell/busy_line.h"
#include "shell/conflict_dlg.h"
#include "shell/control_id.h"
#include "shell/history_entry_dlg.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "shell/secret_prompt_dlg.h"
#include "shell/view_registry.h"
#include "site/colour_picker.h"
#include "stars/star_dlg.h"
#include "support/area_view_test.h"

namespace {

// Parts of composite widgets (a table's corner, a tab bar's scroll arrows, an edit's clear
// button, a calendar's month arrows, the tick box of a date that may be left empty) are named by
// the control they belong to, and a colour picker shows its colour as its face.
bool IsPartOfControl(const QWidget* control, const QWidget* window) {
    // The picker is tested as the control itself, before the walk over its holders: it has no
    // caption to show, wherever it stands in a window.
    if (qobject_cast<const CColourPicker*>(control) != nullptr) {
        return true;
    }
    // The walk climbs through all ancestors, because a part may sit several levels down: a
    // calendar's month arrow lies in a navigation bar, and only that bar's parent is the calendar.
    // It starts at the parent, so a control of one of these classes is not exempt by its own
    // class, and it stops before the window, so the window's class never exempts its whole
    // content.
    for (const QWidget* holder = control->parentWidget(); holder != nullptr && holder != window;
         holder = holder->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(holder) != nullptr ||
            qobject_cast<const QTabBar*>(holder) != nullptr ||
            qobject_cast<const QLineEdit*>(holder) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(holder) != nullptr ||
            qobject_cast<const QComboBox*>(holder) != nullptr ||
            qobject_cast<const QCalendarWidget*>(holder) != nullptr ||
            qobject_cast<const CCheckedDateEdit*>(holder) != nullptr) {
            return true;
        }
    }
    return false;
}

// The strings go into one arg call, which fills all places at once; chained calls would also
// replace a "%1" that happened to stand in a window title. The control id lets a part without text
// or object name be found in the source.
QString Describe(const QWidget* window, const QWidget* control, const QString& what) {
    return QStringLiteral("%1: %2 %3 (id %4) %5")
        .arg(window->windowTitle(), QString::fromLatin1(control->metaObject()->className()),
             control->objectName(), QString::number(ControlId(control)), what);
}

// What the window shows without words: a visible button with no text (an icon-only one needs a
// tooltip), a visible caption label with neither text nor picture, a visible column title or
// tab that is empty.
QStringList WordlessParts(const QWidget* window) {
    QStringList found;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // isVisibleTo asks whether the button would show once the window does, so controls hidden
        // on purpose or lying on a tab page that is not in front are passed over.
        if (!button->isVisibleTo(window) || IsPartOfControl(button, window)) {
            continue;
        }
        // Icon and tooltip are both required. Trimming makes blanks count as nothing, so an icon
        // button with the tooltip " " is still reported.
        const bool pictured = !button->icon().isNull() && !button->toolTip().trimmed().isEmpty();
        if (button->text().trimmed().isEmpty() && !pictured) {
            found.append(Describe(window, button, QStringLiteral("button without text")));
        }
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // A label with a control id of its own shows a value (a number, a picture), which may
        // be empty; the others are captions.
        if (!label->isVisibleTo(window) || IsPartOfControl(label, window) ||
            ControlId(label) != 0) {
            continue;
        }
        // A label holds text, a picture or a film; it is reported only when it has none of the
        // three.
        if (label->text().trimmed().isEmpty() && label->pixmap().isNull() &&
            label->movie() == nullptr) {
            found.append(Describe(window, label, QStringLiteral("label without text")));
        }
    }
    // IsPartOfControl must not be asked here: a table's header has the table as its holder, so it
    // would be exempt and no column title would ever be checked.
    for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(window) || header->model() == nullptr) {
            continue;
        }
        for (int section = 0; section < header->count(); ++section) {
            // count() includes hidden sections, and a column the user cannot see needs no title.
            if (header->isSectionHidden(section)) {
                continue;
            }
            const QString title =
                header->model()->headerData(section, header->orientation()).toString();
            // Row numbers of a vertical header are Qt's own.
            if (header->orientation() == Qt::Horizontal && title.trimmed().isEmpty()) {
                found.append(Describe(window, header,
                                      QStringLiteral("column %1 without title").arg(section)));
            }
        }
    }
    // Tabs have no tooltip exception as buttons do: a tab with only an icon is reported.
    for (const QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!tabs->isVisibleTo(window)) {
            continue;
        }
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->isTabVisible(tab) && tabs->tabText(tab).trimmed().isEmpty()) {
                found.append(
                    Describe(window, tabs, QStringLiteral("tab %1 without text").arg(tab)));
            }
        }
    }
    return found;
}

class DialogTextsTest : public AreaViewTest {
  protected:
    // Shows the window as the console would, and fails on each part of it without words.
    static void ExpectWordsEverywhere(QWidget& window, const std::string& name) {
        SCOPED_TRACE(name);
        window.show();
        // An expectation rather than an assertion, so the parts are still checked and listed when
        // the window is not exposed in time.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QStringList wordless = WordlessParts(&window);
        EXPECT_TRUE(wordless.isEmpty()) << wordless.join("\n").toStdString();
    }
};

TEST_F(DialogTextsTest, EveryEditorShowsWordsOnEachButtonLabelAndColumn) {
    struct Editor {
        const char* name;
        // A function instead of a finished dialog, so that each editor is built only when its turn
        // comes and is destroyed before the next one opens.
        std::function<std::unique_ptr<QDialog>()> open;
    };
    const std::vector<Editor> editors = {
        {"administrator", [] { return std::make_unique<CAdminDlg>(0); }},
        {"password", [] { return std::make_unique<CPasswordDlg>(0, true); }},
        {"album", [] { return std::make_unique<CAlbumDlg>(0); }},
        {"album note",
         [] { return std::make_unique<CAlbumNoteDlg>(QStringLiteral("说明"), QString()); }},
        {"release date", [] { return std::make_unique<CDatePickDlg>(QStringLiteral("2008")); }},
        {"song", [] { return std::make_unique<CSongDlg>(CSongDlg::kSongTemplate, 0, 0); }},
        {"karaoke", [] { return std::make_unique<CSongDlg>(CSongDlg::kKaraokeTemplate, 0, 0); }},
        {"music video",
         [] { return std::make_unique<CSongDlg>(CSongDlg::kMusicVideoTemplate, 0, 0); }},
        {"media file",
         [] { return std::make_unique<CSongDlg>(CSongDlg::kMediaFileTemplate, 0, 0); }},
        {"fan article",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kFanArticleTemplate, 0, 3, 3); }},
        {"schedule",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kScheduleTemplate, 0, 1, 1); }},
        {"programme",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kProgrammeTemplate, 0, 2, 2); }},
        {"update history",
         [] { return std::make_unique<CArticleDlg>(CArticleDlg::kUpdateTemplate, 0, 5, 5); }},
        {"quotation",
         [] {
             return std::make_unique<CArticleDlg>(CArticleDlg::kQuotationTemplate, 0, 200, 200);
         }},
        {"news", [] { return std::make_unique<CNewsDlg>(0); }},
        {"star", [] { return std::make_unique<CStarDlg>(0); }},
        {"photo category", [] { return std::make_unique<CPhotoCategoryDlg>(0, 0); }},
        {"photo album", [] { return std::make_unique<CPhotoAlbumDlg>(0, 0); }},
        {"poll", [] { return std::make_unique<CPollDlg>(0); }},
        {"poll option", [] { return std::make_unique<CPollOptionDlg>(0, 0); }},
        {"announcement", [] { return std::make_unique<CAnnouncementDlg>(0); }},
        {"text link",
         [] { return std::make_unique<CFriendLinkDlg>(0, CFriendLinkDlg::kTextLink); }},
        {"image link",
         [] { return std::make_unique<CFriendLinkDlg>(0, CFriendLinkDlg::kImageLink); }},
        {"member search", [] { return std::make_unique<CMemberSearchDlg>(); }},
        {"topic search", [] { return std::make_unique<CTopicSearchDlg>(); }},
    };
    for (const Editor& editor : editors) {
        std::unique_ptr<QDialog> dialog = editor.open();
        ExpectWordsEverywhere(*dialog, editor.name);
        // The star editor's second page shows controls of its own.
        if (auto* tabs = dialog->findChild<QTabBar*>()) {
            // Page 0 was in front during the check above, so the loop begins at 1: an editor with
            // two tabs is checked as "star" and then as "star page 1". Only the first tab bar
            // found in the dialog is stepped through.
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                ExpectWordsEverywhere(*dialog,
                                      std::string(editor.name) + " page " + std::to_string(tab));
            }
        }
    }
}

TEST_F(DialogTextsTest, TheShellsOwnDialogsShowWordsOnEachButtonLabelAndColumn) {
    CLoginDlg login;
    ExpectWordsEverywhere(login, "login");
    CAboutDlg about;
    ExpectWordsEverywhere(about, "about");
    CPromptDlg prompt(160, 0, QStringLiteral("关键词"), nullptr);
    ExpectWordsEverywhere(prompt, "prompt");
    CSecretPromptDlg secret(SecretQuestion{ResourceText(5000), ResourceText(5004), true}, nullptr);
    ExpectWordsEverywhere(secret, "secret prompt");
    CUnlockDlg unlock(QStringLiteral("Venlora 已锁定"), nullptr);
    ExpectWordsEverywhere(unlock, "unlock");

    const std::vector<ColumnConflict> conflicts = {{u"title", u"旧", u"他的", u"我的"},
                                                   {u"content", u"a\r\nb", u"c", u"d"}};
    CConflictDlg conflict(conflicts, {}, nullptr);
    ExpectWordsEverywhere(conflict, "conflict");
    // Each choice says what it does.
    for (const int id :
         {CConflictDlg::kKeepMineId, CConflictDlg::kTakeTheirsId, CConflictDlg::kBackId}) {
        EXPECT_FALSE(FindControl<QAbstractButton>(&conflict, id)->text().isEmpty()) << id;
    }
    // The loop above would also pass with two captions swapped, so each button is compared with
    // its own text as well.
    EXPECT_EQ(FindControl<QAbstractButton>(&conflict, CConflictDlg::kKeepMineId)->text(),
              ResourceText(903));
    EXPECT_EQ(FindControl<QAbstractButton>(&conflict, CConflictDlg::kTakeTheirsId)->text(),
              ResourceText(904));
    EXPECT_EQ(FindControl<QAbstractButton>(&conflict, CConflictDlg::kBackId)->text(),
              ResourceText(905));

    // Declared before the history and the dialog so that it is destroyed after them: the history's
    // file lies in this folder.
    TemporaryFolder folder;
    CChangeHistory history;
    ASSERT_TRUE(history.Open(folder.Path() / "history.sqlite"));
    HistoryEntry entry;
    entry.table = u"news";
    entry.key = u"7";
    entry.changes = {{u"title", u"旧", u"新", false}};
    // The entry is stored before the dialog is made, because the dialog is given the history and
    // the entry's id, not the entry itself.
    ASSERT_TRUE(history.Append(entry));
    CHistoryEntryDlg change(history, entry.id, QStringLiteral("小蓝修改了新闻"));
    ExpectWordsEverywhere(change, "history entry");

    // The busy line, in the window it covers.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Venlora"));
    window.resize(400, 300);
    // Declared after the window so that it is destroyed first; a window deletes the children it
    // still has, and this one lives on the stack.
    CBusyLine busy(&window, [] {});
    busy.SetText(ResourceText(4301));
    busy.show();
    ExpectWordsEverywhere(window, "busy line");
}

TEST_F(DialogTextsTest, EveryMessageBoxShowsWordsOnEachButton) {
    // One button alone and a pair, with and without an icon; only the warning fills the last
    // field, so boxes are checked both with and without it.
    const MessageRequest requests[] = {
        {QStringLiteral("说明"), MessageButtons::kOk, MessageIcon::kNone, {}},
        {QStringLiteral("警告"), MessageButtons::kOk, MessageIcon::kWarning, QStringLiteral("d")},
        {QStringLiteral("问题"), MessageButtons::kYesNo, MessageIcon::kQuestion, {}},
    };
    for (const MessageRequest& request : requests) {
        const std::unique_ptr<QMessageBox> box = BuildMessageBox(nullptr, request);
        ExpectWordsEverywhere(*box, request.text.toStdString());
    }
}

TEST_F(DialogTextsTest, EveryViewShowsWordsOnEachButtonLabelAndColumn) {
    int views = 0;
    // The menu's commands are numbered from 32768.
    for (int command = 32768; command < 33000; ++command) {
        // Most numbers in the range need not belong to a view; those without one are skipped, and
        // a view numbered 33000 or above would not be reached.
        if (!CViewRegistry::Has(command)) {
            continue;
        }
        std::unique_ptr<CManageView> view = Open(command);
        ASSERT_TRUE(view != nullptr) << command;
        ++views;
        ExpectWordsEverywhere(*view, "view " + std::to_string(command));
    }
    // Without this lower bound the test would pass with nothing checked if no view were registered
    // in the range.
    EXPECT_GE(views, 10);
}

}  // namespace
