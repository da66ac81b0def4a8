/*
 * Turns column layout text into ListColumn values and fills list cells from a record. Both parsers
 * split the text at tabs and cut each piece with SplitAtMark, once for plain layouts and twice for
 * field-bound ones. The field kept by the second kind is what CellTexts later looks up.
 */
#include "data/column_spec.h"

#include <limits>

#include "data/record.h"
#include "data/string_table.h"
#include "data/text_split.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kPieceSeparator = u"\t";
constexpr char16_t kPartMark = u'^';

// Splits at the first "^": the text before it, and the text after it. Without a "^" the first
// part is empty and the second is the whole text.
std::pair<std::u16string_view, std::u16string_view> SplitAtMark(std::u16string_view text) {
    const std::size_t mark = text.find(kPartMark);
    if (mark == std::u16string_view::npos) {
        return {std::u16string_view(), text};
    }
    return {text.substr(0, mark), text.substr(mark + 1)};
}

}  // namespace

std::vector<ListColumn> CColumnSpec::ParsePlainColumns(std::u16string_view text) {
    std::vector<ListColumn> columns;
    for (const std::u16string& piece : SplitText(text, kPieceSeparator)) {
        const auto [title, rest] = SplitAtMark(piece);
        // The title is a view into piece, so it is copied before the loop moves on.
        columns.push_back(ListColumn{std::u16string(title), ParseLeadingIntClamped(rest), {}});
    }
    return columns;
}

std::vector<ListColumn> CColumnSpec::ParseFieldColumns(std::u16string_view text) {
    std::vector<ListColumn> columns;
    for (const std::u16string& piece : SplitText(text, kPieceSeparator)) {
        const auto [title, rest] = SplitAtMark(piece);
        // The second cut works on what follows the title: "A^name^80" leaves "name^80", giving
        // field "name" and width 80. "A^80" has no second mark, so the field is empty and the
        // width still 80.
        const auto [field, width] = SplitAtMark(rest);
        columns.push_back(ListColumn{std::u16string(title), ParseLeadingIntClamped(width),
                                     std::u16string(field)});
    }
    return columns;
}

bool CColumnSpec::LoadPlainColumns(int resource, std::vector<ListColumn>& columns) {
    std::u16string text;
    if (!CStringTable::Load(resource, text)) {
        // Clearing keeps a caller's earlier columns from passing for the missing layout.
        columns.clear();
        return false;
    }
    columns = ParsePlainColumns(text);
    return true;
}

std::vector<std::u16string> CColumnSpec::CellTexts(const std::vector<ListColumn>& columns,
                                                   const CRecord& record) {
    std::vector<std::u16string> cells;
    cells.reserve(columns.size());
    for (const ListColumn& column : columns) {
        cells.push_back(record.GetString(column.field));
    }
    return cells;
}
