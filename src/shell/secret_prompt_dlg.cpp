/*
 * Gets one secret from the operator through a modal dialog or, while a script is active, from a
 * queue of prepared answers. AskSecret makes that choice at each call, so its callers handle both
 * cases alike: an answer, or nothing for a cancel. The script lives in one process-wide state
 * without a lock, filled between Begin and End.
 */
#include "shell/secret_prompt_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>

#include "shell/control_id.h"
#include "shell/qt_text.h"

namespace {

constexpr int kRememberText = 5002;
constexpr int kAnswerButton = 4018;
constexpr int kCancelButton = 4019;

// An empty optional in answers stands for a cancelled prompt, which the caller can't tell from a
// queue that ran out.
struct ScriptState {
    bool active = false;
    std::deque<std::optional<SecretAnswer>> answers;
    std::vector<SecretQuestion> asked;
};

ScriptState& Script() {
    static ScriptState state;
    return state;
}

}  // namespace

CSecretPromptDlg::CSecretPromptDlg(const SecretQuestion& question, QWidget* owner)
    : QDialog(owner),
      secret_(new QLineEdit(this)),
      remember_(new QCheckBox(ResourceText(kRememberText), this)),
      remember_offered_(question.remember_offered) {
    setWindowTitle(ResourceText(128));
    auto* text = new QLabel(question.question, this);
    // Without this, QLabel guesses the format, and a question holding something like <b> would
    // lose those characters.
    text->setTextFormat(Qt::PlainText);
    SetControlId(text, kQuestionId);
    auto* note = new QLabel(question.note, this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setVisible(!question.note.isEmpty());
    SetControlId(note, kNoteId);
    secret_->setEchoMode(QLineEdit::Password);
    SetControlId(secret_, kSecretId);
    remember_->setVisible(question.remember_offered);
    SetControlId(remember_, kRememberId);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ResourceText(kAnswerButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(ResourceText(kCancelButton), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(text);
    layout->addWidget(secret_);
    layout->addWidget(remember_);
    layout->addWidget(buttons);
    secret_->setFocus();
}

// Blocks until the dialog closes. Accepting an empty field still gives an answer, with an empty
// secret; only a cancel gives nothing.
std::optional<SecretAnswer> CSecretPromptDlg::Ask() {
    const bool accepted = exec() == QDialog::Accepted;
    std::optional<SecretAnswer> answer;
    if (accepted) {
        answer = SecretAnswer{secret_->text(), remember_offered_ && remember_->isChecked()};
    }
    // The field's copy goes with the answer.
    secret_->clear();
    return answer;
}

std::optional<SecretAnswer> AskSecret(QWidget* owner, const SecretQuestion& question) {
    if (CSecretPromptScript::Active()) {
        return CSecretPromptScript::Next(question);
    }
    CSecretPromptDlg dialog(question, owner);
    return dialog.Ask();
}

// Drops what an earlier script left, so answers must be queued after this call.
void CSecretPromptScript::Begin() {
    Script() = ScriptState{};
    Script().active = true;
}

// Empties the recorded questions too: read Asked() before this, since its reference points into
// the same state.
void CSecretPromptScript::End() {
    Script() = ScriptState{};
}

bool CSecretPromptScript::Active() {
    return Script().active;
}

void CSecretPromptScript::Answer(std::optional<SecretAnswer> answer) {
    Script().answers.push_back(std::move(answer));
}

const std::vector<SecretQuestion>& CSecretPromptScript::Asked() {
    return Script().asked;
}

std::optional<SecretAnswer> CSecretPromptScript::Next(const SecretQuestion& question) {
    ScriptState& state = Script();
    // Recorded before the queue is looked at, so a question that ends as a cancel is listed as
    // well.
    state.asked.push_back(question);
    if (state.answers.empty()) {
        return std::nullopt;
    }
    std::optional<SecretAnswer> answer = std::move(state.answers.front());
    state.answers.pop_front();
    return answer;
}
