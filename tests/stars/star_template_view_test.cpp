/*
 * Drives the template view through its controls and compares what it shows with what the row with
 * id -1 of table star holds. The first fixture works on one connection: saving, preview, refresh
 * and closing with unsaved text. The second adds a connection of its own that changes the row
 * behind the view's back, so a save meets a template that was changed, created, deleted or
 * unreadable when opened. Answers to message boxes and modal dialogs have to be scripted before
 * the click that raises them, because the question is answered while the click is still running.
 * Later tests also cover drafts and the presence line.
 */
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTableWidget>

#include "data/background_job.h"
#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/edit_presence.h"
#include "data/history_recorder.h"
#include "shell/conflict_dlg.h"
#include "shell/html_preview_button.h"
#include "shell/draft_keeper.h"
#include "shell/view_registry.h"
#include "star_gui_test.h"
#include "stars/star_template_view.h"

namespace {

class StarTemplateViewTest : public StarGuiTest {
  protected:
    // Reads the text control as it stands, saved or not. Line ends come back from it as a bare LF,
    // so a stored CR LF is expected here as \n.
    static QString Edit(const CManageView& view) { return Text(&view, CStarTemplateView::kTextId); }
};

TEST_F(StarTemplateViewTest, TheFirstSaveCreatesTheTemplateRowAndLaterSavesUpdateIt) {
    // An ordinary star stands beside the template: it makes the row counts below meaningful and
    // shows at the end that the update was limited to id -1.
    const int star = AddStar({.name = u"陈晓蓝"});
    auto view = Open(CStarTemplateView::kCommand);
    ASSERT_TRUE(view != nullptr);
    EXPECT_EQ(view->Title(), QStringLiteral("模板管理"));
    EXPECT_EQ(Edit(*view), QString()) << "no template row yet";

    // The quotes and the backslash would break or change in a statement that did not escape them.
    // The \n is typed as LF and has to arrive in the row as CR LF.
    SetEditText(view.get(), CStarTemplateView::kTextId,
                QStringLiteral("<h1><!--Name--></h1>\n<p>'quoted' \\ <!--Sex--></p>"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("模板已保存。")});
    CRecord stored = StoredStar(-1);
    EXPECT_EQ(stored.GetString(u"content"),
              u"<h1><!--Name--></h1>\r\n<p>'quoted' \\ <!--Sex--></p>");
    EXPECT_EQ(stored.GetString(u"starno"), u"模板");
    EXPECT_EQ(stored.GetString(u"name"), u"管理员");
    EXPECT_EQ(stored.GetString(u"publish"), u"N");
    // The star added above plus the new template row.
    EXPECT_EQ(CountStars(), 2);

    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("second"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"second");
    // Still two: the second save found the row made by the first and updated it instead of
    // inserting another.
    EXPECT_EQ(CountStars(), 2);
    EXPECT_EQ(StoredStar(star).GetString(u"content"), u"") << "only the template row changes";
}

// The preview shows the template as a star's page: each marker filled with its sample value.
TEST_F(StarTemplateViewTest, ThePreviewShowsTheTemplateMergedWithSampleValues) {
    AddTemplateRow(u"<h1><!--Name--></h1>\r\n<p><!--Sex--></p>");
    auto view = Open(CStarTemplateView::kCommand);
    // The button is looked up by its own control id, and Page() gives the finished page without
    // opening it anywhere.
    auto* preview = FindControl<CHtmlPreviewButton>(view.get(), CHtmlPreviewButton::kControlId);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QStringLiteral("预览(&L)"));
    // A marker such as <!--Name--> turns into [Name], while the text around it stays, including
    // the CR LF of the stored row.
    EXPECT_EQ(preview->Page(), QStringLiteral("<h1>[Name]</h1>\r\n<p>[Sex]</p>"));
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("<i><!--Song--></i>"));
    // Nothing was saved between the edit and this call, so the page has to come from the control
    // and not from the row.
    EXPECT_EQ(preview->Page(), QStringLiteral("<i>[Song]</i>")) << "the text as it is now";
}

