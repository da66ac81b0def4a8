#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/login_dlg.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/secret_store.h"
#include "data/session_secrets.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/keyring_store.h"
#include "shell/qt_text.h"
#include "shell/secret_prompt_dlg.h"
#include "shell/shell_test.h"
#include "site/upload_place.h"
#include "support/test_keyring.h"

namespace {

constexpr int kDatabaseQuestion = 5000;
constexpr int kUploadQuestion = 5001;
constexpr int kNoKeyring = 5003;
constexpr int kKeyringLocked = 5004;
constexpr int kAccountRefused = 402;

// The log-in with a deployment that leaves the database password out: it comes from a private
// keyring (one of each case's own, as each case changes what it keeps or locks it), or is asked.
class LoginKeyringTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        CDbSession::Reset();
        auto db = TestDatabase::Connect();
        ASSERT_TRUE(
            db->Execute(u"insert into users (name,password,power) values ('zavu','Secret',256)"));
        std::filesystem::remove(CSettings().UserFile());
        RemoveDeploymentValue("DatabasePassword");
        CSecretPromptScript::Begin();
    }
    void TearDown() override {
        CSecretPromptScript::End();
        CSecretStore::Install(nullptr);
        ShellTest::TearDown();
    }

    // The private keyring of this case, with the console's store on it.
    const TestKeyring& StartKeyring() {
        keyring_ = TestKeyring::StartOwn(keyring_folder_.Path() / "keyring");
        EXPECT_NE(keyring_, nullptr);
        keyring_->Use();
        CSecretStore::Install(std::make_unique<CKeyringStore>());
        return *keyring_;
    }

    static void RemoveDeploymentValue(const std::string& name) {
        const std::filesystem::path file = CSettings().DeploymentFile();
        std::istringstream lines(TestDatabase::ReadFile(file));
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(name + "\t", 0) != 0) {
                kept += line + "\n";
            }
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
        ASSERT_FALSE(CSettings().ReadText(name));
    }

    static std::string Password() { return ToUtf8(TestServer::Get().password); }
    static CSecretKey DatabaseKey() {
        return CSecretKey{u"", TestServer::Get().account, SecretKind::kDatabase};
    }
    static QString DatabaseQuestion() {
        return WithValues(ResourceText(kDatabaseQuestion), {ToQString(TestServer::Get().account)});
    }

    static void Fill(CLoginDlg& dialog) {
        FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->setText("zavu");
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPasswordId)->setText("Secret");
        FindControl<QComboBox>(&dialog, CLoginDlg::kServerId)
            ->setEditText(ToQString(TestServer::Get().host));
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)
            ->setText(QString::number(TestServer::Get().port));
    }

    // Fills a new dialog as the operator would and presses 登录; true when it closed with OK.
    static bool LogIn() {
        CLoginDlg dialog;
        dialog.show();
        Fill(dialog);
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    }

    // A link opened later in the session (after the idle release, a lost link) logs in too.
    static bool SessionLogsInAgain() {
        const std::unique_ptr<CDbConnection> link = CDbSession::Login().Open();
        return link->IsConnected();
    }

    // Every file of the configuration folder, none of which may hold the password.
    static void ExpectNoPasswordInTheConfiguration() {
        EXPECT_TRUE(std::filesystem::exists(CSettings().UserFile()));
        for (const auto& file : FilesHolding(TestDatabase::ConfigDirectory(), Password())) {
            ADD_FAILURE() << "the password is in " << file;
        }
    }

    TemporaryFolder keyring_folder_;
    std::unique_ptr<TestKeyring> keyring_;
};

TEST_F(LoginKeyringTest, TheFirstLoginAsksAndKeepsThePasswordAndTheNextOneTakesItFromTheKeyring) {
    StartKeyring();
    CSecretPromptScript::Answer(SecretAnswer{ToQString(TestServer::Get().password), true});
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(CSecretPromptScript::Asked().size(), 1u);
    EXPECT_EQ(CSecretPromptScript::Asked()[0].question, DatabaseQuestion());
    EXPECT_TRUE(CSecretPromptScript::Asked()[0].remember_offered);
    EXPECT_TRUE(CSecretPromptScript::Asked()[0].note.isEmpty());
    EXPECT_TRUE(CMessageScript::Shown().empty());

    // Kept in the keyring under the site and account, and nowhere in the console's files.
    CKeyringStore store;
    const CSecretStore::Found kept = store.Lookup(DatabaseKey());
    EXPECT_EQ(kept.outcome, CSecretStore::Outcome::kDone);
    EXPECT_EQ(kept.secret, Password());
    EXPECT_TRUE(SessionLogsInAgain());
    ExpectNoPasswordInTheConfiguration();
    EXPECT_TRUE(FilesHolding(keyring_->Files(), Password()).empty());

    // A new run (nothing held in memory) logs in with the keyring's copy, asking nothing.
    CDbSession::Reset();
    ASSERT_FALSE(CSessionSecrets::Held(SecretKind::kDatabase));
    EXPECT_TRUE(LogIn());
    EXPECT_EQ(CSecretPromptScript::Asked().size(), 1u);
    EXPECT_TRUE(SessionLogsInAgain());
    ExpectNoPasswordInTheConfiguration();
}

