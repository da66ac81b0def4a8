/*
 * Opens the announcement list as a view, works its buttons by command id and checks both the lines
 * shown and the tables behind them. Rows are inserted before OpenView(), which loads them; later
 * changes to the tables need a refresh or a new view to show. Closing and reopening the view
 * separates what lives in it from what outlasts it: the filter setting and the forum names. The
 * board's cache changes with its own button, not with a save or a delete.
 */
#include <QCheckBox>

#include "data/settings.h"
#include "forum/announcement_cache.h"
#include "forum/announcement_dlg.h"
#include "forum/announcement_view.h"
#include "forum/checked_date_edit.h"
#include "forum_view_test.h"
#include "support/statement_log.h"

namespace {

constexpr int kJan2008 = 1199145600;  // 2008-01-01 00:00:00 UTC
constexpr int kDay = 86400;

class AnnouncementViewTest : public ForumViewTest {
  protected:
    // The ASSERT leaves this helper alone, so a test would go on with a null view_ after a
    // failure.
    void OpenView() {
        view_ = Open<CAnnouncementView>(CAnnouncementView::kCommand);
        ASSERT_TRUE(view_ != nullptr);
    }
    // Hides the ForumViewTest function of the same name, which gives the column headings; the
    // tests have to qualify that one.
    QStringList Titles() const { return Column(view_->List(), 0); }
    QCheckBox* OnlyPublished() const {
        return FindControl<QCheckBox>(view_.get(), CAnnouncementView::kOnlyPublishedId);
    }
    static std::u16string CacheValue() {
        return Scalar(u"select cs_value as n from ibf_cache_store where cs_key='announcements'");
    }

