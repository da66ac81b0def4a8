#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

// One announcement of the bulletin board (ibf_announcements). Its select also brings the poster's
// member name from ibf_members as the read-only column "name", empty when the member is gone.
// Dates are unix times, 0 meaning none.
class CAnnouncementRecord : public CRecord {
  public:
    // The select up to and including the join, before any condition or ordering.
    static constexpr std::u16string_view kSelectPrefix =
        u"select "
        u"announce_id,announce_title,announce_post,announce_forum,announce_member_id,announce_"
        u"html_enabled,announce_views,announce_start,announce_end,m.name,announce_active from "
        u"ibf_announcements a LEFT JOIN ibf_members m on (a.announce_member_id=m.id)";
    // Latest end date first.
    static constexpr std::u16string_view kOrder = u" ORDER BY announce_end DESC";

    explicit CAnnouncementRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string KeyColumn() const override;
    std::u16string TableName() const override;
};
