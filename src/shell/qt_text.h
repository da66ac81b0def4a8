#pragma once

#include <QString>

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

// Multi-line edits hold "\n" line ends; the site's texts hold CR LF, as they always have.
QString FromCrLf(std::u16string_view text);
std::u16string ToCrLf(const QString& text);
