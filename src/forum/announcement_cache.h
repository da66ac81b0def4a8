#pragma once

#include <string>
#include <string_view>

#include "forum/announcement_record.h"

// The bulletin board shows its announcements from one entry of its cache table: an array in PHP's
// serialization format, rebuilt from the published announcements only when the operator asks.

// The cs_key of the entry.
inline constexpr std::u16string_view kAnnouncementCacheKey = u"announcements";

// One entry of the array for a loaded announcement: its id as the index and an array of eight
// strings (id, title, start, end, forums, views, member id and member name) as the value. String
// lengths are UTF-8 byte counts, the encoding in which the text reaches the database.
std::u16string SerializeAnnouncement(const CAnnouncementRecord& record);

// Rewrites the entry from the published announcements, latest end date first, keeping the
// entry's cs_extra. False when the announcements cannot be read or the save fails; the previous
// entry then stays as it was.
bool RebuildAnnouncementCache();
