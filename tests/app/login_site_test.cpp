/*
 * Drives the log-in dialog with deployment files that the tests write, and checks what it shows,
 * what it remembers and which ssh process it starts, reuses or ends. Tests that need sites or SSH
 * settings append them to the saved deployment text before they construct a dialog, because the
 * dialog takes its site chooser and SSH line from that file. The SSH tests add a real sshd and a
 * home folder of their own, so a host key counts as known only once it is in that folder. The
 * session, the chosen site and the tunnels are held outside the dialog, so the fixture clears them
 * between tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "app/login_dlg.h"
#include "data/db_connect_options.h"
#include "data/program_run.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/shell_test.h"
#include "support/ssh_server.h"

namespace {

// The login dialog over a deployment file of the test's making (the test database's own file,
// put back afterwards).
class LoginSiteTest : public ShellTest {
  protected:
    // Runs before each test's own deployment text is written. The inserted row is the user that
    // Fill types in, so a log-in that reaches the test database succeeds.
    void SetUp() override {
        ShellTest::SetUp();
        CDbSession::Reset();
        auto db = TestDatabase::Connect();
        ASSERT_TRUE(
            db->Execute(u"insert into users (name,password,power) values ('zavu','Secret',256)"));
        // The remembered site and recent servers would otherwise come from an earlier test, and
        // the cases that expect a first start would fail.
        std::filesystem::remove(CSettings().UserFile());
        saved_ = TestDatabase::ReadFile(CSettings().DeploymentFile());
    }

    // The chosen site and the tunnels are static state that outlives the fixture, so both are
    // cleared here; otherwise the next test could read a section its file does not have, or find
    // an ssh already running.
    void TearDown() override {
        WriteDeployment(saved_);
        CSettings::ChooseSite(u"");
        CSshTunnel::StopAll();
        ShellTest::TearDown();
    }

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next settings read.
    static void WriteDeployment(const std::string& content) {
        std::ofstream(CSettings().DeploymentFile(), std::ios::trunc) << content;
    }

    // The server goes in through setEditText, so it need not be one of the offered items. User and
    // password match the row inserted in SetUp.
    static void Fill(CLoginDlg& dialog, const QString& server, const QString& port) {
        FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->setText("zavu");
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPasswordId)->setText("Secret");
        FindControl<QComboBox>(&dialog, CLoginDlg::kServerId)->setEditText(server);
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->setText(port);
    }

    static QString Host() { return ToQString(TestServer::Get().host); }
    static QString Port() { return QString::number(TestServer::Get().port); }

    // The deployment file as it was before the test. It is also the base the tests append to, and
    // it must come first: lines after a section header belong to that section.
    std::string saved_;
};

TEST_F(LoginSiteTest, TwoSitesAreOfferedAndTheChoiceIsRememberedPerUser) {
    // The account values stay before the sections: both sites share them.
    WriteDeployment(saved_ + "\n[正式站点]\nDefaultServer\ttext\t" +
                    ToUtf8(TestServer::Get().host) +
                    "\n\n[测试副本]\nDefaultServer\ttext\tcopy.example.org\n"
                    "SshHost\ttext\tadmin@copy.example.org\n");
    {
        // The block destroys this dialog before the next one is built, so the later one can only
        // know the site from the settings.
        CLoginDlg dialog;
        dialog.show();
        auto* site = FindControl<QComboBox>(&dialog, CLoginDlg::kSiteId);
        auto* server = FindControl<QComboBox>(&dialog, CLoginDlg::kServerId);
        auto* ssh = FindControl<QLabel>(&dialog, CLoginDlg::kSshLineId);
        ASSERT_TRUE(site->isVisible());
        ASSERT_EQ(site->count(), 2);
        EXPECT_EQ(site->currentText(), QStringLiteral("正式站点"));
        EXPECT_EQ(server->itemText(0), Host());
        EXPECT_FALSE(ssh->isVisible());

        // The second section has SshHost, so the SSH line appears. The port field is disabled
        // because the database is reached through the tunnel, not at a typed port.
        site->setCurrentIndex(1);
        EXPECT_EQ(server->itemText(0), QStringLiteral("copy.example.org"));
        EXPECT_TRUE(ssh->isVisible());
        EXPECT_EQ(ssh->text(), QStringLiteral("通过 SSH: admin@copy.example.org"));
        EXPECT_FALSE(FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->isEnabled());

        // The log-in has to happen at the first site, whose DefaultServer is the running test
        // server.
        site->setCurrentIndex(0);
        Fill(dialog, Host(), Port());
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << Messages().join("\n").toStdString();
    }
    // The choice is kept twice: LoginSite is what a later dialog starts from, and ChosenSite is
    // what decides which section this process reads.
    EXPECT_EQ(CSettings().ReadText("LoginSite"), u"正式站点");
    EXPECT_EQ(CSettings::ChosenSite(), u"正式站点");

    {
        // The main window names the site in its caption and on its status line.
        CMainFrame frame(0x4000, false);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Venlora - 正式站点"));
        EXPECT_TRUE(frame.SessionText().startsWith(QStringLiteral("站点：正式站点")))
            << frame.SessionText().toStdString();
    }

    // Stands in for an earlier log-in at the second site. Constructing the dialog is enough to
    // select it: DefaultServer already reads from that section below, without show or accept.
    CSettings().WriteText("LoginSite", u"测试副本");
    CLoginDlg next;
    EXPECT_EQ(FindControl<QComboBox>(&next, CLoginDlg::kSiteId)->currentText(),
              QStringLiteral("测试副本"));
    EXPECT_EQ(CSettings().ReadText("DefaultServer"), u"copy.example.org");
    // No link of the first site is held (as after a log-in to this one).
    CDbSession::Reset();
    CMainFrame frame(0x4000, false);
    EXPECT_TRUE(frame.SessionText().endsWith(QStringLiteral("通过 SSH: admin@copy.example.org")))
        << frame.SessionText().toStdString();
    // The server named is where the SSH host reaches the database, not a port typed and unused.
    EXPECT_TRUE(frame.SessionText().contains(QStringLiteral("服务器：127.0.0.1:3306")))
        << frame.SessionText().toStdString();
}

// Each site has its own server: choosing a site shows its server and port (its DefaultServer the
// first time), so one site's database account never goes to the other's server, and the recent
// servers of one site are not offered for the other.
TEST_F(LoginSiteTest, ChoosingASiteShowsThatSitesServerPortAndRecentServers) {
    WriteDeployment(saved_ +
                    "\n[正式站点]\nDefaultServer\ttext\twww.example.com\n"
                    "\n[测试副本]\nDefaultServer\ttext\t127.0.0.3\n");
    // What the operator sees for one site: the text in the server box, the port, and the offered
    // servers in their order.
    struct Shown {
        QString server;
        QString port;
        QStringList list;
    };
    // The current text is read apart from the items, since the box is editable and may show
    // something other than its first item.
    const auto shown = [](const CLoginDlg& dialog) {
        auto* server = FindControl<QComboBox>(&dialog, CLoginDlg::kServerId);
        QStringList list;
        for (int item = 0; item < server->count(); ++item) {
            list.append(server->itemText(item));
        }
        return Shown{server->currentText(),
                     FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->text(), list};
    };
    const auto expect = [](const Shown& got, const Shown& wanted) {
        EXPECT_EQ(got.server, wanted.server);
        EXPECT_EQ(got.port, wanted.port);
        EXPECT_EQ(got.list, wanted.list);
    };
    {
        // A first start: each site starts at its own server.
        CLoginDlg dialog;
        auto* site = FindControl<QComboBox>(&dialog, CLoginDlg::kSiteId);
        ASSERT_EQ(site->currentText(), QStringLiteral("正式站点"));
        // Neither section names a port, yet 3306 is expected. Going to the second site and back
        // must give the same values again, so nothing carries over from one site to the other.
        expect(shown(dialog), {"www.example.com", "3306", {"www.example.com"}});
        site->setCurrentIndex(1);
        expect(shown(dialog), {"127.0.0.3", "3306", {"127.0.0.3"}});
        site->setCurrentIndex(0);
        expect(shown(dialog), {"www.example.com", "3306", {"www.example.com"}});
        // Logging in at a server other than the site's DefaultServer makes the remembered value
        // distinguishable from the configured one.
        Fill(dialog, Host(), Port());
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << Messages().join("\n").toStdString();
    }
    CLoginDlg dialog;
    auto* site = FindControl<QComboBox>(&dialog, CLoginDlg::kSiteId);
    ASSERT_EQ(site->currentText(), QStringLiteral("正式站点"));
    // The server and port last used are now preselected, while the list keeps the DefaultServer
    // first and adds the used server after it: two items, with the second one showing.
    expect(shown(dialog), {Host(), Port(), {"www.example.com", Host()}});
    // The other site was never logged in to: none of the first one's values.
    site->setCurrentIndex(1);
    expect(shown(dialog), {"127.0.0.3", "3306", {"127.0.0.3"}});
    site->setCurrentIndex(0);
    expect(shown(dialog), {Host(), Port(), {"www.example.com", Host()}});
}

// Tab goes through the fields in the order they are drawn, the 站点 chooser first.
TEST_F(LoginSiteTest, TabGoesFromTheSiteChooserDownToTheButtons) {
    WriteDeployment(saved_ +
                    "\n[正式站点]\nDefaultServer\ttext\twww.example.com\n"
                    "\n[测试副本]\nDefaultServer\ttext\tcopy.example.org\n");
    CLoginDlg dialog;
    dialog.show();
    QWidget* const first = FindControl(&dialog, CLoginDlg::kSiteId);
    ASSERT_TRUE(first->isVisible());
    std::vector<int> order;
    // The focus chain is a ring, so the walk ends when it is back at the chooser. The limit of 20
    // collected ids stops it if that widget is never met again.
    QWidget* widget = first;
    do {
        // The chain also holds widgets that Tab skips, such as labels and hidden controls, and
        // inner widgets without a control id; counting them would break the comparison.
        if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            ControlId(widget) != 0) {
            order.push_back(ControlId(widget));
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && order.size() < 20);
    EXPECT_EQ(order,
              (std::vector<int>{CLoginDlg::kSiteId, CLoginDlg::kUserId, CLoginDlg::kPasswordId,
                                CLoginDlg::kServerId, CLoginDlg::kPortId, 1, 2}));
}

TEST_F(LoginSiteTest, AFileOfTodaysFormShowsNoChooserAndLogsInAsBefore) {
    // A remembered site for which the file has no section. It must be ignored, so the chosen site
    // is still empty after the log-in.
    CSettings().WriteText("LoginSite", u"正式站点");
    CLoginDlg dialog;
    dialog.show();
    EXPECT_FALSE(FindControl<QComboBox>(&dialog, CLoginDlg::kSiteId)->isVisible());
    EXPECT_FALSE(FindControl<QLabel>(&dialog, CLoginDlg::kSshLineId)->isVisible());
    Fill(dialog, Host(), Port());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CSettings::ChosenSite(), u"");
}

// TunnelRefusal is static and works from the failure record alone, so neither a dialog nor ssh is
// needed here.
TEST_F(LoginSiteTest, TunnelFailuresNameTheirCauseWithHostFingerprintsAndAddress) {
    CSshFailure changed;
    changed.cause = CSshFailure::Cause::kHostKeyChanged;
    changed.host = "fansite";
    changed.known_fingerprint = "SHA256:old";
    changed.offered_fingerprint = "SHA256:new";
    changed.text = "WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!";
    const MessageRequest message = CLoginDlg::TunnelRefusal(changed);
    // The order of the values matters: host, known fingerprint, offered fingerprint. Swapped, the
    // message would present the new key as the known one. The text from ssh itself belongs in the
    // details.
    EXPECT_EQ(message.text,
              WithValues(ResourceText(4003), {"fansite", "SHA256:old", "SHA256:new"}));
    EXPECT_EQ(message.icon, MessageIcon::kWarning);
    EXPECT_TRUE(message.details.contains("IDENTIFICATION HAS CHANGED"));

    CSshFailure refused;
    refused.cause = CSshFailure::Cause::kDatabaseRefused;
    refused.host = "fansite";
    refused.database = "127.0.0.1:3306";
    EXPECT_EQ(CLoginDlg::TunnelRefusal(refused).text,
              WithValues(ResourceText(4005), {"fansite", "127.0.0.1:3306"}));
}

// Through a real sshd: the operator is asked about a host key the first time only.
class LoginSshTest : public LoginSiteTest {
  protected:
    // The server starts first because its port, user and key file go into the ssh configuration.
    // No known_hosts is written here, so the host key is unknown unless a test adds it.
    void SetUp() override {
        LoginSiteTest::SetUp();
        ASSERT_TRUE(server_.Start()) << server_.Log();
        std::filesystem::create_directories(home_.Path() / ".ssh");
        std::ofstream(home_.Path() / ".ssh" / "config")
            << "Host venlora-site\n  HostName " << server_.Host() << "\n  Port " << server_.Port()
            << "\n  User " << server_.User() << "\n  IdentityFile "
            << server_.ClientKeyFile().string() << "\n  IdentitiesOnly yes\n";
        // Finds the database's local socket, which becomes the far end of the tunnel: "socket="
        // has 7 characters, so "socket=/run/db.sock" gives "/run/db.sock".
        std::istringstream lines(TestDatabase::ReadFile(TestServer::Get().folder / "connection"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("socket=", 0) == 0) {
                socket_ = line.substr(7);
            }
        }
        // Appended without a section header, so the SSH settings apply to the file as a whole and
        // no site has to be chosen.
        WriteDeployment(saved_ + "SshHost\ttext\tvenlora-site\nSshDatabaseAddress\ttext\t" +
                        socket_ + "\n");
    }

    // The tunnel the chosen site's settings name.
    static std::shared_ptr<CSshTunnel> ChosenTunnel() {
        // Call it after the dialog has selected its site, as it reads the current choice. The
        // tests rely on this being the same tunnel object the dialog uses, so that SshPid reports
        // the dialog's ssh.
        return CDbConnectOptions::FromSettings(CSettings()).tunnel;
    }
    // Lets the dialog's jobs run until the tunnel's ssh runs (or a while has passed): its pid.
    static pid_t WaitForSsh(const CSshTunnel& tunnel) {
        return QTest::qWaitFor([&tunnel] { return tunnel.SshPid() > 0; }, 15000) ? tunnel.SshPid()
                                                                                 : -1;
    }
    static bool Ended(pid_t pid) {
        // Signal 0 delivers nothing and only tests whether the process exists. An ended child that
        // has not been reaped still exists, so this also waits for the reaping.
        return QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 15000);
    }

    bool KeyKnown() const {
        return CProgramRun::Run(
                   {"ssh-keygen", "-F", "[127.0.0.1]:" + std::to_string(server_.Port()), "-f",
                    (home_.Path() / ".ssh" / "known_hosts").string()},
                   10000)
                   .status == 0;
    }

    std::string socket_;
    // Must stay declared before home_variable_, whose initializer uses its path.
    TemporaryFolder home_;
    ScopedEnvironment home_variable_{"HOME", home_.Path().string()};
    // With an empty socket path ssh reaches no agent, so keys loaded on the developer's machine
    // cannot influence the result.
    ScopedEnvironment no_agent_{"SSH_AUTH_SOCK", ""};
    TestSshServer server_;
};

TEST_F(LoginSshTest, AnUnknownHostKeyIsAskedAboutWithItsFingerprintAndStoredOnYes) {
    {
        CLoginDlg dialog;
        dialog.show();
        EXPECT_EQ(FindControl<QLabel>(&dialog, CLoginDlg::kSshLineId)->text(),
                  QStringLiteral("通过 SSH: venlora-site"));
        // The answer is queued before accept, because the question comes up while accept is still
        // running.
        CMessageScript::Answer(MessageAnswer::kNo);
        // The typed server is a documentation address where no database answers. That the log-in
        // further down succeeds with it shows that the connection goes through the tunnel.
        Fill(dialog, "192.0.2.1", "9");
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(CMessageScript::Shown().size(), 1u) << Messages().join("\n").toStdString();
        const MessageRequest& question = CMessageScript::Shown()[0];
        EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
        EXPECT_TRUE(question.text.contains(QString::fromStdString(server_.HostKeyFingerprint())))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains("venlora-site"));
        EXPECT_FALSE(KeyKnown()) << "a key the operator refused must not be stored";
    }
    // Drops the first dialog's question, so the count of 1 below covers the second dialog alone.
    CMessageScript::Shown().clear();
    CLoginDlg dialog;
    dialog.show();
    CMessageScript::Answer(MessageAnswer::kYes);
    Fill(dialog, "192.0.2.1", "9");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << Messages().join("\n").toStdString();
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_TRUE(KeyKnown());
}

TEST_F(LoginSshTest, AWrongKeyIsRefusedWithItsMessageAndNoPasswordInIt) {
    // With the host key already known there is no question, and the refusal is the only message
    // expected.
    std::ofstream(home_.Path() / ".ssh" / "known_hosts") << server_.KnownHostsLine() << "\n";
    // Overwrites the configuration from SetUp with a key the server does not accept.
    // IdentitiesOnly keeps ssh from trying others that might succeed.
    std::ofstream(home_.Path() / ".ssh" / "config")
        << "Host venlora-site\n  HostName " << server_.Host() << "\n  Port " << server_.Port()
        << "\n  User " << server_.User() << "\n  IdentityFile "
        << server_.UnauthorizedKeyFile().string() << "\n  IdentitiesOnly yes\n";
    CLoginDlg dialog;
    dialog.show();
    Fill(dialog, "192.0.2.1", "9");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    const MessageRequest& shown = CMessageScript::Shown()[0];
    EXPECT_EQ(shown.text, WithValues(ResourceText(4002), {"venlora-site"}));
    const QString password = ToQString(TestServer::Get().password);
    // Both parts are checked, as the details can carry output that the message text does not.
    EXPECT_FALSE(shown.text.contains(password));
    EXPECT_FALSE(shown.details.contains(password));
}

// The tunnel starts as the dialog shows its site: the host key is asked about then, and 登录
// goes through the ssh already running, with no question after it. The tunnel stays for the
// session.
TEST_F(LoginSshTest, TheTunnelStartsAsTheDialogShowsAndAsksAboutTheHostKeyBeforeTheLogin) {
    // Declared outside the block because the process is checked again after the dialog is gone.
    pid_t ssh = -1;
    {
        CMessageScript::Answer(MessageAnswer::kYes);
        CLoginDlg dialog;
        dialog.show();
        const std::shared_ptr<CSshTunnel> tunnel = ChosenTunnel();
        ASSERT_TRUE(tunnel != nullptr);
        // Waiting runs the event loop, and accept has not been called yet, so a question seen here
        // can only come from showing the dialog.
        ASSERT_TRUE(QTest::qWaitFor([] { return !CMessageScript::Shown().empty(); }, 15000))
            << "no question before 登录";
        EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
        EXPECT_TRUE(CMessageScript::Shown()[0].text.contains(
            QString::fromStdString(server_.HostKeyFingerprint())));
        EXPECT_TRUE(KeyKnown());
        ssh = WaitForSsh(*tunnel);
        ASSERT_GT(ssh, 0) << server_.Log();
        Fill(dialog, "192.0.2.1", "9");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << Messages().join("\n").toStdString();
        EXPECT_EQ(CMessageScript::Shown().size(), 1u) << Messages().join("\n").toStdString();
        // An unchanged pid shows that the log-in reused the running ssh; a restart would have
        // produced another one.
        EXPECT_EQ(tunnel->SshPid(), ssh) << "登录 started ssh again";
    }
    // Gives a wrongly ended ssh time to exit; checked at once, it might still be found running.
    QTest::qWait(200);
    EXPECT_EQ(::kill(ssh, 0), 0) << "the session's tunnel was ended with the dialog";
}

// A tunnel started for a site that is then left (another site chosen, the dialog closed) is
// ended; choosing the site again starts it again.
TEST_F(LoginSshTest, ATunnelStartedForASiteThatIsLeftIsEnded) {
    // The host key is known from the start, so both starts of ssh must pass without a question, as
    // checked at the end of the block.
    std::ofstream(home_.Path() / ".ssh" / "known_hosts") << server_.KnownHostsLine() << "\n";
    WriteDeployment(
        saved_ + "\n[经由 SSH]\nSshHost\ttext\tvenlora-site\nSshDatabaseAddress\ttext\t" + socket_ +
        "\n\n[直连]\nDefaultServer\ttext\t" + ToUtf8(TestServer::Get().host) + "\n");
    // Preselects the tunnel site, so showing the dialog starts its ssh without a change in the
    // chooser.
    CSettings().WriteText("LoginSite", u"经由 SSH");
    pid_t second = -1;
    {
        CLoginDlg dialog;
        auto* site = FindControl<QComboBox>(&dialog, CLoginDlg::kSiteId);
        ASSERT_EQ(site->currentText(), QStringLiteral("经由 SSH"));
        dialog.show();
        const std::shared_ptr<CSshTunnel> tunnel = ChosenTunnel();
        ASSERT_TRUE(tunnel != nullptr);
        const pid_t first = WaitForSsh(*tunnel);
        ASSERT_GT(first, 0) << server_.Log();

        site->setCurrentIndex(1);
        EXPECT_TRUE(Ended(first)) << "the tunnel of the site left still runs";
        // The test still holds the tunnel object, so leaving the site has to end the process
        // itself and not merely release a reference. -1 means that no ssh runs.
        EXPECT_EQ(tunnel->SshPid(), -1);

        site->setCurrentIndex(0);
        // The same object reports the new process when the site is chosen again, and the different
        // pid proves a fresh start.
        second = WaitForSsh(*tunnel);
        EXPECT_GT(second, 0);
        EXPECT_NE(second, first);
        EXPECT_TRUE(CMessageScript::Shown().empty()) << Messages().join("\n").toStdString();
    }
    // Closed without a log-in: nothing uses it.
    EXPECT_TRUE(Ended(second));
}

}  // namespace
