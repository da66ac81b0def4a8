#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "admins/admin_records.h"
#include "articles/news_record.h"
#include "data/change_history.h"
#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/history_retention.h"
#include "data/history_time.h"
#include "data/record.h"
#include "data/sqlite_db.h"
#include "data/utf.h"
#include "forum/friend_link_dlg.h"
#include "forum/friend_link_view.h"
#include "music/disk_record.h"
#include "shell/conflict_dlg.h"
#include "shell/history_entry_dlg.h"
#include "shell/history_session.h"
#include "shell/history_view.h"
#include "shell/main_frame.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "stars/star_record.h"
#include "support/area_view_test.h"
#include "support/test_database.h"

// The history of changes as the operator meets it: written by the editors' save step and the
// views' deletes against the private MariaDB, listed newest first in 历史记录, and one change
// shown column by column, before and after.
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits and keeps the permission bits. A failed stat gives 0xFFFF,
// which is larger than the mask 07777, so a missing file can't pass for one with a real mode.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// The recorder isn't started in SetUp: some tests must first fill the history file, block its
// folder or insert rows that are to stay out of the history. Each test calls
// StartChangeHistory(File()) when it is ready.
class HistoryViewTest : public AreaViewTest {
  protected:
    // The base class goes first, as it prepares what the views and Db() work on. The operator set
    // here is the one whose name the tests expect on every entry recorded through a save or a
    // delete.
    void SetUp() override {
        AreaViewTest::SetUp();
        CUserRecord me;
        me.SetInt(u"id", 7);
        me.SetString(u"name", u"小蓝");
        SetOperator(me);
    }
    // The recorder, its failure reporter and the operator are set through static or free calls, so
    // they would outlast the fixture. The recorder stops before folder_ is destroyed, since its
    // file lies in there; the base class is torn down last, mirroring SetUp.
    void TearDown() override {
        CHistoryRecorder::Stop();
        CHistoryRecorder::SetFailureReporter({});
        SetOperator(CUserRecord());
        AreaViewTest::TearDown();
    }

    // The tests don't create the folder "venlora" themselves. One of them puts a plain file in its
    // place to make the history impossible to write.
    fs::path File() const { return folder_.Path() / "venlora" / "history.sqlite"; }

