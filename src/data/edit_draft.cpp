/*
 * Turns an unsaved edit into settings-file text and back. Format stores the fixed fields under
 * plain names and each column value under a prefixed name; Parse demands every fixed field, then
 * rebuilds the two column maps from the prefixes. The two must agree on names and forms, so a
 * change in one needs its match in the other.
 */
#include "data/edit_draft.h"

#include <charconv>

#include "data/settings_file.h"
#include "data/utf.h"

namespace {

// The prefixes keep columns apart from the fixed fields and the two maps from each other: a column
// "site" is stored as "read:site" and never meets the field "site".
constexpr std::string_view kReadPrefix = "read:";
constexpr std::string_view kChangedPrefix = "changed:";

CSettingsFile::Value TextValue(std::u16string_view text) {
    CSettingsFile::Value value;
    value.kind = CSettingsFile::Kind::kText;
    value.bytes = ToUtf8(text);
    return value;
}

CSettingsFile::Value BytesValue(std::string bytes) {
    CSettingsFile::Value value;
    value.kind = CSettingsFile::Kind::kText;
    value.bytes = std::move(bytes);
    return value;
}

// The whole text must be one number in range: "12x" stops at the x and gives nothing, as do an
// empty text and a number too large for 64 bits.
std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::string CEditDraft::Format() const {
    CSettingsFile::Contents contents;
    auto& values = contents.values;
    values.emplace("site", TextValue(site));
    values.emplace("server", TextValue(server));
    values.emplace("database", TextValue(database));
    values.emplace("operator", TextValue(operator_name));
    values.emplace("editor", BytesValue(editor));
    std::string list;
    // Params 3 and 17 become "3,17". No params leave an empty text, which is stored all the same
    // because Parse requires the field.
    for (const std::int64_t param : params) {
        if (!list.empty()) {
            list += ',';
        }
        list += std::to_string(param);
    }
    values.emplace("params", BytesValue(list));
    values.emplace("table", TextValue(table));
    values.emplace("key", BytesValue(std::to_string(key)));
    values.emplace("item", TextValue(item));
    values.emplace("saved", TextValue(saved_at));
    for (const auto& [column, value] : as_read) {
        values.emplace(std::string(kReadPrefix) + ToUtf8(column), TextValue(value));
    }
    for (const auto& [column, value] : changed) {
        values.emplace(std::string(kChangedPrefix) + ToUtf8(column), TextValue(value));
    }
    return CSettingsFile::Format(contents);
}

std::optional<CEditDraft> CEditDraft::Parse(std::string_view text) {
    const CSettingsFile::Contents contents = CSettingsFile::Parse(text);
    // A draft cut short or damaged is no draft: nothing of it is offered.
    if (!contents.malformed.empty() || !contents.sections.empty()) {
        return std::nullopt;
    }
    const auto& values = contents.values;
    // The pointer tells a missing field from an empty one: an empty params text is found, while an
    // absent field or one of another kind gives null.
    const auto get = [&values](std::string_view name) -> const std::string* {
        const auto found = values.find(name);
        if (found == values.end() || found->second.kind != CSettingsFile::Kind::kText) {
            return nullptr;
        }
        return &found->second.bytes;
    };
    CEditDraft draft;
    for (const char* name : {"site", "server", "database", "operator", "editor", "params", "table",
                             "key", "item", "saved"}) {
        if (get(name) == nullptr) {
            return std::nullopt;
        }
    }
    draft.site = FromUtf8(*get("site"));
    draft.server = FromUtf8(*get("server"));
    draft.database = FromUtf8(*get("database"));
    draft.operator_name = FromUtf8(*get("operator"));
    draft.editor = *get("editor");
    draft.table = FromUtf8(*get("table"));
    draft.item = FromUtf8(*get("item"));
    draft.saved_at = FromUtf8(*get("saved"));
    const std::optional<std::int64_t> key = Number(*get("key"));
    if (!key || draft.editor.empty()) {
        return std::nullopt;
    }
    draft.key = *key;
    std::string_view list = *get("params");
    // With "3,17" the first pass takes 3 and leaves "17"; the second finds no comma, takes all
    // that is left and ends the list. One bad number refuses the whole draft.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::optional<std::int64_t> param = Number(list.substr(0, comma));
        if (!param) {
            return std::nullopt;
        }
        draft.params.push_back(*param);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    for (const auto& [name, value] : values) {
        if (value.kind != CSettingsFile::Kind::kText) {
            continue;
        }
        // A backward search from position 0 can match only at the very start of the name. Names
        // with neither prefix, the fixed fields among them, are passed over.
        if (name.rfind(kReadPrefix, 0) == 0) {
            draft.as_read.emplace(FromUtf8(name.substr(kReadPrefix.size())), FromUtf8(value.bytes));
        } else if (name.rfind(kChangedPrefix, 0) == 0) {
            draft.changed.emplace(FromUtf8(name.substr(kChangedPrefix.size())),
                                  FromUtf8(value.bytes));
        }
    }
    return draft;
}

// Counts UTF-16 units, so a character stored as a surrogate pair counts twice, and a field changed
// to empty adds nothing.
std::size_t CEditDraft::ChangedLength() const {
    std::size_t length = 0;
    for (const auto& [column, value] : changed) {
        length += value.size();
    }
    return length;
}

bool CEditDraft::SameOwner(const CEditDraft& other) const {
    return site == other.site && server == other.server && database == other.database &&
           operator_name == other.operator_name;
}