    // Owned here so that a test can destroy the view with reset() and open a second one in the
    // same session.
    std::unique_ptr<CAnnouncementView> view_;
};

TEST_F(AnnouncementViewTest, LinesShowUtcDatesAndForumsLatestEndFirst) {
    AddAnnouncement({.title = u"no dates", .start = 0, .end = 0, .forum = u"3,5"});
    // One second before 2008 in UTC is still 2007-12-31; a zone to the east would already show the
    // new year. Ten days after 1 January gives 2008-01-11.
    AddAnnouncement(
        {.title = u"new year", .start = kJan2008 - 1, .end = kJan2008 + 10 * kDay, .forum = u"*"});
    AddAnnouncement({.title = u"draft", .end = kJan2008, .forum = u"", .active = 0});
    OpenView();

    EXPECT_EQ(view_->Title(), QStringLiteral("公告管理"));
    EXPECT_EQ(ForumViewTest::Titles(view_->List()),
              (QStringList{"标题", "开始日期", "结束日期", "论坛"}));
    // The draft is listed as well, because the view starts unfiltered. Its end lies between the
    // other two, and an end of 0 sorts last.
    EXPECT_EQ(Titles(), (QStringList{"new year", "draft", "no dates"}));
    EXPECT_EQ(Line(view_->List(), 0),
              (QStringList{"new year", "2007-12-31", "2008-01-11", "所有论坛"}));
    EXPECT_EQ(Line(view_->List(), 2), (QStringList{"no dates", "", "", "3,5"}));

    // 1005 adds, 1006 edits and 1007 deletes. The last two act on the selected line and stay
    // disabled without one.
    EXPECT_TRUE(Enabled(view_.get(), 1005));
    EXPECT_FALSE(Enabled(view_.get(), 1006));
    EXPECT_FALSE(Enabled(view_.get(), 1007));
    view_->List()->SelectRow(1);
    EXPECT_TRUE(Enabled(view_.get(), 1006));
    EXPECT_TRUE(Enabled(view_.get(), 1007));
}

TEST_F(AnnouncementViewTest, TheForumColumnNamesTheForumsAndKeepsWhatNamesNoForum) {
    // Forum 35 is there to catch a search that would find 3 or 5 inside another id.
    Exec(u"insert into ibf_forums (id,name) values (3,'现场返图'),(5,'票务团购'),(35,'别处')");
    AddAnnouncement({.title = u"two", .end = 30, .forum = u"3,5"});
    // 7 has no forum row and x is not a number; both are shown as stored, so the operator still
    // sees them.
    AddAnnouncement({.title = u"unknown", .end = 20, .forum = u"5,7,x"});
    AddAnnouncement({.title = u"all", .end = 10, .forum = u"*"});
    OpenView();
    EXPECT_EQ(Column(view_->List(), 3),
              (QStringList{"现场返图、票务团购", "票务团购、7、x", "所有论坛"}));
    // The stored value itself is untouched.
    EXPECT_EQ(Scalar(u"select announce_forum as n from ibf_announcements where "
                     u"announce_title='two'"),
              u"3,5");
}

TEST_F(AnnouncementViewTest, TheForumNamesAreReadOncePerSessionAndAgainForANewServer) {
    Exec(u"insert into ibf_forums (id,name) values (3,'现场返图')");
    AddAnnouncement({.title = u"one", .forum = u"3"});
    OpenView();
    // Renamed behind the view's back: the old name shows that the cached names are in use, the new
    // one that they were read again.
    Exec(u"update ibf_forums set name='改名' where id=3");
    {
        // 刷新 reads the announcements alone.
        const StatementLog log;
        Click(view_.get(), 1009);
        EXPECT_EQ(log.All().size(), 1u);
    }
    EXPECT_EQ(Column(view_->List(), 3), QStringList{"现场返图"});
    view_.reset();
    // Setting the server drops the names even though its name and port are the same as before.
    CDbSession::SetServer(std::u16string(CDbSession::ServerName()), CDbSession::Port());
    OpenView();
    EXPECT_EQ(Column(view_->List(), 3), QStringList{"改名"});
}

TEST_F(AnnouncementViewTest, ABoardWithoutForumNamesShowsTheStoredForums) {
    Exec(u"drop table ibf_forums");
    AddAnnouncement({.title = u"two", .forum = u"3,5"});
    OpenView();
    // The comma shows that this is the raw column; resolved names are joined with a different
    // mark.
    EXPECT_EQ(Column(view_->List(), 3), (QStringList{"3,5"}));
    // Missing names are no error to the operator, so no box may appear.
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(AnnouncementViewTest, OnlyPublishedBoxFiltersAndIsRememberedAcrossViews) {
    AddAnnouncement({.title = u"published", .end = kJan2008});
    // Its dates cover today, but it is not published.
    AddAnnouncement({.title = u"unpublished", .start = 1, .end = 2147483000, .active = 0});
    OpenView();
    EXPECT_FALSE(OnlyPublished()->isChecked());
    // The unpublished one leads because of its later end, so the filter below has to remove the
    // first line, not just cut off the last.
    EXPECT_EQ(Titles(), (QStringList{"unpublished", "published"}));

    Click<QAbstractButton>(view_.get(), CAnnouncementView::kOnlyPublishedId);
    EXPECT_EQ(Titles(), QStringList{"published"});
    view_.reset();
    // The setting has the opposite sense of the box: 0 is stored when the box is ticked, 1 when it
    // is not.
    EXPECT_EQ(CSettings().ReadDword("ShowAllAnnouncements"), 0u);

    OpenView();
    EXPECT_TRUE(OnlyPublished()->isChecked());
    EXPECT_EQ(Titles(), QStringList{"published"});
    // Refresh keeps the filter.
    AddAnnouncement({.title = u"another draft", .active = 0});
    Click(view_.get(), 1009);
    EXPECT_EQ(Titles(), QStringList{"published"});
    Click<QAbstractButton>(view_.get(), CAnnouncementView::kOnlyPublishedId);
    // The draft added while the filter was on appears as soon as the filter is lifted.
    EXPECT_EQ(Titles(), (QStringList{"unpublished", "published", "another draft"}));
    view_.reset();
    EXPECT_EQ(CSettings().ReadDword("ShowAllAnnouncements"), 1u);
}

TEST_F(AnnouncementViewTest, SavingLeavesTheCacheAndUpdateCacheRebuildsIt) {
    AddMember(3, u"admin", u"admin@bbs.example");
    const int id = AddAnnouncement(
        {.title = u"Hello", .start = kJan2008, .end = 0, .forum = u"*", .views = 12, .member = 3});
    AddAnnouncement({.title = u"hidden", .active = 0});
    OpenView();

    // An edit saved from the view leaves the board's cache alone.
    view_->List()->SelectRow(static_cast<int>(Titles().indexOf("Hello")));
    // Presses the dialog's button 1, which saves; button 2 cancels. The script is queued first
    // because the edit command runs the dialog modally.
    CModalRunner::Then([](QDialog& dialog) { Click(&dialog, 1); });
    Click(view_.get(), 1006);
    // Not even an empty cache row may be created by the save.
    EXPECT_EQ(Count(u"ibf_cache_store"), 0);

    Click(view_.get(), CAnnouncementView::kRebuildCacheId);
    // The id is spliced in because the server assigns it. The fixed s:1 before it holds for an id
    // of one digit.
    const std::u16string expected =
        u"a:1:{i:" + IntToText(id) + u";a:8:{s:11:\"announce_id\";s:1:\"" + IntToText(id) +
        u"\";s:14:\"announce_title\";s:5:\"Hello\";s:14:\"announce_start\";s:10:\"1199145600\";"
        u"s:12:\"announce_end\";s:1:\"0\";s:14:\"announce_forum\";s:1:\"*\";s:14:\"announce_"
        u"views\";s:2:\"12\";s:9:\"member_id\";s:1:\"3\";s:11:\"member_name\";s:5:\"admin\";}}";
    EXPECT_EQ(CacheValue(), expected);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("公告缓存已更新。")});

