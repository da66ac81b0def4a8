/*
 * Runs SplitText over a table of texts, separators and expected pieces. Empty pieces are dropped,
 * blanks within a piece stay, and an empty separator gives a non-empty text back whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/text_split.h"

namespace {

struct SplitCase {
    std::u16string text;
    std::u16string separator;
    std::vector<std::u16string> pieces;
};

TEST(SplitText, Cases) {
    const std::vector<SplitCase> cases = {
        {u"a\t\tb", u"\t", {u"a", u"b"}},
        {u"\ta\t", u"\t", {u"a"}},
        {u"", u"\t", {}},
        {u"\t\t\t", u"\t", {}},
        {u"abc", u"\t", {u"abc"}},
        {u" a \t b ", u"\t", {u" a ", u" b "}},
        {u"1\tA\t\t2\tB", u"\t\t", {u"1\tA", u"2\tB"}},
        // The search resumes after an occurrence, so three tabs are one separator and a tab.
        {u"1\tA\t\t\t2\tB", u"\t\t", {u"1\tA", u"\t2\tB"}},
        {u"\t\t1\t\t\t\t2\t\t", u"\t\t", {u"1", u"2"}},
        {u"a\tb", u"\t\t", {u"a\tb"}},
        {u"10~x\r11~y", u"\r", {u"10~x", u"11~y"}},
        {u"abc", u"", {u"abc"}},
        {u"", u"", {}},
    };
    for (const SplitCase& c : cases) {
        // The loop variable refers into the vector, so subtracting data() gives the row's index,
        // counted from 0.
        EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << "case " << (&c - cases.data());
    }
}

}  // namespace
