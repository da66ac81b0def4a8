#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

// A search over the bulletin board's members: its select finds the members whose name and e-mail
// match the two fields (an empty field is no condition), either containing the text (fuzzy, the
// default) or equal to it. The rows are CForumMemberRecord. It writes nothing: every statement but
// the select is empty.
class CMemberSearchRecord : public CRecord {
  public:
    CMemberSearchRecord() = default;
    CMemberSearchRecord(std::u16string_view name, std::u16string_view email, bool fuzzy = true);

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view name) { SetString(u"name", name); }
    std::u16string Email() const { return GetString(u"email"); }
    void SetEmail(std::u16string_view email) { SetString(u"email", email); }
    bool IsFuzzy() const { return fuzzy_; }
    void SetFuzzy(bool fuzzy) { fuzzy_ = fuzzy; }

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

  private:
    // Not a column: how the fields are compared.
    bool fuzzy_ = true;
};
