#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

// The edge between the core's UTF-16 text and Qt's.
inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// A numbered string of the resource table; empty when it does not exist.
QString ResourceText(int number);

// The text with each "%s" or "%d" replaced by the next value, in one pass: a value is never read
// as a placeholder. Missing values give empty text.
QString WithValues(const QString& text, const QStringList& values);

// Multi-line edits hold "\n" line ends; the site's texts hold CR LF, as they always have.
QString FromCrLf(std::u16string_view text);
std::u16string ToCrLf(const QString& text);
