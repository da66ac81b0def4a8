#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin_gui_test.h"
#include "admins/admin_accounts.h"
#include "admins/admin_dlg.h"
#include "admins/admin_records.h"
#include "admins/admin_view.h"
#include "admins/password_dlg.h"
#include "app/account_install.h"
#include "app/login_dlg.h"
#include "articles/news_view.h"
#include "data/account_roles.h"
#include "data/db_login.h"
#include "data/db_result.h"
#include "data/edit_presence.h"
#include "data/settings.h"
#include "polls/poll_view.h"
#include "shell/main_frame.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

// Each administrator logs in with a database account of his own, made by the owner's install;
// the server, not the menu, decides what he may do. The accounts and roles live on the whole
// server, so each test process names its own with a prefix of its own and drops them after.
class AdminAccountsTest : public AdminGuiTest {
  protected:
    void SetUp() override {
        AdminGuiTest::SetUp();
        prefix_ = u"t" + IntToText(::getpid()) + u"_";
        Set("DatabaseLogin", u"operator");
        Set("DatabaseAccountPrefix", prefix_);
        Set("PrivilegedOperators", u"boss");
        boss_ = AddUser({.name = u"boss", .password = u"Boss pw"});
        news_ = AddUser({.name = u"小雨", .password = u"News pw", .power = kRightNews});
        owner_ = TestDatabase::Connect();
        std::vector<std::string> report;
        ASSERT_TRUE(CAdminAccounts::Install(*owner_, prefix_, u"boss", report))
            << (report.empty() ? "" : report.front());
    }

    void TearDown() override {
        CDbSession::Reset();
        SetOperator(CUserRecord());
        std::vector<std::pair<std::u16string, std::u16string>> accounts;
        {
            CRecord row;
            CDbResult result = owner_->Query(u"select user,host from mysql.user where user like '" +
                                             SqlEscape(prefix_) + u"%'");
            while (result && result.FillNext(row)) {
                accounts.emplace_back(row.GetString(u"user"), row.GetString(u"host"));
            }
        }
        for (const auto& [user, host] : accounts) {
            owner_->Execute(host.empty() ? u"DROP ROLE " + CAccountRoles::QuotedName(user)
                                         : u"DROP USER '" + SqlEscape(user) + u"'@'" +
                                               SqlEscape(host) + u"'");
        }
        for (const auto& [name, value] : saved_) {
            CSettings().WriteText(name, value.value_or(u""));
        }
        AdminGuiTest::TearDown();
    }

    void Set(const char* name, const std::u16string& value) {
        saved_.emplace_back(name, CSettings().ReadText(name));
        CSettings().WriteText(name, value);
    }

    // A link of the administrator's own account, as the mariadb client would open it.
    std::unique_ptr<CDbConnection> OwnLink(std::u16string_view name, std::u16string_view password) {
        const TestServer& server = TestServer::Get();
        return std::make_unique<CDbConnection>(server.host, TestDatabase::Name(),
                                               prefix_ + std::u16string(name), password,
                                               server.port, CDbConnectOptions{});
    }

    // Logs in through the dialog, as the operator does; true when it let him in.
    bool LogIn(const QString& name, const QString& password) {
        CDbSession::Reset();
        CLoginDlg dialog;
        dialog.show();
        FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->setText(name);
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPasswordId)->setText(password);
        FindControl<QComboBox>(&dialog, CLoginDlg::kServerId)
            ->setEditText(ToQString(TestServer::Get().host));
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)
            ->setText(QString::number(TestServer::Get().port));
        dialog.accept();
        if (dialog.result() != QDialog::Accepted) {
            for (const MessageRequest& shown : CMessageScript::Shown()) {
                ADD_FAILURE() << shown.text.toStdString() << " / " << shown.details.toStdString();
            }
            return false;
        }
        return true;
    }

    // One column of a stored row, read by the database's owner.
    std::u16string OwnerColumn(int id, std::u16string_view column) {
        CRecord row;
        CDbResult result = owner_->Query(u"select " + std::u16string(column) +
                                         u" as n from users where id=" + IntToText(id));
        return result && result.FillNext(row) ? row.GetString(u"n") : u"";
    }
    std::u16string OwnerScalar(std::u16string_view statement) {
        CRecord row;
        CDbResult result = owner_->Query(statement);
        return result && result.FillNext(row) ? row.GetString(u"n") : u"";
    }

    // Whether the server runs the statement on the link.
    static bool Runs(CDbConnection& link, std::u16string_view statement) {
        CDbResult result = link.Query(statement);
        return static_cast<bool>(result);
    }

    std::u16string prefix_;
    int boss_ = 0;
    int news_ = 0;
    std::unique_ptr<CDbConnection> owner_;
    std::vector<std::pair<std::string, std::optional<std::u16string>>> saved_;
};

