/*
 * Drives the modal secret prompt through Ask() and checks both ways out of it, accepting and
 * rejecting. Each test queues a zero-delay timer before it calls Ask(), because Ask() does not
 * return until the dialog is closed. The timer's lambda then runs inside the dialog's event loop,
 * where it examines the controls, types a secret and closes the dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "shell/control_id.h"
#include "shell/qt_text.h"
#include "shell/secret_prompt_dlg.h"

namespace {

// Captions lose their mnemonic marker, so "&OK" compares as "OK", and are sorted so that layout
// order does not matter. isVisible() also needs the parents shown, so call this while the dialog
// is up.
QStringList VisibleButtons(const QWidget& dialog) {
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            buttons << button->text().remove(u'&');
        }
    }
    buttons.sort();
    return buttons;
}

// The question as the operator sees it: masked, 记住口令 only where a keyring can keep the answer,
// the note only when there is one; the box is ticked by the operator, never by default.
TEST(SecretPromptDlg, AsksMaskedAndOffersKeepingOnlyWhereAKeyringCan) {
    // The third case ticks a box that is not offered and still expects remember to be false: the
    // tick alone must not decide the answer.
    const struct {
        bool offered;
        QString note;
        bool tick;
        bool remember;
    } cases[] = {
        {true, QString(), true, true},
        {true, ResourceText(5004), false, false},
        {false, ResourceText(5003), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        CSecretPromptDlg dialog(
            SecretQuestion{QStringLiteral("数据库帐号 a 的口令："), c.note, c.offered}, nullptr);
        std::optional<SecretAnswer> answer;
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), ResourceText(128));
            auto* field = FindControl<QLineEdit>(&dialog, CSecretPromptDlg::kSecretId);
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_EQ(FindControl<QLabel>(&dialog, CSecretPromptDlg::kQuestionId)->text(),
                      QStringLiteral("数据库帐号 a 的口令："));
            auto* note = FindControl<QLabel>(&dialog, CSecretPromptDlg::kNoteId);
            EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
            EXPECT_EQ(note->text(), c.note);
            auto* remember = FindControl<QCheckBox>(&dialog, CSecretPromptDlg::kRememberId);
            EXPECT_EQ(remember->isVisible(), c.offered);
            EXPECT_EQ(remember->text(), ResourceText(5002));
            EXPECT_FALSE(remember->isChecked());
            QStringList expected{ResourceText(4018), ResourceText(4019)};
            expected.sort();
            EXPECT_EQ(VisibleButtons(dialog), expected);
            // The space, the umlaut and the surrogate pair would expose trimming or narrowing of
            // the text.
            field->setText(QStringLiteral("pä ss🔑"));
            remember->setChecked(c.tick);
            dialog.accept();
        });
        answer = dialog.Ask();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->secret, QStringLiteral("pä ss🔑"));
        EXPECT_EQ(answer->remember, c.remember);
        // The field gives its copy up with the answer.
        EXPECT_TRUE(FindControl<QLineEdit>(&dialog, CSecretPromptDlg::kSecretId)->text().isEmpty());
    }
}

TEST(SecretPromptDlg, CancelGivesNothing) {
    CSecretPromptDlg dialog(SecretQuestion{QStringLiteral("?"), QString(), true}, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        // Text is entered first, so the missing answer comes from the rejection, not from an empty
        // field.
        FindControl<QLineEdit>(&dialog, CSecretPromptDlg::kSecretId)->setText("typed");
        dialog.reject();
    });
    EXPECT_FALSE(dialog.Ask());
}

}  // namespace