    // A text link saved through its editor; returns its id.
    static int SaveNewLink(const QString& title) {
        // Key 0 opens the editor for a new row, and after accept() Key() holds the id the row was
        // given. The result is checked with EXPECT because the ASSERT macros return without a
        // value and so can't be used in a function that returns an int.
        CFriendLinkDlg dialog(0, CFriendLinkDlg::kTextLink);
        SetText(&dialog, CFriendLinkDlg::kTitleId, title);
        SetText(&dialog, CFriendLinkDlg::kLinkId, QStringLiteral("http://example.com/"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return static_cast<int>(dialog.Key());
    }
    // Gives -1 when no row comes back, so a failed query can't be mistaken for an empty table
    // where a test expects 0.
    static int CountLinks() {
        CRecord row;
        CDbResult result = Db().Query(u"select count(*) as n from ibf_leagues");
        return result.FillNext(row) ? row.GetInt(u"n") : -1;
    }

    TemporaryFolder folder_;
};

TEST_F(HistoryViewTest, SavesAndDeletesAreListedNewestFirstAndAChangeShowsBeforeAndAfter) {
    StartChangeHistory(File());
    const int id = SaveNewLink(QStringLiteral("友站"));
    ASSERT_NE(id, 0);

    // An update of two columns through the editor's save step.
    {
        CFriendLinkDlg dialog(id, CFriendLinkDlg::kTextLink);
        SetText(&dialog, CFriendLinkDlg::kTitleId, QStringLiteral("友站（新）"));
        SetEditText(&dialog, CFriendLinkDlg::kDescriptionId, QStringLiteral("说明"));
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A delete through a view's delete question.
    std::unique_ptr<CManageView> links = Open(CFriendLinkView::kCommand);
    ASSERT_TRUE(links != nullptr);
    // The view lists one kind of link at a time, so the kind of the saved link is chosen first.
    // The lines must have arrived before they are counted or selected, hence the wait.
    auto* kinds = FindControl<QComboBox>(links.get(), CFriendLinkView::kKindId);
    kinds->setCurrentIndex(kinds->findData(CFriendLinkDlg::kTextLink));
    WaitForFill(links.get());
    ASSERT_EQ(links->List()->Lines().rowCount(), 1);
    links->List()->SelectRow(0);
    // Queued ahead of the click, because the delete question is asked and answered inside it.
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(links.get(), 1007);
    ASSERT_EQ(CountLinks(), 0);
    EXPECT_EQ(Mode(File()), 0600u);

    std::unique_ptr<CManageView> view = Open(CHistoryView::kCommand);
    ASSERT_TRUE(view != nullptr);
    EXPECT_EQ(view->Title(), QStringLiteral("历史记录"));
    const CListModel& lines = view->List()->Lines();
    ASSERT_EQ(lines.rowCount(), 3);
    EXPECT_EQ(Column(view->List(), CHistoryView::kAction), (QStringList{"删除", "修改", "新增"}));
    // The three lines are the delete, the update and the insert of one link. All carry the same
    // key, the delete too, although its row is gone from the table by now.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(lines.Cell(row, CHistoryView::kOperator), QStringLiteral("小蓝"));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kTable), QStringLiteral("ibf_leagues"));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kKey), QString::number(id));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kDatabase), ToQString(TestDatabase::Name()));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kMachine),
                  ToQString(CHistoryRecorder::MachineName()));
    }
    // Columns are named as the editor labels them.
    EXPECT_EQ(lines.Cell(1, CHistoryView::kColumns), QStringLiteral("描述, 名称"));
    EXPECT_EQ(FindControl<QLabel>(view.get(), CHistoryView::kCountId)->text(),
              QStringLiteral("共3条修改记录"));

    // The list filter works on it as on every list.
    view->FilterBox()->setText(QStringLiteral("修改"));
    EXPECT_EQ(view->List()->ShownCount(), 1);
    view->FilterBox()->clear();

    // One change, column by column.
    view->List()->SelectRow(1);
    QStringList shown;
    // The handler runs when the click below opens the dialog. A failed ASSERT inside it leaves
    // only the handler, not the test, but then nothing is collected and the comparison after the
    // click fails as well.
    CModalRunner::Then([&shown](QDialog& dialog) {
        auto* details = qobject_cast<CHistoryEntryDlg*>(&dialog);
        ASSERT_TRUE(details != nullptr);
        QTableWidget* table = details->Table();
        for (int row = 0; row < table->rowCount(); ++row) {
            shown << table->item(row, 0)->text() + "|" + table->item(row, 1)->text() + "|" +
                         table->item(row, 2)->text();
        }
        EXPECT_TRUE(FindControl<QLabel>(&dialog, CHistoryEntryDlg::kSummaryId)
                        ->text()
                        .contains(QStringLiteral("小蓝")));
        dialog.reject();
    });
    ClickEnabled(view.get(), CHistoryView::kShowId);
    // Each text is column, value before and value after. The description was empty before the
    // update, so nothing stands between its two bars.
    EXPECT_EQ(shown, (QStringList{"描述||说明", "名称|友站|友站（新）"}));
    // Only the delete question: the history never had to report anything.
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(HistoryViewTest, AChangeWithLongValuesFitsItsWindow) {
    CChangeHistory history;
    ASSERT_TRUE(history.Open(File()));
    HistoryEntry entry;
    entry.table = u"article";
    entry.key = u"7";
    // One column has 600 characters on each side, far more than fits in a cell, and the other a
    // single letter, so the widths are tested with very uneven contents.
    entry.changes = {{u"content", std::u16string(600, u'旧'), std::u16string(600, u'新'), false},
                     {u"title", u"a", u"b", false}};
    ASSERT_TRUE(history.Append(entry));
    // The test sets no id on the entry itself; the one passed here is what Append left in it, and
    // the dialog finds the change in the history by it.
    CHistoryEntryDlg dialog(history, entry.id, QStringLiteral("summary"));
    dialog.show();
    // The column widths are measured only once the window is on screen, when the layout has given
    // the table its real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = dialog.Table();
    // The header's length is the sum of the column widths. Kept within the viewport, it leaves
    // nothing to scroll sideways; the next two checks rule out reaching that by squeezing the
    // value columns or by favouring one of them.
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
    EXPECT_GT(table->columnWidth(CHistoryEntryDlg::kBefore), 100);
    EXPECT_EQ(table->columnWidth(CHistoryEntryDlg::kBefore),
              table->columnWidth(CHistoryEntryDlg::kAfter));
    // The whole value is in its tip.
    EXPECT_EQ(table->item(0, CHistoryEntryDlg::kAfter)->toolTip().size(), 600);
}

TEST_F(HistoryViewTest, APasswordChangeIsRecordedWithoutEitherPassword) {
    // The row is inserted before the recorder starts, so the single line expected below can only
    // be the password change.
    ASSERT_TRUE(Db().Execute(u"insert into users(name,password) values('zavu','secret-old')"));
    const int id = Db().InsertId();
    StartChangeHistory(File());
    CUserRecord user;
    user.SetInt(u"id", id);
    ASSERT_TRUE(ChangePassword(Db(), user, u"secret-new", true));

    std::unique_ptr<CManageView> view = Open(CHistoryView::kCommand);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    EXPECT_EQ(view->List()->Lines().Cell(0, CHistoryView::kColumns), QStringLiteral("口令"));
    QStringList shown;
    CModalRunner::Then([&shown](QDialog& dialog) {
        QTableWidget* table = static_cast<CHistoryEntryDlg&>(dialog).Table();
        shown << table->item(0, 1)->text() << table->item(0, 2)->text();
        dialog.reject();
    });
    view->List()->SelectRow(0);
    ClickEnabled(view.get(), CHistoryView::kShowId);
    EXPECT_EQ(shown, (QStringList{"（口令已修改，不记录内容）", "（口令已修改，不记录内容）"}));
    // The notice in the dialog doesn't prove that the values stayed out of the file, so its raw
    // bytes are searched too. Both passwords begin with "secret-", and one search covers the old
    // and the new.
    std::ifstream in(File(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("secret-"), std::string::npos);
}

TEST_F(HistoryViewTest, AnUnwritableHistoryFolderStillSavesAndIsReportedOnce) {
    // A plain file on the path makes creating or opening anything below it fail even for root,
    // whom read-only permissions would not stop.
    std::ofstream(folder_.Path() / "venlora").close();  // a file where the folder should be
    StartChangeHistory(File());
    SaveNewLink(QStringLiteral("一"));
    SaveNewLink(QStringLiteral("二"));
    EXPECT_EQ(CountLinks(), 2) << "both saves reached the database";
    // Two saves fail to record, yet one message is expected: the failure is reported at the first
    // and not repeated.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("无法写入修改历史（")))
        << Messages()[0].toStdString();
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);

    // The window says nothing is there rather than failing.
    std::unique_ptr<CManageView> view = Open(CHistoryView::kCommand);
    ASSERT_TRUE(view != nullptr);
    EXPECT_EQ(view->List()->Lines().rowCount(), 0);
}

// entries of the local file made in one statement: entry i (1..count) is recorded by 小红 when i
// is a multiple of 3 (else 小蓝), on news when i is even (else article), with the key i, on day
// 1 + i % 28 of January 2026.
void FillHistory(const fs::path& file, int count) {
    // Opening the history first creates its tables; only then can the second, plain SQLite
    // connection insert into them. One recursive statement makes all entries instead of one Append
    // for each.
    CChangeHistory made;
    ASSERT_TRUE(made.Open(file));
    CSqliteDb db;
    ASSERT_TRUE(db.Open(file));
    // The recursion starts at 1 and adds rows while i is below count, so it ends with i equal to
    // count. Entry 6, for example, is by 小红, on news, with key 6, on 7 January.
    const std::string fill =
        "insert into entries(time,operator,server,database,table_name,row_key,action,machine) "
        "with recursive n(i) as (select 1 union all select i+1 from n where i<" +
        std::to_string(count) +
        ") select printf('2026-01-%02d 12:00:00', 1 + i % 28), case when i % 3 = 0 then '小红' "
        "else '小蓝' end, 's', 'd', case when i % 2 = 0 then 'news' else 'article' end, i, "
        "'update', 'desk' from n";
    ASSERT_TRUE(db.Exec(fill.c_str())) << db.Error();
}

TEST_F(HistoryViewTest, TheWindowReadsPageByPageAndFiltersAtTheSource) {
    // Two full pages of 500 and a last one of 203, so the end of the history falls inside a page.
    constexpr int kEntries = 1203;
    FillHistory(File(), kEntries);
    StartChangeHistory(File());
    std::unique_ptr<CManageView> opened = Open(CHistoryView::kCommand);
    auto* view = qobject_cast<CHistoryView*>(opened.get());
    ASSERT_TRUE(view != nullptr);
    const CListModel& lines = view->List()->Lines();
    auto* count = FindControl<QLabel>(view, CHistoryView::kCountId);

    // The newest page only, and the count line says more are there.
    ASSERT_EQ(lines.rowCount(), CHistoryView::kPageLines);
    // The order is that of insertion, not of the recorded time. Entries 1203 and 1175 both fall on
    // 28 January, since both leave 27 when divided by 28, yet 1202 of 27 January is expected
    // between them.
    EXPECT_EQ(lines.Cell(0, CHistoryView::kKey), QString::number(kEntries));
    EXPECT_TRUE(view->HasMore());
    EXPECT_EQ(count->text(),
              QStringLiteral("已显示最新的500条修改记录，列表滚动到底时读取更早的记录"));
    // Scrolled to its end, the list reads the next older page.
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->List()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ASSERT_EQ(lines.rowCount(), 2 * CHistoryView::kPageLines);
    // The first line of the second page continues without a gap or a repeat: index 500 holds entry
    // 1203 - 500 = 703.
    EXPECT_EQ(lines.Cell(CHistoryView::kPageLines, CHistoryView::kKey),
              QString::number(kEntries - CHistoryView::kPageLines));
    // LoadMore() tells whether it read anything. Here it fetches the remaining 203 entries; the
    // call after that finds none and gives false.
    EXPECT_TRUE(view->LoadMore());
    EXPECT_EQ(lines.rowCount(), kEntries);
    EXPECT_FALSE(view->HasMore());
    EXPECT_FALSE(view->LoadMore());
    EXPECT_EQ(lines.Cell(kEntries - 1, CHistoryView::kKey), QStringLiteral("1"));
    EXPECT_EQ(count->text(), QStringLiteral("共1203条修改记录"));

    // The filters are asked of the history itself, over every entry, not of the lines loaded.
    struct Case {
        QString operator_name;
        QString table;
        QString key;
        QDate from;
        QDate until;
        std::function<bool(int)> matches;
    };
    // This date stands for no limit. The last case depends on it: taken literally as the final
    // day, it would leave no entry from 2026 at all.
    const QDate none(2000, 1, 1);
    // Each predicate restates the rule of FillHistory for the filters beside it. 小红 and news need
    // a multiple of 3 and of 2, hence of 6. Key 7 must match whole, so 17 or 71 don't count. An
    // entry's day is 1 + i % 28, so 5 to 6 January means remainders 4 and 5, with both end days
    // included.
    const Case cases[] = {
        {QStringLiteral("小红"),
         QStringLiteral("news"),
         {},
         none,
         none,
         [](int i) { return i % 6 == 0; }},
        {{},
         QStringLiteral("article"),
         QStringLiteral("7"),
         none,
         none,
         [](int i) { return i == 7; }},
        {QStringLiteral("小蓝"),
         {},
         {},
         QDate(2026, 1, 5),
         QDate(2026, 1, 6),
         [](int i) { return i % 3 != 0 && (i % 28 == 4 || i % 28 == 5); }},
        {{}, {}, {}, QDate(2026, 1, 28), none, [](int i) { return i % 28 == 27; }},
    };
    // All five filters are set in each round, empty ones too, so nothing is left over from the
    // case before. A search loads one page at first; the loop reads any others, so that the
    // comparison and the count line cover every match.
    for (const Case& one : cases) {
        SetText(view, CHistoryView::kOperatorFilterId, one.operator_name);
        SetText(view, CHistoryView::kTableFilterId, one.table);
        SetText(view, CHistoryView::kKeyFilterId, one.key);
        FindControl<QDateEdit>(view, CHistoryView::kFromFilterId)->setDate(one.from);
        FindControl<QDateEdit>(view, CHistoryView::kUntilFilterId)->setDate(one.until);
        ClickEnabled(view, CHistoryView::kSearchId);
        while (view->LoadMore()) {
        }
        QStringList expected;
        for (int i = kEntries; i >= 1; --i) {
            if (one.matches(i)) {
                expected << QString::number(i);
            }
        }
        EXPECT_EQ(Column(view->List(), CHistoryView::kKey), expected)
            << one.operator_name.toStdString() << " " << one.key.toStdString();
        EXPECT_EQ(count->text(), QStringLiteral("共%1条修改记录").arg(expected.size()));
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(HistoryViewTest, TimesShowOnTheViewersClockWhereverTheyWereRecorded) {
    // A change made in Los Angeles at 15:50 UTC, and an entry of an earlier version, on its
    // writer's clock.
    const std::time_t moment = CHistoryTime::FromUtcText(u"2026-03-01 15:50:00").value();
    {
        CChangeHistory history;
        ASSERT_TRUE(history.Open(File()));
        // This entry gets its time as plain text and is not stamped, so the window is expected to
        // show that text unchanged.
        HistoryEntry old;
        old.time = u"2026-03-03 09:00:00";
        old.key = u"old";
        ASSERT_TRUE(history.Append(old));
        // The C library keeps the zone it last read, so tzset() must follow the change of TZ. The
        // variable gets its former value back at the end of this block, and the call after the
        // block makes the library take it up again.
        const ScopedEnvironment writer_zone("TZ", "America/Los_Angeles");
        tzset();
        HistoryEntry entry;
        CHistoryTime::Stamp(entry, moment);
        entry.key = u"new";
        ASSERT_TRUE(history.Append(entry));
    }
    tzset();
    StartChangeHistory(File());
    std::unique_ptr<CManageView> opened = Open(CHistoryView::kCommand);
    auto* view = qobject_cast<CHistoryView*>(opened.get());
    ASSERT_TRUE(view != nullptr);
    const QString shown = ToQString(CHistoryTime::LocalText(moment));
    // In a zone where the viewer's clock agrees with the writer's, the comparison below would pass
    // even without any conversion. 15:50 UTC is 07:50 in Los Angeles on that day, so the test
    // stops if that is what is shown.
    ASSERT_NE(shown, QStringLiteral("2026-03-01 07:50:00")) << "the test runs outside Los Angeles";
    EXPECT_EQ(Column(view->List(), CHistoryView::kTime),
              (QStringList{shown, QStringLiteral("2026-03-03 09:00:00")}));
    // The viewer's day of the change finds it, and only it.
    const QDate day = QDateTime::fromSecsSinceEpoch(moment).date();
    // The same day at both ends selects that whole day. Even in the zones furthest ahead of UTC
    // the change falls on 2 March at the latest, so the entry of 3 March can't match.
    FindControl<QDateEdit>(view, CHistoryView::kFromFilterId)->setDate(day);
    FindControl<QDateEdit>(view, CHistoryView::kUntilFilterId)->setDate(day);
    ClickEnabled(view, CHistoryView::kSearchId);
    EXPECT_EQ(Column(view->List(), CHistoryView::kKey), QStringList{QStringLiteral("new")});
}

TEST_F(HistoryViewTest, OldEntriesArePrunedAtTheSessionsFirstSaveButNotWhileTheWindowIsOpen) {
    {
        CChangeHistory history;
        ASSERT_TRUE(history.Open(File()));
        HistoryEntry old;
        // 400 days of 86400 seconds before now, an age at which the entry is expected to be
        // pruned.
        CHistoryTime::Stamp(old, std::time(nullptr) - 400 * 86400L);
        old.table = u"news";
        old.key = u"old";
        ASSERT_TRUE(history.Append(old));
    }
    StartChangeHistory(File());
    std::unique_ptr<CManageView> view = Open(CHistoryView::kCommand);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    // This is the first recorded save of the session, made while the window is open, so the old
    // entry must survive it. It stands on the last line because it was added first.
    SaveNewLink(QStringLiteral("一"));
    ClickEnabled(view.get(), 1009);
    EXPECT_EQ(Column(view->List(), CHistoryView::kKey).last(), QStringLiteral("old"))
        << "still shown, so still there";
    // The window has to be gone before the next save. The pruning put off earlier isn't lost: it
    // happens then, leaving the two saved links, where three lines would mean that the old entry
    // is still there.
    view.reset();

    SaveNewLink(QStringLiteral("二"));
    view = Open(CHistoryView::kCommand);
    ASSERT_EQ(view->List()->Lines().rowCount(), 2);
    EXPECT_NE(Column(view->List(), CHistoryView::kKey).last(), QStringLiteral("old"));
}

}  // namespace

// 撤销此更改: each kind of change taken back through the table's own statements, after the
// checks a save makes.
class HistoryUndoTest : public HistoryViewTest {
  protected:
    // Started here, unlike in the base fixture, so that the changes each test makes are recorded
    // from its first line on.
    void SetUp() override {
        HistoryViewTest::SetUp();
        StartChangeHistory(File());
    }
    // Opens the history and takes back its newest entry, or the one on the line given.
    void UndoLine(int line = 0) {
        history_ = Open(CHistoryView::kCommand);
        ASSERT_TRUE(history_ != nullptr);
        history_->List()->SelectRow(line);
        ClickEnabled(history_.get(), CHistoryView::kUndoId);
    }
    // The query must name its single column v. A missing row gives a text of its own, which keeps
    // it apart from a row whose value is empty; the test of deleted rows relies on that for a
    // password.
    static std::u16string Stored(const std::u16string& select) {
        CRecord row;
        CDbResult result = Db().Query(select);
        return result.FillNext(row) ? row.GetString(u"v") : u"<no row>";
    }
    static void RetitleLink(int id, const QString& title) {
        CFriendLinkDlg dialog(id, CFriendLinkDlg::kTextLink);
        SetText(&dialog, CFriendLinkDlg::kTitleId, title);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }

    std::unique_ptr<CManageView> history_;
};

TEST_F(HistoryUndoTest, AnUpdateGoesBackAfterTheQuestionUnlessALaterChangeIsKept) {
    const int id = SaveNewLink(QStringLiteral("旧名"));
    RetitleLink(id, QStringLiteral("新名"));
    const std::u16string title = u"select title as v from ibf_leagues where id=" + IntToText(id);
    // Builds the text expected of the question. The name in it is the title stored at the moment
    // of asking, not the one in the history entry, so it changes when another operator renames the
    // link.
    const auto question = [](const char* name) {
        return WithValues(ResourceText(935),
                          {QStringLiteral("友情链接“%1”").arg(QString::fromUtf8(name)), "名称"});
    };

    // The question names the link and the field; No writes nothing.
    UndoLine();
    // No answer was queued, and the question then counts as answered with No.
    EXPECT_EQ(Messages(), QStringList{question("新名")});
    EXPECT_EQ(Stored(title), u"新名");

    // Another operator changed the title since: shown, and going back writes nothing.
    const std::unique_ptr<CDbConnection> other = TestDatabase::Connect();
    ASSERT_TRUE(other->Execute(u"update ibf_leagues set title='别人的' where id=" + IntToText(id)));
    QStringList shown;
    CModalRunner::Then([&shown](QDialog& dialog) {
        const auto* table = FindControl<QTableWidget>(&dialog, CConflictDlg::kTableId);
        for (int column = 0; column < table->columnCount(); ++column) {
            shown << table->item(0, column)->text();
        }
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CConflictDlg::kBackId), Qt::LeftButton);
    });
    // Shown() gathers messages over the whole test. It is emptied before each attempt so that the
    // comparison afterwards sees that attempt's messages alone.
    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    UndoLine();
    // The cells are the column, the value the recorded change wrote, the value stored now and the
    // value the undo would bring back.
    EXPECT_EQ(shown, (QStringList{"名称", "新名", "别人的", "旧名"}));
    EXPECT_EQ(Stored(title), u"别人的");
    EXPECT_EQ(Messages(), QStringList{question("别人的")});

    // Written over only when the operator says so; the undo is itself in the history.
    CModalRunner::Then([](QDialog& dialog) {
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CConflictDlg::kKeepMineId),
                          Qt::LeftButton);
    });
    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    UndoLine();
    EXPECT_EQ(Stored(title), u"旧名");
    EXPECT_EQ(Messages(), (QStringList{question("别人的"), ResourceText(918)}));
    // The insert, the retitling and the undo just made. The two attempts that wrote nothing left
    // no entry, and the open window shows the new line without being opened again.
    EXPECT_EQ(history_->List()->Lines().rowCount(), 3);
    EXPECT_EQ(history_->List()->Lines().Cell(0, CHistoryView::kColumns), QStringLiteral("名称"));

    // Without a later change, no conflict question.
    RetitleLink(id, QStringLiteral("第三个"));
    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    UndoLine();
    EXPECT_EQ(Stored(title), u"旧名");
    // No handler was queued for this undo, so a conflict dialog would have been counted here.
    EXPECT_EQ(CModalRunner::Unexpected(), 0);
}

