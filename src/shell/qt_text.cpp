/*
 * Converts resource strings and stored texts to Qt strings and back, and fills the placeholders of
 * message texts.
 */
#include "shell/qt_text.h"

#include "data/string_table.h"

QString ResourceText(int number) {
    return ToQString(CStringTable::Get(number));
}

QString FromCrLf(std::u16string_view text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Expects bare "\n" line ends: an existing "\r\n" would become "\r\r\n".
std::u16string ToCrLf(const QString& text) {
    QString lines = text;
    return ToU16(lines.replace(QChar('\n'), QStringLiteral("\r\n")));
}

// Only text is scanned, not result: "%s: %d" with {"a%s", "5"} gives "a%s: 5". A "%" before
// another character is copied.
QString WithValues(const QString& text, const QStringList& values) {
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char('s') || text[i + 1] == QLatin1Char('d'))) {
            result += values.value(next++);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}
