#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "admins/admin_records.h"
#include "data/change_history.h"
#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/record.h"
#include "data/utf.h"
#include "forum/friend_link_dlg.h"
#include "forum/friend_link_view.h"
#include "shell/history_entry_dlg.h"
#include "shell/history_session.h"
#include "shell/history_view.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "support/area_view_test.h"
#include "support/test_database.h"

// The history of changes as the operator meets it: written by the editors' save step and the
// views' deletes against the private MariaDB, listed newest first in 历史记录, and one change
// shown column by column, before and after.
namespace {

namespace fs = std::filesystem;

unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

class HistoryViewTest : public AreaViewTest {
  protected:
    void SetUp() override {
        AreaViewTest::SetUp();
        CUserRecord me;
        me.SetInt(u"id", 7);
        me.SetString(u"name", u"小蓝");
        SetOperator(me);
    }
    void TearDown() override {
        CHistoryRecorder::Stop();
        CHistoryRecorder::SetFailureReporter({});
        SetOperator(CUserRecord());
        AreaViewTest::TearDown();
    }

    fs::path File() const { return folder_.Path() / "venlora" / "history.sqlite"; }

    // A text link saved through its editor; returns its id.
    static int SaveNewLink(const QString& title) {
        CFriendLinkDlg dialog(0, CFriendLinkDlg::kTextLink);
        SetText(&dialog, CFriendLinkDlg::kTitleId, title);
        SetText(&dialog, CFriendLinkDlg::kLinkId, QStringLiteral("http://example.com/"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return static_cast<int>(dialog.Key());
    }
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
    auto* kinds = FindControl<QComboBox>(links.get(), CFriendLinkView::kKindId);
    kinds->setCurrentIndex(kinds->findData(CFriendLinkDlg::kTextLink));
    WaitForFill(links.get());
    ASSERT_EQ(links->List()->Lines().rowCount(), 1);
    links->List()->SelectRow(0);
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
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(lines.Cell(row, CHistoryView::kOperator), QStringLiteral("小蓝"));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kTable), QStringLiteral("ibf_leagues"));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kKey), QString::number(id));
        EXPECT_EQ(lines.Cell(row, CHistoryView::kDatabase), ToQString(TestDatabase::Name()));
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
    entry.changes = {{u"content", std::u16string(600, u'旧'), std::u16string(600, u'新'), false},
                     {u"title", u"a", u"b", false}};
    ASSERT_TRUE(history.Append(entry));
    CHistoryEntryDlg dialog(File(), entry.id, QStringLiteral("summary"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = dialog.Table();
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
    EXPECT_GT(table->columnWidth(CHistoryEntryDlg::kBefore), 100);
    EXPECT_EQ(table->columnWidth(CHistoryEntryDlg::kBefore),
              table->columnWidth(CHistoryEntryDlg::kAfter));
    // The whole value is in its tip.
    EXPECT_EQ(table->item(0, CHistoryEntryDlg::kAfter)->toolTip().size(), 600);
}

TEST_F(HistoryViewTest, APasswordChangeIsRecordedWithoutEitherPassword) {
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
    std::ifstream in(File(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("secret-"), std::string::npos);
}

TEST_F(HistoryViewTest, AnUnwritableHistoryFolderStillSavesAndIsReportedOnce) {
    std::ofstream(folder_.Path() / "venlora").close();  // a file where the folder should be
    StartChangeHistory(File());
    SaveNewLink(QStringLiteral("一"));
    SaveNewLink(QStringLiteral("二"));
    EXPECT_EQ(CountLinks(), 2) << "both saves reached the database";
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("无法写入修改历史（")))
        << Messages()[0].toStdString();
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);

    // The window says nothing is there rather than failing.
    std::unique_ptr<CManageView> view = Open(CHistoryView::kCommand);
    ASSERT_TRUE(view != nullptr);
    EXPECT_EQ(view->List()->Lines().rowCount(), 0);
}

}  // namespace