TEST_F(LoginKeyringTest, AKeptPasswordTheServerRefusesIsAskedAgainAndTheRightOneReplacesIt) {
    StartKeyring();
    CKeyringStore store;
    ASSERT_EQ(store.Store(DatabaseKey(), "no longer the password").outcome,
              CSecretStore::Outcome::kDone);
    CLoginDlg dialog;
    dialog.show();
    Fill(dialog);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(CSecretPromptScript::Asked().empty());
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              WithValues(ResourceText(kAccountRefused), {ToQString(TestServer::Get().account)}));

    // Trying again asks: the refused copy is not read once more.
    CSecretPromptScript::Answer(SecretAnswer{ToQString(TestServer::Get().password), true});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(CSecretPromptScript::Asked().size(), 1u);
    EXPECT_TRUE(CSecretPromptScript::Asked()[0].note.isEmpty());
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(store.Lookup(DatabaseKey()).secret, Password());
    ExpectNoPasswordInTheConfiguration();
}

TEST_F(LoginKeyringTest, WithoutAKeyringServiceThePasswordIsAskedEachTimeAndWrittenNowhere) {
    const TemporaryFolder runtime;
    UseNoSessionBus(runtime.Path());
    CSecretStore::Install(std::make_unique<CKeyringStore>());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        CDbSession::Reset();
        CSecretPromptScript::Answer(SecretAnswer{ToQString(TestServer::Get().password), false});
        ASSERT_TRUE(LogIn());
        ASSERT_EQ(CSecretPromptScript::Asked().size(), static_cast<std::size_t>(run));
        const SecretQuestion& asked = CSecretPromptScript::Asked().back();
        EXPECT_EQ(asked.question, DatabaseQuestion());
        // It says so, and offers no keeping.
        EXPECT_EQ(asked.note, ResourceText(kNoKeyring));
        EXPECT_FALSE(asked.remember_offered);
        EXPECT_TRUE(SessionLogsInAgain());
        ExpectNoPasswordInTheConfiguration();
        EXPECT_TRUE(FilesHolding(runtime.Path(), Password()).empty());
    }
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

// A locked keyring asks the desktop for its unlock prompt (the stand-in prompter of the test bus
// records that and cannot show one, so it is dismissed); the console then says the keyring stayed
// locked and asks for the password.
TEST_F(LoginKeyringTest, ALockedKeyringAsksTheDesktopsPromptAndWhenDismissedThePassword) {
    const TestKeyring& keyring = StartKeyring();
    CKeyringStore store;
    ASSERT_EQ(store.Store(DatabaseKey(), Password()).outcome, CSecretStore::Outcome::kDone);
    ASSERT_TRUE(keyring.Lock());
    CSecretPromptScript::Answer(SecretAnswer{ToQString(TestServer::Get().password), false});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(keyring.PromptsAsked(), 1);
    ASSERT_EQ(CSecretPromptScript::Asked().size(), 1u);
    EXPECT_EQ(CSecretPromptScript::Asked()[0].note, ResourceText(kKeyringLocked));
    EXPECT_TRUE(CMessageScript::Shown().empty());
    ExpectNoPasswordInTheConfiguration();
}

TEST_F(LoginKeyringTest, APasswordInTheDeploymentFileIsUsedAsBeforeAndNothingIsAsked) {
    StartKeyring();
    CKeyringStore store;
    ASSERT_EQ(store.Store(DatabaseKey(), "not the password").outcome, CSecretStore::Outcome::kDone);
    CSettings().WriteText("DatabasePassword", TestServer::Get().password);
    EXPECT_TRUE(LogIn());
    EXPECT_TRUE(CSecretPromptScript::Asked().empty());
    EXPECT_EQ(store.Lookup(DatabaseKey()).secret, "not the password");
}

TEST_F(LoginKeyringTest, CancellingTheQuestionKeepsTheDialogOpenAndConnectsNowhere) {
    StartKeyring();
    EXPECT_FALSE(LogIn());
    EXPECT_EQ(CSecretPromptScript::Asked().size(), 1u);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_TRUE(CDbSession::ServerName().empty());
    EXPECT_FALSE(std::filesystem::exists(CSettings().UserFile()));
}

