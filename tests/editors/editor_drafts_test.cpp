/*
 * Drives record editors through the drafts that preserve unsaved changes when a console dies.
 * Apart from the password test, each test takes a draft from a live editor, writes it as a file
 * into a temporary draft folder and then opens it through CEditorReopener or through the list
 * offered at log-in. Those dialogs run modally, so a test hands its steps to CModalRunner before
 * the call that opens them, and queues message box answers in CMessageScript before the action
 * that asks. The outcome is read from the database row, the messages shown and the draft file.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include "admins/admin_records.h"
#include "articles/news_dlg.h"
#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/record_list.h"
#include "editor_cases.h"
#include "editor_test.h"
#include "shell/control_id.h"
#include "shell/draft_list_dlg.h"
#include "shell/editor_reopener.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/record_editor.h"

namespace {

// Editors that keep drafts in a folder of the test's own, as a logged-in console does.
class DraftTest : public EditorTest {
  protected:
    // The base fixture comes up first because the rest builds on it. The draft folder is
    // process-wide state, so it is replaced for each test and LeaveBehind finds it through
    // CDraftFolder::Current().
    void SetUp() override {
        EditorTest::SetUp();
        RegisterAreaViewsOnce();
        state_ = std::make_unique<TemporaryFolder>();
        CDraftFolder::SetCurrent(
            CDraftFolder(state_->Path(), {u"", u"db.example.com:3306", u"site", u"zavu"}));
    }
    // The order matters: the draft writer has to finish before the folder is withdrawn and
    // deleted, or a late write could hit a directory that is already gone. The base fixture was
    // set up first and is taken down last.
    void TearDown() override {
        CDraftWriter::WaitUntilIdle();
        CDraftFolder::SetCurrent(std::nullopt);
        state_.reset();
        EditorTest::TearDown();
    }

    // What the editor left behind when its console was killed.
    static std::filesystem::path LeaveBehind(const CEditDraft& draft,
                                             const char* name = "1-1-1.draft") {
        // Needs the current folder that SetUp installs. A test that leaves two drafts must give
        // them different names, since both would otherwise land in the same file.
        const std::filesystem::path file = CDraftFolder::Current()->Path() / name;
        EXPECT_TRUE(CDraftFolder::WriteFile(file, draft.Format()));
        return file;
    }

    static bool Exists(const std::filesystem::path& file) {
        // Draft files are handled by a writer that may still be busy, so the check waits for it;
        // without the wait the answer would depend on timing.
        CDraftWriter::WaitUntilIdle();
        return std::filesystem::exists(file);
    }

    // Every text the operator can see in the editor's edits, in their order.
    static QStringList Texts(const QDialog& editor) {
        QStringList texts;
        for (const QPlainTextEdit* edit : editor.findChildren<QPlainTextEdit*>()) {
            // Raw text keeps no-break spaces, which toPlainText would turn into ordinary spaces,
            // so a draft that lost one would still compare equal.
            texts << edit->document()->toRawText();
        }
        for (const QLineEdit* edit : editor.findChildren<QLineEdit*>()) {
            texts << edit->text();
        }
        return texts;
    }

    static std::u16string Stored(const EditorCase& c, std::int64_t key,
                                 const std::u16string& column) {
        // The column is read under the alias v so that one lookup serves any column name. A
        // missing row yields a marker text instead of an empty string, which a real column could
        // hold.
        CRecordList<CRecord> rows;
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(u"select `" + column + u"` as v from " +
                                                             c.table + u" where " + c.key_column +
                                                             u"=" + IntToText(key),
                                                         rows));
        return rows.empty() ? u"<no row>" : rows.front().GetString(u"v");
    }

    std::unique_ptr<TemporaryFolder> state_;
};

// Runs the draft round trip once for each editor case, with the folder handling inherited from
// DraftTest.
class EveryEditorDraftTest : public DraftTest, public ::testing::WithParamInterface<EditorCase> {};

// Full round trip: type, take the draft, lose the editor, reopen from the draft, save. The row is
// compared twice, inside the dialog before saving and after it closes.
TEST_P(EveryEditorDraftTest, ADraftLeftBehindOpensItsEditorWithTheChangesAndSavesThem) {
    const EditorCase& c = GetParam();
    const int key = InsertAll(c.statements);
    ASSERT_GT(key, 0);
    std::unique_ptr<QDialog> typed = c.open(key);
    // A case hands out a plain QDialog, while Draft() and HasChanges() belong to CRecordEditor,
    // hence the cast.
    auto* editor = dynamic_cast<CRecordEditor*>(typed.get());
    ASSERT_TRUE(editor != nullptr);
    // Reopening goes by the editor's class name. An editor whose class the reopener does not know
    // has nothing to test here and is skipped, not failed.
    if (!CEditorReopener::Knows(editor->metaObject()->className())) {
        GTEST_SKIP() << editor->metaObject()->className() << " keeps no draft";
    }
    ASSERT_TRUE(AppendToFirstField(*editor));
    const std::optional<CEditDraft> draft = editor->Draft();
    ASSERT_TRUE(draft);
    ASSERT_FALSE(draft->changed.empty());
    const QStringList texts = Texts(*editor);
    // The console is gone without closing the editor.
    typed.reset();
    // The draft is a value of its own, so it is still usable after the editor it came from has
    // been destroyed.
    const std::filesystem::path file = LeaveBehind(*draft);

    // Checks inside the handler count only if the dialog really opens; the flag makes the test
    // fail when the handler never ran.
    bool shown = false;
    CModalRunner::Then([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(Texts(dialog), texts);
        auto& restored = dynamic_cast<CRecordEditor&>(dialog);
        // Restored text must count as unsaved edits; otherwise the editor could close without
        // asking and lose what the draft had preserved.
        EXPECT_TRUE(restored.HasChanges());
        // Nothing is written before 保存.
        for (const auto& [column, value] : draft->as_read) {
            if (draft->changed.count(column) != 0) {
                EXPECT_EQ(Stored(c, key, column), value) << ToUtf8(column);
            }
        }
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
    });
    // Returns only after the handler above has closed the dialog, so everything below sees the
    // state after the save.
    EXPECT_EQ(CEditorReopener::Open(*draft, file, nullptr), CEditorReopener::Opened::kClosed);
    EXPECT_TRUE(shown);
    for (const auto& [column, value] : draft->changed) {
        EXPECT_EQ(Stored(c, key, column), value) << ToUtf8(column);
    }
    // A saved draft has served its purpose and must be gone, or the same changes would be offered
    // again at the next log-in.
    EXPECT_FALSE(Exists(file));
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EveryEditorDraftTest, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return EditorCaseTestName(info.param);
                         });

// The content is stored with a CR LF line break although the editor shows LF. Tests that leave the
// content alone can therefore tell whether it comes back exactly as stored.
int AddNews() {
    EXPECT_TRUE(CDbSession::Current().Execute(
        u"insert into news(poster,name,email,title,image,imagefile,newsdate,newskey,posttime,"
        u"fromip,viewnum,publish,content) values(3,'zavu','z@example.com','opened','N','',"
        u"'2026-12-01','key','2026-12-01 21:30:17','10.0.0.1',0,'Y','first\r\nsecond')"));
    return CDbSession::Current().InsertId();
}

// Covers both answers to the question about a deleted row, on the same draft file: No must leave
// the file in place, or the Yes that follows would have nothing to open.
TEST_F(DraftTest, ADraftWhoseRowWasDeletedSaysSoAndIsSavedAsANewRowOnlyWhenAskedTo) {
    const int key = AddNews();
    std::optional<CEditDraft> draft;
    {
        CNewsDlg editor(key);
        // The no-break space and the musical note, which takes two UTF-16 units, must come through
        // the draft into the reopened field and the new row unchanged.
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine\u00a0\U0001F3B5"));
        draft = editor.Draft();
    }
    ASSERT_TRUE(draft);
    ASSERT_TRUE(CDbSession::Current().Execute(u"delete from news where id=" + IntToText(key)));
    const std::filesystem::path file = LeaveBehind(*draft);

    // No: the editor does not open, and the draft stays for later.
    CMessageScript::Answer(MessageAnswer::kNo);
    EXPECT_EQ(CEditorReopener::Open(*draft, file, nullptr), CEditorReopener::Opened::kNot);
    EXPECT_EQ(Messages(), QStringList{WithValues(ResourceText(5202), {ToQString(draft->item)})});
    EXPECT_TRUE(Exists(file));

    // Yes: a new row with every value the draft read and the operator's changes.
    CMessageScript::Shown().clear();
    CMessageScript::Answer(MessageAnswer::kYes);
    int saved = 0;
    CModalRunner::Then([&saved](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CNewsDlg::kTitleId), QStringLiteral("mine\u00a0\U0001F3B5"));
        EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, CNewsDlg::kContentId)->toPlainText(),
                  QStringLiteral("first\nsecond"));
        dialog.accept();
        // Read after accept(), because the new row gets its key only when it is stored.
        saved = static_cast<int>(dynamic_cast<CRecordEditor&>(dialog).Key());
    });
    EXPECT_EQ(CEditorReopener::Open(*draft, file, nullptr), CEditorReopener::Opened::kClosed);
    // Ids count upwards, so a larger key shows that a new row was inserted and the deleted one was
    // not revived under its old id.
    ASSERT_GT(saved, key);
    CRecordList<CRecord> rows;
    ASSERT_TRUE(CDbSession::Current().LoadRecordList(
        u"select title,content,newskey from news where id=" + IntToText(saved), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().GetString(u"title"), u"mine\u00a0\U0001F3B5");
    // The field showed LF, yet the row gets CR LF back: content the operator did not change is
    // written from the value read, not from the control.
    EXPECT_EQ(rows.front().GetString(u"content"), u"first\r\nsecond");
    // The test changed only the title, so this value can come only from what the draft recorded as
    // read.
    EXPECT_EQ(rows.front().GetString(u"newskey"), u"key");
    EXPECT_FALSE(Exists(file));
}

// The two answers are queued up front and used in order: the first reject() gets No, the second
// gets Yes. The message list afterwards proves that the question was asked both times.
TEST_F(DraftTest, CancelAfterItsQuestionThrowsTheDraftAwayAndNoKeepsIt) {
    const int key = AddNews();
    std::optional<CEditDraft> draft;
    {
        CNewsDlg editor(key);
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
        draft = editor.Draft();
    }
    const std::filesystem::path file = LeaveBehind(*draft);
    CMessageScript::Answer(MessageAnswer::kNo);
    CMessageScript::Answer(MessageAnswer::kYes);
    CModalRunner::Then([&file](QDialog& dialog) {
        dialog.reject();  // No: stays open, the draft kept
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Exists(file));
        dialog.reject();  // Yes
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(CEditorReopener::Open(*draft, file, nullptr), CEditorReopener::Opened::kClosed);
    EXPECT_EQ(Messages(), (QStringList{ResourceText(3100), ResourceText(3100)}));
    EXPECT_FALSE(Exists(file));
}

// An editor of the administrators' table with a password field, as any editor could have one.
class PasswordEditor : public CRecordEditor {
  public:
    // Member initialisers run before this body, so the three edits already exist when they are
    // laid out and bound. Open() comes last because the bindings must be in place when the record
    // is shown in the fields.
    explicit PasswordEditor(int id)
        : CRecordEditor([](std::int64_t key) { return std::make_unique<CUserRecord>(key); }, id,
                        139, nullptr) {
        auto* layout = new QHBoxLayout(this);
        for (QLineEdit* edit : {name_, hidden_, column_}) {
            layout->addWidget(edit);
        }
        hidden_->setEchoMode(QLineEdit::Password);
        BindLine(name_, u"name");
        // A field that hides what is typed, whatever its column; a secret column, whatever its
        // field.
        BindLine(hidden_, u"email");
        BindLine(column_, u"password");
        Open();
    }
    // Created with the editor as parent, which owns and deletes them. They are public so that the
    // test can type into them directly.
    QLineEdit* name_ = new QLineEdit(this);
    QLineEdit* hidden_ = new QLineEdit(this);
    QLineEdit* column_ = new QLineEdit(this);
};

// Three fields are changed but only the name may appear in the draft: the email goes through a
// hidden field and the password is a secret column.
TEST_F(DraftTest, NoPasswordReachesADraftNeitherTypedNorAsRead) {
    const int key = Insert(
        u"insert into users(name,password,email,power) values('zavu','Stored-Secret-1','e@x',8)");
    PasswordEditor editor(key);
    editor.name_->setText(QStringLiteral("zavu2"));
    editor.hidden_->setText(QStringLiteral("Typed-Secret-2"));
    editor.column_->setText(QStringLiteral("Typed-Secret-3"));
    ASSERT_TRUE(editor.HasChanges());
    const std::optional<CEditDraft> draft = editor.Draft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->changed, (CEditDraft::Values{{u"name", u"zavu2"}}));
    EXPECT_EQ(draft->as_read.count(u"password"), 0u);
    // The email as read stays in the draft, since only what was typed into the hidden field is
    // secret; the password column is left out on both sides.
    EXPECT_EQ(draft->as_read.at(u"email"), u"e@x");
    const std::string text = draft->Format();
    // Searches the formatted text as well, because that is what reaches the disk; checking the two
    // maps alone would miss a secret written elsewhere in the file.
    for (const char* secret : {"Stored-Secret-1", "Typed-Secret-2", "Typed-Secret-3"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // Only secrets changed: nothing to keep.
    editor.name_->setText(QStringLiteral("zavu"));
    EXPECT_FALSE(editor.Draft());
}

// Leaves two drafts, refuses and then confirms discarding the first, and puts off the second.
TEST_F(DraftTest, TheListAtLogInThrowsAwayOnlyWhatTheOperatorConfirmsAndKeepsTheRestForLater) {
    std::vector<std::filesystem::path> files;
    for (const char* title : {"第一", "第二"}) {
        const int key = AddNews();
        CNewsDlg editor(key);
        SetText(&editor, CNewsDlg::kTitleId, QString::fromUtf8(title));
        std::optional<CEditDraft> draft = editor.Draft();
        ASSERT_TRUE(draft);
        // Until the first push_back the vector is empty, so the first round takes the earlier time
        // and the first file name, and the second round takes the others.
        draft->saved_at = files.empty() ? u"2027-01-03 01:02:03" : u"2027-01-03 01:05:00";
        files.push_back(LeaveBehind(*draft, files.empty() ? "1-1-1.draft" : "1-1-2.draft"));
    }
    bool shown = false;
    CModalRunner::Then([&](QDialog& dialog) {
        shown = true;
        auto* list = FindControl<QTreeWidget>(&dialog, CDraftListDlg::kListId);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // Which item, when (the computer's time: UTC+8 in the tests), how much was changed.
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("新闻信息：第一"));
        // The draft's 01:02:03 plus eight hours is 09:02:03, shown without the seconds.
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("2027-01-03 09:02"));
        EXPECT_EQ(list->topLevelItem(0)->text(2), WithValues(ResourceText(5209), {"1", "2"}));
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("新闻信息：第二"));
        list->setCurrentItem(list->topLevelItem(0));
        // The answer is queued before the click because the question is asked and answered within
        // it. After No both the entry and its file must remain.
        CMessageScript::Answer(MessageAnswer::kNo);
        Click(&dialog, CDraftListDlg::kDiscardId);
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_TRUE(Exists(files[0]));
        CMessageScript::Answer(MessageAnswer::kYes);
        Click(&dialog, CDraftListDlg::kDiscardId);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("新闻信息：第二"));
        EXPECT_FALSE(Exists(files[0]));
        // Putting the list off closes it without a question; the second file is checked after the
        // call returns.
        Click(&dialog, CDraftListDlg::kLaterId);
        EXPECT_FALSE(dialog.isVisible());
    });
    CDraftListDlg::OfferLeftBehind(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Exists(files[1]));
    // Both discards concerned the first draft, so the same question, naming that item, must appear
    // twice and nothing else.
    const QString question = WithValues(ResourceText(5213), {QStringLiteral("新闻信息：第一")});
    EXPECT_EQ(Messages(), (QStringList{question, question}));
    // Enter keeps the draft.
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0]), MessageAnswer::kNo);
}

}  // namespace
