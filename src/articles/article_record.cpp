/*
 * Builds the SQL text for rows of the article table and loads lists of them. One select text
 * serves both the keyed read of a single record and the list query, while insert and update are
 * patterns whose placeholders SqlFormat fills by position. The argument lists must therefore stay
 * in the order of their pattern, and text values pass through SqlEscape because they land between
 * quotes.
 */
#include "articles/article_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kSelect =
    u"select id,type,name,email,title,extra,posttime,publish,new,viewnum,content from article";
constexpr std::u16string_view kInsertWithTime =
    u"insert into article(type,name,email,title,extra,posttime,publish,new,viewnum,content) "
    u"values(%d,'%s','%s','%s','%s','%s','%s','%s',%d,'%s')";
constexpr std::u16string_view kInsertNow =
    u"insert into article(type,name,email,title,extra,posttime,publish,new,viewnum,content) "
    u"values(%d,'%s','%s','%s','%s',Now(),'%s','%s',%d,'%s')";
// Leaves out type and viewnum, so saving an edit neither moves an article to another kind nor
// touches its view count. Here publish comes before posttime, the reverse of the insert order.
constexpr std::u16string_view kUpdate =
    u"update article set name='%s',email='%s',title='%s',extra='%s',publish='%s',"
    u"posttime='%s',new='%s',content='%s' where id=%d";
constexpr std::u16string_view kDelete = u"delete from article where id=%d";

}  // namespace

// Starting posttime at the marker makes InsertSql choose the server's clock unless a caller sets a
// time.
CArticleRecord::CArticleRecord(int id) {
    SetInt(u"id", id);
    SetInt(u"viewnum", 0);
    SetString(u"posttime", kNoPostTime);
}

std::u16string CArticleRecord::ColumnList() const {
    return u"id,type,name,email,title,extra,posttime,publish,new,viewnum,content";
}

std::u16string CArticleRecord::TableName() const {
    return u"article";
}

std::u16string CArticleRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

std::u16string CArticleRecord::InsertSql() const {
    // The kind is narrowed to 16 bits and widened again for the placeholder, so only values from
    // -32768 to 32767 arrive unchanged.
    const std::int64_t type = static_cast<std::int16_t>(GetInt(u"type"));
    const std::int64_t viewnum = GetInt(u"viewnum");
    const std::u16string posttime = PostTime();
    // A DATETIME column refuses an empty text, so a record whose time was left empty is stamped
    // by the server exactly like one whose time was never set.
    if (posttime == kNoPostTime || posttime.empty()) {
        // Now() stands in the pattern itself, so this list has nine values and no posttime; the
        // other insert takes ten.
        return SqlFormat(kInsertNow, {type, SqlEscape(Name()), SqlEscape(Email()),
                                      SqlEscape(Title()), SqlEscape(Extra()), SqlEscape(Publish()),
                                      SqlEscape(New()), viewnum, SqlEscape(Content())});
    }
    return SqlFormat(kInsertWithTime,
                     {type, SqlEscape(Name()), SqlEscape(Email()), SqlEscape(Title()),
                      SqlEscape(Extra()), SqlEscape(posttime), SqlEscape(Publish()),
                      SqlEscape(New()), viewnum, SqlEscape(Content())});
}

std::u16string CArticleRecord::UpdateSql() const {
    return SqlFormat(kUpdate,
                     {SqlEscape(Name()), SqlEscape(Email()), SqlEscape(Title()), SqlEscape(Extra()),
                      SqlEscape(Publish()), SqlEscape(PostTime()), SqlEscape(New()),
                      SqlEscape(Content()), std::int64_t{GetInt(u"id")}});
}

std::u16string CArticleRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

bool LoadArticles(int kind, int year, CRecordList<CArticleRecord>& list) {
    return CDbSession::Current().LoadRecordList(ArticleListSql(kind, year), list);
}

std::u16string ArticleListSql(int kind, int year) {
    std::u16string statement(kSelect);
    if (kind != 0) {
        statement += u" where type=" + IntToText(kind);
    }
    if (year != 0) {
        // The year clause opens the condition itself when no kind precedes it. Kind 21 with year
        // 2008 gives "where type=21 and Year(PostTime)=2008", kind 0 gives "where
        // Year(PostTime)=2008", and 0 for both lists the whole table.
        statement += kind != 0 ? u" and " : u" where ";
        statement += u"Year(PostTime)=" + IntToText(year);
    }
    statement += u" order by id desc";
    return statement;
}
