#pragma once

#include <cstdint>
#include <functional>

// The millisecond tick counter used for the connection's idle rule. It wraps around like a 32-bit
// counter; differences are taken unsigned. Tests replace the source to move time without waiting.
class CTickClock {
  public:
    using Source = std::function<std::uint32_t()>;

    static std::uint32_t Now();

    // An empty source restores the steady clock.
    static void SetSource(Source source);
};
