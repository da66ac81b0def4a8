/*
 * Drives the album screen, where selecting an album in the first list loads its songs into the
 * second, and checks both lists, the button states, the questions asked and the rows left in disks
 * and songs. Each test starts with five added albums, one of them not listed, and three songs,
 * with the view already open. Dialog callbacks and message answers are queued before the click
 * that needs them. The last two tests cover the layout.
 */
#include <QComboBox>
#include <QLabel>

#include "music/album_view.h"
#include "music/song_record.h"
#include "music_view_test.h"

namespace {

using music_rows::AddDisk;
using music_rows::AddSong;
using music_rows::CountRows;
using music_rows::StoredRow;

class AlbumViewTest : public MusicViewTest {
  protected:
    void SetUp() override {
        MusicViewTest::SetUp();
        houniao_ = AddDisk(u"候鸟", 1);
        chengnan_ = AddDisk(u"城南夜曲", 2);
        // The 0 keeps this album out of the list: tests see four albums on screen, while disks
        // counts five more rows than the eight it held before.
        AddDisk(u"停用", 2, 0);
        paper_moon_ = AddDisk(u"Paper Moon", 2);
        AddDisk(u"微光·十年精选", 8);
        // The tests count on this spread: two songs on 候鸟, one on 城南夜曲 and none on Paper Moon.
        AddSong({.diskid = houniao_,
                 .name = u"候鸟",
                 .language = 1,
                 .singer = u"Zavu",
                 .composer = u"Zavu"});
        AddSong({.diskid = houniao_, .name = u"北方以北", .language = 2});
        AddSong({.diskid = chengnan_, .name = u"夜航船", .language = 2});
        // Opened last, because the view lists what the table holds at that moment.
        opened_ = Open(CAlbumView::kCommand);
        view_ = qobject_cast<CAlbumView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
    }

    QStringList Albums() const { return Column(view_->List(), 0); }
    QStringList Songs() const { return Column(view_->Songs(), 0); }
    QString CountLine() const { return FindControl<QLabel>(view_, CAlbumView::kCountId)->text(); }
    QComboBox* Kinds() const { return FindControl<QComboBox>(view_, CAlbumView::kKindId); }
    // The name must be among the listed albums, as its position gives the row to select. Selecting
    // loads the songs, and the wait lets them arrive before the caller reads them.
    void SelectAlbum(const QString& name) {
        view_->List()->SelectRow(static_cast<int>(Albums().indexOf(name)));
        WaitForFill(view_);
    }

