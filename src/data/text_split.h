#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits text at every occurrence of separator, searching left to right and resuming right after
// each occurrence. The pieces are the texts before, between and after the occurrences, untrimmed;
// empty pieces are dropped, so leading, trailing and doubled separators give nothing. An empty
// text gives no pieces, a text without the separator gives itself. The separator may be longer
// than one character; an empty separator splits nothing.
std::vector<std::u16string> SplitText(std::u16string_view text, std::u16string_view separator);
