#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/typed_section.h"

namespace {

TEST(SectionForType, TextCases) {
    const std::u16string text =
        u"10~甲\r11~乙\r15~\r-1~负\r100~百\r1000~千\r7x~bad\r~none\r8\r9~a~b";
    const struct {
        int kind;
        std::u16string content;
    } cases[] = {
        {10, u"甲"}, {11, u"乙"}, {15, u""}, {-1, u"负"}, {100, u"百"}, {1000, u"千"},
        {1, u""},    {0, u""},    {7, u""},  {8, u""},    {9, u"a~b"},  {12, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionForType(text, c.kind), c.content) << c.kind;
    }
    // The first matching section counts; empty sections are skipped.
    EXPECT_EQ(SectionForType(u"\r\r5~first\r5~second\r", 5), u"first");
    EXPECT_EQ(SectionForType(u"", 5), u"");
    // A leading blank or zero is not the decimal form of the kind.
    EXPECT_EQ(SectionForType(u" 5~x\r05~y", 5), u"");
}

TEST(SectionForType, Resources) {
    // Section 10 holds the same layout, but section 11 is found by its own number.
    EXPECT_EQ(SectionForType(157, 11), u"歌曲名称^name^200\t类别^diskname^80\tURL^songurl^320");
    EXPECT_EQ(SectionForType(157, 1), u"");
    EXPECT_EQ(SectionForType(151, 200),
              u"更新时间^posttime^120\t发布人^name^108\t内容^content^480");
    EXPECT_EQ(SectionForType(165, 22), u"节目导向");
    EXPECT_EQ(SectionForType(165, 2), u"");
    EXPECT_EQ(SectionForType(150, 16), u"Zavu迷K歌");
    EXPECT_EQ(SectionForType(150, 23), u"写给别人的歌曲");
    // A resource that does not exist has no sections.
    EXPECT_EQ(SectionForType(155, 0), u"");
}

}  // namespace
