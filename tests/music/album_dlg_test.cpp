/*
 * Drives the album editor and its note editor with typed text and button clicks, then checks what
 * the disks table holds. A note passes through three forms: two fields in the note editor, a line
 * of label and content in the album editor's list, and a piece of the album's description text,
 * where a bar parts label from content and CR LF parts the notes. Accepting the album packs the
 * lines into that text, and opening it again splits them, so many tests save, reopen and compare.
 * Handlers for the modal note editor must be queued before the click that opens it.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>

#include <functional>
#include <utility>

#include "music/album_dlg.h"
#include "music/album_note_dlg.h"
#include "music_view_test.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"

namespace {

using music_rows::AddDisk;
using music_rows::CountRows;
using music_rows::Db;
using music_rows::StoredRow;

class AlbumDlgTest : public MusicViewTest {
  protected:
    // Adds a note through button 1005 and the note editor.
    static void AddNote(CAlbumDlg& dialog, const QString& label, const QString& content) {
        // The label and content are captured by value, so the queued handler does not depend on
        // the caller's variables.
        CModalRunner::Then([label, content](QDialog& note) {
            EXPECT_EQ(note.windowTitle(), QStringLiteral("专辑描述"));
            // A new note starts empty, whatever was entered for the one before.
            EXPECT_EQ(Text(&note, CAlbumNoteDlg::kLabelId), QString());
            SetText(&note, CAlbumNoteDlg::kLabelId, label);
            SetText(&note, CAlbumNoteDlg::kContentId, content);
            Click(&note, 1);
        });
        Click(&dialog, 1005);
    }

    // One "label=content" text for each line, in list order. A note without a label starts with
    // the equals sign.
    static QStringList NoteTexts(const CAlbumDlg& dialog) {
        QStringList texts;
        const CListModel& lines = dialog.Notes()->Lines();
        for (int row = 0; row < lines.rowCount(); ++row) {
            texts.append(lines.Cell(row, 0) + "=" + lines.Cell(row, 1));
        }
        return texts;
    }

    // Saves a new album whose notes are the given pairs and returns its stored description.
    static std::u16string SaveNotes(const std::vector<std::pair<QString, QString>>& notes,
                                    int* id = nullptr) {
        // Id 0 opens the editor for a new album; after the save AlbumId gives the id of the
        // inserted row.
        CAlbumDlg dialog(0);
        SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("专辑"));
        for (const auto& [label, content] : notes) {
            AddNote(dialog, label, content);
        }
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (id != nullptr) {
            *id = dialog.AlbumId();
        }
        // Read back from the table, so the tests compare the packed text itself and not the
        // editor's view of it.
        return StoredRow(u"disks", dialog.AlbumId()).GetString(u"description");
    }
};

TEST_F(AlbumDlgTest, TwoNotesArePackedWithOneCrLfAndComeBack) {
    int id = 0;
    EXPECT_EQ(SaveNotes({{"曲目", "12"}, {"备注", "限量版"}}, &id), u"曲目|12\r\n备注|限量版");
    // A second editor has nothing but the stored text to work from, which tests the splitting as
    // well as the packing.
    CAlbumDlg reopened(id);
    EXPECT_EQ(NoteTexts(reopened), (QStringList{"曲目=12", "备注=限量版"}));
    EXPECT_EQ(Titles(reopened.Notes()), (QStringList{"说明", "内容"}));

    // An album without notes stores the empty text.
    EXPECT_EQ(SaveNotes({}), u"");
}

TEST_F(AlbumDlgTest, AContentHoldingABarKeepsIt) {
    int id = 0;
    // Reading splits at the first bar: "链接|a|b" gives the label 链接 and the content a|b. In "||c|"
    // the first bar ends an empty label, leaving |c| as the content.
    EXPECT_EQ(SaveNotes({{"链接", "a|b"}, {"", "|c|"}}, &id), u"链接|a|b\r\n||c|");
    CAlbumDlg reopened(id);
    EXPECT_EQ(NoteTexts(reopened), (QStringList{"链接=a|b", "=|c|"}));
}

// Texts as people write them, each as a label and as a content: a note either comes back from the
// stored album exactly as typed, or the note editor refuses it with a message and stays open.
TEST_F(AlbumDlgTest, NoteTextsPeopleUseComeBackOrAreRefusedWhereTheyAreTyped) {
    struct Case {
        QString label;
        QString content;
        QString refusal;  // the message; empty when the note is taken
    };
    // A bar in a label would move the split: label a|b with content c would be stored as a|b|c and
    // come back as label a with content b|c. A line break would cut one note into two.
    const QString bar = QStringLiteral("说明中不能含有字符“|”！");
    const QString line_break = QStringLiteral("说明和内容中都不能换行！");
    const Case cases[] = {
        {"曲目", "12", ""},
        {"发行 地区", " 香港 & 台湾 ", ""},
        {"#1", "第 #1 名?", ""},
        {"why?", "100%", ""},
        {"R&B+1=2", "a+b=c&d", ""},
        {"\"引号\" 'x'", "\"引号\" 'x'", ""},
        {"😀", "🎵", ""},
        {"trailing.", "ends with a dot.", ""},
        {"链接", "http://a/b?c=1|2", ""},
        {"a|b", "c", bar},
        {"|", "", bar},
        {"备注", "第一行\r\n第二行", line_break},
        {"备\r\n注", "x", line_break},
    };
    // All the cases go through one album, so the list of taken notes grows and the final save
    // covers them together.
    CAlbumDlg dialog(0);
    SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("专辑"));
    QStringList taken;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " / " + c.content.toStdString());
        CMessageScript::Shown().clear();
        bool stayed_open = false;
        // Capturing by reference works here because the handler runs inside the click below, while
        // these variables are still alive.
        CModalRunner::Then([&](QDialog& note) {
            SetText(&note, CAlbumNoteDlg::kLabelId, c.label);
            SetText(&note, CAlbumNoteDlg::kContentId, c.content);
            Click(&note, 1);
            // Read right after OK: a refused note is still visible and has not been accepted.
            stayed_open = note.result() != QDialog::Accepted && note.isVisible();
            if (stayed_open) {
                // What was typed is still there to be corrected; here the operator gives up,
                // and agrees to lose it.
                EXPECT_EQ(Text(&note, CAlbumNoteDlg::kLabelId), c.label);
                // Cancel asks before dropping changed text, so the Yes must be queued before
                // button 2 is clicked.
                CMessageScript::Answer(MessageAnswer::kYes);
                Click(&note, 2);
                EXPECT_FALSE(note.isVisible());
            }
        });
        Click(&dialog, 1005);
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(stayed_open);
            EXPECT_TRUE(CMessageScript::Shown().empty());
            taken.append(c.label + "=" + c.content);
        } else {
            EXPECT_TRUE(stayed_open);
            // First the refusal, then the question about losing the text. The assertion also
            // guards the two indexes used below.
            ASSERT_EQ(CMessageScript::Shown().size(), 2u);
            EXPECT_EQ(CMessageScript::Shown()[0].text, c.refusal);
            EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
            EXPECT_EQ(CMessageScript::Shown()[1].text, ResourceText(3100));
        }
        // Checked after every case: a refused note must neither add a line nor disturb the earlier
        // ones.
        EXPECT_EQ(NoteTexts(dialog), taken);
    }
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    CAlbumDlg reopened(dialog.AlbumId());
    EXPECT_EQ(NoteTexts(reopened), taken);

    // Editing a note is refused the same way, and the line keeps its texts.
    reopened.Notes()->SelectRow(0);
    // The handler types a barred label into an existing note, is refused, and then gives up the
    // change.
    CModalRunner::Then([](QDialog& note) {
        SetText(&note, CAlbumNoteDlg::kLabelId, QStringLiteral("曲|目"));
        Click(&note, 1);
        EXPECT_TRUE(note.isVisible());
        CMessageScript::Answer(MessageAnswer::kYes);
        Click(&note, 2);
    });
    // Clearing here is early enough, because the queued handler does not run until the next click.
    CMessageScript::Shown().clear();
    Click(&reopened, 1006);
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, bar);
    EXPECT_EQ(NoteTexts(reopened), taken);
}

TEST_F(AlbumDlgTest, LeavingANoteAsksOnlyWhenItsTextsWereChanged) {
    // Nothing was typed, so Escape closes the note without a question.
    CAlbumNoteDlg untouched(QStringLiteral("曲目"), QStringLiteral("12"));
    untouched.show();
    QTest::keyClick(&untouched, Qt::Key_Escape);
    EXPECT_FALSE(untouched.isVisible());
    EXPECT_TRUE(CMessageScript::Shown().empty());

    CAlbumNoteDlg note(QStringLiteral("曲目"), QStringLiteral("12"));
    note.show();
    SetText(&note, CAlbumNoteDlg::kContentId, QStringLiteral("13"));
    // Three ways out that must all ask the same question. close() reports false because the No
    // keeps the window open.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"取消", [&note] { Click(&note, 2); }},
        {"Esc", [&note] { QTest::keyClick(&note, Qt::Key_Escape); }},
        {"close", [&note] { EXPECT_FALSE(note.close()); }},
    };
    // No answer is queued for these rounds; each must leave the note open with the typed 13
    // intact.
    for (const auto& [way, leave] : ways) {
        CMessageScript::Shown().clear();
        leave();  // answered No
        EXPECT_EQ(Messages(), QStringList{ResourceText(3100)}) << way;
        EXPECT_TRUE(note.isVisible()) << way;
        EXPECT_EQ(Text(&note, CAlbumNoteDlg::kContentId), QStringLiteral("13")) << way;
    }
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(&note, 2);
    EXPECT_FALSE(note.isVisible());
    EXPECT_EQ(note.result(), QDialog::Rejected);
    // After the change is given up, Content() still returns the text the editor was opened with,
    // not the typed 13.
    EXPECT_EQ(note.Content(), QStringLiteral("12"));
}

TEST_F(AlbumDlgTest, NoteButtonsActOnTheFirstSelectedLine) {
    CAlbumDlg dialog(0);
    AddNote(dialog, "一", "1");
    AddNote(dialog, "二", "2");
    AddNote(dialog, "三", "3");
    // The note added last is the one selected, so the selection has to be cleared for the next
    // check.
    EXPECT_EQ(dialog.Notes()->SelectedRows(), std::vector<int>{2});

    dialog.Notes()->clearSelection();
    // With nothing selected, edit opens nothing and delete removes nothing.
    Click(&dialog, 1006);
    Click(&dialog, 1007);
    EXPECT_EQ(NoteTexts(dialog).size(), 3);

    dialog.Notes()->SelectRow(2);
    // Rows 2 and 1 are now both selected, with row 1 added later. The editor opens row 1, so
    // "first" means the topmost line and not the one selected first.
    dialog.Notes()->SelectRow(1, true);
    CModalRunner::Then([](QDialog& note) {
        EXPECT_EQ(Text(&note, CAlbumNoteDlg::kLabelId), QStringLiteral("二"));
        EXPECT_EQ(Text(&note, CAlbumNoteDlg::kContentId), QStringLiteral("2"));
        SetText(&note, CAlbumNoteDlg::kContentId, QStringLiteral("两"));
        Click(&note, 1);
    });
    Click(&dialog, 1006);
    EXPECT_EQ(NoteTexts(dialog), (QStringList{"一=1", "二=两", "三=3"}));

    // Cancel in the note editor (the changed label given up when asked) changes nothing.
    CMessageScript::Answer(MessageAnswer::kYes);
    CModalRunner::Then([](QDialog& note) {
        SetText(&note, CAlbumNoteDlg::kLabelId, QStringLiteral("不要"));
        Click(&note, 2);
    });
    Click(&dialog, 1006);
    EXPECT_EQ(NoteTexts(dialog), (QStringList{"一=1", "二=两", "三=3"}));
    // One question from the cancelled edit; the accepted edit before it asked nothing.
    EXPECT_EQ(Messages(), QStringList{ResourceText(3100)});

    // Delete asks nothing.
    CMessageScript::Shown().clear();
    // Both lines are still selected, yet one click removes just the upper one.
    Click(&dialog, 1007);
    EXPECT_EQ(NoteTexts(dialog), (QStringList{"一=1", "三=3"}));
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

TEST_F(AlbumDlgTest, NotesLeftAsReadKeepTheStoredTextAndChangedOnesAddNoBars) {
    // Text the packing would not produce itself: a line without a bar, an empty line, a bare line
    // feed inside a note, and a CR LF at the end.
    const std::u16string stored = u"曲目|12\r\n无分隔的一行\r\n\r\n链接|a\nb\r\n";
    const int id = AddDisk(u"专辑", 1, 1, stored);
    {
        CAlbumDlg untouched(id);
        // Only CR LF separates notes, so a\nb stays in one piece. The line without a bar becomes a
        // content with an empty label, and the empty line yields no note.
        EXPECT_EQ(NoteTexts(untouched), (QStringList{"曲目=12", "=无分隔的一行", "链接=a\nb"}));
        untouched.accept();
        // Packing the three lines again would lose the empty line and the final CR LF, so
        // unchanged notes must leave the stored text as it was.
        EXPECT_EQ(StoredRow(u"disks", id).GetString(u"description"), stored);
    }
    // Edited back to what was read: still unchanged.
    {
        CAlbumDlg restored(id);
        // Changes a cell and puts it back. The save must go by the texts themselves; a flag set at
        // the first change would cause a needless repacking.
        restored.Notes()->Lines().SetCells(0, {QStringLiteral("曲目"), QStringLiteral("13")});
        restored.Notes()->Lines().SetCells(0, {QStringLiteral("曲目"), QStringLiteral("12")});
        restored.accept();
        EXPECT_EQ(StoredRow(u"disks", id).GetString(u"description"), stored);
    }
    CAlbumDlg dialog(id);
    dialog.Notes()->SelectRow(0);
    Click(&dialog, 1007);
    dialog.accept();
    // Removing a note does repack the rest. The note without a label is written without a leading
    // bar, and the empty line and final CR LF are gone.
    EXPECT_EQ(StoredRow(u"disks", id).GetString(u"description"), u"无分隔的一行\r\n链接|a\nb");
}

TEST_F(AlbumDlgTest, AKindOutsideTheListIsShownAndKept) {
    const int id = AddDisk(u"专辑", 200);
    CAlbumDlg dialog(id);
    auto* kinds = FindControl<QComboBox>(&dialog, CAlbumDlg::kLanguageId);
    // The box normally has 13 entries; the fourteenth stands for the unlisted value 200, so that
    // saving another field does not replace it.
    EXPECT_EQ(kinds->count(), 14);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("200"));
    SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("改名"));
    dialog.accept();
    EXPECT_EQ(StoredRow(u"disks", id).GetInt(u"language"), 200);
    EXPECT_EQ(StoredRow(u"disks", id).GetString(u"name"), u"改名");
}

TEST_F(AlbumDlgTest, AnAlbumWithoutALanguageStoresZeroAndShowsAllAlbums) {
    CAlbumDlg dialog(0);
    SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("无语言"));
    auto* languages = FindControl<QComboBox>(&dialog, CAlbumDlg::kLanguageId);
    EXPECT_EQ(languages->count(), 13);
    // A new album starts with no language chosen, which is saved as 0. On reopening, 0 selects a
    // named entry instead of leaving the box empty.
    EXPECT_EQ(languages->currentIndex(), -1);
    dialog.accept();
    const int id = dialog.AlbumId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(StoredRow(u"disks", id).GetInt(u"language"), 0);
    EXPECT_EQ(StoredRow(u"disks", id).GetInt(u"enable"), 1);

    CAlbumDlg reopened(id);
    EXPECT_EQ(FindControl<QComboBox>(&reopened, CAlbumDlg::kLanguageId)->currentText(),
              QStringLiteral("所有专辑"));

    // Text typed over a choice counts as no choice.
    Choose(&reopened, CAlbumDlg::kLanguageId, 2);
    // Typing over the box leaves its current index at the earlier choice, so a save that trusted
    // the index alone would store that language.
    FindControl<QComboBox>(&reopened, CAlbumDlg::kLanguageId)->setEditText(QStringLiteral("粤"));
    reopened.accept();
    EXPECT_EQ(StoredRow(u"disks", id).GetInt(u"language"), 0);
}

TEST_F(AlbumDlgTest, EditingFillsEveryFieldAndKeepsTheEnableFlag) {
    const int id = AddDisk(u"风起时（电台宣传版）", 5, 0);
    // Fills the remaining columns directly. The doubled backslashes reach the database as \r\n
    // escapes, which it turns into a real line break.
    ASSERT_TRUE(Db().Execute(
        u"update disks set sn='ZV-PROMO-07',publishtime='2007-03',coverurl='a.jpg|b.jpg',"
        u"writing='第一行\\r\\n第二行' where id=" +
        IntToText(id)));
    CAlbumDlg dialog(id);
    EXPECT_EQ(Text(&dialog, CAlbumDlg::kNameId), QStringLiteral("风起时（电台宣传版）"));
    EXPECT_EQ(Text(&dialog, CAlbumDlg::kSnId), QStringLiteral("ZV-PROMO-07"));
    EXPECT_EQ(Text(&dialog, CAlbumDlg::kPublishTimeId), QStringLiteral("2007-03"));
    EXPECT_EQ(Text(&dialog, CAlbumDlg::kCoverId), QStringLiteral("a.jpg|b.jpg"));
    // The text box holds bare line feeds; the save below must turn them back into CR LF.
    EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, CAlbumDlg::kWritingId)->toPlainText(),
              QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(FindControl<QComboBox>(&dialog, CAlbumDlg::kLanguageId)->currentText(),
              QStringLiteral("电台宣传单曲"));
    EXPECT_TRUE(NoteTexts(dialog).isEmpty());

    // Button 1048 opens a calendar, and the chosen day replaces the partial 2007-03 with a full
    // date.
    CModalRunner::Then([](QDialog& picker) {
        picker.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2007, 3, 20));
        Click(&picker, 1);
    });
    Click(&dialog, 1048);
    // A quote and a backslash in the name show whether the text is escaped properly on its way
    // into the statement.
    SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("风起时 O'Neil \\"));
    dialog.accept();
    const CRecord stored = StoredRow(u"disks", id);
    EXPECT_EQ(stored.GetString(u"name"), u"风起时 O'Neil \\");
    EXPECT_EQ(stored.GetString(u"publishtime"), u"2007-03-20");
    EXPECT_EQ(stored.GetString(u"writing"), u"第一行\r\n第二行");
    EXPECT_EQ(stored.GetInt(u"language"), 5);
    // Language and enable flag were not touched. The flag stays 0, although a new album is stored
    // with 1.
    EXPECT_EQ(stored.GetInt(u"enable"), 0);
}

TEST_F(AlbumDlgTest, ARejectedSaveShowsItsMessageAndKeepsTheEditorOpen) {
    CAlbumDlg dialog(0);
    SetText(&dialog, CAlbumDlg::kNameId, QStringLiteral("存不进去"));
    dialog.show();
    // With the table renamed away the save is bound to fail. It is renamed back right after the
    // click, before any check, so that later statements find it again.
    ASSERT_TRUE(Db().Execute(u"rename table disks to disks_away"));
    Click(&dialog, 1);
    ASSERT_TRUE(Db().Execute(u"rename table disks_away to disks"));
    EXPECT_TRUE(dialog.isVisible());
    // Still 0, so the editor goes on treating the album as new after the failed save.
    EXPECT_EQ(dialog.AlbumId(), 0);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("更新专辑信息失败！请检查数据后重试。"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    // The same 8 rows as before the attempt: the failed save left nothing behind.
    EXPECT_EQ(CountRows(u"disks"), 8);
}

}  // namespace