    int houniao_ = 0;
    int chengnan_ = 0;
    int paper_moon_ = 0;
    std::unique_ptr<CManageView> opened_;
    // Points into opened_, which owns the view; null if the command opened a view of another
    // class.
    CAlbumView* view_ = nullptr;
};

TEST_F(AlbumViewTest, TheKindFilterNarrowsOneLoadAndRefreshListsEveryAlbum) {
    // Titled with the menu's words.
    EXPECT_EQ(view_->Title(), QStringLiteral("专辑"));
    EXPECT_EQ(Albums(), (QStringList{"候鸟", "城南夜曲", "Paper Moon", "微光·十年精选"}));
    // Each album's kind number shows as a language: 1 is 国语, 2 is 粤语 and 8 is 精选.
    EXPECT_EQ(Column(view_->List(), 2), (QStringList{"国语", "粤语", "粤语", "精选"}));
    EXPECT_EQ(Titles(view_->List()), (QStringList{"专辑名称", "发行时间", "语言"}));
    EXPECT_EQ(CountLine(), QStringLiteral("共4张专辑"));
    ASSERT_EQ(Kinds()->count(), 13);
    EXPECT_EQ(Kinds()->itemText(0), QStringLiteral("所有专辑"));
    // The list starts on its first entry, which is what the view lists.
    EXPECT_EQ(Kinds()->currentIndex(), 0);
    EXPECT_EQ(Kinds()->currentText(), QStringLiteral("所有专辑"));

    Choose(view_, CAlbumView::kKindId, 2);
    EXPECT_EQ(Albums(), (QStringList{"城南夜曲", "Paper Moon"}));
    EXPECT_EQ(CountLine(), QStringLiteral("共2张专辑"));

    Choose(view_, CAlbumView::kKindId, 0);
    EXPECT_EQ(Albums().size(), 4);

    Choose(view_, CAlbumView::kKindId, 8);
    EXPECT_EQ(Albums(), QStringList{"微光·十年精选"});
    // Refresh lists all four albums although the kind box still stands on 精选, so after it the box
    // does not tell what is listed.
    Click(view_, 1009);
    EXPECT_EQ(Albums().size(), 4);
    EXPECT_EQ(CountLine(), QStringLiteral("共4张专辑"));
    EXPECT_EQ(Kinds()->currentText(), QStringLiteral("精选"));
}

TEST_F(AlbumViewTest, SelectingAnAlbumListsItsSongsAndEnablesTheButtons) {
    for (const int id :
         {1006, 1007, CAlbumView::kNewSongId, CAlbumView::kEditSongId, CAlbumView::kDeleteSongId}) {
        EXPECT_FALSE(Enabled(view_, id)) << id;
    }
    EXPECT_TRUE(Enabled(view_, 1005));
    // NewSong is disabled until an album is selected: a click opens nothing.
    Click(view_, CAlbumView::kNewSongId);

    SelectAlbum("候鸟");
    EXPECT_EQ(Songs(), (QStringList{"候鸟", "北方以北"}));
    EXPECT_EQ(Titles(view_->Songs()),
              (QStringList{"歌曲名称", "演唱", "作曲", "作词", "编曲", "语言"}));
    EXPECT_EQ(Column(view_->Songs(), 5), (QStringList{"国语", "粤语"}));
    EXPECT_EQ(Column(view_->Songs(), 1), (QStringList{"Zavu", ""}));
    EXPECT_TRUE(Enabled(view_, 1006));
    EXPECT_TRUE(Enabled(view_, 1007));
    EXPECT_TRUE(Enabled(view_, CAlbumView::kNewSongId));
    // Adding needs an album only; editing and deleting need a selected song, which loading the
    // songs does not provide.
    EXPECT_FALSE(Enabled(view_, CAlbumView::kEditSongId));

    view_->Songs()->SelectRow(1);
    EXPECT_TRUE(Enabled(view_, CAlbumView::kEditSongId));
    EXPECT_TRUE(Enabled(view_, CAlbumView::kDeleteSongId));

    SelectAlbum("城南夜曲");
    EXPECT_EQ(Songs(), QStringList{"夜航船"});
    // The other album's songs replaced the list and took the song selection with them.
    EXPECT_FALSE(Enabled(view_, CAlbumView::kEditSongId));

    // Losing the selection keeps the songs of the album selected last.
    view_->List()->clearSelection();
    EXPECT_EQ(Songs(), QStringList{"夜航船"});
    EXPECT_FALSE(Enabled(view_, CAlbumView::kNewSongId));
    EXPECT_FALSE(Enabled(view_, 1006));

    // Loading albums empties the song list.
    Click(view_, 1009);
    EXPECT_TRUE(Songs().isEmpty());
}

TEST_F(AlbumViewTest, ANewSongBelongsToTheSelectedAlbum) {
    SelectAlbum("Paper Moon");
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("专辑歌曲信息"));
        SetText(&dialog, 1002, QStringLiteral("Rainy Tuesday"));
        SetText(&dialog, 1060, QStringLiteral("Zavu"));
        Choose(&dialog, 1078, 3);
        Click(&dialog, 1);
    });
    Click(view_, CAlbumView::kNewSongId);
    ASSERT_EQ(Songs(), QStringList{"Rainy Tuesday"});
    EXPECT_EQ(view_->Songs()->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(view_->Songs()->Lines().Cell(0, 5), QStringLiteral("英语"));
    const int id = static_cast<int>(view_->Songs()->Lines().ItemData(0));
    // The callback chose no album in the dialog: it comes from the selection in the first list.
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"diskid"), paper_moon_);
}

