/*
 * Checks how a star's fields are merged into an HTML template whose placeholders look like
 * comments, and how the sample merge puts marker names in their place. A filled-in record supplies
 * the values and results are compared as whole strings, so a stray or missing character fails too.
 * Several cases pin down the order of replacement, which matters because a value may itself
 * contain marker text.
 */
#include <gtest/gtest.h>

#include <string>

#include "stars/profile_merge.h"
#include "stars/star_record.h"

namespace {

// The values differ from field to field, so a marker filled from the wrong field shows up in the
// comparison.
CStarRecord Star() {
    CStarRecord star(12);
    star.SetStarNo(u"012");
    star.SetName(u"陈晓蓝");
    star.SetSex(u"F");
    star.SetBirthday(u"1985-11-02");
    star.SetClime(u"北京");
    star.SetAddress(u"望京西路88号");
    star.SetPostalCode(u"100102");
    star.SetTelephone(u"010-84001234");
    star.SetLikes(u"旅行");
    star.SetNickname(u"蓝色候鸟");
    star.SetOicq(u"10086123");
    star.SetIcq(u"123456789");
    star.SetMsn(u"blue@example.net");
    star.SetEmail(u"mail@example.net");
    star.SetHYear(u"2003");
    star.SetDisc(u"候鸟");
    star.SetSong(u"北方以北");
    star.SetHLike(u"坚持");
    star.SetAllure(u"安静");
    star.SetLeave(u"回家");
    star.SetWYear(9);
    star.SetPhoto(u"photo.jpg");
    star.SetContent(u"old page");
    return star;
}

TEST(ProfileMerge, EveryMarkerIsReplacedByItsValue) {
    const std::u16string merged = MergeProfile(
        u"<!--ID-->|<!--StarNO-->|<!--Name-->|<!--Sex-->|<!--Birthday-->|<!--Clime-->|"
        u"<!--Address-->|<!--PostalCode-->|<!--Telephone-->|<!--Likes-->|<!--Nickname-->|"
        u"<!--QQ-->|<!--Icq-->|<!--MSN-->|<!--Email-->|<!--HYear-->|<!--Disc-->|<!--Song-->|"
        u"<!--HLike-->|<!--Allure-->|<!--Leave-->|<!--WYear--><!--Photo--><!--Content-->",
        Star());
    // The id comes out as 12 while the star number keeps its leading zero as 012. WYear, Photo and
    // Content have values in the record, yet their markers must come through unchanged.
    EXPECT_EQ(merged,
              u"12|012|陈晓蓝|女|1985-11-02|北京|望京西路88号|100102|010-84001234|旅行|蓝色候鸟|"
              u"10086123|123456789|blue@example.net|mail@example.net|2003|候鸟|北方以北|坚持|安静|"
              u"回家|<!--WYear--><!--Photo--><!--Content-->");
}

TEST(ProfileMerge, MatchingOrderAndRescanRules) {
    struct Case {
        const char* what;
        std::u16string template_text;
        std::u16string name;
        std::u16string sex;
        std::u16string expected;
    };
    // Markers are replaced one after another over the whole text, ID before Name and Name before
    // Email. A name that is itself the Email marker is therefore replaced in turn, while one that
    // is the ID marker stays.
    const Case cases[] = {
        {"marker twice", u"<b><!--Name--></b> and <!--Name-->", u"林雨", u"F",
         u"<b>林雨</b> and 林雨"},
        {"other letter case untouched", u"<!--name--><!--NAME--><!--Name-->", u"林雨", u"F",
         u"<!--name--><!--NAME-->林雨"},
        {"a later marker sees an earlier value", u"<!--Name-->", u"<!--Email-->", u"F",
         u"mail@example.net"},
        {"an earlier marker does not", u"<!--Name-->", u"<!--ID-->", u"F", u"<!--ID-->"},
        {"a value is not rescanned for its own marker", u"<!--Name-->+<!--Name-->", u"x<!--Name-->",
         u"F", u"x<!--Name-->+x<!--Name-->"},
        {"male", u"<!--Sex-->", u"", u"M", u"男"},
        {"anything else is female", u"<!--Sex-->", u"", u"m", u"女"},
        {"empty sex is female", u"<!--Sex-->", u"", u"", u"女"},
        {"no markers", u"plain text", u"x", u"M", u"plain text"},
        {"empty template", u"", u"x", u"M", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStarRecord star = Star();
        star.SetName(c.name);
        star.SetSex(c.sex);
        EXPECT_EQ(MergeProfile(c.template_text, star), c.expected);
    }
}

// The empty star number leaves nothing between the space and the full stop.
TEST(ProfileMerge, ANewStarHasIdZero) {
    CStarRecord star;
    EXPECT_EQ(MergeProfile(u"No.<!--ID--> <!--StarNO-->.", star), u"No.0 .");
}

// The template view's preview: every marker shows its own name, markers given twice both times,
// anything else (a marker with another case, a comment) as it stands.
TEST(ProfileMerge, TheSampleShowsEachMarkersName) {
    EXPECT_EQ(
        MergeProfileSample(u"<p><!--Name--> (<!--Sex-->, <!--ID-->)</p><!--Name-->"
                           u"<!--name--><!-- note --><img src=\"<!--StarNO-->.jpg\">"),
        u"<p>[Name] ([Sex], [ID])</p>[Name]<!--name--><!-- note --><img src=\"[StarNO].jpg\">");
}

}  // namespace
