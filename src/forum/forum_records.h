#pragma once

#include <functional>

#include "data/record_list.h"
#include "forum/announcement_record.h"
#include "forum/cache_store_record.h"
#include "forum/forum_member_record.h"
#include "forum/forum_topic_record.h"
#include "forum/friend_link_record.h"
#include "forum/member_search_record.h"
#include "forum/topic_date_search_record.h"

// The list loads of the forum views, on the session's current connection. Each appends the rows
// in the order the server returns them and reports whether the statement succeeded (also when no
// row matched); on failure nothing is appended.

// Every announcement, latest end date first.
bool LoadAnnouncements(CRecordList<CAnnouncementRecord>& list);
// The announcements whose announce_active equals active, latest end date first.
bool LoadActiveAnnouncements(CRecordList<CAnnouncementRecord>& list, int active);
// The select of every announcement, or of those whose announce_active is active.
std::u16string AnnouncementListSql(bool only_active, int active);
// The members that the query finds.
bool SearchMembers(CRecordList<CForumMemberRecord>& list, const CMemberSearchRecord& query);
// The topics opened within the query's range.
bool SearchTopicsByDate(CRecordList<CForumTopicRecord>& list, const CTopicDateSearchRecord& query);
// The friend links of one type: 0 text links, 1 image links.
bool LoadFriendLinks(CRecordList<CFriendLinkRecord>& list, int type);
// The select of the links of one type.
std::u16string FriendLinkListSql(int type);