// The upload account's password, left out of the file, is asked after the database log-in for
// an ftp place (or an sftp one whose password is written empty) and kept when the operator says
// so; an sftp place without the line logs in with SSH keys and asks nothing.
TEST_F(LoginKeyringTest, TheUploadPasswordLeftToTheLoginIsAskedAndKept) {
    StartKeyring();
    CSettings().WriteText("DatabasePassword", TestServer::Get().password);
    CSettings().WriteText("SiteUploadAccount", u"web");
    const struct {
        const char16_t* address;
        bool written_empty;
        bool asked;
    } cases[] = {
        {u"ftp://127.0.0.1/site", false, true},
        {u"ftps://127.0.0.1/site", false, true},
        {u"sftp://127.0.0.1/var/www/site", true, true},
        {u"sftp://127.0.0.1/var/www/site", false, false},
    };
    const CSecretKey key{u"", u"web", SecretKind::kUpload};
    CKeyringStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.address));
        CSecretPromptScript::Begin();
        CDbSession::Reset();
        store.Forget(key);
        CSettings().WriteText("SiteUploadAddress", c.address);
        RemoveDeploymentValue("SiteUploadPassword");
        if (c.written_empty) {
            CSettings().WriteText("SiteUploadPassword", u"");
        }
        CSecretPromptScript::Answer(SecretAnswer{QStringLiteral("upload pässword"), true});
        ASSERT_TRUE(LogIn());
        const std::optional<CUploadPlace> place = CUploadPlace::FromDeployment();
        ASSERT_TRUE(place);
        if (!c.asked) {
            EXPECT_TRUE(CSecretPromptScript::Asked().empty());
            EXPECT_EQ(place->Password(), "");
            continue;
        }
        ASSERT_EQ(CSecretPromptScript::Asked().size(), 1u);
        EXPECT_EQ(CSecretPromptScript::Asked()[0].question,
                  WithValues(ResourceText(kUploadQuestion), {"web"}));
        EXPECT_EQ(place->Password(), "upload pässword");
        EXPECT_EQ(store.Lookup(key).secret, "upload pässword");
        EXPECT_TRUE(FilesHolding(TestDatabase::ConfigDirectory(), "upload pässword").empty());

        // The next run takes it from the keyring.
        CSecretPromptScript::Begin();
        CDbSession::Reset();
        ASSERT_TRUE(LogIn());
        EXPECT_TRUE(CSecretPromptScript::Asked().empty());
        EXPECT_EQ(CUploadPlace::FromDeployment()->Password(), "upload pässword");
    }
}

}  // namespace

namespace {

// The console run as ssh runs its SSH_ASKPASS: its standard output and exit code (124 when it
// was still asking after a few seconds: a dialog waits for the operator).
std::pair<std::string, int> RunAskPass(const std::string& prompt, const std::string& given,
                                       const std::string& bus) {
    const std::string command = "env VENLORA_ASKPASS=1 VENLORA_ASKPASS_GIVEN='" + given +
                                "' DBUS_SESSION_BUS_ADDRESS='" + bus +
                                "' QT_QPA_PLATFORM=offscreen timeout 5 '" VENLORA_PROGRAM "' \"" +
                                prompt + "\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A key's kept passphrase is given to ssh without a question, once per tunnel: asked again, it
// was wrong, and the operator is asked instead.
TEST(AskPassKeyring, AKeptKeyPassphraseIsGivenOncePerTunnelThenTheOperatorIsAsked) {
    const TemporaryFolder folder;
    const std::unique_ptr<TestKeyring> keyring = TestKeyring::StartOwn(folder.Path() / "keyring");
    ASSERT_NE(keyring, nullptr);
    keyring->Use();
    CKeyringStore store;
    const std::string key_file = (folder.Path() / "id_ed25519").string();
    ASSERT_EQ(store
                  .Store(CSecretKey{u"", FromUtf8(key_file), SecretKind::kKeyPassphrase},
                         "kept passphrase")
                  .outcome,
              CSecretStore::Outcome::kDone);
    const std::filesystem::path tunnel = folder.Path() / "tunnel";
    std::filesystem::create_directory(tunnel);
    const std::string prompt = "Enter passphrase for key '" + key_file + "': ";

    const std::string given = (tunnel / "askpass-given").string();
    EXPECT_EQ(RunAskPass(prompt, given, keyring->Address()),
              std::make_pair(std::string("kept passphrase\n"), 0));
    // The tunnel's note names the key, never its passphrase.
    EXPECT_TRUE(FilesHolding(tunnel, "kept passphrase").empty());
    const auto again = RunAskPass(prompt, given, keyring->Address());
    EXPECT_EQ(again.first, "");
    EXPECT_EQ(again.second, 124);
    // Another key, with nothing kept: asked.
    const auto other =
        RunAskPass("Enter passphrase for key '/nowhere/id_rsa': ", given, keyring->Address());
    EXPECT_EQ(other.first, "");
    EXPECT_EQ(other.second, 124);
}

}  // namespace
