/*
 * Builds statement text: SqlFormat puts values into a constant format, and SqlEscape prepares text
 * to stand between quotes there. SqlFormat copies text unchanged, so callers escape each quoted
 * value exactly once beforehand.
 */
#include "data/sql_format.h"

#include "data/utf.h"

std::u16string SqlEscape(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size() + 8);
    for (const char16_t unit : text) {
        // Each unit is looked at once, so added characters are not doubled again: O'Neil becomes
        // O''Neil.
        if (unit == u'\'') {
            escaped += u"''";
        } else if (unit == u'\\') {
            escaped += u"\\\\";
        } else {
            escaped.push_back(unit);
        }
    }
    return escaped;
}

std::u16string SqlFormat(std::u16string_view format, std::initializer_list<SqlArg> args) {
    std::u16string out;
    out.reserve(format.size() + 64);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t unit = format[i];
        if (unit != u'%' || i + 1 == format.size()) {
            out.push_back(unit);
            continue;
        }
        const char16_t kind = format[i + 1];
        if (kind == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        if (kind != u's' && kind != u'd' && kind != u'u') {
            // Only the "%" is copied; the next round handles the character after it.
            out.push_back(unit);
            continue;
        }
        ++i;
        // A value of the wrong type is used up too, so later placeholders keep their own values.
        const SqlArg* arg = next != args.end() ? &*next++ : nullptr;
        if (kind == u's') {
            if (const auto* text = arg ? std::get_if<std::u16string>(arg) : nullptr) {
                out += *text;
            }
        } else {
            const auto* number = arg ? std::get_if<std::int64_t>(arg) : nullptr;
            std::int64_t value = number ? *number : 0;
            if (kind == u'u') {
                // Keeps the low 32 bits: -1 is written as 4294967295.
                value = static_cast<std::uint32_t>(value);
            }
            out += IntToText(value);
        }
    }
    return out;
}
