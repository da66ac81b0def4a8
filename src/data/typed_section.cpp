/*
 * Picks the content for one kind out of a sectioned text, given directly or fetched by number.
 */
#include "data/typed_section.h"

#include "data/string_table.h"
#include "data/text_split.h"
#include "data/utf.h"

std::u16string SectionForType(std::u16string_view text, int kind) {
    // The "~" keeps kind 1 from matching a section of kind 10.
    const std::u16string prefix = IntToText(kind) + u"~";
    for (const std::u16string& section : SplitText(text, u"\r")) {
        if (section.starts_with(prefix)) {
            return section.substr(prefix.size());
        }
    }
    return {};
}

std::u16string SectionForType(int resource, int kind) {
    return SectionForType(CStringTable::Get(resource), kind);
}
