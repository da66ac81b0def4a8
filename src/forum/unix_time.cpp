/*
 * Turns unix times into UTC text through one shared helper, so the machine's time zone has no
 * influence on the result.
 */
#include "forum/unix_time.h"

#include <ctime>

namespace {

std::u16string FormatUtc(std::int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm broken_down{};
    // gmtime_r fails when the year does not fit its int field; such a time becomes an empty text.
    if (gmtime_r(&time, &broken_down) == nullptr) {
        return {};
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &broken_down);
    // The formats give ASCII digits and separators only.
    return std::u16string(text, text + length);
}

}  // namespace

std::u16string FormatUnixDate(std::int64_t seconds) {
    // Only the date form treats 0 as no date; FormatUnixDateTime turns 0 into "1970-01-01
    // 00:00:00".
    return seconds == 0 ? std::u16string() : FormatUtc(seconds, "%Y-%m-%d");
}

std::u16string FormatUnixDateTime(std::int64_t seconds) {
    return FormatUtc(seconds, "%Y-%m-%d %H:%M:%S");
}
