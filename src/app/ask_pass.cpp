#include "app/ask_pass.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "shell/keyring_store.h"
#include "shell/qt_text.h"
#include "shell/secret_prompt_dlg.h"

namespace {

constexpr int kKeyPassphrase = 4015;
constexpr int kAccountPassword = 4016;
constexpr int kOtherQuestion = 4017;
constexpr int kAnswerButton = 4018;
constexpr int kCancelButton = 4019;

const QRegularExpression& KeyPrompt() {
    static const QRegularExpression key(QStringLiteral("^Enter passphrase for key '(.+)':\\s*$"));
    return key;
}

// ssh's prompts (OpenSSH's own words): "Enter passphrase for key '<file>': ",
// "<user>@<host>'s password: ", and a keyboard-interactive "(<user>@<host>) Password: ".
QString PromptInOurWords(const QString& ssh_prompt) {
    const QRegularExpression& key = KeyPrompt();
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

// The keys whose kept passphrase this tunnel's ssh was given already (key files, one a line, in
// a file of the tunnel's own folder that each ssh starts without): one that ssh asks for again
// was wrong, and the operator is asked instead.
std::filesystem::path GivenList() {
    const char* file = std::getenv("VENLORA_ASKPASS_GIVEN");
    if (file == nullptr || *file == '\0' ||
        !std::filesystem::is_directory(std::filesystem::path(file).parent_path())) {
        return {};
    }
    return file;
}

bool GivenBefore(const std::filesystem::path& list, const std::string& key_file) {
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        if (line == key_file) {
            return true;
        }
    }
    return false;
}

void Answer(QString& answer) {
    std::cout << answer.toStdString() << '\n' << std::flush;
    // The copies in this process go as soon as ssh has it.
    answer.fill(QChar(u'\0'));
}

// A key's passphrase through the keyring: the kept one when ssh has not been given it yet, else
// asked with 记住口令. Nothing when there is no keyring (the plain question asks then).
std::optional<int> AskKeyPassphrase(const QString& ssh_prompt, const QString& key_file) {
    CKeyringStore keyring;
    if (!keyring.Available()) {
        return std::nullopt;
    }
    const CSecretKey key{u"", ToU16(key_file), SecretKind::kKeyPassphrase};
    const std::filesystem::path given = GivenList();
    const std::string file_line = key_file.toStdString();
    if (!given.empty() && !GivenBefore(given, file_line)) {
        CSecretStore::Found found = keyring.Lookup(key);
        if (found.outcome == CSecretStore::Outcome::kDone) {
            std::ofstream(given, std::ios::app) << file_line << '\n';
            QString answer = QString::fromStdString(found.secret);
            std::fill(found.secret.begin(), found.secret.end(), '\0');
            Answer(answer);
            return 0;
        }
    }
    std::optional<SecretAnswer> answer =
        AskSecret(nullptr, SecretQuestion{PromptInOurWords(ssh_prompt), QString(), true});
    if (!answer) {
        return 1;
    }
    if (answer->remember) {
        const std::string secret = answer->secret.toStdString();
        const CSecretStore::Found stored = keyring.Store(key, secret);
        if (stored.outcome != CSecretStore::Outcome::kDone) {
            // ssh's log holds these lines; the passphrase is not among them.
            std::cerr << "venlora: the key's passphrase was not kept in the keyring: "
                      << stored.failure << '\n';
        }
    }
    Answer(answer->secret);
    return 0;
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
    if (const QRegularExpressionMatch match = KeyPrompt().match(prompt); match.hasMatch()) {
        if (const std::optional<int> code = AskKeyPassphrase(prompt, match.captured(1))) {
            return *code;
        }
    }
    const std::unique_ptr<QInputDialog> dialog = MakeAskPassDialog(prompt);
    if (dialog->exec() != QDialog::Accepted) {
        return 1;
    }
    QString answer = dialog->textValue();
    Answer(answer);
    dialog->setTextValue(QString());
    return 0;
}
