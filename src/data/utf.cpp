/*
 * Converts text between the program's UTF-16 strings and UTF-8 or UTF-16LE bytes, and integers to
 * and from decimal text. EncodeUtf8 and AssignUtf8 hold the two UTF-8 algorithms; ToUtf8,
 * FromUtf8, ToNarrow and FromNarrow only size buffers or forward to them. Both keep an unpaired
 * surrogate intact, whereas a malformed byte becomes U+FFFD and cannot be restored. The parsers
 * report no error, so a caller cannot tell "0" from text without digits, or a saturated value from
 * a real limit.
 */
#include "data/utf.h"

#include <limits>

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// Counting goes on after the buffer is full, so a text that does not fit leaves its leading bytes
// in out although the result is 0. An empty text gives 0 as well.
std::size_t EncodeUtf8(const char16_t* text, std::size_t length, char* out, std::size_t capacity) {
    std::size_t written = 0;
    bool overflow = false;
    auto put = [&](unsigned byte) {
        if (out != nullptr) {
            if (written < capacity) {
                out[written] = static_cast<char>(byte);
            } else {
                overflow = true;
            }
        }
        ++written;
    };
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned unit = text[i];
        if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            put(0xC0 | (unit >> 6));
            put(0x80 | (unit & 0x3F));
        } else if (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            // Each half carries ten bits above 0x10000. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written as F0 9F 98 80.
            const unsigned code =
                0x10000 + ((unit - 0xD800) << 10) + (static_cast<unsigned>(text[i + 1]) - 0xDC00);
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
            // The low half went out with this sequence; without the extra step it would be encoded
            // again as a lone surrogate.
            ++i;
        } else {
            put(0xE0 | (unit >> 12));
            put(0x80 | ((unit >> 6) & 0x3F));
            put(0x80 | (unit & 0x3F));
        }
    }
    if (out == nullptr) {
        return written;
    }
    return overflow ? 0 : written;
}

std::string ToUtf8(std::u16string_view text) {
    // The first pass only measures, so the buffer has exactly the size that the second pass fills
    // and the overflow result cannot occur.
    std::string bytes(EncodeUtf8(text.data(), text.size(), nullptr, 0), '\0');
    EncodeUtf8(text.data(), text.size(), bytes.data(), bytes.size());
    return bytes;
}

std::u16string FromUtf8(const char* bytes, std::size_t length) {
    std::u16string text;
    AssignUtf8(text, bytes, length);
    return text;
}

void AssignUtf8(std::u16string& text, const char* bytes, std::size_t length) {
    // Each byte gives at most one code unit (four bytes give two): the text is written in place
    // and cut to what was written.
    text.resize(length);
    char16_t* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    // Numbers, codes and addresses are plain ASCII: a unit per byte, with no sequence to read.
    std::size_t i = 0;
    while (i < length && in[i] < 0x80) {
        *out++ = static_cast<char16_t>(in[i]);
        ++i;
    }
    while (i < length) {
        const unsigned lead = in[i];
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int extra = 0;
        unsigned code = 0;
        // The smallest code that needs a sequence of this length. C0 80 decodes to 0, which is
        // below 0x80, so the overlong form is refused and each of its two bytes becomes U+FFFD.
        unsigned minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            *out++ = u'\uFFFD';
            ++i;
            continue;
        }
        // The last continuation byte sits at i + extra and must lie inside the input; this is
        // settled before the loop reads any of them.
        bool valid = i + static_cast<std::size_t>(extra) < length;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned next = in[i + k];
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                code = (code << 6) | (next & 0x3F);
            }
        }
        if (!valid || code < minimum || code > 0x10FFFF) {
            *out++ = u'\uFFFD';
            // Only the lead byte is given up and the next one is read afresh, so E2 41 yields
            // U+FFFD followed by "A".
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(code);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

std::u16string FromUtf8(std::string_view bytes) {
    return FromUtf8(bytes.data(), bytes.size());
}

std::u16string FromUtf16Le(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Asking for i + 1 leaves out an odd last byte and, unlike size() - 1, does not wrap around on
    // empty input.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

std::string ToNarrow(std::u16string_view text) {
    return ToUtf8(text);
}

std::u16string FromNarrow(std::string_view text) {
    return FromUtf8(text);
}

std::int64_t ParseLeadingInt(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        // Tested before multiplying, because signed overflow is undefined. The lowest 64-bit value
        // also lands here, its magnitude being one above kLimit, and the minimum returned is
        // exactly that value.
        if (value > (kLimit - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : kLimit;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Parses at full width first, so 3000000000 becomes the largest int instead of wrapping to a
// negative number.
int ParseLeadingIntClamped(std::u16string_view text) {
    const std::int64_t value = ParseLeadingInt(text);
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

std::u16string IntToText(std::int64_t value) {
    const std::string digits = std::to_string(value);
    // Widening char by char is enough, since the digits and the minus sign are ASCII.
    return std::u16string(digits.begin(), digits.end());
}
