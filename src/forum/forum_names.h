#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/session_prefetch.h"

// The names of the bulletin board's forums (ibf_forums), so that an announcement's forums
// (announce_forum: "*" or forum ids joined by ",") can be shown by name.

using ForumNames = std::map<int, std::u16string>;

// Every forum's name by its id, on the session's current connection, read once per session (the
// board's forums are made and renamed on the site, seldom); nothing when they cannot be read (a
// board without the table, a lost link), and then they are tried again next time.
std::optional<ForumNames> LoadForumNames();
// The names read ahead at log-in (CSessionPrefetch).
CSessionPrefetch::Read ReadForumNamesAhead();

// The shown text of a stored announce_forum value: every_forum for "*"; otherwise each piece
// that is a known forum's id becomes its name, the pieces joined by "、". Pieces that name no
// known forum are shown as stored; with no names known the stored text is shown as it is.
std::u16string AnnouncementForumLabel(std::u16string_view stored, const ForumNames& names,
                                      std::u16string_view every_forum);
