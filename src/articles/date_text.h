#pragma once

#include <string>
#include <string_view>

// The date texts of the article and news tables: the server writes a DATETIME as
// "yyyy-mm-dd hh:mm:ss", and news dates are plain "yyyy-mm-dd".

// A calendar day as the editors read and write it.
struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The text before the first blank of a date-time text; empty when it holds no blank.
std::u16string DatePart(std::u16string_view date_time);

// A date-time text without its seconds: the text before the last ":"; empty when it holds none.
std::u16string WithoutSeconds(std::u16string_view date_time);

// Reads year, month and day the way the pattern "%4d-%2d-%2d" does: each number may follow white
// space, may carry a sign and takes at most 4 (year) or 2 (month, day) characters; the dashes must
// follow directly. False when any of the three cannot be read; the fields are then unchanged.
// Whether the three make a real day is left to the caller.
bool ReadDate(std::u16string_view text, DateFields& date);

// "%04d-%02d-%02d".
std::u16string DateText(const DateFields& date);
