#pragma once

#include <functional>
#include <string>
#include <string_view>

// How the operator calls a row of a site table: the word for such a row and the column that
// names it ("新闻“<title>”"), kept in resources/table_items.txt, compiled into the program.
class CTableItems {
  public:
    // The words for the row, its name read through value (a column's value by name): the word
    // and the name, or the table and key when the table has no entry or the name is empty.
    static std::u16string Describe(std::u16string_view table, std::u16string_view key,
                                   const std::function<std::u16string(std::u16string_view)>& value);
};
