#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the program's UTF-16 text and the byte encodings of the outside world.

// Converts UTF-16 to UTF-8. A surrogate pair gives one four-byte sequence; an unpaired surrogate
// is written as the three-byte form of its own value (the server stores exactly what we send).
// With out == nullptr (capacity 0) it only counts. With a buffer it returns the number of bytes
// written when the whole text fits, otherwise 0. It never writes a terminator.
std::size_t EncodeUtf8(const char16_t* text, std::size_t length, char* out, std::size_t capacity);

// Whole-string forms of EncodeUtf8.
std::string ToUtf8(std::u16string_view text);

// Decodes UTF-8 bytes; a malformed byte becomes U+FFFD. Three-byte forms of surrogates decode back
// to the lone code unit, so text written by EncodeUtf8 reads back unchanged.
std::u16string FromUtf8(std::string_view bytes);
std::u16string FromUtf8(const char* bytes, std::size_t length);
// The same into an existing text, reusing its storage (rows read one after another).
void AssignUtf8(std::u16string& text, const char* bytes, std::size_t length);

// Decodes UTF-16 little-endian bytes; an odd last byte is dropped.
std::u16string FromUtf16Le(std::string_view bytes);

// The system's narrow encoding for connection parameters and column names: UTF-8 on this platform.
std::string ToNarrow(std::u16string_view text);
std::u16string FromNarrow(std::string_view text);

// Parses the decimal integer at the start of text: leading white space and one sign accepted,
// stops at the first non-digit; no digits gives 0. Saturates instead of overflowing.
std::int64_t ParseLeadingInt(std::u16string_view text);
// The same, held to the range of int.
int ParseLeadingIntClamped(std::u16string_view text);

// Signed decimal text of a value.
std::u16string IntToText(std::int64_t value);
