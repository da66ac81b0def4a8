/*
 * Looks up display labels in a map parsed once from text built into the program. Column and
 * ColumnList both go through Lookup, which falls back to the column name, and Parse builds its
 * keys with the same Key function the lookups use.
 */
#include "data/field_labels.h"

#include "data/resource_lines.h"
#include "data/utf.h"

extern const char kFieldLabelsText[];
extern const std::size_t kFieldLabelsText_size;

namespace {

// A tab can't occur inside a parsed table or column name, since Parse splits at the first two
// tabs, so two different pairs never give the same key.
std::u16string Key(std::u16string_view table, std::u16string_view column) {
    std::u16string key(table);
    key += u'\t';
    key += column;
    return key;
}

const CFieldLabels::Entries& Labels() {
    // Parsed on the first call and kept until the program ends.
    static const CFieldLabels::Entries labels =
        CFieldLabels::Parse(std::string_view(kFieldLabelsText, kFieldLabelsText_size));
    return labels;
}

std::u16string Lookup(std::u16string_view table, std::u16string_view column,
                      std::u16string_view otherwise) {
    const auto found = Labels().find(Key(table, column));
    return found != Labels().end() ? found->second : std::u16string(otherwise);
}

}  // namespace

std::u16string CFieldLabels::Column(std::u16string_view table, std::u16string_view column) {
    return Lookup(table, column, column);
}

std::u16string CFieldLabels::ColumnList(std::u16string_view table, std::u16string_view columns,
                                        std::u16string_view separator) {
    // An empty separator is found at each position without moving start forward, so the loop below
    // would never end.
    if (separator.empty()) {
        return Column(table, columns);
    }
    std::u16string shown;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = columns.find(separator, start);
        // For "a,b" the first piece is a (start 0, end 1) and the second starts at 2; there end is
        // npos, and substr cuts the oversized count at the end of the text.
        shown += Column(table, columns.substr(start, end - start));
        if (end == std::u16string_view::npos) {
            return shown;
        }
        shown += separator;
        start = end + separator.size();
    }
}

CFieldLabels::Entries CFieldLabels::Parse(std::string_view content) {
    Entries entries;
    CResourceLines lines(content);
    std::string_view line;
    while (lines.Next(line)) {
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos || second == first + 1 || second + 1 >= line.size()) {
            continue;
        }
        // emplace leaves an existing key alone, which is why the first line for a column wins.
        entries.emplace(Key(FromUtf8(line.substr(0, first)),
                            FromUtf8(line.substr(first + 1, second - first - 1))),
                        FromUtf8(line.substr(second + 1)));
    }
    return entries;
}
