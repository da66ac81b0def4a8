/*
 * Parses tab-separated text into a map ordered by value, asking the source for that text at the
 * first lookup and not at construction.
 */
#include "data/lookup_list.h"

#include <limits>
#include <utility>

#include "data/string_table.h"
#include "data/text_split.h"
#include "data/utf.h"

namespace {

constexpr int kLanguageListResource = 216;
constexpr int kArticleKindListResource = 215;

}  // namespace

CLookupList::CLookupList(int resource)
    : source_([resource] { return CStringTable::Get(resource); }) {}

CLookupList::CLookupList(Source source) : source_(std::move(source)) {}

CLookupList::Entries CLookupList::Parse(std::u16string_view text) {
    Entries entries;
    for (const std::u16string& pair : SplitText(text, u"\t\t")) {
        const std::vector<std::u16string> pieces = SplitText(pair, u"\t");
        if (pieces.empty()) {
            continue;
        }
        const int value = ParseLeadingIntClamped(pieces[0]);
        // Plain assignment lets a later duplicate win: "1\tA\t\t1\tB" ends with 1 as B.
        entries[value] = pieces.size() > 1 ? pieces[1] : std::u16string();
    }
    return entries;
}

const CLookupList::Entries& CLookupList::Items() {
    // An empty result is not remembered as loaded, so the next call asks the source again. Once
    // filled, the map is not changed here any more.
    if (entries_.empty() && source_) {
        entries_ = Parse(source_());
    }
    return entries_;
}

std::u16string CLookupList::LookupLabel(int value) {
    const Entries& entries = Items();
    const auto found = entries.find(value);
    return found == entries.end() ? std::u16string() : found->second;
}

CLookupList& LanguageList() {
    // Built at the first call and shared by its callers, so the parsing is done once for them
    // together.
    static CLookupList list(kLanguageListResource);
    return list;
}

CLookupList& ArticleKindList() {
    static CLookupList list(kArticleKindListResource);
    return list;
}
