#include "shell/line_fit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// The widest a fitted edit becomes, in average characters.
constexpr int kCapCharacters = 64;
// The characters of a line edit's own preferred width (Qt's).
constexpr int kUsualCharacters = 17;

}  // namespace

void FitLineToText(QLineEdit* edit) {
    const QFontMetrics metrics = edit->fontMetrics();
    // Everything around the text (frame, margins) is what the usual width adds to its characters.
    const int around =
        edit->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * kUsualCharacters;
    const int cap = metrics.averageCharWidth() * kCapCharacters;
    const int needed = std::min(metrics.horizontalAdvance(edit->text()), cap) + around;
    if (needed > edit->sizeHint().width() && needed > edit->minimumWidth()) {
        edit->setMinimumWidth(needed);
    }
}

void FitLinesToText(QWidget* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        const QWidget* owner = edit->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(owner) != nullptr ||
            qobject_cast<const QComboBox*>(owner) != nullptr) {
            continue;
        }
        FitLineToText(edit);
    }
}
