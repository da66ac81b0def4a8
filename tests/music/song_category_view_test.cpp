/*
 * Tests the song category view, which serves several menu commands, and the song editor it opens.
 * The command decides the title, the columns and which disks rows the songs come from; those rows
 * act as categories here. Tests insert songs, open a view, queue a script for the modal editor and
 * click the button that opens it. They then compare the list line with the stored row, since the
 * editor must change what it shows and leave the rest alone. Some tests construct the editor
 * directly to reach cases the view does not offer.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "music/song_category_view.h"
#include "music/song_dlg.h"
#include "music/song_record.h"
#include "music_view_test.h"
#include "shell/qt_text.h"
#include "support/statement_log.h"

namespace {

using music_rows::AddDisk;
using music_rows::AddSong;
using music_rows::CountRows;
using music_rows::Db;
using music_rows::StoredRow;

// The menu commands used by more than one test. They select the category; the stored disks ids are
// different numbers, for example 20 for the singles.
constexpr int kSingles = 32797;
constexpr int kMusicVideos = 32801;
constexpr int kMediaFiles = 32802;
constexpr int kKaraoke = 32803;

// Adds nothing of its own: tests start with no songs and with the eight category rows of the
// schema in disks.
class SongCategoryViewTest : public MusicViewTest {};

TEST_F(SongCategoryViewTest, EachCommandListsTheSongsOfItsCategory) {
    // A song of an ordinary album belongs to no category, so it must appear in none of the views
    // below.
    const int album = AddDisk(u"候鸟", 1);
    AddSong({.diskid = album, .name = u"专辑歌曲"});
    for (const int category : {20, 21, 22, 23, 15, 16}) {
        AddSong({.diskid = category, .name = u"歌" + IntToText(category)});
    }
    // Two kinds with a row each, listed together by one view.
    AddSong({.diskid = 10, .name = u"视频文件"});
    AddSong({.diskid = 11, .name = u"音频文件"});

    struct Case {
        int command;
        QString title;
        QStringList names;
        QStringList columns;
    };
    // The same view class shows other columns for each command. The performer, for instance, is
    // headed 原唱 for covers, 翻唱者 for songs covered by others and 演唱 for songs written for others.
    const Case cases[] = {
        {32797, "单曲", {"歌20"}, {"歌曲名称", "语言", "发表时间", "作曲", "作词"}},
        {32798, "翻唱歌曲", {"歌21"}, {"歌曲名称", "语言", "原唱", "作曲", "作词"}},
        {32799, "被翻唱歌曲", {"歌22"}, {"歌曲名称", "语言", "翻唱者", "作曲", "作词"}},
        {32800, "为他人创作歌曲", {"歌23"}, {"歌曲名称", "语言", "演唱", "作曲", "作词"}},
        {32801, "MTV", {"歌15"}, {"歌曲名称", "参演", "导演"}},
        {32802, "音频视频", {"视频文件", "音频文件"}, {"歌曲名称", "类别", "URL"}},
        {32803, "Zavu迷K歌", {"歌16"}, {"歌曲名称", "演唱", "URL"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Title(), c.title);
        EXPECT_EQ(FindControl<QLabel>(view.get(), 1086)->text(), c.title);
        QStringList names = Column(view->List(), 0);
        // Both sides are sorted, so the order of the two media files is not part of this check.
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected) << c.command;
        EXPECT_EQ(Titles(view->List()), c.columns) << c.command;
        // Nothing is selected right after opening, so editing and deleting are off.
        EXPECT_FALSE(Enabled(view.get(), 1006));
        EXPECT_FALSE(Enabled(view.get(), 1007));
    }
}

TEST_F(SongCategoryViewTest, TheAudioVideoViewAsksForAudioThenVideoFiles) {
    // Logging has to start before the view opens, because the statement of interest is its first
    // load.
    StatementLog log;
    std::unique_ptr<CManageView> view = Open(kMediaFiles);
    const std::vector<std::u16string> loads = log.Containing(u"from songs,disks");
    // Both kinds are fetched by one statement, not by one for each.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].ends_with(u" and songs.diskid in(11,10)")) << ToUtf8(loads[0]);
}

TEST_F(SongCategoryViewTest, CellsShowFieldsAndLanguageLabels) {
    AddSong({.diskid = 20, .name = u"粤语歌", .language = 2, .composer = u"许岚"});
    // Code 13 lies beyond the known labels and shows as an empty cell.
    AddSong({.diskid = 20, .name = u"未知", .language = 13});
    AddSong({.diskid = 11, .name = u"音频", .songurl = u"http://x/a.mp3"});
    AddSong({.diskid = 10, .name = u"视频"});

    std::unique_ptr<CManageView> singles = Open(kSingles);
    // The language column for code 2 and for the unknown code 13.
    EXPECT_EQ(Column(singles->List(), 1), (QStringList{"粤语", ""}));
    EXPECT_EQ(Column(singles->List(), 3), (QStringList{"许岚", ""}));

    std::unique_ptr<CManageView> media = Open(kMediaFiles);
    const CReportList* list = media->List();
    ASSERT_EQ(list->Lines().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // The category column names the song's disks row.
        EXPECT_EQ(list->Lines().Cell(row, 1), list->Lines().Cell(row, 0));
    }
    // The third song inserted has id 3. Looking the line up by that id avoids relying on the
    // order.
    EXPECT_EQ(list->Lines().Cell(list->Lines().FindItemData(3), 2), "http://x/a.mp3");
}

TEST_F(SongCategoryViewTest, EditingKeepsTheDiskAndCountersAndRewritesTheLine) {
    // The counters get distinct values, so that a lost or swapped one would be noticed after
    // saving.
    const int id = AddSong({.diskid = 20,
                            .name = u"风起时",
                            .language = 1,
                            .composer = u"Zavu",
                            .accessnum1 = 6620,
                            .accessnum2 = 701,
                            .accessnum3 = 88});
    std::unique_ptr<CManageView> view = Open(kSingles);
    view->List()->SelectRow(0);
    EXPECT_TRUE(Enabled(view.get(), 1006));
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("单曲信息"));
        EXPECT_EQ(Text(&dialog, 1002), QStringLiteral("风起时"));
        EXPECT_EQ(FindControl<QComboBox>(&dialog, 1078)->currentText(), QStringLiteral("国语"));
        // Only the composer and the language are changed; the checks below cover these two and
        // what must stay.
        SetText(&dialog, 1061, QStringLiteral("许岚"));
        Choose(&dialog, 1078, 3);
        Click(&dialog, 1);
    });
    Click(view.get(), 1006);
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("英语"));
    EXPECT_EQ(view->List()->Lines().Cell(0, 3), QStringLiteral("许岚"));
    const CRecord stored = StoredRow(u"songs", id);
    EXPECT_EQ(stored.GetInt(u"diskid"), 20);
    EXPECT_EQ(stored.GetInt(u"language"), 3);
    // The three counters keep their values through the save.
    EXPECT_EQ(stored.GetInt(u"accessnum1"), 6620);
    EXPECT_EQ(stored.GetInt(u"accessnum2"), 701);
    EXPECT_EQ(stored.GetInt(u"accessnum3"), 88);

    // A double click edits too; Cancel writes nothing.
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, 1002, QStringLiteral("不保存"));
        Click(&dialog, 2);
    });
    // Stands in for a double click on the first line.
    emit view->List()->RowActivated(0);
    EXPECT_EQ(view->List()->Lines().Cell(0, 0), QStringLiteral("风起时"));
    EXPECT_EQ(StoredRow(u"songs", id).GetString(u"name"), u"风起时");
}

TEST_F(SongCategoryViewTest, TheLoadedDiskReplacesTheEditorsContextDisk) {
    const int id = AddSong({.diskid = 20, .name = u"单曲"});
    // The last argument is the disk a new song would get. This song exists and is stored under 20,
    // so the 21 passed here must not win.
    CSongDlg dialog(CSongDlg::kSongTemplate, id, 21);
    EXPECT_EQ(dialog.DiskId(), 20);
    dialog.accept();
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"diskid"), 20);
}

// Language 7 is a known label but not one of the four song languages, and format 9 is outside the
// table of 1 to 8.
TEST_F(SongCategoryViewTest, CodesOutsideTheEditorsListsAreShownAndKept) {
    const int id = AddSong({.diskid = 20, .name = u"原声", .language = 7, .songtype = 9});
    std::unique_ptr<CManageView> view = Open(kSingles);
    view->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        auto* languages = FindControl<QComboBox>(&dialog, 1078);
        // The four song languages and one entry added for the stored code 7. Without it the box
        // could not show the value, and saving would lose it.
        EXPECT_EQ(languages->count(), 5);
        EXPECT_EQ(languages->currentText(), QStringLiteral("电影原声大碟"));
        // No label exists for format 9, so the number itself is shown.
        EXPECT_EQ(FindControl<QComboBox>(&dialog, 1058)->currentText(), QStringLiteral("9"));
        SetText(&dialog, 1061, QStringLiteral("许岚"));
        Click(&dialog, 1);
    });
    Click(view.get(), 1006);
    const CRecord stored = StoredRow(u"songs", id);
    // The script changed only the composer. Both unlisted codes went through the editor and came
    // back the same.
    EXPECT_EQ(stored.GetInt(u"language"), 7);
    EXPECT_EQ(stored.GetInt(u"songtype"), 9);
    EXPECT_EQ(stored.GetString(u"composer"), u"许岚");
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("电影原声大碟"));

    // A listed language chosen over it is stored.
    CSongDlg dialog(CSongDlg::kSongTemplate, id, 20);
    // The added entry does not block a normal choice: code 2 replaces the 7.
    Choose(&dialog, 1078, 2);
    dialog.accept();
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"language"), 2);
}

TEST_F(SongCategoryViewTest, ASongWhoseAlbumIsGoneIsNotOfferedForSaving) {
    const int album = AddDisk(u"候鸟", 1);
    const int id = AddSong({.diskid = album, .name = u"专辑歌曲", .language = 2, .accessnum1 = 77});
    // The song row stays behind, pointing to a disks row that no longer exists. That is enough for
    // the editor to fail loading it.
    ASSERT_TRUE(Db().Execute(u"delete from disks where id=" + IntToText(album)));
    CSongDlg dialog(CSongDlg::kSongTemplate, id, album);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, ResourceText(303));
    // The save button is off, since the fields do not hold the song's values and saving them would
    // overwrite the row.
    EXPECT_FALSE(FindControl(&dialog, 1)->isEnabled());
    // Called directly, which bypasses the disabled button: accepting must refuse on its own as
    // well.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The row still has its original values, so the empty editor did not reach it.
    const CRecord stored = StoredRow(u"songs", id);
    EXPECT_EQ(stored.GetInt(u"diskid"), album);
    EXPECT_EQ(stored.GetInt(u"language"), 2);
    EXPECT_EQ(stored.GetInt(u"accessnum1"), 77);
}

TEST_F(SongCategoryViewTest, TextTypedOverAnEditableListCountsAsNoChoice) {
    const int id = AddSong({.diskid = 20, .name = u"歌", .language = 2, .songtype = 1});
    CSongDlg dialog(CSongDlg::kSongTemplate, id, 20);
    // The typed text matches no entry, so there is no code to store.
    FindControl<QComboBox>(&dialog, 1078)->setEditText(QStringLiteral("方言"));
    dialog.accept();
    const CRecord stored = StoredRow(u"songs", id);
    // The earlier code 2 is not kept: no choice is stored as 0. The format box was not touched and
    // keeps its 1.
    EXPECT_EQ(stored.GetInt(u"language"), 0);
    EXPECT_EQ(stored.GetInt(u"songtype"), 1);
}

TEST_F(SongCategoryViewTest, ANewMediaFileStartsAsAudioAndIsListed) {
    std::unique_ptr<CManageView> view = Open(kMediaFiles);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("音频视频信息"));
        // The kind is preselected, so a file saved without touching it still lands in a category
        // this view lists.
        EXPECT_EQ(FindControl<QComboBox>(&dialog, 1065)->currentText(), QStringLiteral("音频"));
        SetText(&dialog, 1002, QStringLiteral("未选类别"));
        Click(&dialog, 1);
        // Checked inside the script, while the dialog still exists.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    Click(view.get(), 1005);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("音频"));
    ASSERT_EQ(CountRows(u"songs"), 1);
    // The table was empty before, so the first song has id 1.
    const CRecord stored = StoredRow(u"songs", 1);
    // The chosen kind is stored as the disk id, and 11 is audio.
    EXPECT_EQ(stored.GetInt(u"diskid"), 11);
    EXPECT_EQ(stored.GetString(u"name"), u"未选类别");

    // Opened from elsewhere with a context that is no media kind, it starts as audio too.
    CSongDlg other(CSongDlg::kMediaFileTemplate, 0, 20);
    EXPECT_EQ(FindControl<QComboBox>(&other, 1065)->currentText(), QStringLiteral("音频"));
}

TEST_F(SongCategoryViewTest, ANewMediaFileGetsTheChosenKindAndFormat) {
    std::unique_ptr<CManageView> view = Open(kMediaFiles);
    CModalRunner::Then([](QDialog& dialog) {
        auto* kinds = FindControl<QComboBox>(&dialog, 1065);
        EXPECT_EQ(kinds->itemText(0), QStringLiteral("音频"));
        EXPECT_EQ(kinds->itemText(1), QStringLiteral("视频"));
        SetText(&dialog, 1002, QStringLiteral("演唱会片段"));
        // Chosen by code: 10 is video although it is the second entry. The same holds for format 4
        // below.
        Choose(&dialog, 1065, 10);
        Choose(&dialog, 1058, 4);
        // The text is entered with a bare line feed, which is what the widget works with; the
        // stored form is checked at the end.
        FindControl<QPlainTextEdit>(&dialog, 1055)->setPlainText(QStringLiteral("第一段\n第二段"));
        FindControl<QCheckBox>(&dialog, 1064)->setChecked(true);
        Click(&dialog, 1);
    });
    Click(view.get(), 1005);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    // The new file is the selected line.
    EXPECT_EQ(view->List()->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("视频"));
    const CRecord stored = StoredRow(u"songs", 1);
    EXPECT_EQ(stored.GetInt(u"diskid"), 10);
    EXPECT_EQ(stored.GetInt(u"songtype"), 4);
    EXPECT_EQ(stored.GetInt(u"enable"), 1);
    // Multi-line texts are stored with CR LF line ends.
    EXPECT_EQ(stored.GetString(u"reserve"), u"第一段\r\n第二段");
}

TEST_F(SongCategoryViewTest, ChoosingVideoMovesAnAudioFileWithinTheView) {
    // Stored as audio and disabled, so the test can also see whether moving it changes enable.
    const int id = AddSong({.diskid = 11, .name = u"专访", .enable = 0});
    std::unique_ptr<CManageView> view = Open(kMediaFiles);
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("音频"));
    view->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(FindControl<QComboBox>(&dialog, 1065)->currentText(), QStringLiteral("音频"));
        EXPECT_FALSE(FindControl<QCheckBox>(&dialog, 1064)->isChecked());
        Choose(&dialog, 1065, 10);
        Click(&dialog, 1);
    });
    Click(view.get(), 1006);
    // Changing the kind rewrites the disk id from 11 to 10. The line stays listed because the view
    // covers both.
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"diskid"), 10);
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("视频"));
    // The unticked box was saved as it was loaded.
    EXPECT_EQ(StoredRow(u"songs", id).GetInt(u"enable"), 0);
}

TEST_F(SongCategoryViewTest, KaraokeAndMusicVideoEditorsWriteOnlyTheirOwnColumns) {
    std::unique_ptr<CManageView> karaoke = Open(kKaraoke);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zavu迷K歌信息"));
        // This template has no language box, so the editor has to cope with controls that are
        // missing.
        EXPECT_EQ(FindControl(&dialog, 1078), nullptr);
        SetText(&dialog, 1002, QStringLiteral("候鸟"));
        SetText(&dialog, 1060, QStringLiteral("小雨点"));
        SetText(&dialog, 1055, QStringLiteral("xiaoyudian@example.com"));
        Click(&dialog, 1);
    });
    Click(karaoke.get(), 1005);
    ASSERT_EQ(karaoke->List()->Lines().rowCount(), 1);
    EXPECT_EQ(karaoke->List()->Lines().Cell(0, 1), QStringLiteral("小雨点"));
    const CRecord fan = StoredRow(u"songs", 1);
    // The category comes from the view's command; the script did not choose it.
    EXPECT_EQ(fan.GetInt(u"diskid"), 16);
    EXPECT_EQ(fan.GetString(u"reserve"), u"xiaoyudian@example.com");
    // The script did not tick anything, and the new entry is stored as disabled.
    EXPECT_EQ(fan.GetInt(u"enable"), 0);

    // The values of the columns this editor does not show differ from the defaults, so a save that
    // reset them would be caught.
    const int video = AddSong({.diskid = 15,
                               .name = u"MTV",
                               .language = 2,
                               .composer = u"Zavu",
                               .songtype = 7,
                               .accessnum1 = 12040,
                               .enable = 0});
    std::unique_ptr<CManageView> videos = Open(kMusicVideos);
    videos->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MTV信息"));
        EXPECT_FALSE(FindControl<QCheckBox>(&dialog, 1064)->isChecked());
        SetText(&dialog, 1059, QStringLiteral("韩冬"));
        FindControl<QCheckBox>(&dialog, 1064)->setChecked(true);
        Click(&dialog, 1);
    });
    Click(videos.get(), 1006);
    // The column headed 导演 and control 1059 use the arranger column for music videos, as the
    // stored row confirms below.
    EXPECT_EQ(videos->List()->Lines().Cell(0, 2), QStringLiteral("韩冬"));
    const CRecord stored = StoredRow(u"songs", video);
    EXPECT_EQ(stored.GetString(u"arranger"), u"韩冬");
    EXPECT_EQ(stored.GetInt(u"enable"), 1);
    // Columns the template does not show keep their stored values.
    EXPECT_EQ(stored.GetInt(u"language"), 2);
    EXPECT_EQ(stored.GetInt(u"songtype"), 7);
    EXPECT_EQ(stored.GetString(u"composer"), u"Zavu");
    EXPECT_EQ(stored.GetInt(u"accessnum1"), 12040);
    EXPECT_EQ(stored.GetInt(u"diskid"), 15);
}

TEST_F(SongCategoryViewTest, ANameWithQuoteAndBackslashSurvives) {
    // After C++ escaping the text has two single backslashes, one of them at the very end.
    // Unescaped in SQL, that one would swallow the closing quote.
    const QString name = QStringLiteral("It's \\ 'me' \\");
    std::unique_ptr<CManageView> view = Open(kSingles);
    CModalRunner::Then([name](QDialog& dialog) {
        SetText(&dialog, 1002, name);
        Click(&dialog, 1);
    });
    Click(view.get(), 1005);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    EXPECT_EQ(view->List()->Lines().Cell(0, 0), name);
    // The stored text is compared as well as the cell, since the cell alone could come from the
    // editor.
    EXPECT_EQ(StoredRow(u"songs", 1).GetString(u"name"), ToU16(name));
    EXPECT_EQ(StoredRow(u"songs", 1).GetInt(u"diskid"), 20);

    // The second round loads the name from the database and saves it again, so escaping twice
    // would show as extra backslashes.
    CModalRunner::Then([name](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, 1002), name);
        SetText(&dialog, 1002, name + "'");
        Click(&dialog, 1);
    });
    // The line added above is still selected, so Edit needs no new selection.
    Click(view.get(), 1006);
    EXPECT_EQ(view->List()->Lines().Cell(0, 0), name + "'");
}

TEST_F(SongCategoryViewTest, DeleteAsksWithTheShownNameAndRemovesOnlyOnYes) {
    AddSong({.diskid = 21, .name = u"海上花开"});
    AddSong({.diskid = 21, .name = u"雨巷故人"});
    // This command lists the covers, disk 21, where both songs were added.
    std::unique_ptr<CManageView> view = Open(32798);
    // Nothing selected: the button is disabled and the action does nothing.
    view->DeleteSelectedRow();
    EXPECT_TRUE(CMessageScript::Shown().empty());

    view->List()->SelectRow(1);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view.get(), 1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    // The question names the second song, which is the selected line, so the user sees what would
    // be deleted.
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除歌曲：雨巷故人 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    // After No both rows are still there.
    EXPECT_EQ(CountRows(u"songs"), 2);

    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view.get(), 1007);
    EXPECT_EQ(Column(view->List(), 0), QStringList{"海上花开"});
    // The remaining line does not become selected in its place.
    EXPECT_TRUE(view->List()->SelectedRows().empty());
    // With no line selected the button is off, so a second click cannot delete the next song by
    // accident.
    EXPECT_FALSE(Enabled(view.get(), 1007));
    EXPECT_EQ(CountRows(u"songs"), 1);
    // Deleting a song leaves the eight category rows alone.
    EXPECT_EQ(CountRows(u"disks"), 8);
}

// Takes the songs table away while the view is open, so that the insert fails at the database and
// not at a check in the editor.
TEST_F(SongCategoryViewTest, ARejectedSaveShowsItsMessageAndKeepsTheEditorOpen) {
    std::unique_ptr<CManageView> view = Open(kSingles);
    ASSERT_TRUE(Db().Execute(u"rename table songs to songs_away"));
    // The refusal, then the question before the typed name is thrown away.
    CMessageScript::Answer(MessageAnswer::kOk);
    CMessageScript::Answer(MessageAnswer::kYes);
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, 1002, QStringLiteral("存不进去"));
        Click(&dialog, 1);
        // The failed save neither closed the dialog nor cleared the typed name, so the user can
        // try again.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Text(&dialog, 1002), QStringLiteral("存不进去"));
        // Cancelling with unsaved text brings up the second question; its Yes lets the dialog
        // close.
        Click(&dialog, 2);
    });
    Click(view.get(), 1005);
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("更新歌曲信息失败！请检查数据后重试。"));
    EXPECT_EQ(CMessageScript::Shown()[1].text, ResourceText(3100));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    // No line was added for the song that was not stored.
    EXPECT_EQ(view->List()->Lines().rowCount(), 0);
    // The table has to be back under its name before the count below can read it.
    ASSERT_TRUE(Db().Execute(u"rename table songs_away to songs"));
    EXPECT_EQ(CountRows(u"songs"), 0);
}

TEST_F(SongCategoryViewTest, TheDateButtonWritesTheChosenDayAndSetAsSingleDoesNothing) {
    const int id = AddSong({.diskid = 20, .name = u"歌"});
    // AddSong does not write a release time, so it is set by a statement of its own.
    ASSERT_TRUE(
        Db().Execute(u"update songs set publishtime='2003-09-18' where id=" + IntToText(id)));
    CSongDlg dialog(CSongDlg::kSongTemplate, id, 20);
    auto* date = FindControl<QLineEdit>(&dialog, 1053);
    EXPECT_EQ(date->text(), QStringLiteral("2003-09-18"));

    CModalRunner::Then([](QDialog& picker) {
        auto* calendar = picker.findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendar != nullptr);
        // The calendar opens on the date already in the field.
        EXPECT_EQ(calendar->selectedDate(), QDate(2003, 9, 18));
        // A leap day, written back as 2024-02-29 with zeros in place.
        calendar->setSelectedDate(QDate(2024, 2, 29));
        Click(&picker, 1);
    });
    // The picker runs during this click, so the field can be checked right after it.
    Click(&dialog, 1048);
    EXPECT_EQ(date->text(), QStringLiteral("2024-02-29"));

    // Text the calendar cannot read starts it today, and Cancel changes nothing.
    date->setText(QStringLiteral("2007年春"));
    CModalRunner::Then([](QDialog& picker) {
        EXPECT_EQ(picker.findChild<QCalendarWidget*>()->selectedDate(), QDate::currentDate());
        Click(&picker, 2);
    });
    Click(&dialog, 1048);
    EXPECT_EQ(date->text(), QStringLiteral("2007年春"));

    // The button shows no message and leaves the text in the field for the save below.
    Click(&dialog, CSongDlg::kSetAsSingleId);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    // A release time the site would misread is not stored.
    dialog.accept();
    // 2007年春 is not a year, a year and month or a day in the accepted form, so the dialog stays
    // open.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // One message, made of the field's name and the reason put into a common text.
    EXPECT_EQ(Messages(),
              QStringList{WithValues(ResourceText(3002), {"发布时间", ResourceText(3004)})});
    // The date picked from the calendar was not saved either: it only reached the field, and the
    // row still has its first value.
    EXPECT_EQ(StoredRow(u"songs", id).GetString(u"publishtime"), u"2003-09-18");
    date->setText(QStringLiteral("2007-03"));
    // The same dialog saves once the text is corrected; the refusal left it usable.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredRow(u"songs", id).GetString(u"publishtime"), u"2007-03");
}

TEST_F(SongCategoryViewTest, TheListAndCaptionFollowTheFormsEdges) {
    std::unique_ptr<CManageView> view = Open(kSingles);
    auto* caption = FindControl(view.get(), 1086);
    auto* add = FindControl(view.get(), 1005);
    auto* close = FindControl(view.get(), 1047);
    // The sizes and positions are taken before the resize, because the checks compare differences
    // and not fixed coordinates.
    const QSize first = view->size();
    const QSize list_size = view->List()->size();
    const QSize caption_size = caption->size();
    const QPoint add_at = add->pos();
    const QPoint close_at = close->pos();
    view->resize(first.width() + 50, first.height() + 20);
    // The list grows both ways and the caption in width only. The add button moves down with the
    // bottom edge, and the close button follows the bottom right corner.
    EXPECT_EQ(view->List()->size(), list_size + QSize(50, 20));
    EXPECT_EQ(caption->size(), caption_size + QSize(50, 0));
    EXPECT_EQ(add->pos(), add_at + QPoint(0, 20));
    EXPECT_EQ(close->pos(), close_at + QPoint(50, 20));
}

}  // namespace
