#pragma once

#include <cstddef>
#include <string_view>

// Walks the lines of a resource text (strings, field labels, the menu) that hold something: LF or
// CRLF line ends read the same, blank lines and lines starting with '#' are passed over.
class CResourceLines {
  public:
    explicit CResourceLines(std::string_view text) : text_(text) {}

    // The next line that holds something, without its line end; false at the end of the text.
    bool Next(std::string_view& line);

  private:
    std::string_view text_;
    std::size_t start_ = 0;
};
