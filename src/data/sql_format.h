#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// "'" becomes "''", then "\" becomes "\\": the escaping of every text value placed between single
// quotes in a statement.
std::u16string SqlEscape(std::u16string_view text);

// One value for a statement placeholder: %s takes text, %d and %u take an integer.
using SqlArg = std::variant<std::int64_t, std::u16string>;

// Fills the %s, %d and %u placeholders of a statement format with typed values, in order; "%%"
// gives one "%" and any other "%" stays as it is. The format is always a constant of the program:
// text values are inserted exactly as given (callers escape them with SqlEscape and quote them in
// the format), so nothing a user typed is ever interpreted as a placeholder. A placeholder whose
// value is missing or of the other type is filled with an empty text or 0.
std::u16string SqlFormat(std::u16string_view format, std::initializer_list<SqlArg> args);
