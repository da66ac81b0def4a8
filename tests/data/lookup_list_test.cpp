/*
 * Checks how text of tab-separated values and labels becomes a list ordered by value, and when
 * that text is read. Parse is compared with expected entries directly, while lists built on a
 * callback count its calls to show when it runs. The two ready-made lists are then read by lookup
 * and by iteration, including values outside them, which give the empty label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/lookup_list.h"

namespace {

TEST(LookupList, ParseCases) {
    // Two tabs divide the pairs and one tab divides a value from its label. Entries come out by
    // ascending value, so the first text, with 2 ahead of 1, gives 1 and then 2.
    const struct {
        std::u16string text;
        CLookupList::Entries entries;
    } cases[] = {
        {u"2\t乙\t\t1\t甲", {{1, u"甲"}, {2, u"乙"}}},
        {u"", {}},
        // A later pair with the same value replaces the earlier one.
        {u"1\tA\t\t1\tB", {{1, u"B"}}},
        // A pair without a label gives the empty label; extra pieces are ignored.
        {u"3\t\t4\tD\tignored", {{3, u""}, {4, u"D"}}},
        // The value is the leading number of the first piece, 0 when it has none.
        {u"5x\tE\t\tx\tF\t\t-2\tG", {{-2, u"G"}, {0, u"F"}, {5, u"E"}}},
        // Empty pieces are dropped before the value and label are taken.
        {u"\t\t\t\t6\tH\t\t", {{6, u"H"}}},
        {u"1\tA\t\t\t2\tB", {{1, u"A"}, {2, u"B"}}},
        {u"7 \t 标签 ", {{7, u" 标签 "}}},
    };
    for (const auto& c : cases) {
        // The difference of the two addresses is the index of the failing case.
        EXPECT_EQ(CLookupList::Parse(c.text), c.entries) << "case " << (&c - cases);
    }
}

TEST(LookupList, ParsedOnFirstUseAndKept) {
    int reads = 0;
    CLookupList list([&reads] {
        ++reads;
        return std::u16string(u"1\tone");
    });
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(list.LookupLabel(1), u"one");
    // A value that is not there gives the empty label without calling the callback again.
    EXPECT_EQ(list.LookupLabel(2), u"");
    EXPECT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(reads, 1);
}

TEST(LookupList, ParsedAgainWhileEmpty) {
    std::u16string text;
    int reads = 0;
    CLookupList list([&] {
        ++reads;
        return text;
    });
    EXPECT_EQ(list.LookupLabel(1), u"");
    EXPECT_TRUE(list.Items().empty());
    // An empty list is not kept, so LookupLabel and Items each called the callback.
    EXPECT_EQ(reads, 2);
    text = u"1\tone";
    EXPECT_EQ(list.LookupLabel(1), u"one");
    // The third read found an entry and is kept, so this change goes unseen.
    text = u"1\tchanged";
    EXPECT_EQ(list.LookupLabel(1), u"one");
    EXPECT_EQ(reads, 3);
}

TEST(LookupList, LanguageList) {
    CLookupList& languages = LanguageList();
    EXPECT_EQ(&languages, &LanguageList());
    EXPECT_EQ(languages.LookupLabel(1), u"国语");
    EXPECT_EQ(languages.LookupLabel(4), u"台语");
    EXPECT_EQ(languages.LookupLabel(12), u"单曲");
    EXPECT_EQ(languages.LookupLabel(0), u"");
    EXPECT_EQ(languages.LookupLabel(13), u"");

    std::vector<int> values;
    std::vector<std::u16string> labels;
    for (const auto& [value, label] : languages.Items()) {
        values.push_back(value);
        labels.push_back(label);
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(labels,
              (std::vector<std::u16string>{u"国语", u"粤语", u"英语", u"台语", u"电台宣传单曲",
                                           u"合辑", u"电影原声大碟", u"精选", u"视频光牒",
                                           u"电脑光碟", u"图书乐谱", u"单曲"}));
}

TEST(LookupList, ArticleKindList) {
    CLookupList& kinds = ArticleKindList();
    std::vector<int> values;
    for (const auto& entry : kinds.Items()) {
        values.push_back(entry.first);
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 8, 9, 21, 22, 23, 100}));
    EXPECT_EQ(kinds.LookupLabel(1), u"我眼中的Zavu");
    EXPECT_EQ(kinds.LookupLabel(8), u"Quelmar时评");
    EXPECT_EQ(kinds.LookupLabel(22), u"节目导向");
    EXPECT_EQ(kinds.LookupLabel(100), u"历史更新");
    EXPECT_EQ(kinds.LookupLabel(0), u"");
    EXPECT_EQ(kinds.LookupLabel(200), u"");
}

}  // namespace
