#include "data/history_retention.h"

#include "data/settings.h"

namespace {

int& OpenWindows() {
    static int open = 0;
    return open;
}

}  // namespace

std::uint32_t CHistoryRetention::Days() {
    return CSettings().ReadDword("HistoryRetentionDays").value_or(kDefaultDays);
}

std::time_t CHistoryRetention::Cutoff(std::time_t now, std::uint32_t days) {
    // Counted on the calendar, so a change of daylight saving time moves no entry.
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_mday -= static_cast<int>(days);
    local.tm_isdst = -1;
    return std::mktime(&local);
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