TEST_F(StarTemplateViewTest, AnUntouchedSaveKeepsTheTemplateByteForByte) {
    // Mixes what a trip through a text control would lose: LF, CR LF and a lone CR side by side, a
    // no-break space, a line separator, a character outside the 16-bit range and trailing blanks.
    // Writing the control's text back would therefore change the row even though nobody edited it.
    const std::u16string stored = u"<p>\n<!--Name-->\r\n\u00a0x\rend\u2028 \U0001F3B5</p>  \n";
    AddTemplateRow(stored);
    auto view = Open(CStarTemplateView::kCommand);
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), stored);
    EXPECT_EQ(Messages(), QStringList{ResourceText(908)}) << "nothing to save, and it says so";

    // After a refresh as well; an edit is stored with CR LF line ends.
    Click(view.get(), 1009);
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), stored);
    // A real edit gives up the byte-for-byte copy: the whole text is taken from the control and
    // its LF becomes CR LF.
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("a\nb"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"a\r\nb");
}

TEST_F(StarTemplateViewTest, RefreshReadsTheStoredTemplateAgainAfterAskingToDropEdits) {
    AddTemplateRow(u"<p><!--Name-->\r\n</p>");
    auto view = Open(CStarTemplateView::kCommand);
    EXPECT_EQ(Edit(*view), QStringLiteral("<p><!--Name-->\n</p>"));

    // Nothing edited: nothing to ask.
    ASSERT_TRUE(Db().Execute(u"update star set content='changed elsewhere' where id=-1"));
    Click(view.get(), 1009);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Edit(*view), QStringLiteral("changed elsewhere"));

    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("unsaved"));
    // Control and row now differ, so the text shown after each refresh tells whether the edit or
    // the stored row won.
    ASSERT_TRUE(Db().Execute(u"update star set content='changed again' where id=-1"));
    Click(view.get(), 1009);  // answered No: the edit stays
    // The list of shown messages grows until it is cleared: this question is the first, and the
    // one answered Yes below makes it two.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("模板已修改但还没有保存，确定要放弃所做的修改吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    // Enter or Esc at the real question keeps the edits: 是 is never the default.
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0]), MessageAnswer::kNo);
    EXPECT_EQ(KeyedAnswer(CMessageScript::Shown()[0], true), MessageAnswer::kNo);
    EXPECT_EQ(Edit(*view), QStringLiteral("unsaved"));

    // Has to be set before the click, since without it the question is answered No as above.
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view.get(), 1009);
    EXPECT_EQ(Edit(*view), QStringLiteral("changed again"));
    EXPECT_EQ(CMessageScript::Shown().size(), 2u);

    // Two views are independent.
    auto other = Open(CStarTemplateView::kCommand);
    // Typing in one view must not reach the other, which a shared text or a shared edited state
    // would allow.
    SetEditText(other.get(), CStarTemplateView::kTextId, QStringLiteral("from the other view"));
    EXPECT_EQ(Edit(*view), QStringLiteral("changed again"));
}

TEST_F(StarTemplateViewTest, ClosingAsksBeforeDroppingEditsAndASavedTextClosesQuietly) {
    AddTemplateRow(u"stored");
    QMdiArea area;
    // The unique_ptr gives up the view because addSubWindow puts it under the sub window, which
    // the area on the stack destroys at the end. Two owners would delete it twice.
    auto* view = qobject_cast<CStarTemplateView*>(Open(CStarTemplateView::kCommand).release());
    ASSERT_TRUE(view != nullptr);
    QMdiSubWindow* window = area.addSubWindow(view);
    // The view asks to be closed and the window does the closing. This connection joins the two,
    // so a No has to hold back the close of the window itself.
    QObject::connect(view, &CManageView::CloseRequested, window, &QMdiSubWindow::close);
    window->show();

    SetEditText(view, CStarTemplateView::kTextId, QStringLiteral("unsaved"));
    Click(view, 1047);  // answered No: the view stays open
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("模板已修改但还没有保存，确定要放弃所做的修改吗？"));
    // The window is still in the area, so the close was really refused and not merely delayed.
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(Edit(*view), QStringLiteral("unsaved"));

    // Saved, it is no longer an unsaved edit: closing asks nothing.
    Click(view, CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"unsaved");
    EXPECT_FALSE(view->HasUnsavedEdits());
    EXPECT_EQ(Edit(*view), QStringLiteral("unsaved"));
    // Removes the earlier question and whatever the save showed, so the check after the close sees
    // what the close itself raised.
    CMessageScript::Shown().clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

