/*
 * Cuts a text into its non-empty pieces with one forward scan.
 */
#include "data/text_split.h"

std::vector<std::u16string> SplitText(std::u16string_view text, std::u16string_view separator) {
    std::vector<std::u16string> pieces;
    // An empty separator would never move start forward, and the loop below would not end.
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.emplace_back(text);
        }
        return pieces;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t found = text.find(separator, start);
        if (found == std::u16string_view::npos) {
            found = text.size();
        }
        if (found > start) {
            pieces.emplace_back(text.substr(start, found - start));
        }
        // For "a,,b" split at ",", start goes 0, 2, 3, 5.
        start = found + separator.size();
    }
    return pieces;
}
