#include "app/ask_pass.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "shell/qt_text.h"

namespace {

constexpr int kKeyPassphrase = 4015;
constexpr int kAccountPassword = 4016;
constexpr int kOtherQuestion = 4017;
constexpr int kAnswerButton = 4018;
constexpr int kCancelButton = 4019;

// ssh's prompts (OpenSSH's own words): "Enter passphrase for key '<file>': ",
// "<user>@<host>'s password: ", and a keyboard-interactive "(<user>@<host>) Password: ".
QString PromptInOurWords(const QString& ssh_prompt) {
    static const QRegularExpression key(QStringLiteral("^Enter passphrase for key '(.+)':\\s*$"));
    static const QRegularExpression password(QStringLiteral("^(\\S+)'s password:\\s*$"));
    static const QRegularExpression interactive(QStringLiteral("^\\((\\S+)\\) Password:\\s*$"));
    if (const QRegularExpressionMatch match = key.match(ssh_prompt); match.hasMatch()) {
        return WithValues(ResourceText(kKeyPassphrase), {match.captured(1)});
    }
    for (const QRegularExpression* form : {&password, &interactive}) {
        if (const QRegularExpressionMatch match = form->match(ssh_prompt); match.hasMatch()) {
            return WithValues(ResourceText(kAccountPassword), {match.captured(1)});
        }
    }
    return WithValues(ResourceText(kOtherQuestion), {ssh_prompt.trimmed()});
}

}  // namespace

bool IsAskPassRun() {
    const char* mode = std::getenv("VENLORA_ASKPASS");
    return mode != nullptr && std::strcmp(mode, "1") == 0;
}

std::unique_ptr<QInputDialog> MakeAskPassDialog(const QString& ssh_prompt) {
    auto dialog = std::make_unique<QInputDialog>();
    dialog->setWindowTitle(ResourceText(128));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextEchoMode(QLineEdit::Password);
    dialog->setLabelText(PromptInOurWords(ssh_prompt));
    dialog->setOkButtonText(ResourceText(kAnswerButton));
    dialog->setCancelButtonText(ResourceText(kCancelButton));
    return dialog;
}

int RunAskPass(int& argc, char** argv) {
    const QString prompt = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QApplication app(argc, argv);
    const std::unique_ptr<QInputDialog> dialog = MakeAskPassDialog(prompt);
    if (dialog->exec() != QDialog::Accepted) {
        return 1;
    }
    QString answer = dialog->textValue();
    std::cout << answer.toStdString() << '\n' << std::flush;
    // The copies in this process go as soon as ssh has it.
    answer.fill(QChar(u'\0'));
    dialog->setTextValue(QString());
    return 0;
}
