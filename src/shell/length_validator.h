#pragma once

#include <QValidator>

// Refuses input longer than a column holds, counted in characters as the server counts them (an
// emoji is one character, though two UTF-16 units). Unlike a maximum length it never cuts a text
// that is set in code, so a stored value always comes back whole.
class CLengthValidator : public QValidator {
    Q_OBJECT
  public:
    CLengthValidator(int max_characters, QObject* parent);

    State validate(QString& input, int& position) const override;

  private:
    int max_characters_;
};
