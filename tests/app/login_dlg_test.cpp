#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include "app/application.h"
#include "app/login_dlg.h"
#include "data/db_result.h"
#include "data/reader_link.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/shell_test.h"
#include "shell/view_registry.h"
#include "support/statement_log.h"

namespace {

class LoginDlgTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The session is what the login sets up; start from nothing.
        CDbSession::Reset();
        // The session has just been reset, so the row is written over a connection of the test's
        // own.
        auto db = TestDatabase::Connect();
        ASSERT_TRUE(
            db->Execute(u"insert into users (name,password,power) values "
                        u"('zavu','Secret',256)"));
        CSettings settings;
        // A file left by an earlier login would fill in the user name and server, and the checks
        // for a missing file would fail.
        std::filesystem::remove(settings.UserFile());
    }

    // The server is typed into the combo box and not picked from its list, and the port is passed
    // as text so that input other than digits can be tried.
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

// The default server is offered in the list but not entered for the user, so the edit field stays
// empty. The port does get its default.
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
    // The server let the console in: there is nothing of its own to add.
    EXPECT_TRUE(CMessageScript::Shown()[0].details.isEmpty());
    // The readers' link opened beside the refused log-in is not kept for nobody.
    EXPECT_TRUE(QTest::qWaitFor([] { return !CReaderLink::Busy(); }, 10000));
    EXPECT_FALSE(CReaderLink::Kept());
}

// Sets a deployment value for as long as the object lives, then puts the old one back.
class DeploymentValue {
  public:
    // The old value is read in the initializer list, before the body overwrites it.
    DeploymentValue(const char* name, const std::u16string& value)
        : name_(name), saved_(CSettings().ReadText(name)) {
        CSettings().WriteText(name_, value);
    }
    // A value that was absent before is not removed again. It is written as the text given to
    // RestoreAbsentAs, or as an empty text if that was not called.
    ~DeploymentValue() { CSettings().WriteText(name_, saved_.value_or(restored_default_)); }
    // A copy would write the old value back a second time, possibly over a newer one.
    DeploymentValue(const DeploymentValue&) = delete;
    DeploymentValue& operator=(const DeploymentValue&) = delete;
    // What an absent value is written back as (the value that means the same).
    void RestoreAbsentAs(std::u16string value) { restored_default_ = std::move(value); }

  private:
    std::string name_;
    // Without a value if the setting was absent, which differs from a setting that holds an empty
    // text.
    std::optional<std::u16string> saved_;
    std::u16string restored_default_;
};

// Each case spoils one thing and leaves the rest right: the port, the database name, the account's
// password or the TLS mode. The user name and password typed are correct, so the message must come
// from the connection and not from the check of the administrator.
TEST_F(LoginDlgTest, EachCauseOfAFailedLoginHasItsOwnMessageWithTheServersText) {
    struct Case {
        const char* what;
        const char* setting;  // a deployment value to change, or none
        std::u16string value;
        QString port;
        QString text;
        QString details;  // a part of the server's own text
    } const cases[] = {
        {"server unreachable", nullptr, u"", "1", WithValues(ResourceText(400), {Host(), "1"}),
         "Can't connect"},
        {"database missing", "DatabaseName", u"venlora_no_such_db", Port(),
         WithValues(ResourceText(401), {"venlora_no_such_db"}), "venlora_no_such_db"},
        {"account refused", "DatabasePassword", u"not-the-password", Port(),
         WithValues(ResourceText(402), {ToQString(TestServer::Get().account)}), "Access denied"},
        // The test server's certificate is signed by a CA of its own, which nobody trusts here.
        {"TLS failed", "DatabaseTls", u"verify", Port(), ResourceText(403), ""},
    };
    for (const Case& c : cases) {
        // Each round has to begin without messages, because exactly one is expected further down.
        CMessageScript::Begin();
        // The changed setting is put back when this object goes at the end of the round, so two
        // causes never act together. It stays empty for the case that changes just the port.
        std::optional<DeploymentValue> changed;
        if (c.setting != nullptr) {
            changed.emplace(c.setting, c.value);
            changed->RestoreAbsentAs(u"preferred");
        }
        CLoginDlg dialog;
        dialog.show();
        Fill(dialog, "zavu", "Secret", Host(), c.port);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what;
        ASSERT_EQ(CMessageScript::Shown().size(), 1u) << c.what;
        const MessageRequest& shown = CMessageScript::Shown()[0];
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.buttons, MessageButtons::kOk) << c.what;
        EXPECT_EQ(shown.icon, MessageIcon::kWarning) << c.what;
        EXPECT_FALSE(shown.details.isEmpty()) << c.what;
        EXPECT_TRUE(shown.details.contains(c.details))
            << c.what << ": " << shown.details.toStdString();
        // A failed connection must not become the session's.
        EXPECT_TRUE(CDbSession::ServerName().empty()) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(CSettings().UserFile()));
}

