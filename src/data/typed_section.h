#pragma once

#include <string>
#include <string_view>

// Numbered strings that hold one variant per kind: sections separated by a carriage return, each
// a kind in decimal, a "~" and the content, e.g. "10~音频视频\r15~MTV".
//
// The content of the first section that begins with the decimal form of kind followed by "~"
// (an exact prefix), or the empty text when no section does.
std::u16string SectionForType(std::u16string_view text, int kind);
// The same, on the numbered string resource; the empty text when the string does not exist.
std::u16string SectionForType(int resource, int kind);
