/*
 * Runs a dialog through exec() or, while a script is active, shows it and passes it to the step at
 * the head of a queue. Queue, flag and counter share one static, and BeginScript clears all three,
 * so it has to come before Then.
 */
#include "shell/modal_runner.h"

#include <QDialog>

#include "shell/field_order.h"

namespace {

struct Script {
    bool active = false;
    std::deque<CModalRunner::Step> steps;
    int unexpected = 0;
};

Script& State() {
    static Script script;
    return script;
}

}  // namespace

int CModalRunner::Run(QDialog& dialog) {
    ArrangeFields(dialog);
    Script& script = State();
    if (!script.active) {
        return dialog.exec();
    }
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (script.steps.empty()) {
        ++script.unexpected;
        dialog.reject();
        return QDialog::Rejected;
    }
    // The step leaves the queue before it runs, so a dialog opened inside it gets the following
    // step.
    Step step = std::move(script.steps.front());
    script.steps.pop_front();
    step(dialog);
    const int result = dialog.result();
    dialog.hide();
    return result;
}

void CModalRunner::BeginScript() {
    State() = Script{};
    State().active = true;
}

void CModalRunner::EndScript() {
    State() = Script{};
}

void CModalRunner::Then(Step step) {
    State().steps.push_back(std::move(step));
}

int CModalRunner::Unexpected() {
    return State().unexpected;
}