TEST_F(StarTemplateViewTest, DroppingEditsOnCloseIsTheOperatorsChoice) {
    AddTemplateRow(u"stored");
    QMdiArea area;
    auto* view = qobject_cast<CStarTemplateView*>(Open(CStarTemplateView::kCommand).release());
    ASSERT_TRUE(view != nullptr);
    QMdiSubWindow* window = area.addSubWindow(view);
    window->show();
    SetEditText(view, CStarTemplateView::kTextId, QStringLiteral("thrown away"));
    CMessageScript::Answer(MessageAnswer::kYes);
    // Closes the window directly, not through the view's button, so the question must hang on the
    // close itself. close() returns true when the close was accepted.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"stored");
}

// Another administrator works on the template with a connection of his own.
class StarTemplateConflictTest : public StarTemplateViewTest {
  protected:
    // The base prepares the database before the second connection is made. Statements sent through
    // that connection come from another session, as another console's would.
    void SetUp() override {
        StarTemplateViewTest::SetUp();
        other_ = TestDatabase::Connect();
        ASSERT_TRUE(other_ != nullptr && other_->IsConnected());
    }
    // A failed ASSERT returns from this helper and marks the test as failed, but the calling test
    // goes on.
    void OtherRuns(const std::u16string& statement) { ASSERT_TRUE(other_->Execute(statement)); }
    // Answers the conflict question with the button, after checking what it shows.
    static void AnswerConflict(int button, const QStringList& expected) {
        CModalRunner::Then([button, expected](QDialog& dialog) {
            const auto* table = FindControl<QTableWidget>(&dialog, CConflictDlg::kTableId);
            ASSERT_TRUE(table != nullptr);
            // One row, as the content is the single field in conflict here. Its cells are, from
            // left to right, the field's label, the text as read, their text and my text.
            ASSERT_EQ(table->rowCount(), 1);
            QStringList shown;
            for (int column = 0; column < table->columnCount(); ++column) {
                shown << table->item(0, column)->text();
            }
            EXPECT_EQ(shown, expected);
            QTest::mouseClick(FindControl<QPushButton>(&dialog, button), Qt::LeftButton);
        });
    }
    static std::u16string StoredTemplate() { return StoredStar(-1).GetString(u"content"); }

    std::unique_ptr<CDbConnection> other_;
};

TEST_F(StarTemplateConflictTest, ATemplateThatCouldNotBeReadIsNeverWrittenOver) {
    AddTemplateRow(u"stored");
    // With the table renamed the view's read fails while the row survives untouched. It gets its
    // name back before the save, so a refused save cannot be put down to a missing table.
    OtherRuns(u"rename table star to star_away");
    auto view = Open(CStarTemplateView::kCommand);
    OtherRuns(u"rename table star_away to star");
    EXPECT_EQ(Messages(), QStringList{ResourceText(907)});
    EXPECT_EQ(Edit(*view), QString());

    // Back again when the operator saves: still refused, until a refresh reads it.
    CMessageScript::Shown().clear();
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(Messages(), QStringList{ResourceText(907)});
    EXPECT_EQ(StoredTemplate(), u"stored");
    // Typed text makes no difference: as long as the row was not read, the view cannot tell what
    // it would write over.
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("typed"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredTemplate(), u"stored");

    CMessageScript::Answer(MessageAnswer::kYes);  // drop the typed text
    Click(view.get(), 1009);
    EXPECT_EQ(Edit(*view), QStringLiteral("stored"));
}

