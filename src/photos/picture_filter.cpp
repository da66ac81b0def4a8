/*
 * Converts a "|"-separated file-type filter into file dialog entries. FileDialogFilters cuts the
 * text into pieces and reads them in pairs, and PatternList rewrites each pair's patterns with
 * blanks between them.
 */
#include "photos/picture_filter.h"

namespace {

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The patterns separated by blanks, as file dialogs list them.
std::u16string PatternList(std::u16string_view patterns) {
    std::u16string list;
    std::size_t start = 0;
    // The "<=" lets an empty last piece be seen; after it start is size + 1 and the loop ends.
    // "*.jpg; *.*" gives "*.jpg *".
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = patterns.size();
        }
        std::u16string_view pattern = Trimmed(patterns.substr(start, end - start));
        if (pattern == u"*.*") {
            pattern = u"*";
        }
        if (!pattern.empty()) {
            if (!list.empty()) {
                list += u' ';
            }
            list += pattern;
        }
        start = end + 1;
    }
    return list;
}

}  // namespace

std::vector<std::u16string> FileDialogFilters(std::u16string_view resource) {
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    while (start <= resource.size()) {
        std::size_t end = resource.find(u'|', start);
        if (end == std::u16string_view::npos) {
            end = resource.size();
        }
        pieces.push_back(resource.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::u16string> filters;
    // A last piece without a partner is ignored.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        std::u16string_view description = Trimmed(pieces[i]);
        if (description.empty()) {
            break;
        }
        const std::u16string patterns = PatternList(pieces[i + 1]);
        // A pair without patterns is skipped, while an empty description ends the whole list.
        if (patterns.empty()) {
            continue;
        }
        if (description.back() == u')') {
            const std::size_t open = description.rfind(u'(');
            // "Images (*.jpg)" is cut to "Images". A description that begins with its last bracket
            // is kept whole, since cutting would leave nothing.
            if (open != std::u16string_view::npos && open > 0) {
                description = Trimmed(description.substr(0, open));
            }
        }
        filters.push_back(std::u16string(description) + u" (" + patterns + u")");
    }
    return filters;
}
