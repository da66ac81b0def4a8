#pragma once

#include <array>
#include <cstdint>
#include <string>

// The main window's saved placement: eleven little-endian 32-bit fields, 44 bytes in all.
struct WindowPlacement {
    static constexpr std::size_t kByteSize = 44;
    enum ShowState : std::int32_t { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3 };

    std::int32_t length = kByteSize;
    std::int32_t flags = 0;
    std::int32_t show_state = kShowNormal;
    std::int32_t min_x = 0;
    std::int32_t min_y = 0;
    std::int32_t max_x = 0;
    std::int32_t max_y = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::string ToBytes() const;
    // Overwrites the leading fields with as many bytes as are given (at most 44 are read).
    void OverlayBytes(const std::string& bytes);
};
