#include "forum/announcement_cache.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record_list.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "forum/cache_store_record.h"
#include "forum/forum_records.h"

namespace {

constexpr std::u16string_view kArrayStart = u"a:%d:{";
constexpr std::u16string_view kArrayEnd = u"}";
constexpr std::u16string_view kEntry = u"i:%d;a:%d:{%s}";
constexpr std::u16string_view kString = u"s:%d:\"%s\";";

struct CachedColumn {
    std::u16string_view key;
    std::u16string_view column;
};

// The pairs of one entry, in the order the board expects them.
constexpr CachedColumn kCachedColumns[] = {
    {u"announce_id", u"announce_id"},       {u"announce_title", u"announce_title"},
    {u"announce_start", u"announce_start"}, {u"announce_end", u"announce_end"},
    {u"announce_forum", u"announce_forum"}, {u"announce_views", u"announce_views"},
    {u"member_id", u"announce_member_id"},  {u"member_name", u"name"},
};

// A PHP string: its length in UTF-8 bytes, then the text unchanged between double quotes.
std::u16string SerializedString(std::u16string_view text) {
    const std::size_t bytes = EncodeUtf8(text.data(), text.size(), nullptr, 0);
    return SqlFormat(kString, {static_cast<std::int64_t>(bytes), std::u16string(text)});
}

}  // namespace

std::u16string SerializeAnnouncement(const CAnnouncementRecord& record) {
    std::u16string pairs;
    for (const CachedColumn& cached : kCachedColumns) {
        pairs += SerializedString(cached.key);
        pairs += SerializedString(record.GetString(cached.column));
    }
    return SqlFormat(kEntry, {std::int64_t{record.GetInt(u"announce_id")},
                              static_cast<std::int64_t>(std::size(kCachedColumns)), pairs});
}

bool RebuildAnnouncementCache() {
    CCacheStoreRecord entry(kAnnouncementCacheKey);
    // Brings cs_extra and cs_array of the existing entry, which the save carries over.
    if (!CDbSession::Current().LoadRecord(entry)) {
        // No entry yet: the new one holds a serialized array, and the board unserializes an
        // entry only when cs_array says so.
        entry.SetInt(u"cs_array", 1);
    }

    CRecordList<CAnnouncementRecord> published;
    if (!LoadActiveAnnouncements(published, 1)) {
        // Writing an empty array now would hide every announcement from the board.
        return false;
    }
    std::u16string value = SqlFormat(kArrayStart, {static_cast<std::int64_t>(published.size())});
    for (const CAnnouncementRecord& announcement : published) {
        value += SerializeAnnouncement(announcement);
    }
    value += kArrayEnd;
    entry.SetString(u"cs_value", value);
    // The lengths were taken from the plain text; the statement escapes the whole value.
    return CDbSession::Current().UpdateRecord(entry);
}