TEST_F(AlbumViewTest, EditingASongRewritesItsLine) {
    SelectAlbum("候鸟");
    view_->Songs()->SelectRow(1);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, 1002), QStringLiteral("北方以北"));
        // Fields 1061, 1062 and 1059 feed composer, lyricist and arranger, columns 2, 3 and 4, so
        // the ids do not run in column order.
        SetText(&dialog, 1061, QStringLiteral("许岚"));
        SetText(&dialog, 1062, QStringLiteral("林一舟"));
        SetText(&dialog, 1059, QStringLiteral("陈默"));
        Choose(&dialog, 1078, 4);
        Click(&dialog, 1);
    });
    Click(view_, CAlbumView::kEditSongId);
    EXPECT_EQ(view_->Songs()->Lines().Cell(1, 2), QStringLiteral("许岚"));
    EXPECT_EQ(view_->Songs()->Lines().Cell(1, 3), QStringLiteral("林一舟"));
    EXPECT_EQ(view_->Songs()->Lines().Cell(1, 4), QStringLiteral("陈默"));
    EXPECT_EQ(view_->Songs()->Lines().Cell(1, 5), QStringLiteral("台语"));
    const int id = static_cast<int>(view_->Songs()->Lines().ItemData(1));
    // The id comes from the line; the edit must leave the song on its album.
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"diskid"), houniao_);

    // A double click on a song edits it as well.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, 1002), QStringLiteral("北方以北"));
        Click(&dialog, 2);
    });
    // The signal is raised directly in place of a mouse double click; Cancel in the callback
    // closes the editor unsaved.
    emit view_->Songs()->RowActivated(1);
}

TEST_F(AlbumViewTest, AnAlbumThatStillHoldsSongsIsNotDeleted) {
    // Songs are counted on the server, listed or not.
    AddSong({.diskid = paper_moon_, .name = u"Rainy Tuesday", .language = 3});
    SelectAlbum("候鸟");
    Click(view_, 1007);
    EXPECT_EQ(Messages(),
              QStringList{"专辑“候鸟”中还有2首歌曲，不能删除。请先移走或删除其中的歌曲。"});
    // OK as the only button makes this a notice, not a question, so no answer is queued.
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(Albums(), (QStringList{"候鸟", "城南夜曲", "Paper Moon", "微光·十年精选"}));
    EXPECT_EQ(CountRows(u"disks"), 8 + 5);
    EXPECT_EQ(CountRows(u"songs"), 4);

    // The Delete key goes the same way.
    CMessageScript::Shown().clear();
    SelectAlbum("Paper Moon");
    view_->List()->setFocus();
    QTest::keyClick(view_->List(), Qt::Key_Delete);
    EXPECT_EQ(Messages(),
              QStringList{"专辑“Paper Moon”中还有1首歌曲，不能删除。请先移走或删除其中的歌曲。"});
    EXPECT_EQ(CountRows(u"disks"), 8 + 5);

    // Once its songs are gone the album is asked about and deleted.
    CMessageScript::Shown().clear();
    // Row 0 is Paper Moon's only song. Two answers are needed: one for deleting the song, one for
    // the album, which no longer holds any.
    view_->Songs()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, CAlbumView::kDeleteSongId);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, 1007);
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[1], QStringLiteral("您确认要删除专辑：Paper Moon 吗？"));
    EXPECT_EQ(Albums(), (QStringList{"候鸟", "城南夜曲", "微光·十年精选"}));
    EXPECT_EQ(CountRows(u"disks"), 8 + 4);
    EXPECT_EQ(CountRows(u"songs"), 3);
}

