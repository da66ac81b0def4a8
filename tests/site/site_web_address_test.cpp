#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "data/settings.h"
#include "site/site_web_address.h"
#include "site/upload_place.h"
#include "support/test_database.h"

namespace {

TEST(SiteWebAddressTest, AWebAddressIsASchemeAHostAndAPortOnly) {
    struct Case {
        std::u16string value;
        std::optional<std::u16string> root;
    };
    const Case cases[] = {
        {u"https://www.example.com", u"https://www.example.com"},
        {u"https://www.example.com/", u"https://www.example.com"},
        {u"http://127.0.0.1:8080", u"http://127.0.0.1:8080"},
        {u"HTTP://Site.Example:81/", u"HTTP://Site.Example:81"},
        {u"http://[::1]:8080", u"http://[::1]:8080"},
        {u"www.example.com", std::nullopt},
        {u"ftp://www.example.com", std::nullopt},
        {u"https://www.example.com/site", std::nullopt},
        {u"https://www.example.com//", std::nullopt},
        {u"https://www.example.com?x=1", std::nullopt},
        {u"https://www.example.com#top", std::nullopt},
        {u"https://user:secret@www.example.com", std::nullopt},
        {u"https://www.example.com:0", std::nullopt},
        {u"https://", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSiteWebAddress::ParseRoot(c.value), c.root)
            << std::string(c.value.begin(), c.value.end());
    }
}

TEST(SiteWebAddressTest, RebaseReplacesTheLoginHostOnly) {
    const CSiteWebAddress tunnel(u"https://www.example.com");
    struct Case {
        std::u16string address;
        std::u16string login_server;
        std::u16string moved;
    };
    const Case cases[] = {
        {u"http://127.0.0.1/photo/images/live/2005/a.jpg", u"127.0.0.1",
         u"https://www.example.com/photo/images/live/2005/a.jpg"},
        {u"http://db.example.com/include/gencache.php?t=eword", u"db.example.com",
         u"https://www.example.com/include/gencache.php?t=eword"},
        {u"http://db.example.com", u"db.example.com", u"https://www.example.com"},
        // Another host that merely begins like the login host stays.
        {u"http://127.0.0.10/a.jpg", u"127.0.0.1", u"http://127.0.0.10/a.jpg"},
        {u"http://other.example/a.jpg", u"127.0.0.1", u"http://other.example/a.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tunnel.Rebase(c.address, c.login_server), c.moved);
        // Without a web address of its own every address stays as built.
        EXPECT_EQ(CSiteWebAddress().Rebase(c.address, c.login_server), c.address);
    }
}

TEST(SiteWebAddressTest, IsReadFromTheDeploymentAndABadValueIsIgnored) {
    TemporaryFolder folder;
    const char* saved = std::getenv("VENLORA_CONFIG_DIR");
    const std::optional<std::string> saved_dir =
        saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    setenv("VENLORA_CONFIG_DIR", folder.Path().c_str(), 1);

    EXPECT_FALSE(CSiteWebAddress::FromDeployment().Root().has_value());
    ASSERT_TRUE(CSettings().WriteText("SiteWebAddress", u"https://www.example.com/"));
    EXPECT_TRUE(std::filesystem::exists(CSettings().DeploymentFile()))
        << "a deployment value, beside the database account";
    EXPECT_EQ(CSiteWebAddress::FromDeployment().Root(), u"https://www.example.com");
    ASSERT_TRUE(CSettings().WriteText("SiteWebAddress", u"www.example.com/site"));
    EXPECT_FALSE(CSiteWebAddress::FromDeployment().Root().has_value());

    if (saved_dir) {
        setenv("VENLORA_CONFIG_DIR", saved_dir->c_str(), 1);
    } else {
        unsetenv("VENLORA_CONFIG_DIR");
    }
}

// A refused address is named in its warning, but a password written into it never is.
TEST(SiteWebAddressTest, ARefusedAddressIsPrintedWithItsPasswordMasked) {
    TemporaryFolder folder;
    const ScopedEnvironment config("VENLORA_CONFIG_DIR", folder.Path().string());
    const struct {
        const char* setting;
        std::u16string value;
        std::string printed;
    } cases[] = {
        {"SiteWebAddress", u"https://zavu:S3cr3tPw@www.example.com",
         "https://zavu:***@www.example.com"},
        {"SiteWebAddress", u"http://zavu:S3cr/3tPw@www.example.com:8080",
         "http://zavu:***@www.example.com:8080"},
        {"SiteWebAddress", u"https://zavu:S3c@r3tPw@www.example.com/x",
         "https://zavu:***@www.example.com/x"},
        {"SiteUploadAddress", u"sftp://web:S3cr3tPw@www.example.com/var/www/site",
         "sftp://web:***@www.example.com/var/www/site"},
        {"SiteUploadAddress", u"ftp://web:S3c:r3tPw@www.example.com:21/site",
         "ftp://web:***@www.example.com:21/site"},
        {"SiteUploadAddress", u"ftps://web:S3cr3tPw@[::1]:990/site",
         "ftps://web:***@[::1]:990/site"},
        // No password: the value as it stands.
        {"SiteUploadAddress", u"sftp://web@www.example.com/site",
         "sftp://web@www.example.com/site"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.printed);
        ASSERT_TRUE(CSettings().WriteText(example.setting, example.value));
        testing::internal::CaptureStderr();
        if (std::string_view(example.setting) == "SiteWebAddress") {
            EXPECT_FALSE(CSiteWebAddress::FromDeployment().Root().has_value());
        } else {
            EXPECT_FALSE(CUploadPlace::FromDeployment().has_value());
        }
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find(example.setting), std::string::npos) << warning;
        EXPECT_NE(warning.find("\"" + example.printed + "\""), std::string::npos) << warning;
        for (const char* part : {"S3cr", "3tPw", "r3tPw"}) {
            EXPECT_EQ(warning.find(part), std::string::npos) << warning;
        }
        ASSERT_TRUE(CSettings().WriteText(example.setting, u""));
    }
}

}  // namespace
