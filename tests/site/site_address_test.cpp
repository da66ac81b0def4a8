#include <gtest/gtest.h>

#include "site/site_address.h"

namespace {

struct SplitCase {
    std::u16string address;
    std::u16string host;
    int port;
    std::u16string path;
    std::string url;  // what goes to the transfer library
};

TEST(SiteAddressTest, SplitsSchemeHostPortAndPathKeepingTheQuery) {
    const SplitCase cases[] = {
        {u"http://www.example.com/include/gencache.php?t=eword", u"www.example.com", 80,
         u"/include/gencache.php?t=eword", "http://www.example.com/include/gencache.php?t=eword"},
        {u"HTTP://Host:8080", u"Host", 8080, u"/", "http://Host:8080/"},
        {u"http://host?x=1#part", u"host", 80, u"/?x=1", "http://host/?x=1"},
        {u"http://host:80/a#b?c", u"host", 80, u"/a", "http://host/a"},
        {u"https://host/p", u"host", 443, u"/p", "https://host/p"},
        {u"http://user:secret@host:81/p", u"host", 81, u"/p", "http://host:81/p"},
        {u"http://[::1]:8080/x", u"::1", 8080, u"/x", "http://[::1]:8080/x"},
        {u"http://host/照片 1.jpg", u"host", 80, u"/照片 1.jpg",
         "http://host/%E7%85%A7%E7%89%87%201.jpg"},
        {u"http://host/a%20b|c", u"host", 80, u"/a%20b|c", "http://host/a%20b%7Cc"},
    };
    for (const SplitCase& c : cases) {
        const auto parts = CSiteAddress::Split(c.address);
        ASSERT_TRUE(parts.has_value()) << c.url;
        EXPECT_EQ(parts->Host(), c.host) << c.url;
        EXPECT_EQ(parts->Port(), c.port) << c.url;
        EXPECT_EQ(parts->Path(), c.path) << c.url;
        EXPECT_EQ(parts->TransferUrl(), c.url);
    }
}

TEST(SiteAddressTest, RefusesWhatCannotBeSplit) {
    const std::u16string refused[] = {
        u"",
        u"www.example.com/x",
        u"http:/host/x",
        u"ftp://host/x",
        u"file:///etc/passwd",
        u"http://",
        u"http:///x",
        u"http://host:0/x",
        u"http://host:65536/x",
        u"http://host:8o/x",
        u"http://host:1:2/x",
        u"http://ho st/x",
        u"http://[::1/x",
        u"http://[zz]/x",
    };
    for (const std::u16string& address : refused) {
        EXPECT_FALSE(CSiteAddress::Split(address).has_value())
            << std::string(address.begin(), address.end());
    }
}

}  // namespace
