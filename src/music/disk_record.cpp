/*
 * Builds the SQL that reads, adds, changes and deletes one row of the disks table, and the query
 * that lists the enabled ones. Values are kept in the record by column name, but the templates
 * take them by position, so a template and its argument list have to change together.
 */
#include "music/disk_record.h"

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// Names the same columns in the same order as kSelect, so a new column belongs in both.
constexpr std::u16string_view kColumns =
    u"id,name,sn,language,publishtime,coverurl,writing,description,enable";
constexpr std::u16string_view kSelect =
    u"select id,name,sn,language,publishtime,coverurl,writing,description,enable from disks";
// The blank before the last placeholder is how the site's own statements have always read.
constexpr std::u16string_view kInsert =
    u"insert into disks(name,sn,language,publishtime,coverurl,writing,description,enable) "
    u"values('%s','%s',%d,'%s','%s','%s','%s', %d)";
constexpr std::u16string_view kUpdate =
    u"update disks set name='%s',sn='%s',language=%d,publishtime='%s',coverurl='%s',"
    u"writing='%s',description='%s',enable=%d where id=%d";
constexpr std::u16string_view kDelete = u"delete from disks where id=%d";

// Language and enable are one-byte columns: only their low 8 bits are written.
std::int64_t LowByte(int value) {
    // For example 256 is written as 0 and -1 as 255.
    return value & 0xFF;
}

}  // namespace

CDiskRecord::CDiskRecord(int id) {
    SetInt(u"id", id);
    // A new record starts enabled, so once saved it is listed by DisksSql unless the flag was
    // cleared before.
    SetInt(u"enable", 1);
}

std::u16string CDiskRecord::ColumnList() const {
    return std::u16string(kColumns);
}

std::u16string CDiskRecord::TableName() const {
    return u"disks";
}

std::u16string CDiskRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

std::u16string CDiskRecord::InsertSql() const {
    // The quotes stand in the template, so each text is escaped to keep a quote inside it from
    // ending the literal. The id is not among the inserted columns.
    return SqlFormat(kInsert,
                     {SqlEscape(Name()), SqlEscape(Sn()), LowByte(GetInt(u"language")),
                      SqlEscape(PublishTime()), SqlEscape(CoverUrl()), SqlEscape(Writing()),
                      SqlEscape(Description()), LowByte(GetInt(u"enable"))});
}

std::u16string CDiskRecord::UpdateSql() const {
    // The arguments follow the order of the set clause, and the id comes last to fill the where
    // clause.
    return SqlFormat(kUpdate, {SqlEscape(Name()), SqlEscape(Sn()), LowByte(GetInt(u"language")),
                               SqlEscape(PublishTime()), SqlEscape(CoverUrl()),
                               SqlEscape(Writing()), SqlEscape(Description()),
                               LowByte(GetInt(u"enable")), std::int64_t{GetInt(u"id")}});
}

std::u16string CDiskRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

std::u16string DisksSql(int language) {
    std::u16string statement(kSelect);
    statement += u" where enable=1";
    // Code 3 adds " and language=3"; 0 and 256 both have a low byte of 0 and add no condition.
    if (const int code = language & 0xFF; code != 0) {
        statement += u" and language=" + IntToText(code);
    }
    return statement;
}

bool LoadDisks(int language, CRecordList<CDiskRecord>& list) {
    return CDbSession::Current().LoadRecordList(DisksSql(language), list);
}