TEST_F(AdminAccountsTest, ANewsAdministratorMayDoWhatHisRightsSayAndTheServerRefusesTheRest) {
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    EXPECT_EQ(Operator().GetString(u"name"), u"小雨");
    // His row came without the passwords' column, which he may not read.
    EXPECT_FALSE(Operator().HasColumn(u"password") && !Operator().GetString(u"password").empty());
    EXPECT_EQ(OperatorPower() & kRightNews, kRightNews);
    EXPECT_FALSE(OperatorMayManageUsers());

    // Whatever program he uses: his account reads the news and writes nobody's rights.
    const std::unique_ptr<CDbConnection> client = OwnLink(u"小雨", u"News pw");
    ASSERT_TRUE(client->IsConnected());
    EXPECT_TRUE(Runs(*client, u"select count(*) as n from news"));
    EXPECT_FALSE(client->Execute(u"update users set power=-1 where name='小雨'"));
    EXPECT_EQ(client->LastError(), 1142u);
    EXPECT_FALSE(Runs(*client, u"select password from users"));
    EXPECT_FALSE(Runs(*client, u"select count(*) as n from votes"));
    EXPECT_EQ(OwnerColumn(news_, u"power"), u"8");

    // The shared history takes his entries and keeps them from him.
    EXPECT_TRUE(client->Execute(
        u"insert into venlora_history_entries(`time`,`operator`,machine,server,database_name,"
        u"table_name,row_key,`action`) values('2027-01-03 10:00:00','小雨','m','s','d','news','1',"
        u"'update')"));
    EXPECT_FALSE(client->Execute(u"delete from venlora_history_entries"));
    EXPECT_FALSE(client->Execute(u"update venlora_history_entries set `operator`='boss'"));
    EXPECT_EQ(OwnerScalar(u"select count(*) as n from venlora_history_entries"), u"1");
    // Who else is editing: his account writes its own line without the right to make tables.
    CEditPresence presence(*client);
    const CEditPresence::Mine mine{u"e1", u"news", u"7", u"小雨", u"pc"};
    EXPECT_TRUE(presence.Announce(mine));
    EXPECT_TRUE(presence.Others(mine).has_value());
    EXPECT_FALSE(client->Execute(u"drop table venlora_editing"));

    // A list he has no right to says so, not that the link broke.
    const std::unique_ptr<CPollView> polls = Open<CPollView>(CPollView::kCommand);
    ASSERT_FALSE(CMessageScript::Shown().empty());
    EXPECT_EQ(CMessageScript::Shown().back().text,
              WithValues(ResourceText(5702), {QStringLiteral("votes")}));
}

TEST_F(AdminAccountsTest, TheMenuFollowsTheRolesInForceAsWellAsThePowerColumn) {
    // His row says news and albums; the server's role of the albums was taken from him.
    ASSERT_TRUE(
        owner_->Execute(SqlFormat(u"update users set power=%d where id=%d",
                                  {std::int64_t{kRightNews | kRightAlbums}, std::int64_t{news_}})));
    // (He never had it here: the install made his role from power 8. Granting then revoking it
    // is what a database administrator would do by hand.)
    ASSERT_TRUE(owner_->Execute(u"GRANT `" + prefix_ + u"role_albums` TO `" + prefix_ + u"rights_" +
                                IntToText(news_) + u"`"));
    ASSERT_TRUE(owner_->Execute(u"REVOKE `" + prefix_ + u"role_albums` FROM `" + prefix_ +
                                u"rights_" + IntToText(news_) + u"`"));
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    EXPECT_EQ(OperatorPower() & (kRightNews | kRightAlbums), kRightNews);
    // His window: the articles with the news alone, no songs, no user management.
    CMainFrame frame(OperatorPower(), IsPrivilegedOperator());
    QStringList menus;
    QStringList articles;
    for (QAction* action : frame.menuBar()->actions()) {
        menus.append(action->text());
        if (action->text() == QStringLiteral("文章管理(&A)")) {
            for (QAction* item : action->menu()->actions()) {
                articles.append(item->text());
            }
        }
    }
    EXPECT_EQ(menus, (QStringList{"系统管理(&S)", "文章管理(&A)", "窗口(&W)", "帮助(&H)"}));
    EXPECT_EQ(articles, QStringList{"Zavu闻管理"});

    // The privileged one manages users only while his role says he may.
    ASSERT_TRUE(LogIn(QStringLiteral("boss"), QStringLiteral("Boss pw")));
    EXPECT_TRUE(OperatorMayManageUsers());
    EXPECT_TRUE(IsPrivilegedOperator());
    SetOperatorRoles(std::vector<std::u16string>{u"role_read"});
    EXPECT_FALSE(OperatorMayManageUsers());
    EXPECT_FALSE(IsPrivilegedOperator());
}

