#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "forum/announcement_forums.h"
#include "forum/topic_redirect.h"
#include "forum/unix_time.h"

namespace {

TEST(UnixTimeTest, DatesAreUtcCalendarDatesAndZeroIsNoDate) {
    EXPECT_EQ(FormatUnixDate(0), u"");
    EXPECT_EQ(FormatUnixDate(1199145600), u"2008-01-01");
    // One second before midnight UTC is still the previous day, whatever the local zone.
    EXPECT_EQ(FormatUnixDate(1199145599), u"2007-12-31");
    EXPECT_EQ(FormatUnixDate(2147483647), u"2038-01-19");
    EXPECT_EQ(FormatUnixDateTime(1199145599), u"2007-12-31 23:59:59");
    EXPECT_EQ(FormatUnixDateTime(0), u"1970-01-01 00:00:00");
}

// The test run sets TZ to zones east and west of UTC; without their zone data the C library would
// quietly use UTC and the date tests would prove nothing.
TEST(UnixTimeTest, TheTestZoneIsInEffect) {
    const char* zone = std::getenv("TZ");
    if (zone == nullptr || std::string_view(zone).empty() || std::string_view(zone) == "UTC") {
        GTEST_SKIP() << "run without a zone";
    }
    tzset();
    const std::time_t new_year = 1199145600;
    std::tm local{};
    ASSERT_NE(localtime_r(&new_year, &local), nullptr);
    EXPECT_NE(local.tm_gmtoff, 0) << zone;
}

TEST(AnnouncementForumsTest, StoredTextAndSelectedValuesConvertBothWays) {
    EXPECT_EQ(AnnouncementForumValues(u"*"), std::vector<int>{0});
    EXPECT_EQ(AnnouncementForumValues(u"3,5"), (std::vector<int>{3, 5}));
    EXPECT_EQ(AnnouncementForumValues(u"*,7,"), (std::vector<int>{0, 7}));
    EXPECT_TRUE(AnnouncementForumValues(u"").empty());

    EXPECT_EQ(AnnouncementForumText({}), u"");
    EXPECT_EQ(AnnouncementForumText({0}), u"*");
    EXPECT_EQ(AnnouncementForumText({3, 0, 12}), u"3,*,12");
}

TEST(TopicRedirectTest, PointsAtTheTopicOnTheForumHost) {
    EXPECT_EQ(TopicRedirectText(u"bbs.example.com", 1234),
              u"页面跳转中，请等待...\r\n<META HTTP-EQUIV=Refresh CONTENT=\"0; "
              u"URL=http://bbs.example.com/index.php?showtopic=1234\">");
    // A host is inserted as it is, never read as a format.
    EXPECT_EQ(TopicRedirectText(u"%d%s.example", -5),
              u"页面跳转中，请等待...\r\n<META HTTP-EQUIV=Refresh CONTENT=\"0; "
              u"URL=http://%d%s.example/index.php?showtopic=-5\">");
}

}  // namespace
