/*
 * Measures text in one pass, counting a surrogate pair once, and compares the total with the
 * limit.
 */
#include "shell/length_validator.h"

CLengthValidator::CLengthValidator(int max_characters, QObject* parent)
    : QValidator(parent), max_characters_(max_characters) {}

QValidator::State CLengthValidator::validate(QString& input, int&) const {
    qsizetype characters = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        // An unpaired surrogate still counts: high, high, low gives 2.
        if (!(input[i].isLowSurrogate() && i > 0 && input[i - 1].isHighSurrogate())) {
            ++characters;
        }
    }
    // Without Intermediate, a line edit rejects the excess typing at once.
    return characters <= max_characters_ ? Acceptable : Invalid;
}
