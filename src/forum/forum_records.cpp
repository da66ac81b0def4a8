#include "forum/forum_records.h"

#include <cstdint>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"

bool LoadAnnouncements(CRecordList<CAnnouncementRecord>& list) {
    return CDbSession::Current().LoadRecordList(CAnnouncementRecord().SelectSql(), list);
}

bool LoadActiveAnnouncements(CRecordList<CAnnouncementRecord>& list, int active) {
    const std::u16string statement =
        std::u16string(CAnnouncementRecord::kSelectPrefix) +
        SqlFormat(u" where announce_active=%d", {std::int64_t{active}}) +
        std::u16string(CAnnouncementRecord::kOrder);
    return CDbSession::Current().LoadRecordList(statement, list);
}

bool SearchMembers(CRecordList<CForumMemberRecord>& list, const CMemberSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool SearchTopicsByDate(CRecordList<CForumTopicRecord>& list, const CTopicDateSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool LoadFriendLinks(CRecordList<CFriendLinkRecord>& list, int type) {
    const std::u16string statement = std::u16string(CFriendLinkRecord::kSelect) +
                                     SqlFormat(u" where type=%d", {std::int64_t{type}});
    return CDbSession::Current().LoadRecordList(statement, list);
}
