/*
 * Turns moments into fixed texts and back, so that history entries can be kept as text. Stamp
 * writes a UTC text and an offset into an entry; Shown and WriterClock parse that text with
 * FromUtcText and format it again for the viewer's or the writer's zone. Without an offset, or
 * when the text does not parse, both hand back the recorded time unchanged.
 */
#include "data/history_time.h"

#include <cstdio>

#include "data/history_entry.h"
#include "data/utf.h"

namespace {

std::u16string Text(const std::tm& parts) {
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return FromNarrow(std::string_view(text, length));
}

}  // namespace

std::u16string CHistoryTime::UtcText(std::time_t moment) {
    std::tm utc{};
    gmtime_r(&moment, &utc);
    return Text(utc);
}

std::u16string CHistoryTime::LocalText(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return Text(local);
}

std::optional<std::time_t> CHistoryTime::FromUtcText(std::u16string_view text) {
    if (text.size() != 19) {
        return std::nullopt;
    }
    const std::string narrow = ToUtf8(text);
    std::tm parts{};
    char end = 0;
    // The final %c catches a leftover character: 2024-01-02 03:04:5x has 19 characters but
    // converts seven items, not six, and is refused.
    if (std::sscanf(narrow.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &end) != 6) {
        return std::nullopt;
    }
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return timegm(&parts);
}

int CHistoryTime::OffsetMinutes(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

void CHistoryTime::Stamp(HistoryEntry& entry, std::time_t moment) {
    entry.time = UtcText(moment);
    entry.offset = OffsetMinutes(moment);
}

std::u16string CHistoryTime::Shown(const HistoryEntry& entry) {
    if (!entry.offset) {
        return entry.time;
    }
    const std::optional<std::time_t> moment = FromUtcText(entry.time);
    return moment ? LocalText(*moment) : entry.time;
}

std::u16string CHistoryTime::WriterClock(const HistoryEntry& entry) {
    if (!entry.offset) {
        return entry.time;
    }
    const std::optional<std::time_t> moment = FromUtcText(entry.time);
    // Formatting the shifted moment as UTC keeps this computer's zone out: 23:30 UTC with offset
    // 120 reads 01:30 the next day.
    return moment ? UtcText(*moment + std::time_t{*entry.offset} * 60) : entry.time;
}

CHistoryTime::Bound CHistoryTime::BoundAt(std::time_t moment) {
    return Bound{UtcText(moment), LocalText(moment)};
}
