#pragma once

#include <string>
#include <string_view>

#include "data/record.h"

// One link to a befriended site shown by the bulletin board (ibf_leagues): a text link (type 0)
// shown by its title, or an image link (type 1) shown by the picture at logo.
class CFriendLinkRecord : public CRecord {
  public:
    static constexpr std::u16string_view kSelect =
        u"select id,title,link,logo,description,type,position,enable from ibf_leagues";

    explicit CFriendLinkRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;
};
