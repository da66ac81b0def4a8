/*
 * Cuts, reads and writes the date texts that the article and news screens exchange with the
 * database. ReadDate walks the text with one shared position that ReadNumber and ReadDash move
 * forward, and DateText writes the fields back with leading zeros. None of these functions checks
 * that a date exists in the calendar.
 */
#include "articles/date_text.h"

#include <algorithm>
#include <cstdint>

#include "data/utf.h"

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsSpace(char16_t unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// One "%<width>d" conversion at position: skips white space, then reads an optional sign and
// digits, width characters at most (the sign counts). Needs at least one digit.
bool ReadNumber(std::u16string_view text, std::size_t& position, std::size_t width, int& value) {
    while (position < text.size() && IsSpace(text[position])) {
        ++position;
    }
    std::size_t at = position;
    // The width is counted after the skipped white space. With width 4, "12345" yields 1234 and
    // leaves position on the 5, where a following ReadDash fails.
    const std::size_t end = std::min(text.size(), position + width);
    bool negative = false;
    if (at < end && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    int number = 0;
    const std::size_t digits_start = at;
    while (at < end && text[at] >= u'0' && text[at] <= u'9') {
        number = number * 10 + (text[at] - u'0');
        ++at;
    }
    // On failure value is untouched, but position may already have moved past white space, so a
    // caller cannot retry from it.
    if (at == digits_start) {
        return false;
    }
    value = negative ? -number : number;
    position = at;
    return true;
}

bool ReadDash(std::u16string_view text, std::size_t& position) {
    if (position < text.size() && text[position] == u'-') {
        ++position;
        return true;
    }
    return false;
}

}  // namespace

std::u16string DatePart(std::u16string_view date_time) {
    const std::size_t blank = date_time.find(u' ');
    return blank == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(date_time.substr(0, blank));
}

std::u16string WithoutSeconds(std::u16string_view date_time) {
    // Searching from the end drops only the last part: "2009-05-01 12:30:45" becomes "2009-05-01
    // 12:30". A text that already lacks seconds would lose its minutes.
    const std::size_t colon = date_time.rfind(u':');
    return colon == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(date_time.substr(0, colon));
}

bool ReadDate(std::u16string_view text, DateFields& date) {
    DateFields read;
    std::size_t position = 0;
    // The || chain stops at the first part that fails and fixes the reading order. Text after the
    // day is ignored, so "2009-5-1 12:00:00" reads as 2009, 5, 1.
    if (!ReadNumber(text, position, 4, read.year) || !ReadDash(text, position) ||
        !ReadNumber(text, position, 2, read.month) || !ReadDash(text, position) ||
        !ReadNumber(text, position, 2, read.day)) {
        return false;
    }
    date = read;
    return true;
}

std::u16string DateText(const DateFields& date) {
    // As printf's "%0<width>d": zeros go between the sign and the digits, and the sign counts
    // towards the width.
    auto padded = [](int value, std::size_t width) {
        const std::u16string sign = value < 0 ? u"-" : u"";
        // Widening before the negation keeps the smallest int from overflowing.
        std::u16string digits = IntToText(value < 0 ? -std::int64_t{value} : std::int64_t{value});
        // With width 4, -5 becomes "-005" and 12345 stays whole; with width 2, 5 becomes "05".
        if (sign.size() + digits.size() < width) {
            digits.insert(0, width - sign.size() - digits.size(), u'0');
        }
        return sign + digits;
    };
    return padded(date.year, 4) + u"-" + padded(date.month, 2) + u"-" + padded(date.day, 2);
}