TEST_F(HistoryUndoTest, AnInsertIsTakenBackByDeletingTheRowAfterTheQuestion) {
    const int id = SaveNewLink(QStringLiteral("新站"));
    UndoLine();  // answered No
    ASSERT_EQ(Messages().size(), 1);
    // Taking back an insert deletes a row, so its question has a text of its own, naming the link.
    EXPECT_EQ(Messages()[0], WithValues(ResourceText(919), {"友情链接“新站”"}));
    EXPECT_EQ(CountLinks(), 1);
    (void)id;

    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    UndoLine();  // the same insert: a refused undo records nothing
    EXPECT_EQ(CountLinks(), 0);
    EXPECT_EQ(Messages().last(), ResourceText(918));
}

TEST_F(HistoryUndoTest, AnUndoneChangeShowsInTheOpenViewsOfItsTable) {
    const int id = SaveNewLink(QStringLiteral("旧名"));
    RetitleLink(id, QStringLiteral("新名"));
    CMainFrame frame(0xFFFFFFFFu, true);
    frame.show();
    frame.ExecuteCommand(CFriendLinkView::kCommand);
    frame.ExecuteCommand(CHistoryView::kCommand);
    CManageView* links = nullptr;
    CManageView* history = nullptr;
    // Two views are open in the frame, so the one that isn't the history window must be the list
    // of links.
    for (QMdiSubWindow* window : frame.Views()->subWindowList()) {
        auto* view = qobject_cast<CManageView*>(window->widget());
        (qobject_cast<CHistoryView*>(view) != nullptr ? history : links) = view;
    }
    ASSERT_TRUE(links != nullptr && history != nullptr);
    auto* kinds = FindControl<QComboBox>(links, CFriendLinkView::kKindId);
    kinds->setCurrentIndex(kinds->findData(CFriendLinkDlg::kTextLink));
    WaitForFill(links);
    ASSERT_EQ(links->List()->Lines().rowCount(), 1);
    EXPECT_EQ(links->List()->Lines().Cell(0, 0), QStringLiteral("新名"));
    history->List()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(history, CHistoryView::kUndoId);
    // Nothing was clicked in the list of links since the undo, so the old title can only get there
    // because the undo made that view read its lines again.
    WaitForFill(links);
    EXPECT_EQ(links->List()->Lines().Cell(0, 0), QStringLiteral("旧名"));
}

