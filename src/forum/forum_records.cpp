#include "forum/forum_records.h"

#include <cstdint>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"

bool LoadAnnouncements(CRecordList<CAnnouncementRecord>& list) {
    return ForEachAnnouncement(false, 0,
                               [&list](const CAnnouncementRecord& row) { list.push_back(row); });
}

bool LoadActiveAnnouncements(CRecordList<CAnnouncementRecord>& list, int active) {
    return ForEachAnnouncement(true, active,
                               [&list](const CAnnouncementRecord& row) { list.push_back(row); });
}

bool ForEachAnnouncement(bool only_active, int active,
                         const std::function<void(const CAnnouncementRecord&)>& visit) {
    const std::u16string statement =
        only_active ? std::u16string(CAnnouncementRecord::kSelectPrefix) +
                          SqlFormat(u" where announce_active=%d", {std::int64_t{active}}) +
                          std::u16string(CAnnouncementRecord::kOrder)
                    : CAnnouncementRecord().SelectSql();
    return CDbSession::Current().ForEachRecord<CAnnouncementRecord>(statement, visit);
}

bool SearchMembers(CRecordList<CForumMemberRecord>& list, const CMemberSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool SearchTopicsByDate(CRecordList<CForumTopicRecord>& list, const CTopicDateSearchRecord& query) {
    return CDbSession::Current().LoadRecordList(query.SelectSql(), list);
}

bool LoadFriendLinks(CRecordList<CFriendLinkRecord>& list, int type) {
    return ForEachFriendLink(type, [&list](const CFriendLinkRecord& row) { list.push_back(row); });
}

bool ForEachFriendLink(int type, const std::function<void(const CFriendLinkRecord&)>& visit) {
    const std::u16string statement = std::u16string(CFriendLinkRecord::kSelect) +
                                     SqlFormat(u" where type=%d", {std::int64_t{type}});
    return CDbSession::Current().ForEachRecord<CFriendLinkRecord>(statement, visit);
}
