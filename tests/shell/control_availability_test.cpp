/*
 * Opens the actual views and dialogs and checks how their controls present themselves: buttons
 * without a function, tick boxes in the article lists and captions of the song editors. Views are
 * opened by command number from tables of cases, and each round gets its own view, destroyed when
 * the round ends. The article rounds also insert and delete their own row, so that each view lists
 * exactly one line.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <memory>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "music/album_view.h"
#include "music/song_dlg.h"
#include "photos/photo_album_dlg.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "support/area_view_test.h"
#include "support/test_database.h"

// Controls that keep their place but have no function are disabled and say so; the ones that have
// a function elsewhere do it. The song editors name the kind of song they edit.
namespace {

// Buttons and tick boxes are both compared with this exact text.
const QString kNotAvailable = QStringLiteral("此功能暂不可用。");

class ControlAvailabilityTest : public AreaViewTest {
  protected:
    // The control is there, shown, disabled and explains itself; clicking it does nothing.
    static void ExpectUnavailable(QWidget* form, int id, const char* what) {
        auto* control = FindControl<QPushButton>(form, id);
        // Ends only this helper; the calling test goes on with its next case.
        ASSERT_TRUE(control != nullptr) << what;
        // isHidden tells whether the control itself was hidden. isVisible would also be false when
        // just its parent is not shown.
        EXPECT_FALSE(control->isHidden()) << what << " keeps its place";
        EXPECT_FALSE(control->isEnabled()) << what;
        EXPECT_EQ(control->toolTip(), kNotAvailable) << what;
        // Qt ignores click() on a disabled button, so no message box may turn up.
        control->click();
        EXPECT_TRUE(CMessageScript::Shown().empty()) << what;
    }
};

TEST_F(ControlAvailabilityTest, ControlsWithoutAFunctionAreDisabledAndSaySo) {
    struct ViewCase {
        int command;
        int control;
        const char* what;
    };
    const ViewCase views[] = {
        {32804, 1083, "生成配置文件"},
        {32822, 1096, "更新缓存 of the friend links"},
    };
    for (const ViewCase& c : views) {
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_TRUE(view != nullptr) << c.what;
        ExpectUnavailable(view.get(), c.control, c.what);
    }

    CPhotoAlbumDlg album(0, 0);
    // Shown without exec, so the test can examine the dialog while it is open.
    album.show();
    ExpectUnavailable(&album, CPhotoAlbumDlg::kBatchId, "批量生成");

    CSongDlg song(CSongDlg::kSongTemplate, 0, 20);
    song.show();
    ExpectUnavailable(&song, CSongDlg::kSetAsSingleId, "设置为单曲");
}

TEST_F(ControlAvailabilityTest, TickBoxesOfTheArticleKindsWithoutTickActionsCannotBeTicked) {
    struct Case {
        int command;
        int type;
        bool tickable;
    };
    const Case cases[] = {
        {32805, 1, true},  // the fan articles tick all lines with their own box
        {32815, 21, false},  {32808, 23, false},  {32809, 22, false},
        {32810, 100, false}, {32811, 200, false},
    };
    for (const Case& c : cases) {
        // The type in the row has to match the kind that the view lists, otherwise the list would
        // be empty.
        ASSERT_TRUE(
            Db().Execute(SqlFormat(u"insert into article(type,name,title,posttime,publish,content) "
                                   u"values(%d,'n','t',Now(),'N','c')",
                                   {std::int64_t{c.type}})));
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_TRUE(view != nullptr);
        CListModel& lines = view->List()->Lines();
        ASSERT_EQ(lines.rowCount(), 1) << c.command;
        // The tick box sits in the first column.
        const QModelIndex box = lines.index(0, 0);
        EXPECT_EQ(static_cast<bool>(lines.flags(box) & Qt::ItemIsUserCheckable), c.tickable)
            << c.command;
        // The box is still drawn, in its place.
        EXPECT_EQ(lines.data(box, Qt::CheckStateRole).toInt(), Qt::Unchecked) << c.command;
        // Calling setData directly goes past the flags that a list widget would check first, so
        // the model itself has to refuse the tick. The return value says whether it was taken.
        EXPECT_EQ(lines.setData(box, Qt::Checked, Qt::CheckStateRole), c.tickable) << c.command;
        EXPECT_EQ(lines.IsChecked(0), c.tickable) << c.command;
        // Compares two truth values: the tooltip must be the notice exactly when the box cannot be
        // ticked. For type 1 both sides are false, for the other types both are true.
        EXPECT_EQ(lines.data(box, Qt::ToolTipRole).toString() == kNotAvailable, !c.tickable)
            << c.command;
        // Removes the row, so the next round finds one line again.
        ASSERT_TRUE(Db().Execute(u"delete from article"));
    }
}

TEST_F(ControlAvailabilityTest, EachSongEditorSaysWhichKindOfSongItEdits) {
    struct Case {
        int command;
        QString caption;
    };
    const Case cases[] = {
        {32797, "单曲信息"},           {32798, "翻唱歌曲信息"}, {32799, "被翻唱歌曲信息"},
        {32800, "为他人创作歌曲信息"}, {32801, "MTV信息"},      {32802, "音频视频信息"},
        {32803, "Zavu迷K歌信息"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_TRUE(view != nullptr);
        // Stays empty if no dialog opens, and the comparison below then fails.
        QString caption;
        // The lambda writes to a local of this round, so it has to run during the click below.
        CModalRunner::Then([&caption](QDialog& dialog) {
            caption = dialog.windowTitle();
            // Closes the editor without saving, so no song is stored.
            dialog.reject();
        });
        ClickEnabled(view.get(), 1005);
        EXPECT_EQ(caption, c.caption) << c.command;
    }

    // The songs of an album.
    ASSERT_TRUE(
        Db().Execute(u"insert into disks(name,language,description,enable) values('候鸟',1,'',1)"));
    std::unique_ptr<CManageView> albums = Open(CAlbumView::kCommand);
    ASSERT_TRUE(albums != nullptr);
    albums->List()->SelectRow(0);
    QString caption;
    CModalRunner::Then([&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        dialog.reject();
    });
    ClickEnabled(albums.get(), CAlbumView::kNewSongId);
    EXPECT_EQ(caption, QStringLiteral("专辑歌曲信息"));
}

}  // namespace
