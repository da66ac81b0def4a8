#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/session_prefetch.h"

// The recent news keywords that the news and schedule editors offer in their drop-downs. They are
// read once per session; a keyword saved since then is added, so the list still offers it.
class CRecentKeywords {
  public:
    // Empty when the list cannot be read (tried again next time).
    static std::vector<std::u16string> List();
    // A keyword an editor saved: added to the front of the kept list when it is not in it.
    static void NoteSaved(std::u16string_view keyword);
    // The list read ahead at log-in (CSessionPrefetch).
    static CSessionPrefetch::Read ReadAhead();
};
