/*
 * Opens the music views from the main frame over the demo data, as a user going through the menu
 * would. For each command it waits for the list, compares the window title with the view's, and
 * opens the editor of the first line to see that it shows the same name. The album view is checked
 * further, for its count and its songs.
 */
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

#include "music/album_view.h"
#include "music_view_test.h"
#include "shell/main_frame.h"

namespace {

class MusicDemoTest : public MusicViewTest {
  protected:
    // The base class has to prepare the database first. The demo rows are then loaded over a
    // connection of their own, before a test opens the frame.
    void SetUp() override {
        MusicViewTest::SetUp();
        auto connection = TestDatabase::Connect();
        ASSERT_TRUE(TestDatabase::RunScript(
            *connection, TestDatabase::ReadFile(std::filesystem::path(VENLORA_SOURCE_DIR) /
                                                "resources" / "demo.sql")));
    }

    // Opens the editor of a list's first line and checks that it shows that line's name.
    static void EditFirstLine(CReportList* list, const QString& what) {
        // A fatal failure here leaves only this helper; the calling test goes on with the next
        // command.
        ASSERT_GT(list->Lines().rowCount(), 0) << what.toStdString();
        const QString name = list->Lines().Cell(0, 0);
        // The name is captured by value, so the script does not depend on the list while the
        // dialog is open.
        CModalRunner::Then([name, what](QDialog& dialog) {
            EXPECT_EQ(Text(&dialog, 1002), name) << what.toStdString();
            Click(&dialog, 2);
        });
        list->SelectRow(0);
        emit list->RowActivated(0);
    }
};

TEST_F(MusicDemoTest, EveryMusicCommandOpensAFilledViewWhoseEditorsShowTheRows) {
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.show();
    // Eight commands, 32796 to 32803, one for each window counted at the end.
    for (int command = 32796; command <= 32803; ++command) {
        frame.ExecuteCommand(command);
        QMdiSubWindow* window = frame.Views()->activeSubWindow();
        ASSERT_TRUE(window != nullptr) << command;
        auto* view = qobject_cast<CManageView*>(window->widget());
        ASSERT_TRUE(view != nullptr) << command;
        // The list has to be filled before its first line can be compared.
        WaitForFill(view);
        EXPECT_EQ(window->windowTitle(), view->Title());
        EditFirstLine(view->List(), QString::number(command));
        if (auto* albums = qobject_cast<CAlbumView*>(view)) {
            EXPECT_EQ(FindControl<QLabel>(albums, CAlbumView::kCountId)->text(),
                      QStringLiteral("共6张专辑"));
            // Opening the first album's line also selected it, which starts a fill of its songs. A
            // second wait is needed before they are read.
            WaitForFill(albums);
            EditFirstLine(albums->Songs(), QStringLiteral("album songs"));
        }
    }
    // The views stay open side by side, and no command reused another's window.
    EXPECT_EQ(frame.Views()->subWindowList().size(), 8);
}

}  // namespace
