#pragma once

#include <cstdint>
#include <string>

// The bulletin board keeps its dates as unix times: seconds since 1970-01-01 00:00:00 UTC, 0
// meaning no date. Lists show them as UTC calendar dates.

// "%Y-%m-%d" of the UTC calendar date; the empty text for 0 (no date).
std::u16string FormatUnixDate(std::int64_t seconds);

// "%Y-%m-%d %H:%M:%S" in UTC.
std::u16string FormatUnixDateTime(std::int64_t seconds);