TEST_F(HistoryUndoTest, ADeletedAlbumComesBackWithItsKeySoItsSongsFindItAgain) {
    // The name holds a no-break space and the description a CR LF line break, which a careless
    // conversion of text would alter unnoticed. Both are compared as HEX, byte for byte.
    ASSERT_TRUE(Db().Execute(
        u"insert into disks(name,sn,language,publishtime,coverurl,writing,description,enable) "
        u"values('专辑\u00a0一','SN-1',1,'2003','c.jpg','w','说明\r\n第二行',1)"));
    const int album = Db().InsertId();
    for (const char16_t* song : {u"歌一", u"歌二"}) {
        ASSERT_TRUE(Db().Execute(u"insert into songs(diskid,name) values(" + IntToText(album) +
                                 u",'" + song + u"')"));
    }
    // Counts the songs that still find their album by its id. It is 0 once the album is deleted
    // and 2 after the undo; an album restored under a fresh id would leave it at 0.
    const std::u16string joined =
        u"select count(*) as v from songs,disks where "
        u"songs.diskid=disks.id and disks.id=" +
        IntToText(album);
    const std::u16string bytes =
        u"select concat_ws('|',HEX(name),sn,language,publishtime,coverurl,writing,"
        u"HEX(description),enable) as v from disks where id=" +
        IntToText(album);
    const std::u16string before = Stored(bytes);
    CDiskRecord disk(album);
    ASSERT_TRUE(Db().LoadRecord(disk));
    ASSERT_TRUE(Db().DeleteRecord(disk));
    ASSERT_EQ(Stored(joined), u"0");

    UndoLine();
    // A deleted row comes back without a question: no answer was queued, and the only message is
    // the one that reports the result.
    EXPECT_EQ(Messages(), QStringList{ResourceText(918)});
    EXPECT_EQ(Stored(joined), u"2");
    EXPECT_EQ(Stored(bytes), before);

    // Its key is taken now (by itself): a second undo of the delete writes nothing.
    CMessageScript::Shown().clear();
    UndoLine(1);
    EXPECT_EQ(Messages(),
              QStringList{WithValues(ResourceText(916), {"disks", QString::number(album)})});
    EXPECT_EQ(Stored(u"select count(*) as v from disks where id=" + IntToText(album)), u"1");
}

