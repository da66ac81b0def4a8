/*
 * Tests the list of stars and the dialogs opened from it against real rows. The fixture stores the
 * template row and two stars, then opens the view; the tests select a line, script the dialog or
 * message box that the next click raises, and compare the list with the stored row afterwards.
 * Scripts come before the click because a modal dialog runs inside it. Button 1005 adds a star,
 * 1006 edits, 1007 deletes and 1009 refreshes.
 */
#include <QDateTime>
#include <QLabel>

#include "shell/prompt_dlg.h"
#include "star_gui_test.h"
#include "stars/star_dlg.h"
#include "stars/star_view.h"

namespace {

// The two stars differ on purpose: one is published with a number and a year, the other is
// unpublished with neither and has an empty sex. Enabled buttons and dialog defaults depend on
// these differences.
class StarViewTest : public StarGuiTest {
  protected:
    void SetUp() override {
        StarGuiTest::SetUp();
        // Present in every test here, so a count of rows is one higher than the number of stars
        // listed.
        AddTemplateRow(u"<p><!--Name--></p>");
        lan_ = AddStar({.starno = u"012",
                        .name = u"陈晓蓝",
                        .sex = u"F",
                        .clime = u"北京",
                        .birthday = u"1985-11-02",
                        .hyear = u"2003",
                        .publish = u"Y"});
        blank_sex_ = AddStar({.name = u"王小舟", .sex = u"", .clime = u"上海"});
        opened_ = Open(CStarView::kCommand);
        view_ = qobject_cast<CStarView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
    }

    QStringList Names() const { return Column(view_->List(), 1); }
    // Finds the line by the name in column 1. A name that is not listed gives -1, so pass one that
    // is.
    void SelectStar(const QString& name) {
        view_->List()->SelectRow(static_cast<int>(Names().indexOf(name)));
    }