TEST_F(AdminAccountsTest, RightsChangedInUserManagementHoldAtTheNextStatementAndADeleteEndsThem) {
    // His first log-in made his role the one every later link of his starts with.
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    const std::unique_ptr<CDbConnection> news_link = OwnLink(u"小雨", u"News pw");
    ASSERT_TRUE(news_link->IsConnected());
    EXPECT_FALSE(Runs(*news_link, u"select count(*) as n from songs"));

    ASSERT_TRUE(LogIn(QStringLiteral("boss"), QStringLiteral("Boss pw")));
    CAdminAccounts::Holder before{news_, u"小雨", kRightNews, false};
    CAdminAccounts::Holder after = before;
    after.power = kRightNews | kRightAlbums;
    EXPECT_EQ(CAdminAccounts::Change(CDbSession::Current(), prefix_, before, after),
              CAdminAccounts::Outcome::kDone);
    // His open link, no new log-in.
    EXPECT_TRUE(Runs(*news_link, u"select count(*) as n from songs"));
    EXPECT_EQ(CAdminAccounts::Change(CDbSession::Current(), prefix_, after, before),
              CAdminAccounts::Outcome::kDone);
    EXPECT_FALSE(Runs(*news_link, u"select count(*) as n from songs"));

    // Deleted from the list: his open link may do nothing more, and he cannot log in.
    const std::unique_ptr<CAdminView> view = Open<CAdminView>(CAdminView::kCommand);
    SelectLine(view->List(), QStringLiteral("小雨"));
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view.get(), 1007);
    EXPECT_EQ(OwnerColumn(news_, u"name"), u"");
    EXPECT_FALSE(Runs(*news_link, u"select count(*) as n from news"));
    EXPECT_FALSE(OwnLink(u"小雨", u"News pw")->IsConnected());
}

TEST_F(AdminAccountsTest, TheEditorOfUserManagementCarriesRightsAndNamesToTheAccount) {
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    const std::unique_ptr<CDbConnection> news_link = OwnLink(u"小雨", u"News pw");
    ASSERT_TRUE(news_link->IsConnected());
    EXPECT_FALSE(Runs(*news_link, u"select count(*) as n from votes"));

    ASSERT_TRUE(LogIn(QStringLiteral("boss"), QStringLiteral("Boss pw")));
    const std::unique_ptr<CAdminView> view = Open<CAdminView>(CAdminView::kCommand);
    SelectLine(view->List(), QStringLiteral("小雨"));
    CModalRunner::Then([](QDialog& dialog) {
        // The polls right (row 18) beside the news (row 3).
        static_cast<CAdminDlg&>(dialog).Rights()->Lines().SetChecked(18, true);
        SetText(&dialog, CAdminDlg::kNameId, QStringLiteral("小雨点"));
        Click(&dialog, 1);
    });
    Click(view.get(), 1006);
    EXPECT_EQ(OwnerColumn(news_, u"power"), IntToText(kRightNews | kRightPolls));
    // His open link has the new right at once; the next log-in takes the new name.
    EXPECT_TRUE(Runs(*news_link, u"select count(*) as n from votes"));
    EXPECT_TRUE(LogIn(QStringLiteral("小雨点"), QStringLiteral("News pw")));
    EXPECT_TRUE(CMessageScript::Shown().empty() ||
                CMessageScript::Shown().back().text != ResourceText(5701));
}

TEST_F(AdminAccountsTest, ANewAdministratorsAccountOpensWithThePasswordSetForHimAndRenamesWithHim) {
    ASSERT_TRUE(LogIn(QStringLiteral("boss"), QStringLiteral("Boss pw")));
    CDbConnection& db = CDbSession::Current();
    // Stored without a password first: his account stays locked until he has one.
    ASSERT_TRUE(owner_->Execute(
        u"insert into users(name,password,sex,power) values('新人','','M',262144)"));
    const int id = owner_->InsertId();
    CAdminAccounts::Holder holder{id, u"新人", kRightPolls, false};
    ASSERT_EQ(CAdminAccounts::Create(db, prefix_, holder, u""), CAdminAccounts::Outcome::kDone);
    EXPECT_FALSE(OwnLink(u"新人", u"")->IsConnected());

    CUserRecord row(id);
    EXPECT_EQ(CAdminAccounts::ChangePassword(db, prefix_, row, u"新人", u"它's \\ pw", true, false),
              PasswordChange::kChanged);
    EXPECT_EQ(OwnerColumn(id, u"password"), u"它's \\ pw");
    ASSERT_TRUE(LogIn(QStringLiteral("新人"), QStringLiteral("它's \\ pw")));
    EXPECT_EQ(OperatorPower() & kRightPolls, kRightPolls);

    ASSERT_TRUE(LogIn(QStringLiteral("boss"), QStringLiteral("Boss pw")));
    CAdminAccounts::Holder renamed = holder;
    renamed.name = u"老手";
    ASSERT_TRUE(owner_->Execute(
        SqlFormat(u"update users set name='老手' where id=%d", {std::int64_t{id}})));
    EXPECT_EQ(CAdminAccounts::Change(CDbSession::Current(), prefix_, holder, renamed),
              CAdminAccounts::Outcome::kDone);
    EXPECT_TRUE(LogIn(QStringLiteral("老手"), QStringLiteral("它's \\ pw")));
}

