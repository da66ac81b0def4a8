#pragma once

#include <functional>

#include <string>
#include <string_view>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "votes" table: a poll. The server stamps starttime when the poll is
// created; an update writes it back exactly as loaded.
class CPollRecord : public CRecord {
  public:
    static constexpr int kMultipleChoiceBit = 0x1;
    static constexpr int kAnonymousBit = 0x4;

    explicit CPollRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string StartTime() const { return GetString(u"starttime"); }
    void SetStartTime(std::u16string_view text) { SetString(u"starttime", text); }

    // Bits of "flag"; the setters leave every other bit as it is.
    bool IsMultipleChoice() const { return (GetInt(u"flag") & kMultipleChoiceBit) != 0; }
    void SetMultipleChoice(bool on) { SetFlagBit(kMultipleChoiceBit, on); }
    bool AllowsAnonymous() const { return (GetInt(u"flag") & kAnonymousBit) != 0; }
    void SetAnonymous(bool on) { SetFlagBit(kAnonymousBit, on); }

    // "enable" is a one-byte flag: only its low 8 bits count.
    bool IsEnabled() const { return (GetInt(u"enable") & 0xFF) != 0; }
    void SetEnabled(bool on) { SetInt(u"enable", on ? 1 : 0); }

  private:
    void SetFlagBit(int bit, bool on);
};

// Every poll in the server's order; appended.
bool LoadPolls(CRecordList<CPollRecord>& list);
