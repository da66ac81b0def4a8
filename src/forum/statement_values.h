#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/record.h"
#include "data/sql_format.h"

// How the forum's table classes read a column for a statement placeholder.
namespace forum_sql {

// An integer column for %d: its signed 32-bit value.
inline std::int64_t IntValue(const CRecord& record, std::u16string_view column) {
    return record.GetInt(column);
}

// A one-byte flag column for %d: the low 8 bits of its value (256 is written as 0).
inline std::int64_t FlagValue(const CRecord& record, std::u16string_view column) {
    return record.GetInt(column) & 0xFF;
}

// A text column for '%s': escaped, to be placed between single quotes.
inline std::u16string TextValue(const CRecord& record, std::u16string_view column) {
    return SqlEscape(record.GetString(column));
}

}  // namespace forum_sql
