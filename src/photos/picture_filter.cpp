/*
 * Both functions read a filter text of the form "description|patterns|description|patterns", with
 * ";" between patterns. One tests a file name against the first filter's patterns, and the other
 * turns the pairs into Qt dialog filters. They share the trimming of blanks, and neither changes
 * its input.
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
    // The "<=" lets the last piece run; "a;b" has pieces at 0 and 2, then start becomes 4 and the
    // loop ends.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = patterns.size();
        }
        std::u16string_view pattern = Trimmed(patterns.substr(start, end - start));
        // Read as a wildcard, "*.*" would leave out names without a dot.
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

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// A pattern of the filters' kind: "*" followed by a literal ending ("*.jpg"), or a literal name.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    const bool any_start = !pattern.empty() && pattern.front() == u'*';
    if (any_start) {
        pattern.remove_prefix(1);
    }
    // A star anywhere but in front never matches. "*.jpg" becomes ".jpg" and is compared with the
    // last four characters of "A.JPG", ignoring ASCII case.
    if (pattern.find(u'*') != std::u16string_view::npos || pattern.size() > name.size() ||
        (!any_start && pattern.size() != name.size())) {
        return false;
    }
    const std::u16string_view ending = name.substr(name.size() - pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiLower(pattern[i]) != AsciiLower(ending[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsPictureFileName(std::u16string_view resource, std::u16string_view name) {
    const std::size_t first = resource.find(u'|');
    if (first == std::u16string_view::npos) {
        return false;
    }
    std::u16string_view patterns = resource.substr(first + 1);
    // Without a second "|" find gives npos, and substr then keeps the whole rest.
    patterns = patterns.substr(0, patterns.find(u'|'));
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = patterns.size();
        }
        const std::u16string_view pattern = Trimmed(patterns.substr(start, end - start));
        // Catch-all patterns are skipped, as they would make every file a picture.
        if (!pattern.empty() && pattern != u"*" && pattern != u"*.*" && Matches(pattern, name)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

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
    // Pieces are taken in pairs, so a single one left over at the end is ignored.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        std::u16string_view description = Trimmed(pieces[i]);
        // An empty description ends the list: "A|*.jpg||" gives one filter.
        if (description.empty()) {
            break;
        }
        const std::u16string patterns = PatternList(pieces[i + 1]);
        if (patterns.empty()) {
            continue;
        }
        // A closing bracketed part is replaced by the real patterns: "Pictures (*.jpg)" with
        // "*.jpg;*.bmp" becomes "Pictures (*.jpg *.bmp)". A description that is nothing but
        // brackets is kept, so it never becomes empty.
        if (description.back() == u')') {
            const std::size_t open = description.rfind(u'(');
            if (open != std::u16string_view::npos && open > 0) {
                description = Trimmed(description.substr(0, open));
            }
        }
        filters.push_back(std::u16string(description) + u" (" + patterns + u")");
    }
    return filters;
}