    int lan_ = 0;
    int blank_sex_ = 0;
    std::unique_ptr<CManageView> opened_;
    // Points into opened_, which owns the view; it must not be used after opened_ is reset.
    CStarView* view_ = nullptr;
};

TEST_F(StarViewTest, ListsEveryStarButTheTemplateRow) {
    EXPECT_EQ(view_->Title(), QStringLiteral("信息管理"));
    EXPECT_EQ(Titles(view_->List()),
              (QStringList{"编号", "姓名", "性别", "省市", "生日", "是否发布", "申请时间"}));
    ASSERT_EQ(CountStars(), 3) << "the statement returns the template row too";
    EXPECT_EQ(Names(), (QStringList{"陈晓蓝", "王小舟"}));
    const CListModel& lines = view_->List()->Lines();
    // Each line carries the database id as its item data, which is how a line leads back to its
    // row whatever its position.
    EXPECT_EQ(lines.ItemData(0), lan_);
    EXPECT_EQ(lines.Cell(0, 0), QStringLiteral("012"));
    EXPECT_EQ(Column(view_->List(), 2), (QStringList{"女", ""}))
        << "an empty sex is unknown, not male";
    EXPECT_EQ(Column(view_->List(), 3), (QStringList{"北京", "上海"}));
    EXPECT_EQ(lines.Cell(0, 4), QStringLiteral("1985-11-02"));
    EXPECT_EQ(Column(view_->List(), 5), (QStringList{"是", "否"}));
    EXPECT_EQ(lines.Cell(0, 6), QStringLiteral("2005-06-07 08:09:10"));

    // The template stays out after a refresh as well.
    Click(view_, 1009);
    EXPECT_EQ(Names(), (QStringList{"陈晓蓝", "王小舟"}));
}

TEST_F(StarViewTest, EditDeleteAndChangeNumberFollowTheSelection) {
    // Nothing is selected right after opening, so what needs a star is off, while adding one is
    // possible at once.
    for (const int id : {1006, 1007, CStarView::kChangeNumberId}) {
        EXPECT_FALSE(Enabled(view_, id)) << id;
    }
    EXPECT_TRUE(Enabled(view_, 1005));
    SelectStar("王小舟");
    for (const int id : {1006, 1007}) {
        EXPECT_TRUE(Enabled(view_, id)) << id;
    }
    // As in the editor, only a published star has a number to change.
    EXPECT_FALSE(Enabled(view_, CStarView::kChangeNumberId));
    SelectStar("陈晓蓝");
    EXPECT_TRUE(Enabled(view_, CStarView::kChangeNumberId));
    // Clearing the selection has to switch the buttons off again, not just leave them as the last
    // star set them.
    view_->List()->clearSelection();
    EXPECT_FALSE(Enabled(view_, 1006));
    EXPECT_FALSE(Enabled(view_, CStarView::kChangeNumberId));
}

TEST_F(StarViewTest, ChangeNumberAsksWithTheEditorsPromptPrefilledAndStoresTheAnswer) {
    SelectStar("陈晓蓝");
    // Changed elsewhere after the list was read: the rest of the row is kept as stored now.
    ASSERT_TRUE(Db().Execute(u"update star set clime='天津' where id=" + IntToText(lan_)));

    // Cancel stores nothing.
    CModalRunner::Then([](QDialog& prompt) {
        EXPECT_EQ(FindControl<QLabel>(&prompt, CPromptDlg::kPromptId)->text(),
                  QStringLiteral("请输入Zavu迷之星编号。"));
        EXPECT_EQ(Text(&prompt, CPromptDlg::kAnswerId), QStringLiteral("012"));
        // In these dialogs button 2 cancels and button 1 accepts.
        Click(&prompt, 2);
    });
    ClickEnabled(view_, CStarView::kChangeNumberId);
    EXPECT_EQ(StoredStar(lan_).GetString(u"starno"), u"012");

    CModalRunner::Then([](QDialog& prompt) {
        // Quote and backslash have to reach the row unchanged, so the number must be escaped in
        // the statement. It is free text, not digits.
        SetText(&prompt, CPromptDlg::kAnswerId, QStringLiteral("A'07\\"));
        Click(&prompt, 1);
    });
    ClickEnabled(view_, CStarView::kChangeNumberId);
    const CRecord stored = StoredStar(lan_);
    EXPECT_EQ(stored.GetString(u"starno"), u"A'07\\");
    EXPECT_EQ(stored.GetString(u"clime"), u"天津");
    EXPECT_EQ(stored.GetString(u"publish"), u"Y");
    EXPECT_EQ(view_->List()->Lines().Cell(0, 0), QStringLiteral("A'07\\"));
    // The list was read with 北京. Showing 天津 now means that the line was rebuilt from the stored
    // row and not just given the new number.
    EXPECT_EQ(view_->List()->Lines().Cell(0, 3), QStringLiteral("天津"));
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

TEST_F(StarViewTest, ANewStarWithoutSexIsRefusedAndOneWithoutAYearIsStoredWithNone) {
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zavu迷之星信息"));
        const auto* sex = FindControl<QComboBox>(&dialog, CStarDlg::kSexId);
        ASSERT_EQ(sex->count(), 2);
        EXPECT_EQ(sex->itemText(0), QStringLiteral("男"));
        // The item data is what identifies a choice, apart from the text shown: 0 for 男 and 1 for
        // 女.
        EXPECT_EQ(sex->itemData(0).toInt(), 0);
        EXPECT_EQ(sex->itemText(1), QStringLiteral("女"));
        EXPECT_EQ(sex->itemData(1).toInt(), 1);
        EXPECT_EQ(sex->currentIndex(), -1);
        // The years run from this year (UTC) down to 1985.
        const auto* years = FindControl<QComboBox>(&dialog, CStarDlg::kYearId);
        const int this_year = QDateTime::currentDateTimeUtc().date().year();
        // Both ends count: in 2025 that makes 2025 - 1985 + 1 = 41 entries.
        ASSERT_EQ(years->count(), this_year - 1985 + 1);
        EXPECT_EQ(years->itemText(0), QString::number(this_year));
        EXPECT_EQ(years->itemData(0).toInt(), this_year);
        EXPECT_EQ(years->itemText(years->count() - 1), QStringLiteral("1985"));
        // No year is preselected, and none is chosen below, so the empty hyear in the stored row
        // shows that no default slipped in.
        EXPECT_EQ(years->currentIndex(), -1);
        EXPECT_EQ(Text(&dialog, CStarDlg::kPublishId), QStringLiteral("发布"));
        EXPECT_FALSE(Enabled(&dialog, CStarDlg::kChangeNumberId));
        SetEditText(&dialog, CStarDlg::kNameId, QStringLiteral("O'Neil \\ 林"));
        SetEditText(&dialog, CStarDlg::kClimeId, QStringLiteral("广州"));
        SetEditText(&dialog, CStarDlg::kLikesId, QStringLiteral("唱歌\n旅行"));
        // No sex chosen: the site would show one nobody gave.
        Click(&dialog, 1);
        EXPECT_EQ(CMessageScript::Shown().size(), 1u);
        // The refused click leaves the dialog open with its input, so the same script can choose a
        // sex and accept again.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        FindControl<QComboBox>(&dialog, CStarDlg::kSexId)->setCurrentIndex(0);
        Click(&dialog, 1);
    });
    Click(view_, 1005);

