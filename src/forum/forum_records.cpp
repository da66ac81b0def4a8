/*
 * Pairs each list load with the select it needs and runs it on the session's current connection.
 * The announcement and friend link selects are also available as plain text, so a view can stream
 * the rows itself with the same statement. The two searches take their select from the query
 * record.
 */
#include "forum/forum_records.h"

#include <cstdint>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"

bool LoadAnnouncements(CRecordList<CAnnouncementRecord>& list) {
    // The second argument is ignored when only_active is false, so the 0 filters nothing.
    return CDbSession::Current().LoadRecordList(AnnouncementListSql(false, 0), list);
}

bool LoadActiveAnnouncements(CRecordList<CAnnouncementRecord>& list, int active) {
    return CDbSession::Current().LoadRecordList(AnnouncementListSql(true, active), list);
}

std::u16string AnnouncementListSql(bool only_active, int active) {
    // The condition has to stand between the select prefix and the order clause, hence the three
    // parts. The unfiltered case uses the select of a default-constructed record.
    return only_active ? std::u16string(CAnnouncementRecord::kSelectPrefix) +
                             SqlFormat(u" where announce_active=%d", {std::int64_t{active}}) +
                             std::u16string(CAnnouncementRecord::kOrder)
                       : CAnnouncementRecord().SelectSql();
}

bool SearchMembers(CRecordList<CForumMemberRecord>& list, const CMemberSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool SearchTopicsByDate(CRecordList<CForumTopicRecord>& list, const CTopicDateSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool LoadFriendLinks(CRecordList<CFriendLinkRecord>& list, int type) {
    return CDbSession::Current().LoadRecordList(FriendLinkListSql(type), list);
}

std::u16string FriendLinkListSql(int type) {
    // No order is requested, so the links come in whatever order the server returns them.
    return std::u16string(CFriendLinkRecord::kSelect) +
           SqlFormat(u" where type=%d", {std::int64_t{type}});
}
