/*
 * Turns a number of days into a cutoff in local time text, and keeps one count of open history
 * windows for the whole program.
 */
#include "data/history_retention.h"

#include "data/settings.h"
#include "data/utf.h"

namespace {

int& OpenWindows() {
    static int open = 0;
    return open;
}

}  // namespace

std::uint32_t CHistoryRetention::Days() {
    return CSettings().ReadDword("HistoryRetentionDays").value_or(kDefaultDays);
}

std::u16string CHistoryRetention::TimeText(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return FromNarrow(std::string_view(text, length));
}

std::u16string CHistoryRetention::Cutoff(std::time_t now, std::uint32_t days) {
    // Counted on the calendar, so a change of daylight saving time moves no entry.
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_mday -= static_cast<int>(days);
    // With -1, mktime works out daylight saving for the target day itself. It also carries a day
    // below 1 into earlier months: 5 March less 10 days is 23 February in a common year.
    local.tm_isdst = -1;
    return TimeText(std::mktime(&local));
}

void CHistoryRetention::WindowOpened() {
    ++OpenWindows();
}

void CHistoryRetention::WindowClosed() {
    if (OpenWindows() > 0) {
        --OpenWindows();
    }
}

bool CHistoryRetention::WindowOpen() {
    return OpenWindows() > 0;
}
