#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an open editor holds that is not saved yet, as it is kept on disk so that it outlives the
// console: which editor showed which row, the operator's values of the fields he changed, and the
// row as the editor had read it, so that a save after a restore is still checked against what
// the operator saw. A secret column (a password) is never part of it.
struct CEditDraft {
    using Values = std::map<std::u16string, std::u16string, std::less<>>;

    // Whose draft it is: a draft is offered back only to the same administrator on the same site.
    std::u16string site;
    std::u16string server;
    std::u16string database;
    std::u16string operator_name;

    // The editor's kind, and what it was opened with besides the key (an article kind, a parent).
    std::string editor;
    std::vector<std::int64_t> params;
    std::u16string table;
    // 0: a new row.
    std::int64_t key = 0;
    // How the item is named in the list of drafts (the editor's caption and the item's title).
    std::u16string item;
    // When it was written: UTC, "yyyy-mm-dd hh:mm:ss".
    std::u16string saved_at;
    Values as_read;
    Values changed;

    // The file's text; Parse gives nothing for a text that is not a whole draft.
    std::string Format() const;
    static std::optional<CEditDraft> Parse(std::string_view text);
    // The characters of the changed values, for "how much was changed".
    std::size_t ChangedLength() const;
    bool SameOwner(const CEditDraft& other) const;
};
