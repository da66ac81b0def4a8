#include <gtest/gtest.h>

#include <string>

#include "data/url_path.h"
#include "data/utf.h"

namespace {

TEST(UrlPathTest, NamesPeopleGiveFilesReachTheServerAsThemselves) {
    struct Case {
        std::u16string path;
        std::u16string encoded;
    };
    const Case cases[] = {
        {u"", u""},
        {u"live", u"live"},
        {u"照片 1.jpg", u"%E7%85%A7%E7%89%87%201.jpg"},
        // "#" would end the path (a fragment), "?" would start a query.
        {u"#1.jpg", u"%231.jpg"},
        {u"why?.jpg", u"why%3F.jpg"},
        // A "%" of the name is not taken for an escape, however it goes on.
        {u"100%.jpg", u"100%25.jpg"},
        {u"%41%2F.jpg", u"%2541%252F.jpg"},
        // Characters that may stand in a path segment stay, so such addresses keep their form.
        {u"a&b+c=d;e,f!$'()*~_-:@.jpg", u"a&b+c=d;e,f!$'()*~_-:@.jpg"},
        {u"a|b.jpg", u"a%7Cb.jpg"},
        {u"\"quoted\".jpg", u"%22quoted%22.jpg"},
        {u"😀.png", u"%F0%9F%98%80.png"},
        {u"trailing.", u"trailing."},
        {u"a\\b[1]{2}^`<>.jpg", u"a%5Cb%5B1%5D%7B2%7D%5E%60%3C%3E.jpg"},
        {u"tab\tcr\r\x7f", u"tab%09cr%0D%7F"},
        // "/" keeps separating folders.
        {u"2005/春天/", u"2005/%E6%98%A5%E5%A4%A9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        EXPECT_EQ(EncodeUrlPath(c.path), c.encoded);
    }
}

TEST(UrlPathTest, EveryByteOutsideTheKeptSetIsEscaped) {
    const std::u16string kept =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@/";
    for (char16_t c = 1; c < 0x80; ++c) {
        const std::u16string encoded = EncodeUrlPath(std::u16string(1, c));
        if (kept.find(c) != std::u16string::npos) {
            EXPECT_EQ(encoded, std::u16string(1, c)) << static_cast<int>(c);
        } else {
            ASSERT_EQ(encoded.size(), 3u) << static_cast<int>(c);
            EXPECT_EQ(encoded[0], u'%');
            const int value = std::stoi(ToUtf8(encoded.substr(1)), nullptr, 16);
            EXPECT_EQ(value, c);
        }
    }
}

}  // namespace
