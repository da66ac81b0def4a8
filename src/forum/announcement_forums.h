#pragma once

#include <string>
#include <string_view>
#include <vector>

// The forums that show an announcement (announce_forum): "*" for every forum, otherwise forum ids
// joined by ",". The editor offers them as list entries whose item value is the forum id, 0
// standing for every forum.

// The values named by the stored text, in order: "*" gives 0, any other piece its decimal value.
// Empty pieces are skipped, so the empty text names nothing.
std::vector<int> AnnouncementForumValues(std::u16string_view text);

// The stored text of the selected entries' values, in list order: each value followed by ",",
// the final "," removed, 0 written as "*". No selection gives the empty text.
std::u16string AnnouncementForumText(const std::vector<int>& values);
