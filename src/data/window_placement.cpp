/*
 * Turns a window placement into its 44-byte little-endian form and back, whatever the byte order
 * of the machine. Both directions walk the pointers from Fields, so the order listed there is the
 * stored layout.
 */
#include "data/window_placement.h"

#include <algorithm>

namespace {

constexpr std::size_t kFieldCount = WindowPlacement::kByteSize / 4;

std::array<std::int32_t*, kFieldCount> Fields(WindowPlacement& p) {
    return {&p.length, &p.flags, &p.show_state, &p.min_x, &p.min_y, &p.max_x,
            &p.max_y,  &p.left,  &p.top,        &p.right, &p.bottom};
}

}  // namespace

std::string WindowPlacement::ToBytes() const {
    WindowPlacement copy = *this;
    std::string bytes;
    bytes.reserve(kByteSize);
    for (const std::int32_t* field : Fields(copy)) {
        const auto value = static_cast<std::uint32_t>(*field);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    return bytes;
}

void WindowPlacement::OverlayBytes(const std::string& bytes) {
    // Starting from the current bytes keeps whatever the input does not cover: six bytes replace
    // length and the low half of flags, and empty input changes nothing.
    std::string all = ToBytes();
    std::copy_n(bytes.begin(), std::min(bytes.size(), kByteSize), all.begin());
    auto fields = Fields(*this);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        std::uint32_t value = 0;
        for (int b = 3; b >= 0; --b) {
            value = (value << 8) | static_cast<unsigned char>(all[i * 4 + b]);
        }
        *fields[i] = static_cast<std::int32_t>(value);
    }
}