    ASSERT_EQ(Names(), (QStringList{"陈晓蓝", "王小舟", "O'Neil \\ 林"}));
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{2});
    const int id = static_cast<int>(view_->List()->Lines().ItemData(2));
    const CRecord stored = StoredStar(id);
    EXPECT_EQ(stored.GetString(u"name"), u"O'Neil \\ 林");
    EXPECT_EQ(stored.GetString(u"sex"), u"M");
    EXPECT_EQ(stored.GetString(u"hyear"), u"");
    EXPECT_EQ(stored.GetString(u"publish"), u"N");
    EXPECT_EQ(stored.GetString(u"starno"), u"");
    // The LF typed in the dialog is stored as CR LF.
    EXPECT_EQ(stored.GetString(u"likes"), u"唱歌\r\n旅行");
    EXPECT_FALSE(stored.GetString(u"regtime").empty());
    EXPECT_EQ(view_->List()->Lines().Cell(2, 2), QStringLiteral("男"));
    EXPECT_EQ(view_->List()->Lines().Cell(2, 5), QStringLiteral("否"));
    // Compared with the stored time rather than a clock reading, so the check does not depend on
    // when the test runs.
    EXPECT_EQ(view_->List()->Lines().Cell(2, 6), ToQString(stored.GetString(u"regtime")));
}

TEST_F(StarViewTest, EditingShowsTheStoredChoicesAndRewritesTheLine) {
    SelectStar("王小舟");
    CModalRunner::Then([](QDialog& dialog) {
        // An empty sex is neither: the editor chooses none.
        EXPECT_EQ(FindControl<QComboBox>(&dialog, CStarDlg::kSexId)->currentIndex(), -1);
        EXPECT_EQ(FindControl<QComboBox>(&dialog, CStarDlg::kYearId)->currentIndex(), -1);
        EXPECT_EQ(Text(&dialog, CStarDlg::kClimeId), QStringLiteral("上海"));
        SetEditText(&dialog, CStarDlg::kClimeId, QStringLiteral("杭州"));
        Click(&dialog, 1);
    });
    // Activating the line edits it, as 1006 does.
    emit view_->List()->RowActivated(1);
    EXPECT_EQ(view_->List()->Lines().Cell(1, 3), QStringLiteral("杭州"));
    EXPECT_EQ(view_->List()->Lines().Cell(1, 2), QString());
    // A new star without a sex is refused, but a stored one that already lacks it can still be
    // saved. Otherwise the operator would have to invent a sex to correct the province.
    EXPECT_EQ(StoredStar(blank_sex_).GetString(u"sex"), u"") << "an edit elsewhere keeps it";

    SelectStar("陈晓蓝");
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CStarDlg::kYearId), QStringLiteral("2003"));
        EXPECT_EQ(Text(&dialog, CStarDlg::kNumberId), QStringLiteral("012"));
        // The button names what it would do next, so a published star offers to withdraw.
        EXPECT_EQ(Text(&dialog, CStarDlg::kPublishId), QStringLiteral("取消发布"));
        EXPECT_TRUE(Enabled(&dialog, CStarDlg::kChangeNumberId));
        Click(&dialog, 2);
    });
    Click(view_, 1006);
    EXPECT_EQ(view_->List()->Lines().Cell(0, 0), QStringLiteral("012"));
}

TEST_F(StarViewTest, DeletingAsksWithTheNameNotTheNumber) {
    SelectStar("陈晓蓝");
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_, 1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("您确认要删除Zavu迷之星：陈晓蓝 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(Names().size(), 2);

    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, 1007);
    EXPECT_EQ(Names(), QStringList{"王小舟"});
    // A record without columns means that no row with this id was found.
    EXPECT_TRUE(StoredStar(lan_).Columns().empty());
    // Three rows before, one deleted: the other star and the template remain.
    EXPECT_EQ(CountStars(), 2) << "the template row stays";
}

}  // namespace
