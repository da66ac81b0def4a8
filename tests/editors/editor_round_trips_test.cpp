#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cctype>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "articles/news_dlg.h"
#include "data/reader_link.h"
#include "data/session_prefetch.h"
#include "data/utf.h"
#include "editor_cases.h"
#include "editor_test.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/view_registry.h"
#include "support/statement_log.h"

namespace {

// Every editor against the round trips an action may cost, counted from the server's own log:
// opening 1 (the row by its key: the column lengths, the recent news keywords of a drop-down, an
// album's category and the forums' names are read ahead at log-in on the readers' link, not by
// an editor), an untouched save 1 (the row read again; nothing to write), a changed save 1 (the
// changed columns written by a statement that checks them itself).

// What a log-in reads ahead beside the session: every table's column lengths, and each lookup.
const char16_t* const kReadAhead[] = {u"information_schema.COLUMNS", u"from news order by id",
                                      u"from ibf_forums", u"from photo where type="};

// The readers' link and the reads ahead on it, begun as a log-in begins them, and the time to
// let them arrive.
void BeginReadsAhead() {
    RegisterSessionLookups();
    CReaderLink::OpenBeside(CDbSession::Login());
    CSessionPrefetch::Begin(CDbSession::Login());
}
bool WaitForReadsAhead() {
    for (int waited = 0; CReaderLink::Busy(); waited += 10) {
        if (waited > 20000) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class EditorRoundTripsTest : public EditorTest, public ::testing::WithParamInterface<EditorCase> {
  protected:
    static int Store() { return InsertAll(GetParam().statements); }
};

TEST_P(EditorRoundTripsTest, OpenAndSaveStayWithinTheirBudgets) {
    const int key = Store();
    ASSERT_GT(key, 0);
    {
        // The session's first editor, once what was read ahead has arrived: its row alone.
        const StatementLog log;
        BeginReadsAhead();
        ASSERT_TRUE(WaitForReadsAhead());
        const std::unique_ptr<QDialog> first = GetParam().open(key);
        const auto sent = log.All();
        for (const char16_t* once : kReadAhead) {
            EXPECT_EQ(StatementLog::CountContaining(sent, once), 1u)
                << ToUtf8(once) << StatementLog::Listed(sent);
        }
        // The readers' link's set-up, the reads ahead, the row.
        EXPECT_EQ(sent.size(), 2u + std::size(kReadAhead)) << StatementLog::Listed(sent);
        first->reject();
    }
    struct Action {
        const char* name;
        bool change;
        std::size_t budget;
    };
    for (const Action& action : {Action{"untouched", false, 1}, Action{"changed", true, 1}}) {
        SCOPED_TRACE(action.name);
        std::unique_ptr<QDialog> editor;
        {
            const StatementLog log;
            editor = GetParam().open(key);
            const auto sent = log.All();
            EXPECT_EQ(sent.size(), 1u) << "open:" << StatementLog::Listed(sent);
        }
        editor->show();
        if (action.change) {
            ASSERT_TRUE(AppendToFirstField(*editor));
        }
        const StatementLog log;
        editor->accept();
        EXPECT_EQ(editor->result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
        const auto sent = log.All();
        EXPECT_LE(sent.size(), action.budget) << "save:" << StatementLog::Listed(sent);
        if (action.change) {
            EXPECT_EQ(StatementLog::CountContaining(sent, u"update "), 1u)
                << StatementLog::Listed(sent);
        } else {
            EXPECT_EQ(StatementLog::CountContaining(sent, u"update "), 0u)
                << StatementLog::Listed(sent);
        }
    }
}

// An editor that opens while the reads ahead are still on their way waits for them: each is read
// once, never a second time by the editor, and the editor shows what they brought.
class EditorBeforeReadsAheadTest : public EditorTest {};

TEST_F(EditorBeforeReadsAheadTest, WaitsForTheReadUnderWayInsteadOfReadingAgain) {
    for (const EditorCase& c : AllEditorCases()) {
        if (c.name != "news dated " && c.name != "photo album") {
            continue;
        }
        SCOPED_TRACE(c.name);
        DatabaseTest::TearDown();
        DatabaseTest::SetUp();
        const int key = InsertAll(c.statements);
        ASSERT_GT(key, 0);
        const StatementLog log;
        // The readers' link is held up by work before the reads ahead, for longer than the
        // editor takes to open.
        std::promise<void> gate;
        CReaderLink::OpenBeside(CDbSession::Login());
        CReaderLink::RunBeside(
            [opened = gate.get_future().share()](CDbConnection*) { opened.wait(); });
        BeginReadsAhead();
        ASSERT_TRUE(CReaderLink::Busy());
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gate.set_value();
        });
        const std::unique_ptr<QDialog> editor = c.open(key);
        opener.join();
        ASSERT_TRUE(WaitForReadsAhead());
        const auto sent = log.All();
        for (const char16_t* once : kReadAhead) {
            EXPECT_EQ(StatementLog::CountContaining(sent, once), 1u)
                << ToUtf8(once) << StatementLog::Listed(sent);
        }
        // The readers' link's set-up, the reads ahead, the row.
        EXPECT_EQ(sent.size(), 2u + std::size(kReadAhead)) << StatementLog::Listed(sent);
        // What arrived is what the editor shows: the row's keyword offered, the album's category
        // named.
        if (c.name == "photo album") {
            for (const QLineEdit* line : editor->findChildren<QLineEdit*>()) {
                EXPECT_NE(line->text(), QStringLiteral("无父栏目"));
            }
        } else {
            EXPECT_GT(FindControl<QComboBox>(editor.get(), CNewsDlg::kKeywordId)->count(), 0);
        }
        editor->reject();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorRoundTripsTest, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return EditorCaseTestName(info.param);
                         });

}  // namespace
