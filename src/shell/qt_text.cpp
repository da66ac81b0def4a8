#include "shell/qt_text.h"

#include "data/string_table.h"

QString ResourceText(int number) {
    return ToQString(CStringTable::Get(number));
}

QString FromCrLf(std::u16string_view text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::u16string ToCrLf(const QString& text) {
    QString lines = text;
    return ToU16(lines.replace(QChar('\n'), QStringLiteral("\r\n")));
}
