/*
 * Checks the helpers that turn text into a date and a date back into text, using literals only and
 * no database. Reading runs from a table of inputs, while formatting and cutting compare single
 * values. Malformed text gives a false result when reading and an empty string when cutting.
 */
#include <gtest/gtest.h>

#include <string>

#include "articles/date_text.h"
#include "data/utf.h"

namespace {

TEST(DateTextTest, ReadDateFollowsTheYearMonthDayPattern) {
    struct Case {
        std::u16string text;
        bool read;
        DateFields date;
    };
    // Numbers are cut by width but not checked against the calendar: "2008-12-345" stops after two
    // day digits and gives 34, and month 13 with day 45 is read as it stands.
    const Case cases[] = {
        {u"2008-05-01", true, {2008, 5, 1}},
        {u"2008-05-01 10:00:00", true, {2008, 5, 1}},
        {u"2008-5-1", true, {2008, 5, 1}},
        {u" 2008- 5- 1", true, {2008, 5, 1}},
        // Widths cut the numbers: the fifth digit of a year is not a dash.
        {u"20081-05-01", false, {}},
        {u"2008-123-01", false, {}},
        {u"2008-12-345", true, {2008, 12, 34}},
        {u"2008-13-45", true, {2008, 13, 45}},
        {u"2008/05/01", false, {}},
        {u"2008 -05-01", false, {}},
        {u"unknown", false, {}},
        {u"", false, {}},
        {u"2008-05", false, {}},
        {u"-100-01-02", true, {-100, 1, 2}},
    };
    for (const Case& c : cases) {
        // Starting from 1-2-3 shows that a failed read leaves the caller's fields untouched.
        DateFields date{1, 2, 3};
        EXPECT_EQ(ReadDate(c.text, date), c.read) << ToUtf8(c.text);
        const DateFields expected = c.read ? c.date : DateFields{1, 2, 3};
        EXPECT_EQ(date.year, expected.year) << ToUtf8(c.text);
        EXPECT_EQ(date.month, expected.month) << ToUtf8(c.text);
        EXPECT_EQ(date.day, expected.day) << ToUtf8(c.text);
    }
}

TEST(DateTextTest, DateTextPadsLikeZeroFilledDecimals) {
    EXPECT_EQ(DateText({2008, 5, 1}), u"2008-05-01");
    EXPECT_EQ(DateText({985, 12, 31}), u"0985-12-31");
    EXPECT_EQ(DateText({12345, 100, 7}), u"12345-100-07");
    // The minus sign uses one of the four year places, so -5 becomes "-005".
    EXPECT_EQ(DateText({-5, 1, 1}), u"-005-01-01");
}

TEST(DateTextTest, DatePartAndWithoutSecondsCutAtTheirSeparators) {
    EXPECT_EQ(DatePart(u"2008-05-01 10:00:00"), u"2008-05-01");
    EXPECT_EQ(DatePart(u"2008-05-01"), u"");
    EXPECT_EQ(DatePart(u""), u"");
    EXPECT_EQ(DatePart(u" x"), u"");
    EXPECT_EQ(WithoutSeconds(u"2008-05-01 12:34:56"), u"2008-05-01 12:34");
    EXPECT_EQ(WithoutSeconds(u"2008-05-01"), u"");
    // The cut falls at the last colon, whatever stands before it.
    EXPECT_EQ(WithoutSeconds(u"12:34"), u"12");
}

}  // namespace
