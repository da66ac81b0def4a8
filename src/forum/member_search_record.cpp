/*
 * Builds the select that finds board members by name, e-mail or both. The texts sit in the
 * record's own columns, so TextValue can read them back and escape them for the quotes of the
 * pattern. With both texts empty no condition is added and the select returns every member.
 */
#include "forum/member_search_record.h"

#include "data/sql_format.h"
#include "forum/forum_member_record.h"
#include "forum/statement_values.h"

namespace {

// A doubled percent sign stands for one literal "%", so the name "tom" gives name like '%tom%'
// here and name='tom' in the exact form.
constexpr std::u16string_view kFuzzyName = u"name like '%%%s%%'";
constexpr std::u16string_view kExactName = u"name='%s'";
constexpr std::u16string_view kFuzzyEmail = u"email like '%%%s%%'";
constexpr std::u16string_view kExactEmail = u"email='%s'";

}  // namespace

CMemberSearchRecord::CMemberSearchRecord(std::u16string_view name, std::u16string_view email,
                                         bool fuzzy)
    : fuzzy_(fuzzy) {
    SetName(name);
    SetEmail(email);
}

std::u16string CMemberSearchRecord::ColumnList() const {
    return {};
}

std::u16string CMemberSearchRecord::SelectSql() const {
    std::u16string sql =
        u"select " + std::u16string(CForumMemberRecord::kColumns) + u" from ibf_members";
    bool has_condition = false;
    if (!Name().empty()) {
        sql += u" where ";
        sql += SqlFormat(fuzzy_ ? kFuzzyName : kExactName, {forum_sql::TextValue(*this, u"name")});
        has_condition = true;
    }
    if (!Email().empty()) {
        // The e-mail condition opens the where clause itself when there was no name, and is joined
        // with "and" otherwise.
        sql += has_condition ? u" and " : u" where ";
        sql +=
            SqlFormat(fuzzy_ ? kFuzzyEmail : kExactEmail, {forum_sql::TextValue(*this, u"email")});
    }
    return sql;
}

std::u16string CMemberSearchRecord::UpdateSql() const {
    return {};
}

std::u16string CMemberSearchRecord::DeleteSql() const {
    return {};
}

std::u16string CMemberSearchRecord::InsertSql() const {
    return {};
}

std::u16string CMemberSearchRecord::TableName() const {
    return u"ibf_members";
}
