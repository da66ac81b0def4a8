#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/login_dlg.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/shell_test.h"

namespace {

class LoginDlgTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The session is what the login sets up; start from nothing.
        CDbSession::Reset();
        auto db = TestDatabase::Connect();
        ASSERT_TRUE(
            db->Execute(u"insert into users (name,password,power) values "
                        u"('zavu','Secret',256)"));
        CSettings settings;
        std::filesystem::remove(settings.UserFile());
    }

    void Fill(CLoginDlg& dialog, const QString& user, const QString& password,
              const QString& server, const QString& port) {
        FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->setText(user);
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPasswordId)->setText(password);
        FindControl<QComboBox>(&dialog, CLoginDlg::kServerId)->setEditText(server);
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->setText(port);
    }

    QString Host() const { return ToQString(TestServer::Get().host); }
    QString Port() const { return QString::number(TestServer::Get().port); }
};

TEST_F(LoginDlgTest, FirstStartShowsTheDefaultServerOnlyAndAsksForTheUser) {
    CLoginDlg dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* server = FindControl<QComboBox>(&dialog, CLoginDlg::kServerId);
    ASSERT_EQ(server->count(), 1);
    EXPECT_EQ(server->itemText(0), Host());
    EXPECT_EQ(server->currentText(), QString());
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->text(), QString());
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->text(), QStringLiteral("3306"));
    EXPECT_EQ(dialog.focusWidget(), FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Venlora"));
}

TEST_F(LoginDlgTest, AWrongPasswordKeepsTheDialogOpenAndWritesNothing) {
    CLoginDlg dialog;
    dialog.show();
    Fill(dialog, "zavu", "secret", Host(), Port());  // differs only in letter case
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, ResourceText(137));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_FALSE(std::filesystem::exists(CSettings().UserFile()));
    EXPECT_TRUE(CDbSession::ServerName().empty());

    // An unreachable server gives the same single message.
    Fill(dialog, "zavu", "Secret", "127.0.0.1", "1");
    dialog.accept();
    EXPECT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[1].text, ResourceText(137));
}

TEST_F(LoginDlgTest, ASuccessfulLoginSetsTheOperatorSessionAndSettings) {
    CLoginDlg dialog;
    dialog.show();
    // Digits followed by letters: the digits are the port.
    Fill(dialog, "zavu", "Secret", Host(), Port() + "abc");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Operator().GetString(u"name"), u"zavu");
    EXPECT_EQ(CDbSession::ServerName(), TestServer::Get().host);
    EXPECT_EQ(CDbSession::Port(), TestServer::Get().port);
    EXPECT_FALSE(CDbSession::HasConnection()) << "the probe connection is gone, none is open";

    const CSettings settings;
    EXPECT_EQ(settings.ReadText("LoginUserName"), u"zavu");
    EXPECT_EQ(settings.ReadText("LoginServer"), TestServer::Get().host);
    EXPECT_EQ(settings.ReadDword("Port"), static_cast<std::uint32_t>(TestServer::Get().port));
    // The default server never enters the recent list.
    EXPECT_FALSE(settings.ReadText("RecentServer"));

    CLoginDlg next;
    next.show();
    QApplication::setActiveWindow(&next);
    EXPECT_EQ(FindControl<QLineEdit>(&next, CLoginDlg::kUserId)->text(), QStringLiteral("zavu"));
    EXPECT_EQ(next.focusWidget(), FindControl<QLineEdit>(&next, CLoginDlg::kPasswordId));
}

TEST_F(LoginDlgTest, TheRecentServerListKeepsFiveNewestFirstWithoutTheDefault) {
    struct Case {
        const char16_t* server;
        const char16_t* stored;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"a", u"", u"a"},
        {u"DEFAULT.example", u"b\tc", u"b\tc"},         // the default in any case: unchanged
        {u"f", u"e\td\tc\tb\ta", u"f\te\td\tc\tb"},     // the sixth drops the oldest
        {u"c", u"a\tb\tc\td", u"c\ta\tb\td"},           // moves to the front, no second copy
        {u"x", u"\t\ta\tdefault.example\ta", u"x\ta"},  // empty, default and repeats skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLoginDlg::RebuildRecentServers(c.server, c.stored, u"default.example"),
                  c.expected)
            << ToUtf8(c.server) << " over " << ToUtf8(c.stored);
    }
}

TEST_F(LoginDlgTest, TheRecentServersFollowTheDefaultInTheList) {
    CSettings settings;
    settings.WriteText("RecentServer", u"one\t\ttwo\t");
    settings.WriteText("Port", u"not a number");
    CLoginDlg dialog;
    auto* server = FindControl<QComboBox>(&dialog, CLoginDlg::kServerId);
    ASSERT_EQ(server->count(), 3);
    EXPECT_EQ(server->itemText(1), QStringLiteral("one"));
    EXPECT_EQ(server->itemText(2), QStringLiteral("two"));
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->text(), QStringLiteral("3306"));
}

}  // namespace
