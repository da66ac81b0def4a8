#include <gtest/gtest.h>

#include <string>

#include "data/utf.h"
#include "photos/photo_names.h"
#include "site/site_path_segment.h"

namespace {

TEST(SitePathSegment, OnlyANameThatStaysInItsFolderIsOne) {
    struct Case {
        std::u16string name;
        bool segment;
    };
    const Case cases[] = {
        {u"live", true},        {u"2005", true},        {u"x y😀", true},
        {u"..a", true},         {u"a..", true},         {u"100%.jpg", true},
        {u"%zz", true},         {u"index.php", true},   {u"", false},
        {u".", false},          {u"..", false},         {u"../escape", false},
        {u"../../x y😀", false}, {u"/var/www", false},   {u"a/b", false},
        {u"a\\b", false},       {u"..\\..", false},     {u"%2e%2e", false},
        {u"%2E", false},        {u"%2e%2e%2fx", false}, {u"a%2Fb", false},
        {u"a%5cb", false},      {u"%252e%252e", false}, {u"%%32%65", false},
        {u"a\nb", false},       {u"a\tb", false},       {u"%00", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(ToUtf8(test.name));
        EXPECT_EQ(IsSitePathSegment(test.name), test.segment);
        EXPECT_EQ(IsSitePathSegment(std::string_view(ToUtf8(test.name))), test.segment);
    }
}

TEST(SitePathSegment, APhotoPathStaysBelowTheRootOnlyWhenEachPartIsOneName) {
    struct Case {
        std::u16string category;
        std::u16string album;
        std::u16string name;
        bool below;
    };
    const Case cases[] = {
        {u"live", u"2005", u"a.jpg", true},
        {u"现场 live", u"#1 a", u"b?.jpg", true},
        {u"live", u"../../../../..", u"index.php", false},
        {u"..", u"2005", u"a.jpg", false},
        {u"live", u".", u"a.jpg", false},
        {u"live", u"2005", u"..", false},
        {u"live", u"2005", u"../a.jpg", false},
        {u"", u"2005", u"a.jpg", false},
        {u"live", u"", u"a.jpg", false},
        {u"/etc", u"2005", u"a.jpg", false},
        {u"live", u"a\\..\\..", u"a.jpg", false},
        {u"live", u"%2e%2e", u"a.jpg", false},
    };
    for (const Case& test : cases) {
        const std::string path = PhotoSitePath(test.category, test.album, test.name);
        SCOPED_TRACE(path);
        EXPECT_EQ(StaysBelowUploadRoot(path), test.below);
    }
    // An encoded slash in a segment, and a path that does not begin at the root.
    EXPECT_FALSE(StaysBelowUploadRoot("/photo/images/live/a%2F..%2F..%2F/b.jpg"));
    EXPECT_FALSE(StaysBelowUploadRoot("photo/images/live/2005/a.jpg"));
    EXPECT_FALSE(StaysBelowUploadRoot(""));
}

}  // namespace
