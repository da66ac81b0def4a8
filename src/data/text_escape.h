#pragma once

#include <optional>
#include <string>
#include <string_view>

// The escapes of the program's one-line text files (the string table, the settings files):
// "\t", "\r", "\n" and "\\" stand for a tab, a carriage return, a line feed and a backslash.
std::string EscapeLine(std::string_view text);
// Nothing for an unknown or unfinished escape.
std::optional<std::string> UnescapeLine(std::string_view text);
