#pragma once

#include <string>
#include <string_view>
#include <vector>

class CRecord;

// One column of a report list as a column layout describes it. The widget layer creates column i
// at position i with this title and width, left-aligned, showing sub-item i.
struct ListColumn {
    // Leaves the list's own default width.
    static constexpr int kDefaultWidth = -1;

    std::u16string title;
    int width = kDefaultWidth;
    // The record column whose text fills the cells; empty in plain layouts, whose cells the view
    // fills itself.
    std::u16string field;

    bool operator==(const ListColumn&) const = default;
};

// The two shapes of column layout kept in the numbered strings. Both are pieces separated by one
// tab character, one piece per column, empty pieces ignored:
//   plain        "title^width"        e.g. "姓名^120"
//   field-bound  "title^field^width"  e.g. "标题^title^360"
// The title is the text before the first "^"; in the field-bound shape the field is the text
// before the next "^". The width is the decimal number at the start of what follows (0 when it
// does not start with one). A missing "^" leaves the part before it empty and reads the rest from
// the whole remaining text, so a plain piece "120" is an untitled column 120 wide.
class CColumnSpec {
  public:
    static std::vector<ListColumn> ParsePlainColumns(std::u16string_view text);
    static std::vector<ListColumn> ParseFieldColumns(std::u16string_view text);

    // The plain layout kept as the numbered string; false, with no columns, when the string
    // does not exist.
    static bool LoadPlainColumns(int resource, std::vector<ListColumn>& columns);

    // The cells of one list line of a field-bound layout: each column's field text of the record,
    // unchanged (empty for a field the record does not hold).
    static std::vector<std::u16string> CellTexts(const std::vector<ListColumn>& columns,
                                                 const CRecord& record);
};
