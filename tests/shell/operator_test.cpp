/*
 * Checks who counts as the logged-in operator and what that operator may do. LogIn stores a user,
 * passes it through the same CheckOperator call a login needs and makes the result the current
 * operator, while SetPrivileged writes the list of privileged names to the settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "admins/admin_records.h"
#include "shell/operator.h"
#include "data/db_connection.h"
#include "data/settings.h"
#include "support/test_database.h"

namespace {

class OperatorTest : public DatabaseTest {
  protected:
    // The operator is shared state outside the fixture, so it and the privileged list are emptied
    // before each test; otherwise one test's login would leak into the next.
    void SetUp() override {
        DatabaseTest::SetUp();
        SetPrivileged(u"");
        SetOperator(CUserRecord());
    }
    void TearDown() override {
        SetOperator(CUserRecord());
        DatabaseTest::TearDown();
    }

    void SetPrivileged(std::u16string_view names) {
        ASSERT_TRUE(
            CSettings(TestDatabase::ConfigDirectory()).WriteText("PrivilegedOperators", names));
    }

    void LogIn(std::u16string_view name, std::uint32_t power) {
        auto connection = TestDatabase::Connect();
        CUserRecord user;
        user.SetString(u"name", name);
        user.SetString(u"password", u"pw");
        user.SetPower(power);
        ASSERT_TRUE(connection->InsertRecord(user));
        // The operator is set from the record CheckOperator fills, not from the one inserted, so
        // it also has columns the server filled in, such as regtime.
        CUserRecord checked;
        ASSERT_TRUE(CheckOperator(*connection, name, u"pw", checked));
        SetOperator(checked);
    }
};

TEST(PrivilegedName, Cases) {
    // Names are separated by tabs, and doubled or outer tabs add no empty name. Case is ignored,
    // also for full-width letters, but width is not: the full-width entry does not match plain
    // "admin".
    const std::u16string list = u"\tzavu\t\tＡｄｍｉｎ\t编辑\t";
    const struct {
        std::u16string name;
        bool privileged;
    } cases[] = {
        {u"zavu", true}, {u"ZaVu", true},   {u"ａｄｍｉｎ", true}, {u"ＡＤＭＩＮ", true},
        {u"编辑", true}, {u"admin", false}, {u"zavu ", false},     {u"zav", false},
        {u"", false},    {u"\t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPrivilegedName(c.name, list), c.privileged) << &c - cases;
    }
    EXPECT_FALSE(IsPrivilegedName(u"zavu", u""));
}

TEST_F(OperatorTest, EmptyBeforeLoginAndSetByIt) {
    EXPECT_EQ(Operator().GetInt(u"id"), 0);
    EXPECT_EQ(Operator().GetString(u"name"), u"");
    EXPECT_FALSE(IsPrivilegedOperator());
    EXPECT_FALSE(OperatorMayManageUsers());

    LogIn(u"Editor", kRightNews);
    EXPECT_EQ(Operator().GetString(u"name"), u"Editor");
    EXPECT_NE(Operator().GetInt(u"id"), 0);
    EXPECT_TRUE((OperatorPower() & kRightNews) != 0);
    // The row as the login check read it, not only the columns that were written.
    EXPECT_FALSE(Operator().GetString(u"regtime").empty());
}

TEST_F(OperatorTest, PrivilegedOperatorsSettingDecides) {
    LogIn(u"Quelmar", 0);
    EXPECT_FALSE(IsPrivilegedOperator());
    EXPECT_FALSE(OperatorMayManageUsers());

    // The setting is changed after the login, and the answer follows without logging in again.
    SetPrivileged(u"zavu\tquelmar");
    EXPECT_TRUE(IsPrivilegedOperator());
    EXPECT_TRUE(OperatorMayManageUsers());

    // The listed name only begins with the operator's name; a whole name has to match.
    SetPrivileged(u"zavu\tquelmar2");
    EXPECT_FALSE(IsPrivilegedOperator());
}

TEST_F(OperatorTest, Bit31GrantsUserManagementWithoutThePrivilegedList) {
    SetPrivileged(u"zavu");
    LogIn(u"chief", kRightUserManagement);
    EXPECT_FALSE(IsPrivilegedOperator());
    // User management is open to either ground, the listed name or the power bit, so this holds
    // although the name is not in the list.
    EXPECT_TRUE(OperatorMayManageUsers());
}

}  // namespace
