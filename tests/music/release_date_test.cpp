/*
 * Fixes which texts count as a release date: a full year, a year and month, a complete day, or
 * nothing at all.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "data/utf.h"
#include "music/release_date.h"

namespace {

// 2004 and 2000 are leap years, but 1900 in the next test is not: full centuries need to be
// divisible by 400.
TEST(ReleaseDateTest, AcceptsAYearAMonthADayOrNothing) {
    for (const std::u16string_view text :
         {u"", u"2003", u"2007-03", u"2003-09-18", u"2004-02-29", u"2000-02-29", u"1999-12-31"}) {
        EXPECT_TRUE(IsReleaseDate(text)) << ToUtf8(text);
    }
}

TEST(ReleaseDateTest, RefusesWhatTheSiteWouldMisread) {
    // Covers impossible dates, missing zeros, surrounding blanks, other separators and full-width
    // digits.
    for (const std::u16string_view text :
         {u"2003/13/45", u"2003-13", u"2003-00", u"2003-09-00", u"2003-09-31", u"2003-02-29",
          u"1900-02-29", u"2003-9-18", u"2003-09-8", u"03-09-18", u"0000", u"2003-", u"2003-09-",
          u" 2003", u"2003 ", u"2003年", u"２００３", u"2003-09-18 12:00", u"2003.09.18"}) {
        EXPECT_FALSE(IsReleaseDate(text)) << ToUtf8(text);
    }
}

}  // namespace