TEST_F(AlbumViewTest, DeletingASongRemovesThatSongOnly) {
    SelectAlbum("候鸟");
    view_->Songs()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_, CAlbumView::kDeleteSongId);
    EXPECT_EQ(Songs().size(), 2);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, CAlbumView::kDeleteSongId);
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[1].text, QStringLiteral("您确认要删除歌曲：候鸟 吗？"));
    EXPECT_EQ(Songs(), QStringList{"北方以北"});
    // Three songs less the deleted one; the song on the other album stays.
    EXPECT_EQ(CountRows(u"songs"), 2);
    EXPECT_EQ(Albums().size(), 4);
    EXPECT_EQ(CountRows(u"disks"), 8 + 5);
}

TEST_F(AlbumViewTest, ANewAlbumIsAppendedAndSelectedWithItsEmptySongList) {
    // This album has two songs, so the empty song list checked later can only come from the
    // selection moving to the new album.
    SelectAlbum("候鸟");
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("专辑信息"));
        SetText(&dialog, 1002, QStringLiteral("阿嬷的灶脚"));
        SetText(&dialog, 1053, QStringLiteral("2007-06-15"));
        Choose(&dialog, 1078, 4);
        Click(&dialog, 1);
    });
    Click(view_, 1005);
    ASSERT_EQ(Albums().size(), 5);
    EXPECT_EQ(view_->List()->Lines().Cell(4, 0), QStringLiteral("阿嬷的灶脚"));
    EXPECT_EQ(view_->List()->Lines().Cell(4, 1), QStringLiteral("2007-06-15"));
    EXPECT_EQ(view_->List()->Lines().Cell(4, 2), QStringLiteral("台语"));
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{4});
    EXPECT_TRUE(Songs().isEmpty());
    EXPECT_EQ(CountLine(), QStringLiteral("共5张专辑"));

    // Editing rewrites the three columns of the same line.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, 1002), QStringLiteral("阿嬷的灶脚"));
        // A month without a day is accepted and shown as typed.
        SetText(&dialog, 1053, QStringLiteral("2007-07"));
        Click(&dialog, 1);
    });
    Click(view_, 1006);
    EXPECT_EQ(view_->List()->Lines().Cell(4, 1), QStringLiteral("2007-07"));
}

TEST_F(AlbumViewTest, TheAlbumsAndSongsShareASplitterThatIsKept) {
    ExpectListsSplitAndKept(CAlbumView::kCommand, view_->List(), view_->Songs());
}

TEST_F(AlbumViewTest, TheListsFollowTheFormsEdges) {
    // Sizes and positions are taken before the resize, as the checks below are differences from
    // them.
    const QSize first = view_->size();
    const QSize albums = view_->List()->size();
    const QSize songs = view_->Songs()->size();
    const QPoint new_song = FindControl(view_, CAlbumView::kNewSongId)->pos();
    const QPoint close = FindControl(view_, 1047)->pos();
    view_->resize(first.width() + 60, first.height() + 30);
    // Both lists widen, each in proportion to its width.
    EXPECT_EQ(view_->List()->height(), albums.height() + 30);
    EXPECT_EQ(view_->Songs()->height(), songs.height() + 30);
    // Together the lists take all 60 pixels, so nothing between or beside them grows.
    EXPECT_EQ(view_->List()->width() + view_->Songs()->width(),
              albums.width() + songs.width() + 60);
    // Widths of 200 and 400, for example, would give this list 60 * 200 / 600 = 20 of them. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(view_->List()->width(),
                albums.width() + 60 * albums.width() / (albums.width() + songs.width()), 1);
    // The song button keeps to the left edge and moves down only; button 1047 keeps to the bottom
    // right corner and moves both ways.
    EXPECT_EQ(FindControl(view_, CAlbumView::kNewSongId)->pos(), new_song + QPoint(0, 30));
    EXPECT_EQ(FindControl(view_, 1047)->pos(), close + QPoint(60, 30));
}

}  // namespace