TEST_F(AdminAccountsTest, HisOwnPasswordChangesInHisRowAndHisAccountTogether) {
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    CDbConnection& db = CDbSession::Current();
    CUserRecord wrong(news_);
    wrong.SetString(u"password", u"news pw");
    EXPECT_EQ(CAdminAccounts::ChangePassword(db, prefix_, wrong, u"小雨", u"New one", false, true),
              PasswordChange::kOldPasswordWrong);
    EXPECT_EQ(OwnerColumn(news_, u"password"), u"News pw");

    CUserRecord own(news_);
    own.SetString(u"password", u"News pw");
    EXPECT_EQ(CAdminAccounts::ChangePassword(db, prefix_, own, u"小雨", u"New one", false, true),
              PasswordChange::kChanged);
    EXPECT_EQ(OwnerColumn(news_, u"password"), u"New one");
    EXPECT_TRUE(OwnLink(u"小雨", u"New one")->IsConnected());
    EXPECT_FALSE(OwnLink(u"小雨", u"News pw")->IsConnected());
    // The session's later links log in with the new password.
    EXPECT_EQ(CDbSession::Login().password, u"New one");
    // Nobody else's row went with it.
    EXPECT_EQ(OwnerColumn(boss_, u"password"), u"Boss pw");
}

TEST_F(AdminAccountsTest, AnAccountWithoutTheRightToGrantChangesNoAccountAndSaysWhy) {
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    CAdminAccounts::Holder holder{news_, u"小雨", kRightNews, false};
    CAdminAccounts::Holder more = holder;
    more.power |= kRightPolls;
    EXPECT_EQ(CAdminAccounts::Change(CDbSession::Current(), prefix_, holder, more),
              CAdminAccounts::Outcome::kNoGrantRight);
    const std::unique_ptr<CDbConnection> client = OwnLink(u"小雨", u"News pw");
    EXPECT_FALSE(Runs(*client, u"select count(*) as n from votes"));
}

TEST_F(AdminAccountsTest, ALockedConsoleUnlocksWithHisPasswordAndNeverOnceHeIsDeleted) {
    ASSERT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
    const CDbLogin session = CDbSession::Login();
    EXPECT_EQ(CAdminAccounts::CheckPasswordAgain(session, prefix_, u"小雨", u"News pw"),
              OperatorCheck::kPassed);
    EXPECT_EQ(CAdminAccounts::CheckPasswordAgain(session, prefix_, u"小雨", u"news pw"),
              OperatorCheck::kRefused);
    ASSERT_EQ(CAdminAccounts::Drop(*owner_, prefix_, news_, u"小雨"),
              CAdminAccounts::Outcome::kDone);
    EXPECT_EQ(CAdminAccounts::CheckPasswordAgain(session, prefix_, u"小雨", u"News pw"),
              OperatorCheck::kNoSuchName);
    EXPECT_EQ(CAdminAccounts::CheckPasswordAgain(session, prefix_, u"小雨", u"guess"),
              OperatorCheck::kNoSuchName);
}

TEST_F(AdminAccountsTest, TheInstallCommandRunsAgainAndMakesTheAccountsOfLaterAdministrators) {
    ASSERT_TRUE(owner_->Execute(
        u"insert into users(name,password,sex,power) values('后来','Later pw','M',8)"));
    CSettings().WriteDword(CSettings::ForChosenSite("Port"),
                           static_cast<std::uint32_t>(TestServer::Get().port));
    char program[] = "venlora";
    char option[] = "--install-accounts";
    char* argv[] = {program, option, nullptr};
    EXPECT_EQ(RunAccountInstall(2, argv, 1), 0);
    EXPECT_TRUE(LogIn(QStringLiteral("后来"), QStringLiteral("Later pw")));
    EXPECT_EQ(OperatorPower() & kRightNews, kRightNews);
    // The earlier ones keep theirs.
    EXPECT_TRUE(LogIn(QStringLiteral("小雨"), QStringLiteral("News pw")));
}

}  // namespace
