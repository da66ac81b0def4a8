#pragma once

#include <cstdint>
#include <ctime>

// How long the history of changes keeps its entries: the deployment value HistoryRetentionDays
// (a number of days; 365 when it is not set; 0 keeps every entry). Older entries are removed when
// a session starts recording, never while a history window is open in this program.
class CHistoryRetention {
  public:
    static constexpr std::uint32_t kDefaultDays = 365;

    static std::uint32_t Days();
    // The moment days before now on this computer's calendar: entries older than it go.
    static std::time_t Cutoff(std::time_t now, std::uint32_t days);

    // Kept by the history windows for as long as they are open; nothing is pruned meanwhile.
    static void WindowOpened();
    static void WindowClosed();
    static bool WindowOpen();
};
