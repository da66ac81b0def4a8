#pragma once

#include <map>
#include <string>
#include <string_view>

// The numbered strings of the program: every user-visible text, list layout and small vocabulary.
// They are kept in resources/strings.txt, which is compiled into the program; the table is read
// from it on first use and kept for the rest of the run (the user-interface thread is the only
// caller).
class CStringTable {
  public:
    using Entries = std::map<int, std::u16string>;

    // The string with the given number. False, with an empty text, when there is no such string.
    static bool Load(int number, std::u16string& text);
    // The string with the given number, or the empty text when there is none.
    static std::u16string Get(int number);

    // Parses the file format: UTF-8 lines "number<TAB>text", numbers in decimal; lines that are
    // empty or start with '#' are comments. In the text, "\t", "\r", "\n" and "\\" stand for a
    // tab, a carriage return, a line feed and a backslash. A malformed line (no tab, a number
    // that is not plain decimal digits, an unknown or unfinished escape) is skipped, and so is a
    // second line with a number already seen: the first one holds.
    static Entries Parse(std::string_view content);
};
