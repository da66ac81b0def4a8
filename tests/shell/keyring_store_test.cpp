#include <gtest/gtest.h>

#include <string>

#include "data/secret_store.h"
#include "data/settings.h"
#include "shell/keyring_store.h"
#include "support/test_database.h"
#include "support/test_keyring.h"

namespace {

using Outcome = CSecretStore::Outcome;

// Each case runs in a process of its own: the bus it uses is set before its first D-Bus word.
class KeyringStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { TestKeyring::Shared().Use(); }

    // Keys of this test's own, so that the cases running beside it on the shared keyring never
    // meet them.
    CSecretKey Key(std::u16string site, std::u16string account, SecretKind kind) const {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return CSecretKey{std::move(site),
                          std::u16string(test.begin(), test.end()) + u"-" + account, kind};
    }

    CKeyringStore store_;
};

TEST_F(KeyringStoreTest, EachSecretIsKeptPerSiteAccountAndKindAndReadBackUntilForgotten) {
    ASSERT_TRUE(store_.Available());
    // Sites and accounts that differ only where a plain joined name would run them together.
    const struct {
        CSecretKey key;
        std::string secret;
    } kept[] = {
        {Key(u"正式站点", u"site_admin", SecretKind::kDatabase), "p\xC3\xA4ss w\xC3\xB6rd"},
        {Key(u"测试副本", u"site_admin", SecretKind::kDatabase), "another \xF0\x9F\x94\x91"},
        {Key(u"正式站点", u"site_admin", SecretKind::kUpload), "upload:secret"},
        {Key(u"a:1", u"b", SecretKind::kDatabase), "first"},
        {Key(u"a", u"1:b", SecretKind::kDatabase), "second"},
        {Key(u"", u"/home/zavu/.ssh/id_ed25519", SecretKind::kKeyPassphrase), "phrase"},
    };
    for (const auto& item : kept) {
        EXPECT_EQ(store_.Lookup(item.key).outcome, Outcome::kNotFound);
        EXPECT_EQ(store_.Store(item.key, item.secret).outcome, Outcome::kDone);
    }
    for (const auto& item : kept) {
        const CSecretStore::Found found = store_.Lookup(item.key);
        EXPECT_EQ(found.outcome, Outcome::kDone);
        EXPECT_EQ(found.secret, item.secret);
    }
    // Stored again, the new secret replaces the old one.
    EXPECT_EQ(store_.Store(kept[0].key, "changed").outcome, Outcome::kDone);
    EXPECT_EQ(store_.Lookup(kept[0].key).secret, "changed");

    EXPECT_EQ(store_.Forget(kept[0].key).outcome, Outcome::kDone);
    EXPECT_EQ(store_.Lookup(kept[0].key).outcome, Outcome::kNotFound);
    EXPECT_EQ(store_.Lookup(kept[1].key).secret, kept[1].secret);
    for (const auto& item : kept) {
        store_.Forget(item.key);
    }
}

// The keyring's files hold what it keeps, encrypted: a secret stored is not in them in clear.
TEST_F(KeyringStoreTest, AKeptSecretIsNotInTheKeyringsFilesInClear) {
    const CSecretKey key = Key(u"", u"site_admin", SecretKind::kDatabase);
    const std::string secret = "kept-in-clear-nowhere-7f3a";
    ASSERT_EQ(store_.Store(key, secret).outcome, Outcome::kDone);
    EXPECT_EQ(store_.Lookup(key).secret, secret);
    EXPECT_FALSE(std::filesystem::is_empty(TestKeyring::Shared().Files()));
    EXPECT_TRUE(FilesHolding(TestKeyring::Shared().Files(), secret).empty());
    store_.Forget(key);
}

TEST(KeyringStoreWithoutBus, NoSessionBusMeansNoServiceAndNothingIsKeptAnywhere) {
    const TemporaryFolder runtime;
    UseNoSessionBus(runtime.Path());
    CKeyringStore store;
    EXPECT_FALSE(store.Available());
    const CSecretKey key{u"", u"site_admin", SecretKind::kDatabase};
    EXPECT_EQ(store.Lookup(key).outcome, Outcome::kNoService);
    EXPECT_EQ(store.Store(key, "never-written-1c9d").outcome, Outcome::kNoService);
    EXPECT_EQ(store.Lookup(key).outcome, Outcome::kNoService);
    // No fallback: nothing was written in the configuration or the runtime folder.
    EXPECT_TRUE(FilesHolding(runtime.Path(), "never-written-1c9d").empty());
    EXPECT_TRUE(FilesHolding(CSettings::DefaultDirectory(), "never-written-1c9d").empty());
}

// A locked keyring is opened by the desktop's own prompt: the keyring asks the desktop's prompter
// (a stand-in here, which cannot show anything and ends, so the prompt is dismissed) and the
// secret stays where it is, reported as locked.
TEST(KeyringStoreLocked, ALockedKeyringAsksTheDesktopsPromptAndStaysLockedWhenItIsDismissed) {
    const TemporaryFolder folder;
    const std::unique_ptr<TestKeyring> keyring = TestKeyring::StartOwn(folder.Path() / "keyring");
    ASSERT_NE(keyring, nullptr);
    keyring->Use();
    CKeyringStore store;
    const CSecretKey key{u"正式站点", u"site_admin", SecretKind::kDatabase};
    ASSERT_EQ(store.Store(key, "locked away").outcome, Outcome::kDone);
    ASSERT_TRUE(keyring->Lock());
    EXPECT_EQ(keyring->PromptsAsked(), 0);

    const CSecretStore::Found found = store.Lookup(key);
    EXPECT_EQ(found.outcome, Outcome::kLocked);
    EXPECT_TRUE(found.secret.empty());
    EXPECT_EQ(keyring->PromptsAsked(), 1);
    // Storing into a locked keyring asks for the same prompt.
    EXPECT_NE(store.Store(key, "other").outcome, Outcome::kDone);
    EXPECT_EQ(keyring->PromptsAsked(), 2);
}

}  // namespace