TEST_F(StarTemplateConflictTest, ATemplateChangedOrCreatedSinceItWasReadIsTheOperatorsChoice) {
    // stored_at_open decides whether the other side updates a row or creates it. The last two
    // fields are the content of the row and the text in the control after the answer; they differ
    // for going back, which writes nothing and keeps the typed text.
    struct Case {
        const char* name;
        bool stored_at_open;
        int button;
        const char16_t* after;
        QString shown_after;
    } cases[] = {
        {"changed, keep mine", true, CConflictDlg::kKeepMineId, u"mine", "mine"},
        {"changed, take theirs", true, CConflictDlg::kTakeTheirsId, u"theirs", "theirs"},
        {"changed, back to editing", true, CConflictDlg::kBackId, u"theirs", "mine"},
        {"created, keep mine", false, CConflictDlg::kKeepMineId, u"mine", "mine"},
        {"created, take theirs", false, CConflictDlg::kTakeTheirsId, u"theirs", "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left a template row behind, and the created cases need to open without
        // one.
        Db().Execute(u"delete from star where id=-1");
        if (c.stored_at_open) {
            AddTemplateRow(u"opened");
        }
        auto view = Open<CStarTemplateView>(CStarTemplateView::kCommand);
        if (c.stored_at_open) {
            OtherRuns(u"update star set content='theirs' where id=-1");
        } else {
            // The view opened with no row and would insert one, so its save has to notice that id
            // -1 is taken by now.
            OtherRuns(
                u"insert into star(id,starno,name,publish,content) values(-1,'模板','管理员','N',"
                u"'theirs')");
        }
        SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("mine"));
        // For a template that was created meanwhile the as-read cell is empty, since there was
        // nothing to read.
        AnswerConflict(c.button,
                       {ResourceText(910), c.stored_at_open ? "opened" : "", "theirs", "mine"});
        CMessageScript::Shown().clear();
        Click(view.get(), CStarTemplateView::kSaveId);
        EXPECT_EQ(CModalRunner::Unexpected(), 0);
        EXPECT_EQ(StoredTemplate(), c.after);
        EXPECT_EQ(Edit(*view), c.shown_after);
        // Keeping mine is the one answer that writes, and so the one that brings a message. Taking
        // theirs and going back stay silent.
        EXPECT_EQ(Messages().size(), c.button == CConflictDlg::kKeepMineId ? 1 : 0);
        EXPECT_EQ(view->HasUnsavedEdits(), c.button == CConflictDlg::kBackId);
    }
}

TEST_F(StarTemplateConflictTest, ATemplateDeletedSinceItWasReadComesBackOnlyWhenAsked) {
    AddTemplateRow(u"opened");
    auto view = Open(CStarTemplateView::kCommand);
    OtherRuns(u"delete from star where id=-1");

    // Untouched: nothing is written, the deleted template stays deleted.
    Click(view.get(), CStarTemplateView::kSaveId);
    // This test adds no other star, so zero means that the template was not put back.
    EXPECT_EQ(CountStars(), 0);

    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("mine"));
    CMessageScript::Shown().clear();
    Click(view.get(), CStarTemplateView::kSaveId);  // answered No
    EXPECT_EQ(Messages(), QStringList{ResourceText(909)});
    EXPECT_EQ(CountStars(), 0);

    // Yes brings back the whole row and not just its content, which the check of starno below
    // shows.
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredTemplate(), u"mine");
    EXPECT_EQ(StoredStar(-1).GetString(u"starno"), u"模板");
}

