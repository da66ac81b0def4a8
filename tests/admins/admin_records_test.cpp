/*
 * Exercises the administrator records against a real test database: storing them, logging in,
 * rights masks, forum links, and password changes. Rows are written through the session's
 * connection, while logins and most password changes run on a second connection, so what one side
 * writes has to be readable by the other. The tests read raw column text back where the stored
 * form matters, and otherwise judge a change by whether a login then succeeds. The password tests
 * build on the same fixture and start from one administrator whose password contains a quote and a
 * backslash.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admins/admin_records.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "support/test_database.h"

namespace {

// The base SetUp has to run first because it prepares the database that the second connection then
// opens. GoogleTest builds a new fixture for each test, so the connection is not carried from one
// test to the next.
class AdminRecordsTest : public DatabaseTest {
  protected:
    // The login's probe connection: its own, apart from the session's.
    void SetUp() override {
        DatabaseTest::SetUp();
        probe_ = TestDatabase::Connect();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs its logins
        // on a dead connection.
        ASSERT_TRUE(probe_->IsConnected());
    }

    // Stores a new administrator through the record's own insert and returns its id.
    int AddUser(std::u16string_view name, std::u16string_view password, std::uint32_t power = 0,
                int forum_uid = 0) {
        CUserRecord user;
        user.SetString(u"name", name);
        user.SetString(u"password", password);
        user.SetString(u"sex", u"M");
        user.SetPower(power);
        user.SetInt(u"forum_uid", forum_uid);
        CDbConnection& connection = CDbSession::Current();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function returning int. The id is read from the connection that did the insert, before
        // it runs another statement.
        EXPECT_TRUE(connection.InsertRecord(user));
        return connection.InsertId();
    }

    // Reads one column as text through a plain CRecord, bypassing CUserRecord's accessors, so a
    // test sees what the database holds and not what Power() or Color() make of it. A missing row
    // is reported as a failure.
    std::u16string StoredText(int id, std::u16string_view column) {
        CRecord row;
        CDbResult result = CDbSession::Current().Query(
            SqlFormat(u"select %s from users where id=%d", {std::u16string(column), id}));
        EXPECT_TRUE(result.FillNext(row));
        return row.GetString(column);
    }

    std::unique_ptr<CDbConnection> probe_;
};

TEST_F(AdminRecordsTest, NamesWithQuotesAndBackslashesLogIn) {
    const std::vector<std::u16string> names = {u"O'Brien", u"back\\slash", u"it's\\'\\\\",
                                               u"\\",      u"'",           u"管理员"};
    std::vector<int> ids;
    // The rows are all stored before the first login, so each name has to pick out its own row
    // among six, and ids[i] stays paired with names[i].
    for (const std::u16string& name : names) {
        ids.push_back(AddUser(name, u"pw"));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        CUserRecord record;
        EXPECT_TRUE(CheckOperator(*probe_, names[i], u"pw", record)) << i;
        EXPECT_EQ(record.Id(), ids[i]) << i;
        EXPECT_EQ(record.Name(), names[i]) << i;
    }
    CUserRecord record;
    // If the quote ended the SQL literal, '1'='1' would hold for every row and the shared password
    // would match. The text has to be compared as one plain name, which no row has.
    EXPECT_FALSE(CheckOperator(*probe_, u"x' or '1'='1", u"pw", record));
    // "O" is the part of O'Brien before the quote; it matches nothing because the name was stored
    // whole.
    EXPECT_FALSE(CheckOperator(*probe_, u"O", u"pw", record));
}

// Many SQL collations ignore letter case and trailing spaces, so the cases include "secret1" and
// "Secret1 " to require an exact comparison. The filled id shows that a record with an id is not
// proof of a login; only the return value is.
TEST_F(AdminRecordsTest, PasswordMustMatchExactly) {
    const int id = AddUser(u"zavu", u"Secret1");
    const struct {
        std::u16string password;
        bool passes;
    } cases[] = {
        {u"Secret1", true},   {u"secret1", false}, {u"SECRET1", false}, {u"Secret1 ", false},
        {u" Secret1", false}, {u"Secret", false},  {u"", false},
    };
    for (const auto& c : cases) {
        CUserRecord record;
        EXPECT_EQ(CheckOperator(*probe_, u"zavu", c.password, record), c.passes)
            << ToUtf8(c.password);
        // The row itself is found either way.
        EXPECT_EQ(record.Id(), id);
    }

    // A new record is used so that an id left over from the loop cannot hide the result: an
    // unknown name leaves the id at 0.
    CUserRecord record;
    EXPECT_FALSE(CheckOperator(*probe_, u"nobody", u"Secret1", record));
    EXPECT_EQ(record.Id(), 0);

    // The wrong server password gives a connection object that exists but is not connected. A
    // login on it is refused even though the name and password are right.
    const TestServer& server = TestServer::Get();
    CDbConnection unreachable(server.host, TestDatabase::Name(), server.account,
                              server.password + u"-wrong", server.port);
    ASSERT_FALSE(unreachable.IsConnected());
    EXPECT_FALSE(CheckOperator(unreachable, u"zavu", u"Secret1", record));
}

// The typed password equals the stored one here, both empty, and the login is still refused. An
// empty column means that no password has been set, not that an empty one is accepted.
TEST_F(AdminRecordsTest, ARowWithoutAPasswordNeverLogsIn) {
    const int id = AddUser(u"newcomer", u"");
    CUserRecord record;
    EXPECT_FALSE(CheckOperator(*probe_, u"newcomer", u"", record));
    EXPECT_EQ(record.Id(), id);
    // Once a password is set for him, he logs in with it.
    EXPECT_TRUE(ChangePassword(*probe_, CUserRecord(id), u"first", true));
    // The row was refused before, so this success depends on the reset having written "first" to
    // it.
    EXPECT_TRUE(CheckOperator(*probe_, u"newcomer", u"first", record));
}

// Names are not unique in the table. The login compares the password with the earliest inserted
// row of that name and does not go on to later ones, so the second "twin" cannot log in even with
// his own password.
TEST_F(AdminRecordsTest, OnlyTheFirstRowWithTheNameCounts) {
    const int first = AddUser(u"twin", u"first");
    AddUser(u"twin", u"second");

    CUserRecord record;
    EXPECT_TRUE(CheckOperator(*probe_, u"twin", u"first", record));
    EXPECT_EQ(record.Id(), first);

    // A separate record shows which row this call found: the first one, although the password
    // given belongs to the second.
    CUserRecord other;
    EXPECT_FALSE(CheckOperator(*probe_, u"twin", u"second", other));
    EXPECT_EQ(other.Id(), first);

    // The rest of the result was drained: the connection takes the next statement.
    EXPECT_TRUE(CheckOperator(*probe_, u"twin", u"first", record));
}

TEST_F(AdminRecordsTest, LoginFillsEveryColumnOfTheRow) {
    const int id = AddUser(u"full", u"pw", kRightNews);
    CUserRecord record;
    ASSERT_TRUE(CheckOperator(*probe_, u"full", u"pw", record));
    for (const char16_t* column : {u"id", u"name", u"password", u"sex", u"email", u"birthday",
                                   u"color", u"regtime", u"regip", u"power", u"websitename",
                                   u"websiteurl", u"websiteemail", u"signature", u"forum_uid"}) {
        // Checks that the column is present, not that it has text, because AddUser leaves several
        // of these unset.
        EXPECT_TRUE(record.HasColumn(column)) << ToUtf8(column);
    }
    EXPECT_EQ(record.Id(), id);
    EXPECT_EQ(record.Power(), kRightNews);
    // AddUser never sets regtime, so its text must have been supplied when the row was inserted.
    EXPECT_FALSE(record.GetString(u"regtime").empty());
}

// The mask is unsigned in memory but stored as a signed 32-bit number. Bit 31 with bit 3 is
// 0x80000008, which reads as -2147483648 + 8 = -2147483640. Both directions must keep the bits, or
// a chief administrator would lose the highest right on the next save.
TEST_F(AdminRecordsTest, RightsMaskWithBit31SurvivesSaveAndLoad) {
    const int id = AddUser(u"chief", u"pw", kRightUserManagement | kRightNews);
    EXPECT_EQ(StoredText(id, u"power"), u"-2147483640");

    CUserRecord loaded(id);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(loaded));
    EXPECT_EQ(loaded.GetString(u"power"), u"-2147483640");
    // The negative text converts back to the unsigned mask, so the bit tests below work on the
    // same bits that were saved.
    EXPECT_EQ(loaded.Power(), 0x80000008u);
    EXPECT_TRUE(loaded.HasRight(kRightUserManagement));
    EXPECT_TRUE(loaded.HasRight(kRightNews));
    EXPECT_FALSE(loaded.HasRight(kRightAlbums));

    // Saving the loaded row unchanged keeps the mask; bit 31 alone is the smallest int.
    ASSERT_TRUE(CDbSession::Current().UpdateRecord(loaded));
    EXPECT_EQ(StoredText(id, u"power"), u"-2147483640");
    loaded.SetPower(kRightUserManagement);
    ASSERT_TRUE(CDbSession::Current().UpdateRecord(loaded));
    EXPECT_EQ(StoredText(id, u"power"), u"-2147483648");

    // A mask that reached the record as an unsigned number is written with the same bits.
    loaded.SetInt(u"power", 0x80000400LL);
    ASSERT_TRUE(CDbSession::Current().UpdateRecord(loaded));
    // 0x80000400 is 2147484672, too large for a signed int. Written with the same bits it becomes
    // -2147483648 + 1024 = -2147482624.
    EXPECT_EQ(StoredText(id, u"power"), u"-2147482624");

    // The login fills its record by a different route from LoadRecord, so the rights are checked
    // again on that one.
    CUserRecord login;
    ASSERT_TRUE(CheckOperator(*probe_, u"chief", u"pw", login));
    EXPECT_TRUE(login.HasRight(kRightUserManagement));
    EXPECT_TRUE(login.HasRight(kRightPhotos));
}

TEST_F(AdminRecordsTest, MemberNameComesFromTheLinkedForumMember) {
    CDbConnection& connection = CDbSession::Current();
    ASSERT_TRUE(connection.Execute(u"insert into ibf_members(name) values('论坛会员')"));
    const int member = connection.InsertId();
    const int linked = AddUser(u"linked", u"pw", 0, member);
    const int unlinked = AddUser(u"unlinked", u"pw", 0, 0);
    // No member has this id: only one was inserted, and the link points 100 past it.
    const int dangling = AddUser(u"dangling", u"pw", 0, member + 100);

    CRecordList<CUserRecord> users;
    ASSERT_TRUE(connection.LoadRecordList(CUserRecord().SelectSql(), users));
    // Three rows must come back, so an administrator whose link leads nowhere stays in the list. A
    // plain inner join with the members would drop two of them.
    ASSERT_EQ(users.size(), 3u);
    std::vector<std::pair<int, std::u16string>> members;
    for (const CUserRecord& user : users) {
        EXPECT_TRUE(user.HasColumn(u"member_name"));
        members.emplace_back(user.Id(), user.MemberName());
    }
    EXPECT_EQ(members, (std::vector<std::pair<int, std::u16string>>{
                           {linked, u"论坛会员"}, {unlinked, u""}, {dangling, u""}}));

    // Loading a single record by id must cope with an absent member just as the list does.
    CUserRecord one(unlinked);
    ASSERT_TRUE(connection.LoadRecord(one));
    EXPECT_EQ(one.Name(), u"unlinked");
    EXPECT_EQ(one.MemberName(), u"");
    EXPECT_EQ(one.GetInt(u"forum_uid"), 0);
}

// Takes one record through insert, load, update and delete. The text mixes single and doubled
// quotes and backslashes with Chinese characters, so both escaping and encoding have to survive
// the round trip.
TEST_F(AdminRecordsTest, SaveLoadUpdateAndDelete) {
    const std::u16string odd = u"a'b\\c''d\\\\e 中文";
    CUserRecord user;
    for (const char16_t* column : {u"name", u"password", u"email", u"birthday", u"regip",
                                   u"websitename", u"websiteurl", u"websiteemail", u"signature"}) {
        // The column's name is appended to give each column a different value; two columns swapped
        // in the SQL would otherwise go unnoticed.
        user.SetString(column, odd + column);
    }
    user.SetString(u"sex", u"F");
    user.SetColor(0xFF000000u);
    user.SetPower(kRightPolls);
    user.SetInt(u"forum_uid", 7);
    CDbConnection& connection = CDbSession::Current();
    ASSERT_TRUE(connection.InsertRecord(user));
    const int id = connection.InsertId();
    ASSERT_NE(id, 0);

    CUserRecord loaded(id);
    ASSERT_TRUE(connection.LoadRecord(loaded));
    for (const char16_t* column : {u"name", u"password", u"email", u"birthday", u"regip",
                                   u"websitename", u"websiteurl", u"websiteemail", u"signature"}) {
        EXPECT_EQ(loaded.GetString(column), odd + column);
    }
    EXPECT_EQ(loaded.GetString(u"sex"), u"F");
    // The colour is stored signed like the rights mask: 0xFF000000 is 4278190080, and less
    // 4294967296 that gives -16777216.
    EXPECT_EQ(loaded.GetString(u"color"), u"-16777216");
    EXPECT_EQ(loaded.Color(), 0xFF000000u);
    EXPECT_EQ(loaded.Power(), kRightPolls);
    EXPECT_EQ(loaded.GetInt(u"forum_uid"), 7);
    const std::u16string regtime = loaded.GetString(u"regtime");
    // Nineteen characters is the length of a full date and time such as 2001-01-01 00:00:00.
    EXPECT_EQ(regtime.size(), 19u);

    // An update rewrites the editable columns but never the password, regtime or regip.
    loaded.SetString(u"name", u"renamed");
    loaded.SetString(u"password", u"not written");
    loaded.SetString(u"regip", u"10.0.0.1");
    loaded.SetString(u"regtime", u"2001-01-01 00:00:00");
    loaded.SetString(u"signature", u"");
    loaded.SetInt(u"forum_uid", 0);
    ASSERT_TRUE(connection.UpdateRecord(loaded));
    CUserRecord updated(id);
    ASSERT_TRUE(connection.LoadRecord(updated));
    EXPECT_EQ(updated.Name(), u"renamed");
    // An emptied text and a zero are values to be written, not columns to be skipped as unset.
    EXPECT_EQ(updated.Signature(), u"");
    EXPECT_EQ(updated.GetInt(u"forum_uid"), 0);
    EXPECT_EQ(updated.Password(), odd + u"password");
    EXPECT_EQ(updated.Regip(), odd + u"regip");
    EXPECT_EQ(updated.GetString(u"regtime"), regtime);

    // The id alone is enough to delete; the other columns need not be loaded.
    ASSERT_TRUE(connection.DeleteRecord(CUserRecord(id)));
    CUserRecord gone(id);
    // Loading a row that no longer exists returns false and leaves the record's columns empty.
    EXPECT_FALSE(connection.LoadRecord(gone));
    EXPECT_EQ(gone.Name(), u"");
}

// Gives each test one administrator, "keeper", and judges a password change by logging in as him.
// The base SetUp must come first, since AddUser needs the prepared database.
class ChangePasswordTest : public AdminRecordsTest {
  protected:
    void SetUp() override {
        AdminRecordsTest::SetUp();
        id_ = AddUser(u"keeper", u"Old'pw\\");
    }

    // Goes through CheckOperator, so the comparison is exact and a password differing only in case
    // counts as wrong.
    bool LogsIn(std::u16string_view password) {
        CUserRecord record;
        return CheckOperator(*probe_, u"keeper", password, record);
    }

    // The record the password dialog builds: the id and the typed old password.
    CUserRecord Request(std::u16string_view old_password) const {
        CUserRecord record(id_);
        record.SetString(u"password", old_password);
        return record;
    }

    int id_ = 0;
};

// The wrong passwords include near misses: other letter case, a trailing space and nothing at all.
// Each round checks both that the old password still works and that the new one does not.
TEST_F(ChangePasswordTest, WrongOldPasswordChangesNothing) {
    for (const std::u16string& wrong :
         {std::u16string(u"wrong"), std::u16string(u"old'pw\\"), std::u16string(u"OLD'PW\\"),
          std::u16string(u"Old'pw\\ "), std::u16string(u"")}) {
        EXPECT_FALSE(ChangePassword(*probe_, Request(wrong), u"new", false));
        EXPECT_TRUE(LogsIn(u"Old'pw\\"));
        EXPECT_FALSE(LogsIn(u"new"));
    }
}

TEST_F(ChangePasswordTest, RightOldPasswordChangesIt) {
    EXPECT_TRUE(ChangePassword(*probe_, Request(u"Old'pw\\"), u"N'ew\\pw", false));
    EXPECT_TRUE(LogsIn(u"N'ew\\pw"));
    EXPECT_FALSE(LogsIn(u"Old'pw\\"));
    // The column must hold the quote and backslash once each, without the escaping the statement
    // needed.
    EXPECT_EQ(StoredText(id_, u"password"), u"N'ew\\pw");

    // The session's connection serves the same way.
    EXPECT_TRUE(ChangePassword(Request(u"N'ew\\pw"), u"third", false));
    // The change was made on the session's connection and is checked on the other one, so it must
    // be visible outside the connection that wrote it.
    EXPECT_TRUE(LogsIn(u"third"));
}

// The second round resets the password with an empty old one, although by then the stored password
// is "reset-anything".
TEST_F(ChangePasswordTest, ResetIgnoresTheOldPassword) {
    for (const std::u16string& typed : {std::u16string(u"anything"), std::u16string(u"")}) {
        const std::u16string next = u"reset-" + typed;
        EXPECT_TRUE(ChangePassword(*probe_, Request(typed), next, true));
        EXPECT_TRUE(LogsIn(next));
    }
}

TEST_F(ChangePasswordTest, TheOutcomeSaysWhatFailed) {
    // An id 1000 above the only row stands for an administrator who has been deleted.
    CUserRecord missing(id_ + 1000);
    missing.SetString(u"password", u"Old'pw\\");
    const TestServer& server = TestServer::Get();
    CDbConnection unreachable(server.host, TestDatabase::Name(), server.account,
                              server.password + u"-wrong", server.port);
    const std::u16string too_long(65, u'\u53e3');  // the column holds 64 characters
    // Sixty-three of these plus one character outside the BMP make 64 characters but 65 UTF-16
    // units. Counting units would refuse a password that fits.
    const std::u16string longest(63, u'\u53e3');
    const struct {
        const char* what;
        // A reference, so the table can mix the working and the unreachable connection without
        // owning either.
        CDbConnection& connection;
        CUserRecord record;
        std::u16string new_password;
        bool reset;
        PasswordChange outcome;
    } cases[] = {
        {"wrong old password", *probe_, Request(u"old'pw\\"), u"new", false,
         PasswordChange::kOldPasswordWrong},
        {"administrator gone", *probe_, missing, u"new", false,
         PasswordChange::kNoSuchAdministrator},
        {"reset of one gone", *probe_, missing, u"new", true, PasswordChange::kNoSuchAdministrator},
        {"too long", *probe_, Request(u"Old'pw\\"), too_long, false, PasswordChange::kTooLong},
        {"too long on reset", *probe_, Request(u""), too_long + u"\U0001F3A4", true,
         PasswordChange::kTooLong},
        {"no server", unreachable, Request(u"Old'pw\\"), u"new", true, PasswordChange::kLinkDown},
        {"a character outside the BMP counts once", *probe_, Request(u"Old'pw\\"),
         longest + u"\U0001F3A4", false, PasswordChange::kChanged},
    };
    // The one case that succeeds stands last. Run earlier, it would replace the old password that
    // the rows before it pass as the right one.
    for (const auto& c : cases) {
        EXPECT_EQ(TryChangePassword(c.connection, c.record, c.new_password, c.reset), c.outcome)
            << c.what;
    }
    // Logging in with the 64 characters shows that the password was stored whole and not cut at
    // the column's end.
    EXPECT_TRUE(LogsIn(longest + u"\U0001F3A4"));
}

// Covers the bool form, where a missing row and a dead connection both come back as false;
// TryChangePassword is what tells them apart.
TEST_F(ChangePasswordTest, NoRowChangedGivesFalse) {
    CUserRecord missing(id_ + 1000);
    missing.SetString(u"password", u"Old'pw\\");
    EXPECT_FALSE(ChangePassword(*probe_, missing, u"new", false));
    EXPECT_FALSE(ChangePassword(*probe_, missing, u"new", true));
    // Setting the password the row already holds matches the row: that is a success, not a
    // wrong old password.
    EXPECT_TRUE(ChangePassword(*probe_, Request(u"Old'pw\\"), u"Old'pw\\", false));
    EXPECT_TRUE(LogsIn(u"Old'pw\\"));

    const TestServer& server = TestServer::Get();
    CDbConnection unreachable(server.host, TestDatabase::Name(), server.account,
                              server.password + u"-wrong", server.port);
    EXPECT_FALSE(ChangePassword(unreachable, Request(u"Old'pw\\"), u"new", true));
    // Checked on the working connection: the failed reset left the stored password alone.
    EXPECT_TRUE(LogsIn(u"Old'pw\\"));
}

}  // namespace
