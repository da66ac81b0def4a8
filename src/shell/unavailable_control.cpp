/*
 * Disables a widget or an action and gives it the shared tooltip; a null pointer is passed over,
 * so callers need not check theirs first.
 */
#include "shell/unavailable_control.h"

#include <QAction>
#include <QWidget>

#include "shell/qt_text.h"

namespace {

constexpr int kNotAvailable = 363;

}  // namespace

QString UnavailableText() {
    return ResourceText(kNotAvailable);
}

void MarkUnavailable(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    control->setEnabled(false);
    control->setToolTip(UnavailableText());
}

void MarkUnavailable(QAction* command) {
    if (command == nullptr) {
        return;
    }
    command->setEnabled(false);
    command->setToolTip(UnavailableText());
}
