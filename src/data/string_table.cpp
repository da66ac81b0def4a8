/*
 * Turns the string text built into the program into a map from number to UTF-16 text. The first
 * lookup parses the whole text into a static table, and later lookups search only that table.
 */
#include "data/string_table.h"

#include <cstddef>
#include <optional>

#include "data/resource_lines.h"
#include "data/text_escape.h"
#include "data/utf.h"

// Generated from resources/strings.txt at build time.
extern const char kStringTableText[];
extern const std::size_t kStringTableText_size;

namespace {

// Plain decimal digits only; at most nine of them, so the value always fits an int.
std::optional<int> ParseNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        // For "205" the value goes 2, 20, 205. Leading zeros add nothing, so "007" is also number
        // 7.
        value = value * 10 + (digit - '0');
    }
    return value;
}

const CStringTable::Entries& Table() {
    static const CStringTable::Entries table =
        CStringTable::Parse(std::string_view(kStringTableText, kStringTableText_size));
    return table;
}

}  // namespace

CStringTable::Entries CStringTable::Parse(std::string_view content) {
    Entries entries;
    CResourceLines lines(content);
    std::string_view line;
    while (lines.Next(line)) {
        // Only the first tab divides the line; a raw tab further on stays in the text.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        const std::optional<int> number = ParseNumber(line.substr(0, tab));
        const std::optional<std::string> text = UnescapeLine(line.substr(tab + 1));
        if (!number || !text) {
            continue;
        }
        // emplace leaves an entry that is already there untouched, which is how the first of two
        // equal numbers holds.
        entries.emplace(*number, FromUtf8(*text));
    }
    return entries;
}

bool CStringTable::Load(int number, std::u16string& text) {
    const Entries& table = Table();
    const auto found = table.find(number);
    if (found == table.end()) {
        // A caller that reuses its string must not be left with the text of an earlier lookup.
        text.clear();
        return false;
    }
    text = found->second;
    return true;
}

std::u16string CStringTable::Get(int number) {
    std::u16string text;
    Load(number, text);
    return text;
}
