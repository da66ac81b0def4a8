#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "data/settings.h"
#include "site/site_web_address.h"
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

}  // namespace
