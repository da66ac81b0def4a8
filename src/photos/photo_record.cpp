/*
 * Maps a row of the photo table to its SQL statements and runs the queries that list categories,
 * list albums and count what a category holds. The list queries append their own conditions to the
 * same select that loads a single record, so all of them fill a CPhotoRecord with the same
 * columns.
 */
#include "photos/photo_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// Ends before any "where", because each user of it adds its own.
constexpr std::u16string_view kSelect =
    u"select id,pid,type,childcount,name,filepath,filename,copyright,date from photo";
// The placeholders are filled by position, so a column added here needs its argument at the same
// place in UpdateSql; kInsert and InsertSql are paired in the same way.
constexpr std::u16string_view kUpdate =
    u"update photo set pid=%d,type='%s',childcount=%d,name='%s',filepath='%s',filename='%s',"
    u"copyright='%s',date='%s' where id=%d";
constexpr std::u16string_view kInsert =
    u"insert into photo(id,pid,type,childcount,name,filepath,filename,copyright,date) "
    u"values(%d,%d,'%s',%d,'%s','%s','%s','%s','%s')";
constexpr std::u16string_view kDelete = u"delete from photo where id=%d";

}  // namespace

CPhotoRecord::CPhotoRecord(int id) {
    SetInt(u"id", id);
}

std::u16string CPhotoRecord::ColumnList() const {
    return u"id,pid,type,childcount,name,filepath,filename,copyright,date";
}

std::u16string CPhotoRecord::TableName() const {
    return u"photo";
}

std::u16string CPhotoRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

// Text values pass through SqlEscape because they land between single quotes in the statement;
// numbers go in as integers.
std::u16string CPhotoRecord::UpdateSql() const {
    return SqlFormat(kUpdate, {std::int64_t{GetInt(u"pid")}, SqlEscape(Type()),
                               std::int64_t{GetInt(u"childcount")}, SqlEscape(Name()),
                               SqlEscape(FilePath()), SqlEscape(FileName()), SqlEscape(Copyright()),
                               SqlEscape(Date()), std::int64_t{GetInt(u"id")}});
}

std::u16string CPhotoRecord::InsertSql() const {
    return SqlFormat(kInsert,
                     {std::int64_t{GetInt(u"id")}, std::int64_t{GetInt(u"pid")}, SqlEscape(Type()),
                      std::int64_t{GetInt(u"childcount")}, SqlEscape(Name()), SqlEscape(FilePath()),
                      SqlEscape(FileName()), SqlEscape(Copyright()), SqlEscape(Date())});
}

std::u16string CPhotoRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

// Parents 3 and 7 give "pid in (3,7)", which reads a whole level of the tree with one query.
bool LoadCategoryLevel(const std::vector<int>& parent_ids, CRecordList<CPhotoRecord>& list) {
    std::u16string parents;
    for (const int id : parent_ids) {
        if (!parents.empty()) {
            parents += u',';
        }
        parents += IntToText(id);
    }
    // An empty "in ()" is not valid SQL in common databases; 0 is the parent id of top-level
    // categories.
    if (parents.empty()) {
        parents = u"0";
    }
    const std::u16string statement = std::u16string(kSelect) + u" where type=" +
                                     std::u16string(CPhotoRecord::kCategoryType) +
                                     u" and pid in (" + parents + u") order by pid,id";
    return CDbSession::Current().LoadRecordList(statement, list);
}

std::u16string AlbumsSql(int category_id) {
    return std::u16string(kSelect) + u" where type=" + std::u16string(CPhotoRecord::kAlbumType) +
           u" and pid=" + IntToText(category_id) + u" order by id";
}

bool LoadAlbums(int category_id, CRecordList<CPhotoRecord>& list) {
    return CDbSession::Current().LoadRecordList(AlbumsSql(category_id), list);
}

bool CountCategoryContents(int category_id, CategoryContents& contents) {
    const std::u16string statement = u"select type,count(*) as n from photo where pid=" +
                                     IntToText(category_id) + u" group by type";
    CDbResult result = CDbSession::Current().Query(statement);
    if (!result) {
        return false;
    }
    // Reset only once the query has succeeded, so a failed query leaves the caller's counts as
    // they were.
    contents = {};
    CRecord row;
    while (result.FillNext(row)) {
        const int count = row.GetInt(u"n");
        // Grouped rows of type 1 with n = 2 and type 2 with n = 5 give 2 categories and 5 albums.
        if (row.GetString(u"type") == CPhotoRecord::kCategoryType) {
            contents.categories += count;
        } else {
            // Albums and anything else stored under it: either would be left unreachable.
            contents.albums += count;
        }
    }
    // The loop also stops when reading fails, so the error code decides whether the counts are
    // complete; on false they may be partial.
    return result.Error() == 0;
}
