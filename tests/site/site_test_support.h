#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "site/http_limits.h"

// Builds the UTF-16LE bytes of a text, as the site's scripts answer.
inline std::string Utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Short time-outs for the length of a test, so a silent server costs about a second, and no
// proxy between the client and the loopback server.
class ShortHttpLimits {
  public:
    ShortHttpLimits() : saved_(CHttpLimits::Current()) {
        CHttpLimits limits = saved_;
        limits.connect_timeout_ms = 2000;
        // Loopback answers arrive at once; a stalled one falls below this within a second.
        limits.low_speed_bytes = 1000;
        limits.low_speed_seconds = 1;
        CHttpLimits::Set(limits);
        setenv("no_proxy", "*", 1);
    }
    ~ShortHttpLimits() { CHttpLimits::Set(saved_); }
    ShortHttpLimits(const ShortHttpLimits&) = delete;
    ShortHttpLimits& operator=(const ShortHttpLimits&) = delete;

  private:
    CHttpLimits saved_;
};
