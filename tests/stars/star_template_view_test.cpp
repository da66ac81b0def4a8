#include "stars/star_template_view.h"
#include "star_gui_test.h"

namespace {

class StarTemplateViewTest : public StarGuiTest {
  protected:
    static QString Edit(const CManageView& view) { return Text(&view, CStarTemplateView::kTextId); }
};

TEST_F(StarTemplateViewTest, TheFirstSaveCreatesTheTemplateRowAndLaterSavesUpdateIt) {
    const int star = AddStar({.name = u"陈晓蓝"});
    auto view = Open(CStarTemplateView::kCommand);
    ASSERT_TRUE(view != nullptr);
    EXPECT_EQ(view->Title(), QStringLiteral("Zavu迷之星模板管理"));
    EXPECT_EQ(Edit(*view), QString()) << "no template row yet";

    SetEditText(view.get(), CStarTemplateView::kTextId,
                QStringLiteral("<h1><!--Name--></h1>\n<p>'quoted' \\ <!--Sex--></p>"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    CRecord stored = StoredStar(-1);
    EXPECT_EQ(stored.GetString(u"content"),
              u"<h1><!--Name--></h1>\r\n<p>'quoted' \\ <!--Sex--></p>");
    EXPECT_EQ(stored.GetString(u"starno"), u"模板");
    EXPECT_EQ(stored.GetString(u"name"), u"管理员");
    EXPECT_EQ(stored.GetString(u"publish"), u"N");
    EXPECT_EQ(CountStars(), 2);

    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("second"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"second");
    EXPECT_EQ(CountStars(), 2);
    EXPECT_EQ(StoredStar(star).GetString(u"content"), u"") << "only the template row changes";
}

TEST_F(StarTemplateViewTest, AnUntouchedSaveKeepsTheTemplateByteForByte) {
    const std::u16string stored = u"<p>\n<!--Name-->\r\n\u00a0x\rend\u2028 \U0001F3B5</p>  \n";
    AddTemplateRow(stored);
    auto view = Open(CStarTemplateView::kCommand);
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), stored);

    // After a refresh as well; an edit is stored with CR LF line ends.
    Click(view.get(), 1009);
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), stored);
    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("a\nb"));
    Click(view.get(), CStarTemplateView::kSaveId);
    EXPECT_EQ(StoredStar(-1).GetString(u"content"), u"a\r\nb");
}

TEST_F(StarTemplateViewTest, RefreshReadsTheStoredTemplateAgain) {
    AddTemplateRow(u"<p><!--Name-->\r\n</p>");
    auto view = Open(CStarTemplateView::kCommand);
    EXPECT_EQ(Edit(*view), QStringLiteral("<p><!--Name-->\n</p>"));

    SetEditText(view.get(), CStarTemplateView::kTextId, QStringLiteral("unsaved"));
    ASSERT_TRUE(Db().Execute(u"update star set content='changed elsewhere' where id=-1"));
    Click(view.get(), 1009);
    EXPECT_EQ(Edit(*view), QStringLiteral("changed elsewhere"));

    // Two views are independent.
    auto other = Open(CStarTemplateView::kCommand);
    SetEditText(other.get(), CStarTemplateView::kTextId, QStringLiteral("from the other view"));
    EXPECT_EQ(Edit(*view), QStringLiteral("changed elsewhere"));

    bool closed = false;
    QObject::connect(view.get(), &CManageView::CloseRequested, [&closed] { closed = true; });
    Click(view.get(), 1047);
    EXPECT_TRUE(closed);
}

}  // namespace
