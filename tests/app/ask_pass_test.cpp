#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ask_pass.h"
#include "shell/qt_text.h"

namespace {

// What ssh asks through the console is asked in the console's words, with its own buttons; the
// key file or account that ssh names stays in the question.
TEST(AskPassDialog, AsksInTheConsolesWordsNamingTheKeyOrAccount) {
    const struct {
        const char* prompt;
        int text;
        QString value;
    } cases[] = {
        {"Enter passphrase for key '/home/zavu/.ssh/id_ed25519': ", 4015,
         "/home/zavu/.ssh/id_ed25519"},
        {"Enter passphrase for key '/home/a b/.ssh/id_rsa': ", 4015, "/home/a b/.ssh/id_rsa"},
        {"admin@web.example.org's password: ", 4016, "admin@web.example.org"},
        {"(admin@web.example.org) Password: ", 4016, "admin@web.example.org"},
        // Anything else ssh may ask is shown as ssh put it.
        {"Enter PIN for ED25519-SK key /home/zavu/.ssh/id_ed25519_sk: ", 4017,
         "Enter PIN for ED25519-SK key /home/zavu/.ssh/id_ed25519_sk:"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.prompt);
        const std::unique_ptr<QInputDialog> dialog =
            MakeAskPassDialog(QString::fromUtf8(example.prompt));
        dialog->show();
        EXPECT_EQ(dialog->labelText(), WithValues(ResourceText(example.text), {example.value}));
        EXPECT_EQ(dialog->windowTitle(), ResourceText(128));
        QStringList shown;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                shown << label->text();
            }
        }
        EXPECT_EQ(shown, QStringList{dialog->labelText()});
        QStringList buttons;
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                buttons << button->text().remove(u'&');
            }
        }
        buttons.sort();
        QStringList expected{ResourceText(4018), ResourceText(4019)};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        // Typed as a password: never shown.
        const QLineEdit* field = dialog->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    }
}

}  // namespace
