/*
 * Turns the forum ids stored with an announcement into names a reader can recognise. The
 * id-to-name map comes from ibf_forums and is kept in one session memo, filled either on demand by
 * LoadForumNames or ahead of need by the function that ReadForumNamesAhead returns.
 * AnnouncementForumLabel touches neither the memo nor the database: its caller passes the map in.
 */
#include "forum/forum_names.h"

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/record_list.h"
#include "data/session_memo.h"

namespace {

constexpr std::u16string_view kForumNamesSql = u"select id,name from ibf_forums order by id";
constexpr std::u16string_view kSeparator = u"、";

// The forum id a piece of announce_forum names: plain decimal digits, nothing else.
std::optional<int> ForumId(std::u16string_view piece) {
    // Nine digits at most keep id at 999999999 or less, which fits a 32-bit int, so the sum below
    // cannot overflow.
    if (piece.empty() || piece.size() > 9) {
        return std::nullopt;
    }
    int id = 0;
    for (const char16_t c : piece) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        id = id * 10 + (c - u'0');
    }
    return id;
}

CSessionMemo<ForumNames>& Kept() {
    static CSessionMemo<ForumNames> kept;
    return kept;
}

std::optional<ForumNames> ReadForumNames(CDbConnection& link) {
    CRecordList<CRecord> rows;
    // A failed load gives no value, which callers can tell apart from the empty map of a load
    // without rows.
    if (!link.LoadRecordList(kForumNamesSql, rows)) {
        return std::nullopt;
    }
    ForumNames names;
    for (const CRecord& row : rows) {
        names.emplace(row.GetInt(u"id"), row.GetString(u"name"));
    }
    return names;
}

}  // namespace

std::optional<ForumNames> LoadForumNames() {
    return Kept().Load([] { return ReadForumNames(CDbSession::Current()); });
}

CSessionPrefetch::Read ReadForumNamesAhead() {
    Kept().Expect();
    // The generation is captured now, not when the returned function runs on its link. A null link
    // still delivers, with no value.
    return [generation = SessionMemoGeneration()](CDbConnection* link) {
        Kept().Deliver(generation, link != nullptr ? ReadForumNames(*link) : std::nullopt);
    };
}

std::u16string AnnouncementForumLabel(std::u16string_view stored, const ForumNames& names,
                                      std::u16string_view every_forum) {
    if (stored == u"*") {
        return std::u16string(every_forum);
    }
    if (names.empty()) {
        return std::u16string(stored);
    }
    std::u16string shown;
    std::size_t start = 0;
    // After a trailing comma start equals the size, and the empty last piece is skipped. With 3
    // named A and 7 unknown, "3,,7," becomes "A、7".
    while (start <= stored.size()) {
        std::size_t end = stored.find(u',', start);
        if (end == std::u16string_view::npos) {
            end = stored.size();
        }
        const std::u16string_view piece = stored.substr(start, end - start);
        if (!piece.empty()) {
            const std::optional<int> id = ForumId(piece);
            const auto found = id ? names.find(*id) : names.end();
            if (!shown.empty()) {
                shown += kSeparator;
            }
            if (found != names.end()) {
                shown += found->second;
            } else if (piece == u"*") {
                shown += every_forum;
            } else {
                shown += piece;
            }
        }
        start = end + 1;
    }
    return shown;
}
