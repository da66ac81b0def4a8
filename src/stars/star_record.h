/*
 * Holds a star row as named values in the CRecord base and puts typed getters and setters over
 * them, so an object has no fields of its own. Callers make a record from an id, fill it by a
 * lookup or through the setters, and then take the statement they need. kColumns feeds ColumnList
 * and InsertSql, while the select and update texts spell their columns out in star_record.cpp, so
 * a new column has to be added in each of these places.
 */
#pragma once

#include <functional>

#include <array>
#include <string>
#include <string_view>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "star" table: a fan's profile, or the profile template (id -1). Every
// statement back-quotes the column names, since "leave" and others are words of the server.
class CStarRecord : public CRecord {
  public:
    // The template shares the table with the real stars, so code that lists stars has to skip this
    // id itself, as CStarView::LoadRows does.
    static constexpr int kTemplateId = -1;
    // The columns after the key, in table order.
    static constexpr std::array<std::u16string_view, 25> kColumns = {
        u"starno",    u"name",    u"sex",      u"birthday", u"clime", u"address", u"postalcode",
        u"telephone", u"likes",   u"nickname", u"wyear",    u"oicq",  u"icq",     u"msn",
        u"email",     u"hyear",   u"disc",     u"song",     u"hlike", u"allure",  u"leave",
        u"photo",     u"regtime", u"publish",  u"content"};

    // Id 0 serves for a record not tied to a row, such as the one LoadStars makes for its select.
    // Being explicit, the constructor keeps a plain int from turning into a record unnoticed.
    explicit CStarRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    // Writes each column but regtime from this record, changed or not. Read the row first and then
    // set the new values; otherwise columns that were never filled overwrite what is stored.
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    // Names no id, so the key is left to the table; the template, which needs its fixed id, goes
    // through TemplateInsertSql instead.
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    // Creates the template row: id -1, this record's starno, name and content, publish "N".
    std::u16string TemplateInsertSql() const;

    std::u16string StarNo() const { return GetString(u"starno"); }
    void SetStarNo(std::u16string_view text) { SetString(u"starno", text); }
    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string Sex() const { return GetString(u"sex"); }
    void SetSex(std::u16string_view text) { SetString(u"sex", text); }
    std::u16string Birthday() const { return GetString(u"birthday"); }
    void SetBirthday(std::u16string_view text) { SetString(u"birthday", text); }
    std::u16string Clime() const { return GetString(u"clime"); }
    void SetClime(std::u16string_view text) { SetString(u"clime", text); }
    std::u16string Address() const { return GetString(u"address"); }
    void SetAddress(std::u16string_view text) { SetString(u"address", text); }
    std::u16string PostalCode() const { return GetString(u"postalcode"); }
    void SetPostalCode(std::u16string_view text) { SetString(u"postalcode", text); }
    std::u16string Telephone() const { return GetString(u"telephone"); }
    void SetTelephone(std::u16string_view text) { SetString(u"telephone", text); }
    std::u16string Likes() const { return GetString(u"likes"); }
    void SetLikes(std::u16string_view text) { SetString(u"likes", text); }
    std::u16string Nickname() const { return GetString(u"nickname"); }
    void SetNickname(std::u16string_view text) { SetString(u"nickname", text); }
    // Kept as an integer, unlike the other columns here: UpdateSql formats it with %d, and
    // InsertSql turns it into text first.
    int WYear() const { return GetInt(u"wyear"); }
    void SetWYear(int value) { SetInt(u"wyear", value); }
    std::u16string Oicq() const { return GetString(u"oicq"); }
    void SetOicq(std::u16string_view text) { SetString(u"oicq", text); }
    std::u16string Icq() const { return GetString(u"icq"); }
    void SetIcq(std::u16string_view text) { SetString(u"icq", text); }
    std::u16string Msn() const { return GetString(u"msn"); }
    void SetMsn(std::u16string_view text) { SetString(u"msn", text); }
    std::u16string Email() const { return GetString(u"email"); }
    void SetEmail(std::u16string_view text) { SetString(u"email", text); }
    std::u16string HYear() const { return GetString(u"hyear"); }
    void SetHYear(std::u16string_view text) { SetString(u"hyear", text); }
    std::u16string Disc() const { return GetString(u"disc"); }
    void SetDisc(std::u16string_view text) { SetString(u"disc", text); }
    std::u16string Song() const { return GetString(u"song"); }
    void SetSong(std::u16string_view text) { SetString(u"song", text); }
    std::u16string HLike() const { return GetString(u"hlike"); }
    void SetHLike(std::u16string_view text) { SetString(u"hlike", text); }
    std::u16string Allure() const { return GetString(u"allure"); }
    void SetAllure(std::u16string_view text) { SetString(u"allure", text); }
    std::u16string Leave() const { return GetString(u"leave"); }
    void SetLeave(std::u16string_view text) { SetString(u"leave", text); }
    std::u16string Photo() const { return GetString(u"photo"); }
    void SetPhoto(std::u16string_view text) { SetString(u"photo", text); }
    std::u16string RegTime() const { return GetString(u"regtime"); }
    // Changes the value in memory only: UpdateSql leaves regtime out and InsertSql writes the
    // server's time.
    void SetRegTime(std::u16string_view text) { SetString(u"regtime", text); }
    // "Y" marks a published star in the list view, and any other value shows there as not
    // published.
    std::u16string Publish() const { return GetString(u"publish"); }
    void SetPublish(std::u16string_view text) { SetString(u"publish", text); }
    std::u16string Content() const { return GetString(u"content"); }
    void SetContent(std::u16string_view text) { SetString(u"content", text); }
};

// Every row of "star" in the server's order, the template row among them; appended.
bool LoadStars(CRecordList<CStarRecord>& list);
