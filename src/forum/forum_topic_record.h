#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/record.h"

// One topic of the bulletin board (ibf_topics), read only: its update, delete and insert
// statements are empty, so the record operations refuse them. The key tid is a 64-bit column.
class CForumTopicRecord : public CRecord {
  public:
    static constexpr std::u16string_view kColumns =
        u"tid,title,description,state,posts,starter_id,start_date,last_poster_id,last_post,icon_"
        u"id,starter_name,last_poster_name,poll_state,last_vote,views,forum_id,approved,author_"
        u"mode,pinned,ann,kernel,moved_to,total_votes,topic_hasattach,topic_firstpost,topic_"
        u"queuedposts";

    explicit CForumTopicRecord(std::int64_t tid = 0);

    // The topic id as the rest of the program uses it: the low 32 bits of tid, signed.
    int Tid() const;
    std::u16string Title() const { return GetString(u"title"); }
    std::u16string StarterName() const { return GetString(u"starter_name"); }
    // Unix time the topic was opened.
    int StartDate() const { return GetInt(u"start_date"); }

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string KeyColumn() const override;
    std::u16string TableName() const override;
};
