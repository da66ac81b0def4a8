/*
 * A read-only scan decides whether there is work to do, and only then is a copy made, narrowed in
 * width and last folded in case.
 */
#include "shell/search_text.h"

namespace {

bool IsFullWidthLetterOrDigit(char16_t c) {
    return (c >= u'\xFF10' && c <= u'\xFF19') || (c >= u'\xFF21' && c <= u'\xFF3A') ||
           (c >= u'\xFF41' && c <= u'\xFF5A');
}

bool NeedsFolding(const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            // ASCII folds only its capitals.
            if (unit >= u'A' && unit <= u'Z') {
                return true;
            }
            continue;
        }
        if (IsFullWidthLetterOrDigit(unit) || QChar::toCaseFolded(unit) != unit) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString FoldForSearch(const QString& text) {
    // Most cells (Chinese text, dates, numbers) are already in their folded form.
    if (!NeedsFolding(text)) {
        return text;
    }
    QString folded = text;
    for (QChar& c : folded) {
        const char16_t unit = c.unicode();
        if (IsFullWidthLetterOrDigit(unit)) {
            // The full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes U+0041, a capital that
            // the case folding below then lowers to "a".
            c = QChar(static_cast<char16_t>(unit - 0xFEE0));
        }
    }
    return std::move(folded).toCaseFolded();
}
