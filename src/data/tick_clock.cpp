/*
 * Gives a millisecond count from a replaceable source, or from the steady clock when the source is
 * empty.
 */
#include "data/tick_clock.h"

#include <chrono>
#include <utility>

namespace {

CTickClock::Source& CurrentSource() {
    static CTickClock::Source source;
    return source;
}

}  // namespace

std::uint32_t CTickClock::Now() {
    if (const auto& source = CurrentSource()) {
        return source();
    }
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void CTickClock::SetSource(Source source) {
    CurrentSource() = std::move(source);
}
