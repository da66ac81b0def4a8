/*
 * Pins down the conversions between UTF-16, UTF-8 and numbers, and the escaping and formatting of
 * SQL text. The encoder is tested at the level of bytes and buffer sizes first, then decoding is
 * checked as its inverse. Lone surrogates must survive the round trip, while broken bytes turn
 * into replacement characters.
 */
#include <gtest/gtest.h>

#include "data/sql_format.h"
#include "data/utf.h"

namespace {

struct EncodeCase {
    const char* what;
    std::u16string text;
    std::string bytes;
};

TEST(EncodeUtf8, EncodesEveryFormAsSpecified) {
    // A surrogate pair becomes one four-byte sequence: D83D DE00 is U+1F600, so F0 9F 98 80. A
    // surrogate without its partner is encoded alone in three bytes, as D83D gives ED A0 BD.
    const EncodeCase cases[] = {
        {"empty", u"", ""},
        {"ascii", u"id=1", "id=1"},
        {"two bytes", u"\u00e9", "\xc3\xa9"},
        {"three bytes", u"\u4e2d", "\xe4\xb8\xad"},
        {"pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone high at end", std::u16string(1, char16_t(0xD83D)), "\xed\xa0\xbd"},
        {"high then letter", std::u16string{char16_t(0xD83D), u'a'},
         "\xed\xa0\xbd"
         "a"},
        {"lone low", std::u16string(1, char16_t(0xDE00)), "\xed\xb8\x80"},
        {"low then high", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
         "\xed\xb8\x80\xed\xa0\xbd"},
    };
    for (const auto& c : cases) {
        // A null buffer of size 0 only asks for the length needed; the second call then writes
        // into a buffer of exactly that length.
        EXPECT_EQ(EncodeUtf8(c.text.data(), c.text.size(), nullptr, 0), c.bytes.size()) << c.what;
        std::string out(c.bytes.size(), '\0');
        EXPECT_EQ(EncodeUtf8(c.text.data(), c.text.size(), out.data(), out.size()), c.bytes.size())
            << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

TEST(EncodeUtf8, ReturnsZeroWhenTheBufferIsTooSmallAndNeverWritesPastIt) {
    const std::u16string text = u"\u4e2d\u6587";
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // Each of the two characters takes three bytes, so 5 is one short and the last byte must keep
    // its marker.
    EXPECT_EQ(EncodeUtf8(text.data(), text.size(), out, 5), 0u);
    EXPECT_EQ(out[5], 'x');
    EXPECT_EQ(EncodeUtf8(text.data(), text.size(), out, 6), 6u);
}

TEST(FromUtf8, DecodesWhatEncodeWroteIncludingLoneSurrogates) {
    const std::u16string text{u'a', char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDC00),
                              u'\u4e2d'};
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // The byte FF and both bytes of the cut-off sequence E4 B8 each give one U+FFFD. The literal
    // is split because the letter a would otherwise be read as part of the hex escape.
    EXPECT_EQ(FromUtf8(std::string("\xff"
                                   "a\xe4\xb8",
                                   4)),
              u"\uFFFDa\uFFFD\uFFFD");
}

TEST(FromUtf16Le, DropsAnOddLastByte) {
    // The explicit length keeps the zero byte in the string. Bytes 2D 4E form 4E2D in
    // little-endian order, and the fifth byte has no partner.
    EXPECT_EQ(FromUtf16Le(std::string("a\0\x2d\x4e\x01", 5)), u"a\u4e2d");
}

TEST(ParseLeadingInt, ReadsLikeTheRecordAccessorsNeed) {
    // Leading blanks and a single sign are accepted, reading stops at the first non-digit, and a
    // value too large is held at INT64_MAX.
    const std::pair<std::u16string, std::int64_t> cases[] = {
        {u"", 0},    {u"42", 42},    {u"  -5", -5},
        {u"+7x", 7}, {u"12abc", 12}, {u"abc", 0},
        {u"- 3", 0}, {u"--3", 0},    {u"99999999999999999999", INT64_MAX},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseLeadingInt(text), value);
    }
}

TEST(SqlEscape, DoublesQuotesAndBackslashes) {
    EXPECT_EQ(SqlEscape(u"O'Neil\\x"), u"O''Neil\\\\x");
    EXPECT_EQ(SqlEscape(u"''"), u"''''");
    EXPECT_EQ(SqlEscape(u""), u"");
}

TEST(SqlFormat, FillsTypedPlaceholdersAndNeverReadsUserText) {
    EXPECT_EQ(SqlFormat(u"update t set a='%s' where id=%d", {u"x%d%s", std::int64_t{7}}),
              u"update t set a='x%d%s' where id=7");
    // For %u, -1 is taken as 32 bits without sign, which gives 4294967295.
    EXPECT_EQ(SqlFormat(u"like '%%%s%%' %u", {u"ab", std::int64_t{-1}}), u"like '%ab%' 4294967295");
    // A missing or mistyped value gives an empty text or 0, never garbage.
    EXPECT_EQ(SqlFormat(u"%s|%d|%d", {std::int64_t{3}}), u"|0|0");
    EXPECT_EQ(SqlFormat(u"50% off %", {}), u"50% off %");
}

}  // namespace
