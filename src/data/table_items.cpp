/*
 * Builds the text that describes one row of a table, from a word list compiled into the program
 * and two numbered message strings. Describe looks the table up, asks the caller for the naming
 * column's value, and falls back to the table and key when either gives nothing.
 */
#include "data/table_items.h"

#include <initializer_list>

#include "data/field_labels.h"
#include "data/string_table.h"

extern const char kTableItemsText[];
extern const std::size_t kTableItemsText_size;

namespace {

constexpr int kNamedRow = 936;
constexpr int kKeyedRow = 937;

// The text with its %s placeholders filled in order.
std::u16string Filled(std::u16string text, std::initializer_list<std::u16string_view> values) {
    std::size_t from = 0;
    for (const std::u16string_view value : values) {
        const std::size_t at = text.find(u"%s", from);
        if (at == std::u16string::npos) {
            break;
        }
        text.replace(at, 2, value);
        // The search resumes after the inserted value, so a "%s" inside a row's own name is left
        // as it is.
        from = at + value.size();
    }
    return text;
}

// By "table<TAB>naming column": the word for a row (the file has the format of the field labels).
const CFieldLabels::Entries& Items() {
    static const CFieldLabels::Entries items =
        CFieldLabels::Parse(std::string_view(kTableItemsText, kTableItemsText_size));
    return items;
}

}  // namespace

std::u16string CTableItems::Describe(
    std::u16string_view table, std::u16string_view key,
    const std::function<std::u16string(std::u16string_view)>& value) {
    const std::u16string prefix = std::u16string(table) + u'\t';
    // The keys are sorted, so lower_bound lands on the table's first entry if it has one. The tab
    // in the prefix keeps "news" from matching "news2". Just that first entry is tried.
    for (auto it = Items().lower_bound(prefix); it != Items().end(); ++it) {
        if (!it->first.starts_with(prefix)) {
            break;
        }
        const std::u16string name = value(std::u16string_view(it->first).substr(prefix.size()));
        if (!name.empty()) {
            return Filled(CStringTable::Get(kNamedRow), {it->second, name});
        }
        break;
    }
    return Filled(CStringTable::Get(kKeyedRow), {table, key});
}
