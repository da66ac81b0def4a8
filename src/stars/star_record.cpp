/*
 * Builds the SQL text for rows of the star table from the values a CStarRecord holds, and loads
 * the whole table into a list. Update, delete and template insert fill fixed texts through
 * SqlFormat, while the ordinary insert is put together by a loop over kColumns. Text values pass
 * through SqlEscape before they land between single quotes.
 */
#include "stars/star_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kSelect =
    u"select `id`,`starno`,`name`,`sex`,`birthday`,`clime`,`address`,`postalcode`,`telephone`,"
    u"`likes`,`nickname`,`wyear`,`oicq`,`icq`,`msn`,`email`,`hyear`,`disc`,`song`,`hlike`,"
    u"`allure`,`leave`,`photo`,`regtime`,`publish`,`content` from star";
// The placeholders are filled by position, so this order and the argument list in UpdateSql must
// change together: 24 columns, then the id. regtime is left out, so an update keeps the
// registration time.
constexpr std::u16string_view kUpdate =
    u"update star set `starno`='%s',`name`='%s',`sex`='%s',`birthday`='%s',`clime`='%s',"
    u"`address`='%s',`postalcode`='%s',`telephone`='%s',`likes`='%s',`nickname`='%s',"
    u"`wyear`=%d,`oicq`='%s',`icq`='%s',`msn`='%s',`email`='%s',`hyear`='%s',`disc`='%s',"
    u"`song`='%s',`hlike`='%s',`allure`='%s',`leave`='%s',`photo`='%s',`publish`='%s',"
    u"`content`='%s' where `id`=%d";
constexpr std::u16string_view kDelete = u"delete from star where `id`=%d";
constexpr std::u16string_view kTemplateInsert =
    u"insert into star(`id`,`starno`,`name`,`publish`,`content`) values(%d, '%s','%s','%s','%s')";

}  // namespace

CStarRecord::CStarRecord(int id) {
    SetInt(u"id", id);
    // A new record starts unpublished until a lookup or SetPublish says otherwise.
    SetString(u"publish", u"N");
}

std::u16string CStarRecord::ColumnList() const {
    std::u16string list = u"id,";
    for (const std::u16string_view column : kColumns) {
        list += column;
        list += u',';
    }
    // The list keeps its trailing comma: "id,starno,...,content,".
    return list;
}

std::u16string CStarRecord::TableName() const {
    return u"star";
}

std::u16string CStarRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where `id`=");
}

std::u16string CStarRecord::UpdateSql() const {
    return SqlFormat(kUpdate,
                     {SqlEscape(StarNo()),        SqlEscape(Name()),      SqlEscape(Sex()),
                      SqlEscape(Birthday()),      SqlEscape(Clime()),     SqlEscape(Address()),
                      SqlEscape(PostalCode()),    SqlEscape(Telephone()), SqlEscape(Likes()),
                      SqlEscape(Nickname()),      std::int64_t{WYear()},  SqlEscape(Oicq()),
                      SqlEscape(Icq()),           SqlEscape(Msn()),       SqlEscape(Email()),
                      SqlEscape(HYear()),         SqlEscape(Disc()),      SqlEscape(Song()),
                      SqlEscape(HLike()),         SqlEscape(Allure()),    SqlEscape(Leave()),
                      SqlEscape(Photo()),         SqlEscape(Publish()),   SqlEscape(Content()),
                      std::int64_t{GetInt(u"id")}});
}

std::u16string CStarRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

std::u16string CStarRecord::InsertSql() const {
    std::u16string names;
    std::u16string values;
    for (const std::u16string_view column : kColumns) {
        // Both lists grow in step, so testing names alone places the commas in values too.
        if (!names.empty()) {
            names += u',';
            values += u',';
        }
        names += u'`';
        names += column;
        names += u'`';
        // The time comes from the server's clock, unquoted because it is a call; a regtime held in
        // the record is not used.
        if (column == u"regtime") {
            values += u"Now()";
        } else if (column == u"wyear") {
            values += u'\'' + IntToText(WYear()) + u'\'';
        } else {
            values += u'\'' + SqlEscape(GetString(column)) + u'\'';
        }
    }
    return u"insert into star(" + names + u") values(" + values + u")";
}

std::u16string CStarRecord::TemplateInsertSql() const {
    // The id is the constant, whatever id this record has. Columns not named here are left to the
    // table's defaults.
    return SqlFormat(kTemplateInsert,
                     {std::int64_t{kTemplateId}, SqlEscape(StarNo()), SqlEscape(Name()),
                      std::u16string(u"N"), SqlEscape(Content())});
}

bool LoadStars(CRecordList<CStarRecord>& list) {
    // The record made here has id 0 and serves only to supply the select statement.
    return CDbSession::Current().LoadRecordList(CStarRecord().SelectSql(), list);
}