TEST_F(StarTemplateConflictTest, ATextTypedIsKeptAsADraftAndComesBackAgainstTheTemplateAsRead) {
    TemporaryFolder state;
    // The folder is a global setting that the view's drafts depend on, so it is set before the
    // view opens and taken back at the end, when the temporary folder goes away.
    CDraftFolder::SetCurrent(CDraftFolder(state.Path(), {u"", u"db:3306", u"site", u"zavu"}));
    AddTemplateRow(u"opened");
    std::filesystem::path file;
    {
        auto view = Open<CStarTemplateView>(CStarTemplateView::kCommand);
        auto* edit = FindControl<QPlainTextEdit>(view.get(), CStarTemplateView::kTextId);
        edit->setFocus();
        // Selects the text as read, so the keys typed next replace "opened" instead of adding to
        // it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("mine"));
        // A moment after the last keystroke.
        QTest::qWait(CDraftKeeper::kDelayMs + 300);
        CDraftWriter::WaitUntilIdle();
        file = view->DraftFile();
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(std::filesystem::exists(file));
        // The console ends without closing the view.
        view.release()->deleteLater();
    }
    const std::optional<CEditDraft> draft = CEditDraft::Parse(TestDatabase::ReadFile(file));
    ASSERT_TRUE(draft);
    // The draft carries the text as read next to the typed one. Without it a restored view could
    // not tell that the row has changed since.
    EXPECT_EQ(draft->changed.at(u"content"), u"mine");
    EXPECT_EQ(draft->as_read.at(u"content"), u"opened");
    OtherRuns(u"update star set content='theirs' where id=-1");

    // Created by hand because RestoreDraft has to come before Start.
    std::unique_ptr<CManageView> made = CViewRegistry::Create(CStarTemplateView::kCommand);
    auto* view = dynamic_cast<CStarTemplateView*>(made.get());
    ASSERT_TRUE(view != nullptr);
    view->RestoreDraft(*draft, file);
    view->Start();
    view->show();
    EXPECT_EQ(Edit(*view), QStringLiteral("mine"));
    EXPECT_TRUE(view->HasUnsavedEdits());
    EXPECT_EQ(StoredTemplate(), u"theirs") << "nothing is written before 保存";
    // The as-read cell says "opened", taken from the draft, although the row already held "theirs"
    // when this view started.
    AnswerConflict(CConflictDlg::kKeepMineId, {ResourceText(910), "opened", "theirs", "mine"});
    Click(view, CStarTemplateView::kSaveId);
    EXPECT_EQ(CModalRunner::Unexpected(), 0);
    EXPECT_EQ(StoredTemplate(), u"mine");
    // The draft is dropped once its text is stored. The writer has to be idle before the check, or
    // the file might still be there.
    CDraftWriter::WaitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(file));
    CDraftFolder::SetCurrent(std::nullopt);
}

TEST_F(StarTemplateConflictTest, WithTheSharedHistoryOnTheViewSaysWhoElseHasTheTemplateOpen) {
    TemporaryFolder state;
    // Started before the view opens, so that the view finds the shared history on from the
    // beginning.
    CHistoryRecorder::StartShared({u"zavu", u"db", TestDatabase::Name(), u"desk-a"},
                                  CDbSession::Login(), state.Path() / "history.sqlite");
    // Another administrator's console has had it open for a while.
    CEditPresence theirs(*other_);
    const CEditPresence::Mine line{u"desk-b-1", u"star", u"-1", u"小雨", u"desk-b"};
    ASSERT_TRUE(theirs.Announce(line));
    // A fixed start makes the expected text predictable: 06:05 here is shown as 14:05.
    OtherRuns(u"update venlora_editing set since='2027-01-03 06:05:00' where editor_id='desk-b-1'");
    auto view = Open<CStarTemplateView>(CStarTemplateView::kCommand);
    // Told from a thread of its own: the view is there before the answer.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return !view->OthersEditing().isEmpty(); }, 10000));
    // The site's zone is 8 hours east of the server's UTC.
    EXPECT_EQ(view->OthersEditing(), QStringLiteral("小雨 正在编辑（自 14:05）"));
    // isVisibleTo asks whether the label would show with its view, which holds even if the view
    // itself is not on the screen.
    EXPECT_TRUE(FindControl(view.get(), CStarTemplateView::kPresenceId)->isVisibleTo(view.get()));
    // Its own line is there while it is open, and goes when it closes.
    const auto lines = [this] {
        CDbResult result = other_->Query(u"select count(*) as n from venlora_editing");
        CRecord row;
        return result && result.FillNext(row) ? row.GetInt(u"n") : -1;
    };
    // The line announced as desk-b-1 and the view's own.
    EXPECT_EQ(lines(), 2);
    view.reset();
    // The view's line is removed in the background, so counting without this wait could still find
    // two.
    CBackgroundJob::WaitForAll();
    EXPECT_EQ(lines(), 1);
    CHistoryRecorder::Stop();
}

}  // namespace
