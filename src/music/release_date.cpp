/*
 * Checks a date text by its length first, then part by part from year to day.
 */
#include "music/release_date.h"

#include <cstddef>

namespace {

// The number written by the digits of text[start, start + count), or -1 when one is not a digit.
int Digits(std::u16string_view text, std::size_t start, std::size_t count) {
    int value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return -1;
        }
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool IsReleaseDate(std::u16string_view text) {
    if (text.empty()) {
        return true;
    }
    // Only these lengths go on, so the fixed positions read below lie inside the text.
    if (text.size() != 4 && text.size() != 7 && text.size() != 10) {
        return false;
    }
    const int year = Digits(text, 0, 4);
    // Refuses both a non-digit, which Digits reports as -1, and the year "0000".
    if (year < 1) {
        return false;
    }
    if (text.size() == 4) {
        return true;
    }
    const int month = Digits(text, 5, 2);
    // The month has to be in range before DaysInMonth uses it as an index.
    if (text[4] != u'-' || month < 1 || month > 12) {
        return false;
    }
    if (text.size() == 7) {
        return true;
    }
    const int day = Digits(text, 8, 2);
    // "2000-02-29" passes, but "1900-02-29" fails because 1900 divides by 100 and not by 400.
    return text[7] == u'-' && day >= 1 && day <= DaysInMonth(year, month);
}
