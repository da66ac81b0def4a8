#pragma once

#include <string>
#include <string_view>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "votesubitems" table: an option of a poll. votenum is counted by the site
// and written back as loaded (0 for a new option).
class CPollOptionRecord : public CRecord {
  public:
    explicit CPollOptionRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
};

// The options of one poll in the server's order; appended.
bool LoadPollOptions(CRecordList<CPollOptionRecord>& list, int vote_id);
// The select of those options.
std::u16string PollOptionsSql(int vote_id);
