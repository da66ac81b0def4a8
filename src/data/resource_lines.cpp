/*
 * Cuts the text into views by moving start_ forward; nothing is copied, so the text must outlive
 * the lines.
 */
#include "data/resource_lines.h"

bool CResourceLines::Next(std::string_view& line) {
    while (start_ < text_.size()) {
        std::size_t end = text_.find('\n', start_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(start_, end - start_);
        // After a last line without '\n' this is size + 1, which ends the loop.
        start_ = end + 1;
        // A file saved with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.front() != '#') {
            return true;
        }
    }
    return false;
}
