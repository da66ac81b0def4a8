/*
 * Puts faults and foreign changes at the exact moment of a write and checks that the console
 * neither loses a change nor writes one twice. The session connects through a CStatementRelay,
 * which a test arms with the beginning of a statement and a fault; the next matching statement
 * sets it off. Results are read over separate connections, so the checks do not pass through the
 * armed relay. The same pattern covers saves of existing rows, new rows, deletes, batch updates,
 * password changes, the profile template and the move to another server.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "admins/admin_records.h"
#include "articles/news_dlg.h"
#include "articles/news_record.h"
#include "data/change_history.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/delete_rows.h"
#include "data/guarded_write.h"
#include "data/history_recorder.h"
#include "data/settings.h"
#include "data/statement_columns.h"
#include "data/utf.h"
#include "editor_cases.h"
#include "editor_test.h"
#include "shell/conflict_dlg.h"
#include "shell/main_frame.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "stars/star_template_view.h"
#include "support/statement_log.h"
#include "support/statement_relay.h"

namespace {

// The message shown when the console cannot find out whether its write was carried out.
constexpr int kOutcomeUnknown = 930;

using Fault = CStatementRelay::Fault;

// Every editor reaches the database through a relay that lets another administrator's change land
// just before the save's own statement, or loses the statement's answer after the server did the
// work, or cuts the link before it.
class EditorRaceTest : public EditorTest {
  protected:
    // The session is reset after the relay is listening and before the server is set, so that the
    // next connection goes to the relay's port. An older link would bypass it and no fault would
    // ever fire.
    void SetUp() override {
        EditorTest::SetUp();
        // The relay reads the statements: the link goes in clear text.
        CSettings(TestDatabase::ConfigDirectory()).WriteText("DatabaseTls", u"off");
        relay_ = std::make_unique<CStatementRelay>(TestServer::Get().port);
        CDbSession::Reset();
        CDbSession::SetServer(u"127.0.0.1", relay_->Port());
    }
    // The recorder stops first because its file lies in folder_, which is deleted with the
    // fixture. The session lets go of its link before the relay disappears, and the encryption
    // setting is put back for the tests that follow.
    void TearDown() override {
        CHistoryRecorder::Stop();
        CDbSession::Reset();
        relay_.reset();
        CSettings(TestDatabase::ConfigDirectory()).WriteText("DatabaseTls", u"preferred");
        EditorTest::TearDown();
    }

    // The row as stored, read beside the console.
    static CRecord Row(const std::u16string& table, const std::u16string& key_column, int key) {
        // Uses a fresh connection, so it neither sets off an armed fault nor sees anything that
        // the console's session has not committed. A missing row gives an empty record.
        CRecordList<CRecord> rows;
        EXPECT_TRUE(TestDatabase::Connect()->LoadRecordList(
            u"select * from " + table + u" where " + key_column + u"=" + IntToText(key), rows));
        return rows.empty() ? CRecord() : rows.front();
    }
    static int Count(const std::u16string& table) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(
            TestDatabase::Connect()->LoadRecordList(u"select count(*) as n from " + table, rows));
        // A failed query gives -1, which no real count can equal.
        return rows.empty() ? -1 : rows.front().GetInt(u"n");
    }
    // True when the column holds what the expression stores into it.
    static bool Holds(const std::u16string& table, const std::u16string& key_column, int key,
                      const std::u16string& column, const std::u16string& expression) {
        // The written value is known only as an SQL expression, so the server compares it with the
        // column instead of the test decoding it. The same connection builds the comparison and
        // runs it. A missing row counts as not holding the value.
        const auto db = TestDatabase::Connect();
        CRecordList<CRecord> rows;
        EXPECT_TRUE(db->LoadRecordList(
            u"select " + CGuardedWrite::HoldsWritten(*db, column, expression) + u" as h from " +
                table + u" where " + key_column + u"=" + IntToText(key),
            rows));
        return !rows.empty() && rows.front().GetInt(u"h") == 1;
    }
    // The history's entries for a key of a table, recorded into folder_ since RecordHistory.
    void RecordHistory() {
        // The scenarios of one test share this file, so entries pile up across them;
        // HistoryEntries therefore counts by table and key.
        CHistoryRecorder::Start({u"zavu", u"127.0.0.1", TestDatabase::Name(), {}},
                                folder_.Path() / "history.sqlite");
    }
    std::size_t HistoryEntries(const std::u16string& table, int key) {
        // Opens the file with a reader of its own. A history that cannot be opened or read counts
        // as having no entries.
        CChangeHistory history;
        if (!history.Open(folder_.Path() / "history.sqlite")) {
            return 0;
        }
        std::size_t count = 0;
        for (const HistoryEntry& entry : history.Entries().value_or(std::vector<HistoryEntry>{})) {
            count += entry.table == table && entry.key == IntToText(key) ? 1 : 0;
        }
        return count;
    }

    // Created in SetUp and destroyed in TearDown, after the session has dropped its link to it.
    std::unique_ptr<CStatementRelay> relay_;
    TemporaryFolder folder_;
};

// Runs the save races once for each editor case.
class EveryEditorRaceTest : public EditorRaceTest,
                            public ::testing::WithParamInterface<EditorCase> {};

// Another administrator's change of one column: what he stores, and what the column then holds.
struct OtherChange {
    std::u16string column;
    bool number = false;
    // The server applies this to whatever the column holds at that moment: a number goes up by
    // one, a text gets one character appended.
    std::u16string Expression() const {
        return number ? u"`" + column + u"`+1" : u"concat(`" + column + u"`,'他')";
    }
    // Mirrors Expression() on the value read beforehand, so the two must change together: 7
    // becomes 8, and opened becomes opened他.
    std::u16string After(const std::u16string& before) const {
        return number ? IntToText(ParseLeadingInt(before) + 1) : before + u"他";
    }
};

// A change of a column of the edited row other than the one given: one that holds a hard text,
// else one that holds a number.
OtherChange OtherColumn(const EditorCase& c, const std::u16string& not_this) {
    // The last insert of a case creates the row being edited, so its values tell what each column
    // holds. If no column qualifies, the returned change has an empty column name, which the
    // caller must check.
    OtherChange change;
    const auto values = SplitInsert(c.statements.back());
    if (!values) {
        return change;
    }
    // Hard texts are preferred, because a neighbouring column with difficult characters is the
    // stricter test of a write that should leave it alone.
    for (const ColumnValue& value : *values) {
        if (value.column != not_this &&
            (value.expression == Literal(kHardLine) || value.expression == Literal(kHardText))) {
            change.column = value.column;
            return change;
        }
    }
    // A literal that does not open with a quote is taken as a number, so that adding one to it
    // makes sense.
    for (const ColumnValue& value : *values) {
        if (value.column != not_this && IsLiteral(value.expression) &&
            value.expression.front() != u'\'') {
            change.column = value.column;
            change.number = true;
            return change;
        }
    }
    return change;
}

// Another administrator's update lands between the editor's decision to save and its own
// statement. Each scenario states whether both touch the same column, how the conflict question is
// answered and whose value must be in the row at the end.
TEST_P(EveryEditorRaceTest, AChangeThatLandsInsideTheSaveIsNeverLost) {
    const EditorCase& c = GetParam();
    const struct Scenario {
        const char* name;
        bool same_column;
        // The conflict question's answer; 0 when no question may be asked.
        int answer;
        bool saved;
        bool mine_kept;
    } scenarios[] = {
        {"another column", false, 0, true, true},
        {"same column, keep mine", true, CConflictDlg::kKeepMineId, true, true},
        {"same column, take theirs", true, CConflictDlg::kTakeTheirsId, true, false},
        {"same column, back to editing", true, CConflictDlg::kBackId, false, false},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const int key = InsertAll(c.statements);
        // The picture of the row before the race is the basis for the value expected from the
        // other administrator.
        const CRecord before = Row(c.table, c.key_column, key);
        const std::unique_ptr<QDialog> editor = c.open(key);
        editor->show();
        ASSERT_TRUE(AppendToFirstField(*editor));
        std::u16string written;
        std::u16string mine;
        OtherChange theirs;
        // The callback runs when the save's update has been sent but has not yet reached the
        // server. It reads from the statement which column is being written, because that differs
        // from editor to editor, and then picks the column for the other change.
        relay_->Arm(
            ToUtf8(u"update " + c.table), Fault::kOtherFirst, [&](const std::string& statement) {
                const auto parts = SplitUpdate(FromUtf8(statement));
                // Writing more than the changed field would overwrite what others stored in the
                // remaining columns, so a second assignment already counts as a failure.
                if (!parts || parts->values.size() != 1) {
                    ADD_FAILURE() << "more than the changed field written: " << statement;
                    return;
                }
                written = parts->values.front().column;
                mine = parts->values.front().expression;
                // The field typed into holds text, so the default text change suits it when both
                // write the same column.
                theirs = scenario.same_column ? OtherChange{written} : OtherColumn(c, written);
                ASSERT_FALSE(theirs.column.empty());
                EXPECT_TRUE(RunAsOtherAdministrator(ToUtf8(
                    u"update " + c.table + u" set `" + theirs.column + u"`=" + theirs.Expression() +
                    u" where " + c.key_column + u"=" + IntToText(key))));
            });
        // A handler is registered only where a question is expected. In the first scenario a
        // dialog would be counted as unexpected and fail the check below.
        if (scenario.answer != 0) {
            CModalRunner::Then([&scenario](QDialog& dialog) {
                QTest::mouseClick(FindControl<QPushButton>(&dialog, scenario.answer),
                                  Qt::LeftButton);
            });
        }
        editor->accept();
        // Without this the scenario could pass although the save never sent a matching update, and
        // the captured names would be empty.
        ASSERT_TRUE(relay_->Fired());
        EXPECT_EQ(CModalRunner::Unexpected(), 0);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        EXPECT_EQ(editor->result() == QDialog::Accepted, scenario.saved);
        const CRecord after = Row(c.table, c.key_column, key);
        // The other administrator's value is kept unless the operator chose his own over it.
        if (!scenario.same_column || !scenario.mine_kept) {
            EXPECT_EQ(after.GetString(theirs.column), theirs.After(before.GetString(theirs.column)))
                << ToUtf8(theirs.column);
        }
        // Here the expression taken from the statement is compared on the server. It applies to a
        // change of another column and to keeping one's own value.
        if (scenario.mine_kept) {
            EXPECT_TRUE(Holds(c.table, c.key_column, key, written, mine)) << ToUtf8(written);
        }
        // After going back to editing, the unsaved text makes reject() ask its question; clearing
        // the messages keeps that out of the next scenario.
        editor->reject();
        CMessageScript::Shown().clear();
    }
}

// Separates what the operator is told from what really happened: saved is the console's view and
// written is the state of the row. They differ when the update was carried out but the server
// stays unreachable, which is why that case reports an unknown outcome instead of a failure.
TEST_P(EveryEditorRaceTest, ASaveWhoseAnswerIsLostKnowsItsOutcome) {
    const EditorCase& c = GetParam();
    const struct Scenario {
        const char* name;
        Fault fault;
        bool saved;
        bool written;
        int message;
    } scenarios[] = {
        {"answer lost after the update", Fault::kLoseAnswer, true, true, 0},
        // Not carried out, as the row read again shows: sent once more on the new link.
        {"link cut before the update", Fault::kCutBefore, true, true, 0},
        {"answer lost, server gone for good", Fault::kLoseAnswerAndStop, false, true,
         kOutcomeUnknown},
        {"link cut before the update, server gone for good", Fault::kCutBeforeAndStop, false, false,
         kOutcomeUnknown},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        RecordHistory();
        const int key = InsertAll(c.statements);
        const CRecord before = Row(c.table, c.key_column, key);
        const std::unique_ptr<QDialog> editor = c.open(key);
        editor->show();
        ASSERT_TRUE(AppendToFirstField(*editor));
        relay_->Arm(ToUtf8(u"update " + c.table), scenario.fault);
        editor->accept();
        // Brings the server back within reach after the faults that stop it, so that the second
        // save further down has a link to use.
        relay_->Resume();
        ASSERT_TRUE(relay_->Fired());
        EXPECT_EQ(editor->result() == QDialog::Accepted, scenario.saved);
        EXPECT_EQ(Messages(), scenario.message == 0 ? QStringList()
                                                    : QStringList{ResourceText(scenario.message)});
        // Recorded only when the console knows it was written.
        EXPECT_EQ(HistoryEntries(c.table, key), scenario.saved ? 1u : 0u);
        // Compares whole records, so the row counts as written as soon as one column differs from
        // the picture taken before the save.
        EXPECT_EQ(Row(c.table, c.key_column, key).Columns() != before.Columns(), scenario.written);
        if (!scenario.saved) {
            // The text is still there, and a second save settles it without writing it twice.
            CMessageScript::Shown().clear();
            const int entries = static_cast<int>(HistoryEntries(c.table, key));
            editor->accept();
            EXPECT_EQ(editor->result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
            // If the first update did reach the row, the second save finds nothing left to write
            // and adds no entry, so the count stays at 0. If it did not, the second save writes
            // the row and the count goes from 0 to 1.
            EXPECT_EQ(static_cast<int>(HistoryEntries(c.table, key)),
                      entries + (scenario.written ? 0 : 1));
        }
        // By now the change must be in the row in each scenario, whether the first or the second
        // save put it there.
        EXPECT_NE(Row(c.table, c.key_column, key).Columns(), before.Columns());
        editor->reject();
        CHistoryRecorder::Stop();
        CMessageScript::Shown().clear();
    }
}

// A new news item whose insert meets each fault: it is stored once, whatever the operator does.
TEST_F(EditorRaceTest, ANewRowWhoseAnswerIsLostIsNeverStoredTwice) {
    SetOperator(CRecord());
    const struct Scenario {
        const char* name;
        Fault fault;
        bool saved;
        int rows_after_first;
        int message;
    } scenarios[] = {
        {"answer lost after the insert", Fault::kLoseAnswer, true, 1, 0},
        {"link cut before the insert", Fault::kCutBefore, true, 1, 0},
        {"answer lost, server gone for good", Fault::kLoseAnswerAndStop, false, 1, kOutcomeUnknown},
        {"link cut before the insert, server gone for good", Fault::kCutBeforeAndStop, false, 0,
         kOutcomeUnknown},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        ASSERT_TRUE(RunAsOtherAdministrator("delete from news"));
        RecordHistory();
        // Key 0 opens the editor for a new item, which has no row yet.
        CNewsDlg editor(0);
        editor.show();
        // A no-break space, a quote and a backslash go into the title because they are easily
        // altered on the way through the statement, and the row must still be recognised as the
        // one just sent.
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("新专辑 \u00a0 发布 ' \\"));
        FindControl<QPlainTextEdit>(&editor, CNewsDlg::kContentId)
            ->setPlainText(QStringLiteral("正文\n第二行 🎵"));
        relay_->Arm("insert into news", scenario.fault);
        editor.accept();
        relay_->Resume();
        ASSERT_TRUE(relay_->Fired());
        EXPECT_EQ(editor.result() == QDialog::Accepted, scenario.saved);
        EXPECT_EQ(Messages(), scenario.message == 0 ? QStringList()
                                                    : QStringList{ResourceText(scenario.message)});
        // After a lost answer the row is there even though the console could not confirm it: one
        // row, saved false. When the link was cut first, there is none.
        EXPECT_EQ(Count(u"news"), scenario.rows_after_first);
        if (scenario.saved) {
            // Key() must name the row that was really stored, also when the answer carrying its id
            // was lost.
            EXPECT_EQ(Row(u"news", u"id", static_cast<int>(editor.Key())).GetString(u"title"),
                      u"新专辑 \u00a0 发布 ' \\");
            EXPECT_EQ(HistoryEntries(u"news", static_cast<int>(editor.Key())), 1u);
        } else {
            // The second save finds the row the first one stored, or stores it now: one row.
            CMessageScript::Shown().clear();
            editor.accept();
            EXPECT_EQ(editor.result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
            // One row in both cases: the second save either recognises the row left by the first
            // or inserts it for the first time.
            EXPECT_EQ(Count(u"news"), 1);
            EXPECT_EQ(Row(u"news", u"id", static_cast<int>(editor.Key())).GetString(u"title"),
                      u"新专辑 \u00a0 发布 ' \\");
        }
        CHistoryRecorder::Stop();
        CMessageScript::Shown().clear();
    }
}

// Deletes, batch updates and password changes whose answer is lost are read again too.
TEST_F(EditorRaceTest, OtherWritesWhoseAnswerIsLostKnowTheirOutcome) {
    const auto add_news = [] {
        return Insert(u"insert into news(title,newskey,publish,content) values('t','k','N','c')");
    };
    const struct Scenario {
        const char* name;
        Fault fault;
        CGuardedWrite::Outcome deleted;
        bool published;
        bool known;
        PasswordChange password;
    } scenarios[] = {
        {"answer lost", Fault::kLoseAnswer, CGuardedWrite::Outcome::kSaved, true, true,
         PasswordChange::kChanged},
        // A delete found not carried out is sent again; the others say so.
        {"cut before", Fault::kCutBefore, CGuardedWrite::Outcome::kSaved, false, true,
         PasswordChange::kLinkDown},
        {"answer lost, gone for good", Fault::kLoseAnswerAndStop, CGuardedWrite::Outcome::kUnknown,
         false, false, PasswordChange::kUnknown},
        {"cut before, gone for good", Fault::kCutBeforeAndStop, CGuardedWrite::Outcome::kUnknown,
         false, false, PasswordChange::kUnknown},
    };
    // The relay is armed afresh before each write and resumed after it, because the next write and
    // the inserts before it need a working link.
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const int doomed = add_news();
        std::vector<std::unique_ptr<CRecord>> records;
        records.push_back(std::make_unique<CNewsRecord>(doomed));
        // Armed after the row has been inserted, so the fault meets the delete and not the
        // preparation.
        relay_->Arm("delete from news", scenario.fault);
        EXPECT_EQ(DeleteRecords(CDbSession::Current(), records),
                  std::vector<CGuardedWrite::Outcome>{scenario.deleted});
        relay_->Resume();
        // The row survives only when the link was cut and the server stayed away. With a lost
        // answer the delete took effect even though its outcome is reported as unknown. The count
        // relies on the table being emptied at the end of each scenario.
        EXPECT_EQ(Count(u"news") == 0, scenario.fault != Fault::kCutBeforeAndStop);

        // Two rows show that the batch reports its ids as a whole: both when published, none
        // otherwise.
        const std::vector<int> ids = {add_news(), add_news()};
        relay_->Arm("update news set publish", scenario.fault);
        const NewsBatch batch = SetNewsPublished(ids, true);
        relay_->Resume();
        EXPECT_EQ(static_cast<bool>(batch), scenario.published);
        EXPECT_EQ(batch.set, scenario.published ? ids : std::vector<int>{});
        // Distinguishes a batch known not to have been carried out from one whose outcome is open.
        // A cut link gives published false and known true; once the server is gone, both are
        // false.
        EXPECT_EQ(batch.known, scenario.known);

        const int admin = Insert(u"insert into users(name,password) values('z','old')");
        CUserRecord record(admin);
        // The record is given the password the row holds, so the change starts from a matching old
        // value and only the fault decides the result.
        record.SetString(u"password", u"old");
        relay_->Arm("update users set password", scenario.fault);
        EXPECT_EQ(TryChangePassword(CDbSession::Current(), record, u"new", false),
                  scenario.password);
        relay_->Resume();
        // Both cuts come before the server sees the update, so the old password stays. Both lost
        // answers come after it, so the new one is stored, even where the outcome is reported as
        // unknown.
        const bool cut =
            scenario.fault == Fault::kCutBefore || scenario.fault == Fault::kCutBeforeAndStop;
        EXPECT_EQ(Row(u"users", u"id", admin).GetString(u"password"), cut ? u"old" : u"new");
        ASSERT_TRUE(RunAsOtherAdministrator("delete from news"));
    }
}

// A site's table without transactions: the write's own check still sees the other's change.
TEST_F(EditorRaceTest, AChangeInsideTheSaveIsSeenOnATableWithoutTransactions) {
    ASSERT_TRUE(RunAsOtherAdministrator("alter table news engine=MyISAM"));
    const int key =
        Insert(u"insert into news(title,newskey,publish,content) values('opened','k','N','c')");
    CNewsDlg editor(key);
    SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
    // The other change also touches the content, which this editor left alone. Going back to
    // editing must leave both of the other administrator's values in the row.
    relay_->Arm("update news", Fault::kOtherFirst, [key](const std::string&) {
        EXPECT_TRUE(
            RunAsOtherAdministrator("update news set title='theirs', content='their c' "
                                    "where id=" +
                                    std::to_string(key)));
    });
    int questions = 0;
    CModalRunner::Then([&questions](QDialog& dialog) {
        ++questions;
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CConflictDlg::kBackId), Qt::LeftButton);
    });
    editor.accept();
    // Exactly one question: none would mean that the conflict went unnoticed, and a second that it
    // was asked again after the operator had already gone back.
    EXPECT_EQ(questions, 1);
    EXPECT_NE(editor.result(), QDialog::Accepted);
    const CRecord stored = Row(u"news", u"id", key);
    EXPECT_EQ(stored.GetString(u"title"), u"theirs");
    EXPECT_EQ(stored.GetString(u"content"), u"their c");
    editor.reject();
    CMessageScript::Shown().clear();
}

// The profile template's save: one statement, and a change that lands inside it is the
// operator's choice, as in an editor.
TEST_F(EditorRaceTest, TheTemplateIsSavedInOneStatementAndAChangeInsideTheSaveIsShown) {
    RegisterAreaViewsOnce();
    ASSERT_TRUE(
        RunAsOtherAdministrator("insert into star(id,starno,name,publish,content) "
                                "values(-1,'模板','管理员','N','opened')"));
    const auto view = Open<CStarTemplateView>(CStarTemplateView::kCommand);
    ASSERT_TRUE(view != nullptr);
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("mine"));
    {
        // The log lives only in this block, so it covers the first save and not the reads and
        // writes around it.
        const StatementLog log;
        Click(view.get(), CStarTemplateView::kSaveId);
        const auto sent = log.All();
        // A second statement would mean a separate check before the update, which leaves a gap
        // where another change could slip in.
        EXPECT_EQ(sent.size(), 1u) << StatementLog::Listed(sent);
    }
    EXPECT_EQ(Row(u"star", u"id", -1).GetString(u"content"), u"mine");

    // Starts from the text just saved, so the view must compare with what it last stored and not
    // with what it first loaded.
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("mine again"));
    relay_->Arm("update star", Fault::kOtherFirst, [](const std::string&) {
        EXPECT_TRUE(RunAsOtherAdministrator("update star set content='theirs' where id=-1"));
    });
    int questions = 0;
    CModalRunner::Then([&questions](QDialog& dialog) {
        ++questions;
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CConflictDlg::kBackId), Qt::LeftButton);
    });
    CMessageScript::Shown().clear();
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Row(u"star", u"id", -1).GetString(u"content"), u"theirs");
    // The typed text counts as unsaved after going back, so leaving the view does not drop it
    // silently.
    EXPECT_TRUE(view->HasUnsavedEdits());
    CMessageScript::Answer(MessageAnswer::kYes);
}

// A session whose server stops answering goes on with the site's next server, and the status line
// names the one in use.
TEST_F(EditorRaceTest, TheStatusLineNamesTheServerTheLinkMovedTo) {
    CStatementRelay second(TestServer::Get().port);
    // The second address must be in the settings before the session is reset and connects, so that
    // it is known when the first server fails.
    CSettings(TestDatabase::ConfigDirectory())
        .WriteText("DatabaseServers", u"127.0.0.1:" + IntToText(second.Port()));
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", relay_->Port());
    ASSERT_TRUE(CDbSession::Current().IsConnected());
    CMainFrame frame(0xFFFFFFFFu, true);
    // Looks the label up again on each call, because its text is expected to change. If there is
    // no such label, the empty result makes the port checks fail.
    const auto shown = [&frame] {
        for (const QLabel* label : frame.statusBar()->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("服务器："))) {
                return label->text();
            }
        }
        return QString();
    };
    EXPECT_TRUE(shown().contains(QStringLiteral(":%1").arg(relay_->Port())))
        << shown().toStdString();
    // The first relay cuts the link at this query and stays down, so the session cannot simply
    // reconnect to it. The query must still succeed, answered through the second relay.
    relay_->Arm("select 'moved'", Fault::kCutBeforeAndStop);
    CRecordList<CRecord> rows;
    EXPECT_TRUE(CDbSession::Current().LoadRecordList(u"select 'moved' as v", rows));
    EXPECT_TRUE(shown().contains(QStringLiteral(":%1").arg(second.Port())))
        << shown().toStdString();
    // The second relay ends with this test, so its address must not stay in the settings for the
    // next one.
    CSettings(TestDatabase::ConfigDirectory()).WriteText("DatabaseServers", u"");
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EveryEditorRaceTest, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return EditorCaseTestName(info.param);
                         });

}  // namespace
