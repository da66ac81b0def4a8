/*
 * The fixture inserts rows into the users table and reads single columns back, so a test can
 * compare a screen with stored data without going through the record classes.
 */
#pragma once

#include <string>

#include "data/sql_format.h"
#include "forum/forum_view_test.h"

// Administrator rows written with plain statements, so that the screens are checked against
// what the table really holds.
class AdminGuiTest : public ForumViewTest {
  protected:
    struct User {
        std::u16string name = u"admin";
        std::u16string password = u"secret";
        std::u16string sex = u"M";
        std::u16string email{};
        // This is 0xFF000000 read as a signed 32-bit number.
        int color = -16777216;
        std::u16string regip = u"10.0.0.8";
        int power = 0;
        int forum_uid = 0;
        std::u16string signature{};
    };

    // The values must follow the order of the placeholders, so color comes between email and
    // regip. The new id belongs to the session's connection and must be read before the next
    // insert there.
    static int AddUser(const User& user) {
        Exec(SqlFormat(
            u"insert into users(name,password,sex,email,birthday,color,regtime,regip,power,"
            u"websitename,websiteurl,websiteemail,signature,forum_uid) values('%s','%s','%s','%s',"
            u"'1990-05-04',%d,'2008-03-01 10:20:30','%s',%d,'站','http://zavu.example','w@x.y',"
            u"'%s',%d)",
            {SqlEscape(user.name), SqlEscape(user.password), SqlEscape(user.sex),
             SqlEscape(user.email), std::int64_t{user.color}, SqlEscape(user.regip),
             std::int64_t{user.power}, SqlEscape(user.signature), std::int64_t{user.forum_uid}}));
        return CDbSession::Current().InsertId();
    }

    static std::u16string UserColumn(int id, std::u16string_view column) {
        return Stored(u"users", u"id", id, column);
    }
};