TEST_F(HistoryUndoTest, ADeletedRowComesBackAsItWasRecordedWithItsStampsAndCounts) {
    struct Case {
        const char* name;
        std::u16string insert;
        std::u16string table;
        // What must come back, as one text.
        std::u16string kept;
        std::function<std::unique_ptr<CRecord>(int)> make;
        int message;
    };
    // The stamps lie years back and the view count is 4902, so a restored row that took the
    // current time or a default count would differ from the text read before the delete.
    const Case cases[] = {
        {"news item",
         u"insert into news(poster,title,newskey,posttime,fromip,viewnum,publish,content) "
         u"values(3,'标题','k','2001-02-03 04:05:06','10.0.0.1',4902,'Y','a\nb')",
         u"news", u"concat_ws('|',poster,posttime,fromip,viewnum,publish,HEX(content))",
         [](int id) { return std::make_unique<CNewsRecord>(id); }, 918},
        {"fan star",
         u"insert into star(starno,name,sex,regtime,publish,content) "
         u"values('A12','小星','F','2002-03-04 05:06:07','Y','c')",
         u"star", u"concat_ws('|',starno,name,sex,regtime,publish,content)",
         [](int id) { return std::make_unique<CStarRecord>(id); }, 918},
        {"administrator",
         u"insert into users(name,password,sex,regtime,regip,power) "
         u"values('zavu','secret','M','2003-04-05 06:07:08','1.2.3.4',-1)",
         u"users", u"concat_ws('|',name,sex,regtime,regip,power)",
         [](int id) { return std::make_unique<CUserRecord>(id); }, 934},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Db().Execute(c.insert));
        const int id = Db().InsertId();
        const std::u16string kept =
            u"select " + c.kept + u" as v from " + c.table + u" where id=" + IntToText(id);
        const std::u16string before = Stored(kept);
        const std::unique_ptr<CRecord> row = c.make(id);
        // From here each row goes through delete, insert, delete and insert, and every undo takes
        // back the newest entry, which is the step before it.
        ASSERT_TRUE(Db().DeleteRecord(*row));

        CMessageScript::Shown().clear();
        UndoLine();
        EXPECT_EQ(Messages(), QStringList{ResourceText(c.message)});
        EXPECT_EQ(Stored(kept), before);
        if (c.table == u"users") {
            // Its password was never recorded: none until one is set for him.
            EXPECT_EQ(Stored(u"select password as v from users where id=" + IntToText(id)), u"");
        }

        // Taking back that undo (a delete), then the delete: the row is as it was once more.
        CMessageScript::Shown().clear();
        // This undo takes back an insert and so asks first; the one after it takes back a delete
        // and needs no answer.
        CMessageScript::Answer(MessageAnswer::kYes);
        UndoLine();
        EXPECT_EQ(Stored(kept), u"<no row>");
        CMessageScript::Shown().clear();
        UndoLine();
        EXPECT_EQ(Stored(kept), before);
    }
}

TEST_F(HistoryUndoTest, APasswordChangeIsNeverTakenBack) {
    ASSERT_TRUE(Db().Execute(u"insert into users(name,password) values('zavu','secret-old')"));
    const int id = Db().InsertId();
    CUserRecord user;
    user.SetInt(u"id", id);
    ASSERT_TRUE(ChangePassword(Db(), user, u"secret-new", true));
    UndoLine();
    // The refusal is the only message: the operator isn't even asked, and the stored password
    // remains the new one.
    EXPECT_EQ(Messages(), QStringList{ResourceText(912)});
    EXPECT_EQ(Stored(u"select password as v from users where id=" + IntToText(id)), u"secret-new");
}
