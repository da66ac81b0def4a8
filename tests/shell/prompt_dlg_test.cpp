/*
 * Runs CPromptDlg with a scripted step in place of the user and checks what Ask returns. The step
 * is queued with CModalRunner::Then before Ask, which does not return until the dialog has closed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "shell/control_id.h"
#include "shell/modal_runner.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"

namespace {

class PromptDlgTest : public ::testing::Test {
  protected:
    void SetUp() override { CModalRunner::BeginScript(); }
    void TearDown() override { CModalRunner::EndScript(); }
};

TEST_F(PromptDlgTest, AnswersAsTypedOrNothingOnCancel) {
    struct Case {
        std::function<void(QDialog&)> step;
        // An empty optional stands for cancel, which differs from an answer that was accepted
        // empty.
        std::optional<QString> answer;
    };
    const Case cases[] = {
        {[](QDialog& d) { d.accept(); }, QStringLiteral("旧关键词")},
        {[](QDialog& d) {
             FindControl<QLineEdit>(&d, CPromptDlg::kAnswerId)->clear();
             d.accept();
         },
         QString()},
        {[](QDialog& d) {
             FindControl<QLineEdit>(&d, CPromptDlg::kAnswerId)->setText("x");
             d.reject();
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, so it starts from the same preset answer.
        CPromptDlg dialog(160, 0, QStringLiteral("旧关键词"), nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Venlora"));
        EXPECT_EQ(FindControl<QLabel>(&dialog, CPromptDlg::kPromptId)->text(), ResourceText(160));
        CModalRunner::Then(c.step);
        const std::optional<QString> answer = dialog.Ask();
        EXPECT_EQ(answer.has_value(), c.answer.has_value());
        if (answer && c.answer) {
            EXPECT_EQ(*answer, *c.answer);
            // QString() equals any empty string, so the comparison above would let a null string
            // pass. An accepted empty answer must be empty but not null.
            EXPECT_FALSE(answer->isNull());
        }
    }
}

}  // namespace
