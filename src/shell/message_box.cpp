/*
 * Funnels the ShowMessage overloads into the one taking a request, which either passes it to the
 * script or runs a modal QMessageBox and maps the button to an answer. The cancel notice is
 * applied before that choice, so a script records the text an operator would have seen. The
 * script's state is a single process-wide object, which Begin and End reset.
 */
#include "shell/message_box.h"

#include <QMessageBox>

#include "data/statement_waiter.h"
#include "shell/qt_text.h"

namespace {

struct ScriptState {
    bool active = false;
    std::deque<MessageAnswer> answers;
    std::vector<MessageRequest> shown;
};

ScriptState& Script() {
    static ScriptState state;
    return state;
}

}  // namespace

void CMessageScript::Begin() {
    // Drops answers and recordings left from an earlier script, so they cannot leak into this one.
    Script() = ScriptState{};
    Script().active = true;
}

void CMessageScript::End() {
    // The recorded messages go as well, so they must be read before this call.
    Script() = ScriptState{};
}

bool CMessageScript::Active() {
    return Script().active;
}

void CMessageScript::Answer(MessageAnswer answer) {
    Script().answers.push_back(answer);
}

std::vector<MessageRequest>& CMessageScript::Shown() {
    // This is the live list, not a copy: later messages extend it, and Begin and End empty it.
    return Script().shown;
}

MessageAnswer CMessageScript::Next(const MessageRequest& request) {
    ScriptState& state = Script();
    // Recorded before an answer is picked, so messages that get the fallback answer are listed
    // too.
    state.shown.push_back(request);
    if (state.answers.empty()) {
        return request.buttons == MessageButtons::kYesNo ? MessageAnswer::kNo : MessageAnswer::kOk;
    }
    const MessageAnswer answer = state.answers.front();
    // Answers are used in the order they were queued, one for each message.
    state.answers.pop_front();
    return answer;
}

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, const MessageRequest& request) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(ResourceText(128));
    // Names typed by the public reach these texts: they are shown as typed, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    if (!request.details.isEmpty()) {
        box->setDetailedText(request.details);
    }
    switch (request.icon) {
        case MessageIcon::kNone:
            box->setIcon(QMessageBox::NoIcon);
            break;
        case MessageIcon::kWarning:
            box->setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::kQuestion:
            box->setIcon(QMessageBox::Question);
            break;
    }
    if (request.buttons == MessageButtons::kYesNo) {
        // Every question of the console comes before something that cannot be taken back (a
        // delete, edits thrown away): Enter, or a stray key press, gives the safe answer.
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        // The default button covers Enter; the escape button covers Escape and closing the box by
        // its window frame.
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

MessageAnswer ShowMessage(QWidget* owner, const QString& text, MessageButtons buttons,
                          MessageIcon icon) {
    return ShowMessage(owner, MessageRequest{text, buttons, icon, {}});
}

MessageAnswer ShowMessage(QWidget* owner, const MessageRequest& asked) {
    MessageRequest request = asked;
    // An action whose wait the operator cancelled fails: it is said that it was cancelled, not
    // what the failure would otherwise mean.
    if (request.icon == MessageIcon::kWarning && CStatementWaiter::TakeCancelNotice()) {
        constexpr int kCancelledString = 4307;
        request.text = ResourceText(kCancelledString);
        // The details belong to the failure whose text was just replaced.
        request.details.clear();
    }
    if (CMessageScript::Active()) {
        return CMessageScript::Next(request);
    }
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(owner, request);
    // exec blocks this caller but runs its own event loop, so timers and other events are still
    // handled meanwhile.
    const int answer = box->exec();
    if (request.buttons == MessageButtons::kYesNo) {
        // Whatever is not an explicit Yes counts as No.
        return answer == QMessageBox::Yes ? MessageAnswer::kYes : MessageAnswer::kNo;
    }
    return MessageAnswer::kOk;
}

MessageAnswer ShowMessage(QWidget* owner, int string_number, MessageButtons buttons,
                          MessageIcon icon) {
    return ShowMessage(owner, ResourceText(string_number), buttons, icon);
}

bool AskToDiscardEdits(QWidget* owner) {
    constexpr int kDiscardEditsString = 3100;
    // Under a script with no queued answer this returns false, so the edits are kept.
    return ShowMessage(owner, kDiscardEditsString, MessageButtons::kYesNo,
                       MessageIcon::kQuestion) == MessageAnswer::kYes;
}