    // Deleting the published announcement leaves the snapshot until the next rebuild.
    view_->List()->SelectRow(static_cast<int>(Titles().indexOf("Hello")));
    // The answer must be waiting before the click, since the question is asked and answered inside
    // it.
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_.get(), 1007);
    EXPECT_EQ(Titles(), QStringList{"hidden"});
    EXPECT_EQ(CacheValue(), expected);
    Click(view_.get(), CAnnouncementView::kRebuildCacheId);
    // The remaining row is unpublished, so the rebuild writes an empty array into the existing row
    // instead of removing it.
    EXPECT_EQ(CacheValue(), u"a:0:{}");
    EXPECT_EQ(Count(u"ibf_cache_store"), 1);
}

TEST_F(AnnouncementViewTest, NewAnnouncementIsAppendedSelectedWithEmptyDates) {
    AddAnnouncement({.title = u"beta", .end = kJan2008 + kDay});
    AddAnnouncement({.title = u"alpha", .end = kJan2008});
    OpenView();
    ASSERT_EQ(Titles(), (QStringList{"beta", "alpha"}));
    // Sorts by title, which puts alpha before beta although beta has the later end. The lines must
    // keep this order when the new one is added.
    view_->List()->Lines().SortByColumn(0);
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CAnnouncementDlg::kTitleId, QStringLiteral("公告"));
        FindControl<CCheckedDateEdit>(&dialog, CAnnouncementDlg::kStartId)
            ->Tick()
            ->setChecked(false);
        // A new announcement has its start ticked with the current time, so both ticks are cleared
        // to get two empty dates.
        FindControl<CCheckedDateEdit>(&dialog, CAnnouncementDlg::kEndId)->Tick()->setChecked(false);
        Click(&dialog, 1);
    });
    Click(view_.get(), 1005);
    ASSERT_EQ(Titles(), (QStringList{"alpha", "beta", "公告"}));
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(Line(view_->List(), 2), (QStringList{"公告", "", "", "所有论坛"}));
    // Each line carries the announcement's key as its item data; for the new line it must already
    // be the key the server assigned.
    const int id = static_cast<int>(view_->List()->Lines().ItemData(2));
    EXPECT_EQ(Stored(u"ibf_announcements", u"announce_id", id, u"announce_start"), u"0");
    EXPECT_EQ(Stored(u"ibf_announcements", u"announce_id", id, u"announce_end"), u"0");

    // Cancel adds nothing.
    CModalRunner::Then([](QDialog& dialog) { Click(&dialog, 2); });
    Click(view_.get(), 1005);
    EXPECT_EQ(Titles().size(), 3);
    EXPECT_EQ(Count(u"ibf_announcements"), 3);
}

TEST_F(AnnouncementViewTest, DeleteAsksWithTheTitleAndNeedsASelection) {
    AddAnnouncement({.title = u"keep me", .end = 2});
    AddAnnouncement({.title = u"it's me", .end = 1});
    OpenView();

    // Nothing is selected yet, so the command must end before it asks anything.
    Click(view_.get(), 1007);
    EXPECT_TRUE(CMessageScript::Shown().empty());

    view_->List()->SelectRow(1);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_.get(), 1007);
    EXPECT_EQ(Titles().size(), 2);
    EXPECT_EQ(Count(u"ibf_announcements"), 2);
    // The title appears with its plain quote, not in the doubled form used in SQL.
    EXPECT_EQ(Messages(), QStringList{"您确认要删除公告：it's me 吗？"});
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);

    CMessageScript::Answer(MessageAnswer::kYes);
    // The line is not selected again: refusing the first question must leave the selection in
    // place.
    Click(view_.get(), 1007);
    EXPECT_EQ(Titles(), QStringList{"keep me"});
    EXPECT_EQ(Count(u"ibf_announcements"), 1);
}

}  // namespace
