#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "data/utf.h"
#include "editor_cases.h"
#include "editor_test.h"
#include "shell/message_box.h"
#include "support/statement_log.h"

namespace {

// Every editor against the round trips an action may cost, counted from the server's own log:
// opening 1 (the row by its key; the column lengths, the recent news keywords of a drop-down and
// an album's category are read once per session, not per editor), an untouched save 1 (the row
// read again; nothing to write), a changed save 1 (the changed columns written by a statement
// that checks them itself).
// What an editor reads besides its row the first time one of its kind opens in a session.
std::size_t ReadOncePerSession(const EditorCase& c) {
    // The recent news keywords that the news and schedule editors offer; the category an album
    // is in (its name, and the folder of its pictures).
    return c.name.starts_with("news") || c.name == "schedule" || c.name == "photo album" ? 1 : 0;
}

class EditorRoundTripsTest : public EditorTest, public ::testing::WithParamInterface<EditorCase> {
  protected:
    static int Store() { return InsertAll(GetParam().statements); }
};

TEST_P(EditorRoundTripsTest, OpenAndSaveStayWithinTheirBudgets) {
    const int key = Store();
    ASSERT_GT(key, 0);
    {
        // The session's first editor also reads the column lengths, of every table at once.
        const StatementLog log;
        const std::unique_ptr<QDialog> first = GetParam().open(key);
        const auto sent = log.All();
        EXPECT_LE(StatementLog::CountContaining(sent, u"information_schema"), 1u)
            << StatementLog::Listed(sent);
        EXPECT_LE(StatementLog::CountContaining(sent, u"select DISTINCT newskey from news"), 1u)
            << StatementLog::Listed(sent);
        EXPECT_LE(sent.size(), 2u + ReadOncePerSession(GetParam())) << StatementLog::Listed(sent);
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

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorRoundTripsTest, ::testing::ValuesIn(AllEditorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return EditorCaseTestName(info.param);
                         });

}  // namespace
