/*
 * Translates between the stored forum list and the editor's item values; "3,*" gives 3 and 0, and
 * those give "3,*" again.
 */
#include "forum/announcement_forums.h"

#include "data/text_split.h"
#include "data/utf.h"

std::vector<int> AnnouncementForumValues(std::u16string_view text) {
    std::vector<int> values;
    for (const std::u16string& piece : SplitText(text, u",")) {
        // A stored "0" also gives 0 and is therefore written back as "*".
        values.push_back(piece == u"*" ? 0 : static_cast<int>(ParseLeadingInt(piece)));
    }
    return values;
}

std::u16string AnnouncementForumText(const std::vector<int>& values) {
    std::u16string text;
    for (const int value : values) {
        text += value == 0 ? std::u16string(u"*") : IntToText(value);
        text += u',';
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}