TEST_F(LoginDlgTest, ASuccessfulLoginSetsTheOperatorSessionAndSettings) {
    RegisterSessionLookups();
    CLoginDlg dialog;
    dialog.show();
    // Blanks round the port are no part of it.
    Fill(dialog, "zavu", "Secret", Host(), " " + Port() + " ");
    {
        const StatementLog log;
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The link that checked the operator is the session's, and the list readers' link opens
        // beside it with its set-up statement. The session's link sends the operator's row first,
        // with the session as the server made it, and no set-up: the test server's mode is
        // already strict, with backslashes as escapes, in utf8mb4, and no cluster. What every
        // editor needs once per session is read on the readers' link right after: the column
        // lengths and each lookup, once.
        EXPECT_TRUE(CDbSession::IsConnected());
        EXPECT_TRUE(QTest::qWaitFor([] { return !CReaderLink::Busy(); }, 10000));
        EXPECT_TRUE(CReaderLink::Kept());
        const auto sent = log.All();
        EXPECT_EQ(StatementLog::CountContaining(sent, u"SET NAMES"), 1u)
            << StatementLog::Listed(sent);
        EXPECT_EQ(StatementLog::CountContaining(sent, u"from users"), 1u)
            << StatementLog::Listed(sent);
        for (const char16_t* once : {u"information_schema.COLUMNS", u"from news",
                                     u"from ibf_forums", u"from photo where"}) {
            EXPECT_EQ(StatementLog::CountContaining(sent, once), 1u)
                << ToUtf8(once) << StatementLog::Listed(sent);
        }
        EXPECT_EQ(sent.size(), 6u) << StatementLog::Listed(sent);
    }
    // The session's link is as a set-up would have made it.
    CRecord mode;
    CDbResult result =
        CDbSession::Current().Query(u"select @@SESSION.sql_mode as m, @@character_set_client as c");
    ASSERT_TRUE(result && result.FillNext(mode));
    result.Release();
    EXPECT_NE(mode.GetString(u"m").find(u"STRICT_TRANS_TABLES"), std::u16string::npos);
    EXPECT_EQ(mode.GetString(u"m").find(u"NO_BACKSLASH_ESCAPES"), std::u16string::npos);
    EXPECT_EQ(mode.GetString(u"c"), u"utf8mb4");
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Operator().GetString(u"name"), u"zavu");
    EXPECT_EQ(CDbSession::ServerName(), TestServer::Get().host);
    EXPECT_EQ(CDbSession::Port(), TestServer::Get().port);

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

TEST_F(LoginDlgTest, APortThatIsNotANumberIsRefusedBeforeAnyConnect) {
    // "24x676" would otherwise connect to port 24: a typo is said, never taken for another port.
    for (const QString& typed :
         {Port() + "abc", QStringLiteral("24x676"), QString(), QStringLiteral("  "),
          QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("-3306"),
          QStringLiteral("3306 3307"), QStringLiteral("３３０６")}) {
        SCOPED_TRACE(typed.toStdString());
        CMessageScript::Shown().clear();
        CLoginDlg dialog;
        dialog.show();
        Fill(dialog, "zavu", "Secret", Host(), typed);
        const StatementLog log;
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(log.All().empty());
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text, WithValues(ResourceText(5603), {typed}));
        EXPECT_TRUE(CMessageScript::Shown()[0].text.contains(QStringLiteral("端口")));
        EXPECT_EQ(dialog.focusWidget(), FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId));
        EXPECT_FALSE(CDbSession::IsConnected());
        EXPECT_FALSE(std::filesystem::exists(CSettings().UserFile()));
    }
}

// The stored list is one text with tabs between the names, newest first. The server just used goes
// to the front, and the old entries follow without blanks, repeats or the default until there are
// five. So c over a, b, c, d gives c, a, b, d.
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
    // The two tabs in a row and the one at the end enclose empty names, which must not become
    // entries. With the default in front this leaves three.
    settings.WriteText("RecentServer", u"one\t\ttwo\t");
    // A stored port that is no number falls back to 3306 and does not leave the field empty.
    settings.WriteText("Port", u"not a number");
    // The dialog is not shown here, so the list and the port must already be filled once it is
    // constructed.
    CLoginDlg dialog;
    auto* server = FindControl<QComboBox>(&dialog, CLoginDlg::kServerId);
    ASSERT_EQ(server->count(), 3);
    EXPECT_EQ(server->itemText(1), QStringLiteral("one"));
    EXPECT_EQ(server->itemText(2), QStringLiteral("two"));
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->text(), QStringLiteral("3306"));
}

TEST_F(LoginDlgTest, WithoutADeploymentFileTheStartSaysWhereItIsLookedFor) {
    EXPECT_TRUE(FindDeployment());
    EXPECT_TRUE(CMessageScript::Shown().empty());
    const TemporaryFolder empty;
    const ScopedEnvironment folder("VENLORA_CONFIG_DIR", empty.Path().string());
    EXPECT_FALSE(FindDeployment());
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    const QString text = CMessageScript::Shown()[0].text;
    EXPECT_TRUE(text.contains(QString::fromStdString((empty.Path() / "deployment").string())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("VENLORA_CONFIG_DIR"))) << text.toStdString();
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
}

// 重新登录 closes the main window and shows the login dialog again in this same program; a new
// main window follows the next log-in, and closing that one ends the sessions.
TEST_F(LoginDlgTest, LogInAgainShowsTheLoginDialogInThisProgram) {
    int logins = 0;
    int frames = 0;
    QPointer<CMainFrame> last_frame;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
            login != nullptr && login->isVisible() && login->result() != QDialog::Accepted) {
            ++logins;
            // The window of the log-in before is gone by now.
            EXPECT_TRUE(last_frame == nullptr || !last_frame->isVisible());
            Fill(*login, "zavu", "Secret", Host(), Port());
            login->accept();
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<CMainFrame*>(window);
            if (frame == nullptr || !frame->isVisible() || frame == last_frame) {
                continue;
            }
            last_frame = frame;
            ++frames;
            EXPECT_EQ(Operator().GetString(u"name"), u"zavu");
            // The first window logs in again; the second closes.
            frame->ExecuteCommand(frames == 1 ? CMainFrame::kLogInAgain : CMainFrame::kExit);
        }
    });
    driver.start();
    EXPECT_EQ(RunSessions(), 0);
    driver.stop();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

}  // namespace
