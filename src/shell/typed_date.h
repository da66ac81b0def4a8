#pragma once

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

// A date picker that keeps what the operator typed. Qt's pickers refuse a keystroke that makes no
// date, and put the last good date back when the field is left or Enter is pressed, so a typed
// "2026-13-45" silently became another day. Here the typed text stays in the field (the picker's
// value stays the last good date) until it reads as a date; hasAcceptableInput() tells which, and
// the editor refuses to save while it does not.
template <typename Picker>
class CTypedDate : public Picker {
  public:
    using Picker::Picker;

  protected:
    QValidator::State validate(QString& text, int& position) const override {
        const QValidator::State state = Picker::validate(text, position);
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }

    void fixup(QString&) const override {}

    void focusOutEvent(QFocusEvent* event) override {
        if (this->hasAcceptableInput()) {
            Picker::focusOutEvent(event);
            return;
        }
        // The picker's own handling would put the last good date back.
        QCoreApplication::sendEvent(this->lineEdit(), event);
        QWidget::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !this->hasAcceptableInput()) {
            // On to the dialog's default button, whose save refuses the text.
            event->ignore();
            return;
        }
        Picker::keyPressEvent(event);
    }
};
