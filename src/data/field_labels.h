#pragma once

#include <map>
#include <string>
#include <string_view>

// The words the operator sees for the columns of the site's tables, as the editors label them, for
// the places that would otherwise show database names (the history of changes). They are kept in
// resources/field_labels.txt, compiled into the program and read on first use.
class CFieldLabels {
  public:
    // Keyed by "table<TAB>column".
    using Entries = std::map<std::u16string, std::u16string, std::less<>>;

    // The label of a table's column, or the column's own name when it has none.
    static std::u16string Column(std::u16string_view table, std::u16string_view column);
    // A list of column names joined by separator, each given by its label, joined the same way.
    static std::u16string ColumnList(std::u16string_view table, std::u16string_view columns,
                                     std::u16string_view separator);

    // Parses the file format: UTF-8 lines "table<TAB>column<TAB>label"; empty lines and lines
    // starting with '#' are comments, and so is a line without two tabs, with an empty column or
    // with an empty label. The first line of a table and column holds.
    static Entries Parse(std::string_view content);
};
