/*
 * Checks how layout text becomes list columns in two shapes, title^width and title^field^width,
 * with tabs between the pieces. Tables of literal cases run through one loop that takes the parser
 * as a function pointer, so both shapes are compared in the same way. The resource tests then read
 * layouts from string resources, pinning a few exactly and checking the others only for piece
 * count and filled members. The last test joins parsed columns with a record to get the texts of
 * one row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/column_spec.h"
#include "data/record.h"
#include "data/string_table.h"
#include "data/text_split.h"
#include "data/typed_section.h"

namespace {

// The width expected wherever a layout says -1. Using the constant keeps those cases valid if the
// default changes.
constexpr int kDefault = ListColumn::kDefaultWidth;

// The expected columns list title, width, field, while field-bound text is written
// title^field^width, so the last two change places between text and expectation.
struct SpecCase {
    std::u16string text;
    std::vector<ListColumn> columns;
};

void ExpectColumns(const std::vector<SpecCase>& cases,
                   std::vector<ListColumn> (*parse)(std::u16string_view)) {
    for (const SpecCase& c : cases) {
        // The loop variable is a reference into the vector, so the pointer difference is the
        // zero-based index of the case. A copy would make it meaningless.
        EXPECT_EQ(parse(c.text), c.columns) << "case " << (&c - cases.data());
    }
}

TEST(ColumnSpec, PlainShape) {
    // In "a^b^70" the width is read from "b^70", which has no leading digit, hence 0. In "a ^ 30"
    // the blank stays in the title, but the one before the number is skipped.
    ExpectColumns(
        {
            {u"姓名^120\t注册日期^136", {{u"姓名", 120, u""}, {u"注册日期", 136, u""}}},
            {u"名称^-1\t路径^96", {{u"名称", kDefault, u""}, {u"路径", 96, u""}}},
            // Without "^" the piece is an untitled column whose width is its leading number.
            {u"120", {{u"", 120, u""}}},
            {u"64px", {{u"", 64, u""}}},
            {u"abc", {{u"", 0, u""}}},
            // A width that is not a number reads as 0; the number stops at the first non-digit.
            {u"标题^wide\t值^48abc", {{u"标题", 0, u""}, {u"值", 48, u""}}},
            {u"a^", {{u"a", 0, u""}}},
            {u"^80", {{u"", 80, u""}}},
            // The title ends at the first "^".
            {u"a^b^70", {{u"a", 0, u""}}},
            // Empty pieces create no column.
            {u"\t甲^10\t\t乙^20\t", {{u"甲", 10, u""}, {u"乙", 20, u""}}},
            {u"", {}},
            {u"a ^ 30", {{u"a ", 30, u""}}},
        },
        &CColumnSpec::ParsePlainColumns);
}

TEST(ColumnSpec, FieldBoundShape) {
    // With "标题^120" the title is cut off, the remaining "120" has no "^", so the field stays empty
    // and the width is 120. With "a^b^1^2" the width is read from "1^2" and stops at 1.
    ExpectColumns(
        {
            {u"作者^name^140\t标题^title^360", {{u"作者", 140, u"name"}, {u"标题", 360, u"title"}}},
            {u"URL^songurl^-1", {{u"URL", kDefault, u"songurl"}}},
            {u"标题^title^", {{u"标题", 0, u"title"}}},
            {u"标题^title^x", {{u"标题", 0, u"title"}}},
            // A missing "^" leaves the part before it empty and reads on from the whole rest.
            {u"标题^120", {{u"标题", 120, u""}}},
            {u"标题^title", {{u"标题", 0, u""}}},
            {u"96", {{u"", 96, u""}}},
            {u"^^", {{u"", 0, u""}}},
            {u"a^b^1^2", {{u"a", 1, u"b"}}},
            {u"\t\t", {}},
        },
        &CColumnSpec::ParseFieldColumns);
}

TEST(ColumnSpec, PlainLayoutResources) {
    std::vector<ListColumn> columns;
    ASSERT_TRUE(CColumnSpec::LoadPlainColumns(132, columns));
    EXPECT_EQ(columns, (std::vector<ListColumn>{{u"姓名", 120, u""},
                                                {u"注册日期", 136, u""},
                                                {u"性别", 48, u""},
                                                {u"邮件", 160, u""},
                                                {u"论坛用户名", 160, u""}}));

    // Every plain layout of the program gives one titled, sized column per piece.
    for (const int resource : {132, 142, 143, 147, 156, 167, 183, 185, 188, 195, 199, 203, 205}) {
        ASSERT_TRUE(CColumnSpec::LoadPlainColumns(resource, columns)) << resource;
        // The vector still holds the columns of the previous load, so equal counts also show that
        // a load replaces the contents instead of appending.
        EXPECT_EQ(columns.size(), SplitText(CStringTable::Get(resource), u"\t").size()) << resource;
        for (const ListColumn& column : columns) {
            EXPECT_FALSE(column.title.empty()) << resource;
            EXPECT_GT(column.width, 0) << resource;
        }
    }

    // The stale entry makes the next check meaningful: a refused load must clear the output, not
    // leave it as it was.
    columns = {{u"stale", 1, u""}};
    EXPECT_FALSE(CColumnSpec::LoadPlainColumns(155, columns));
    EXPECT_TRUE(columns.empty());
}

TEST(ColumnSpec, FieldBoundLayoutResources) {
    // One resource holds several layouts, and the second argument selects the one to parse.
    EXPECT_EQ(CColumnSpec::ParseFieldColumns(SectionForType(151, 21)),
              (std::vector<ListColumn>{{u"标题", 280, u"title"},
                                       {u"时间", 88, u"posttime"},
                                       {u"相关新闻", 148, u"extra"},
                                       {u"发布人", 108, u"name"}}));
    EXPECT_EQ(
        CColumnSpec::ParseFieldColumns(SectionForType(157, 15)),
        (std::vector<ListColumn>{
            {u"歌曲名称", 240, u"name"}, {u"参演", 96, u"singer"}, {u"导演", 96, u"arranger"}}));

    const struct {
        int resource;
        std::vector<int> kinds;
    } layouts[] = {{151, {0, 21, 22, 23, 100, 200}}, {157, {10, 11, 15, 16, 20, 21, 22, 23}}};
    for (const auto& layout : layouts) {
        for (const int kind : layout.kinds) {
            const std::u16string text = SectionForType(layout.resource, kind);
            const std::vector<ListColumn> columns = CColumnSpec::ParseFieldColumns(text);
            EXPECT_EQ(columns.size(), SplitText(text, u"\t").size()) << layout.resource << kind;
            // An empty section would give no columns and the loop below would check nothing, so
            // this line makes such a kind fail.
            EXPECT_FALSE(columns.empty()) << layout.resource << "~" << kind;
            for (const ListColumn& column : columns) {
                // A piece without its field part would leave the field empty, and an unreadable
                // width would become 0, so these three checks together catch a malformed piece.
                EXPECT_FALSE(column.title.empty()) << layout.resource << "~" << kind;
                EXPECT_FALSE(column.field.empty()) << layout.resource << "~" << kind;
                EXPECT_GT(column.width, 0) << layout.resource << "~" << kind;
            }
        }
    }
}

TEST(ColumnSpec, CellsShowTheFieldsUnchanged) {
    CRecord record;
    record.SetString(u"title", u" 标题 ");
    record.SetString(u"posttime", u"2005-01-02");
    // Cells follow column order and are looked up by field name, not title. The unknown field
    // gives an empty cell, which keeps the date under its own column.
    const std::vector<ListColumn> columns =
        CColumnSpec::ParseFieldColumns(u"标题^title^10\t缺^missing^10\t时间^posttime^10");
    EXPECT_EQ(CColumnSpec::CellTexts(columns, record),
              (std::vector<std::u16string>{u" 标题 ", u"", u"2005-01-02"}));
}

}  // namespace
