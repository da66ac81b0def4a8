/*
 * Gives the record base class one concrete table: the SQL that creates it, and the statements that
 * select, insert, update and delete a row, built from the record's current field values.
 */
#pragma once

#include "data/record.h"
#include "data/sql_format.h"

// A small table of the tests' own, to exercise the record operations without a site table.
class CProbeRecord : public CRecord {
  public:
    static constexpr const char16_t* kCreate =
        u"CREATE TABLE probe (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(255) NOT "
        u"NULL DEFAULT '', body TEXT NULL, picture BLOB NULL, amount INT NULL) DEFAULT "
        u"CHARSET=utf8mb4";

    explicit CProbeRecord(int id = 0) { SetInt(u"id", id); }

    std::u16string TableName() const override { return u"probe"; }
    std::u16string ColumnList() const override { return u"id,name,body,picture,amount"; }
    std::u16string SelectSql() const override {
        // An id of 0, the constructor's default, names no single row and selects the whole table.
        if (GetInt(u"id") == 0) {
            return u"select * from probe order by id";
        }
        return SqlFormat(u"select * from probe where id=%d", {std::int64_t{GetInt(u"id")}});
    }
    std::u16string InsertSql() const override {
        // The id is left out so that the server numbers the row, and picture and amount fall back
        // to NULL. Values are escaped because they land inside quotes.
        return SqlFormat(u"insert into probe (name,body) values ('%s','%s')",
                         {SqlEscape(GetString(u"name")), SqlEscape(GetString(u"body"))});
    }
    std::u16string UpdateSql() const override {
        return SqlFormat(u"update probe set name='%s',body='%s' where id=%d",
                         {SqlEscape(GetString(u"name")), SqlEscape(GetString(u"body")),
                          std::int64_t{GetInt(u"id")}});
    }
    std::u16string DeleteSql() const override {
        return SqlFormat(u"delete from probe where id=%d", {std::int64_t{GetInt(u"id")}});
    }

    void SetBinary(std::u16string_view name, const char*, std::size_t length) override {
        // Keeps the name and the last digit of the length, not the bytes: 12 bytes for picture add
        // "picture:2". Calls accumulate without a separator.
        binary_seen +=
            std::u16string(name) + u":" + std::u16string(1, char16_t(u'0' + length % 10));
    }
    std::u16string binary_seen;
};
