#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

// What the operator typed for a secret, and whether the keyring is to keep it.
struct SecretAnswer {
    QString secret;
    bool remember = false;
};

// What the console asked (for tests: never the answer).
struct SecretQuestion {
    QString question;
    QString note;
    bool remember_offered = false;
};

// Asks for one secret (a password, a passphrase) under a question, masked. 记住口令 is offered when
// a keyring can keep it; a note above the field says why the keyring gave nothing (none on this
// desktop, or it stayed locked).
class CSecretPromptDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kQuestionId = 5050;
    static constexpr int kSecretId = 5051;
    static constexpr int kRememberId = 5052;
    static constexpr int kNoteId = 5053;

    CSecretPromptDlg(const SecretQuestion& question, QWidget* owner);

    std::optional<SecretAnswer> Ask();

  private:
    QLineEdit* secret_;
    QCheckBox* remember_;
    bool remember_offered_;
};

// The one way the console asks for a secret.
std::optional<SecretAnswer> AskSecret(QWidget* owner, const SecretQuestion& question);

// Lets tests answer secret questions without a person: while scripted, every question is recorded
// and answered from the queue (an empty queue cancels).
class CSecretPromptScript {
  public:
    static void Begin();
    static void End();
    static bool Active();
    static void Answer(std::optional<SecretAnswer> answer);
    static const std::vector<SecretQuestion>& Asked();
    static std::optional<SecretAnswer> Next(const SecretQuestion& question);
};
