/*
 * Checks the string table from two sides: the texts it serves by number, and the parser that turns
 * tab-separated lines into entries. CitedNumbers feeds a sweep in which Load and Get must agree on
 * a non-empty text, then a few texts are compared in full or by prefix. Numbers without an entry
 * and malformed lines cover the failing paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/string_table.h"

namespace {

// Every string number that the console's screens, lists and formats refer to.
std::vector<int> CitedNumbers() {
    std::vector<int> numbers = {128, 132};
    auto add_range = [&numbers](int first, int last) {
        for (int number = first; number <= last; ++number) {
            numbers.push_back(number);
        }
    };
    // Both ends of a range are included, so 155 and 161 fall in the gaps, and the test for missing
    // numbers relies on them having no entry.
    add_range(137, 154);
    add_range(156, 160);
    add_range(162, 178);
    add_range(180, 200);
    add_range(202, 217);
    add_range(220, 221);
    add_range(242, 252);
    return numbers;
}

TEST(StringTable, EveryCitedStringExistsAndIsNotEmpty) {
    for (const int number : CitedNumbers()) {
        std::u16string text;
        EXPECT_TRUE(CStringTable::Load(number, text)) << number;
        EXPECT_FALSE(text.empty()) << number;
        EXPECT_EQ(CStringTable::Get(number), text) << number;
    }
}

TEST(StringTable, TextsAreDecodedAndUnescaped) {
    EXPECT_EQ(CStringTable::Get(128), u"Venlora");
    EXPECT_EQ(CStringTable::Get(137), u"登陆失败，请检查用户名、口令以及服务器地址是否输入正确。");
    // Get returns the placeholder %s as it stands; filling it is left to the caller.
    EXPECT_EQ(CStringTable::Get(170),
              u"删除了整合信息后，网站将自动根据基本信息组合而成，\r\n"
              u"确定要删除Zavu迷之星：%s 的整合信息吗？");
    EXPECT_EQ(CStringTable::Get(147), u"说明^96\t内容^256");
    EXPECT_TRUE(CStringTable::Get(165).starts_with(u"0~Zavu迷文章\r21~Zavu行踪\r"));
    EXPECT_EQ(CStringTable::Get(197),
              u"页面跳转中，请等待...\r\n<META HTTP-EQUIV=Refresh "
              u"CONTENT=\"0; URL=http://%s/index.php?showtopic=%d\">");
}

TEST(StringTable, MissingNumbersGiveFalseAndEmptyText) {
    for (const int number : {0, -1, 155, 161, 218, 100000, 2147483647}) {
        // The old content shows that a failed Load clears its output instead of leaving it alone.
        std::u16string text = u"left over";
        EXPECT_FALSE(CStringTable::Load(number, text)) << number;
        EXPECT_EQ(text, u"") << number;
        EXPECT_EQ(CStringTable::Get(number), u"") << number;
    }
}

TEST(StringTable, ParseSkipsMalformedLines) {
    const std::string content =
        "# comment\n"
        "\n"
        "1\tone\n"
        "2 two without a tab\n"
        "x3\tnot a number\n"
        "-4\tnegative\n"
        "\tno number\n"
        "1234567890\tten digits\n"
        "5\tbad \\q escape\n"
        "6\tunfinished escape \\\n"
        "7\t\n"
        "8\ta\\tb\\rc\\nd\\\\e\\\\t\n"
        "9\twindows line\r\n"
        "1\tsecond one\n"
        "10\ttab\tinside\n"
        "11\tno line end";
    // The first entry for 1 wins, 7 keeps its empty text, and 10 splits only at its first tab. In
    // 8 an escaped backslash is consumed as a pair, so the t after it stays a letter.
    const CStringTable::Entries expected = {{1, u"one"},
                                            {7, u""},
                                            {8, u"a\tb\rc\nd\\e\\t"},
                                            {9, u"windows line"},
                                            {10, u"tab\tinside"},
                                            {11, u"no line end"}};
    EXPECT_EQ(CStringTable::Parse(content), expected);
    EXPECT_TRUE(CStringTable::Parse("").empty());
}

}  // namespace
