/*
 * Drives the article screens through their real widgets: a row goes into the article table, a form
 * is opened by its command id, controls are worked, and the outcome is read back from both the
 * list and the stored row. Editors are modal, so a test queues what to do in the dialog before
 * pressing the button that opens it, and that press returns once the dialog has closed. Many
 * checks read the row with id 1, which relies on the article table numbering from 1 again in each
 * test. The cache tests at the end also point the session's server name at a local HTTP server and
 * put it back afterwards.
 */
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <string>

#include "articles/article_dlg.h"
#include "articles/article_view.h"
#include "articles_view_test.h"
#include "shell/qt_text.h"
#include "site/http_test_server.h"
#include "site/site_test_support.h"

namespace {

// Command ids passed to Open. They share one view class and differ in the article types listed:
// fan articles start on type 1, the schedule lists 21, programmes 22, recent topics 23, updates
// 100 and quotations 200.
constexpr int kFanArticles = 32805;
constexpr int kSchedule = 32815;
constexpr int kRecentTopics = 32808;
constexpr int kProgrammes = 32809;
constexpr int kUpdates = 32810;
constexpr int kQuotations = 32811;

// The defaults already make a row that can be inserted, so a test names just the fields it cares
// about. Callers use designated initializers, which C++ requires in declaration order; reordering
// these fields breaks them.
struct Article {
    int type = 1;
    std::u16string name = u"author";
    std::u16string email{};
    std::u16string title = u"title";
    std::u16string extra{};
    std::u16string posttime{};  // empty: the server's current time
    std::u16string publish = u"N";
    std::u16string content{};
};

class ArticleViewTest : public ArticlesViewTest {
  protected:
    // Inserts with a plain statement, so the views are checked against rows their own record code
    // did not write. A failed insert marks the test as failed but does not stop it, and the id
    // returned is then meaningless.
    static int Add(const Article& article) {
        // The time is spliced into the statement text instead of being passed as an argument,
        // because Now() has to reach the server unquoted while a given time needs quotes and
        // escaping.
        const std::u16string time =
            article.posttime.empty() ? u"Now()" : u"'" + SqlEscape(article.posttime) + u"'";
        EXPECT_TRUE(Db().Execute(
            SqlFormat(u"insert into article(type,name,email,title,extra,posttime,publish,content) "
                      u"values(%d,'%s','%s','%s','%s'," +
                          time + u",'%s','%s')",
                      {std::int64_t{article.type}, SqlEscape(article.name),
                       SqlEscape(article.email), SqlEscape(article.title), SqlEscape(article.extra),
                       SqlEscape(article.publish), SqlEscape(article.content)})));
        return Db().InsertId();
    }

    // Expects the rest to begin with a dash: in 2024, "-01-02" becomes "2024-01-02". Forms with a
    // year box can open on the current year, so a row with a fixed year would drop out of the list
    // as time passes.
    static std::u16string ThisYear(const std::u16string& rest) {
        return IntToText(QDate::currentDate().year()) + rest;
    }

    // Suits editors whose time control is a date picker. The programme editor is read and typed
    // into as free text under the same id, so its test goes through Text and SetText instead.
    static QDateEdit* Picker(QDialog& dialog) {
        return FindControl<QDateEdit>(&dialog, CArticleDlg::kTimeId);
    }
};

// Puts one row of each type in the table and expects each form to list exactly one, so a form that
// let a second type through would fail on the row count. Titles carry the type number: "t21" in
// the first cell proves that the schedule row was picked.
TEST_F(ArticleViewTest, EachCommandListsItsKindOnItsForm) {
    // Type 4 has no form among the cases below. Its row is there to show up nowhere.
    for (const int type : {1, 4, 21, 22, 23, 100, 200}) {
        Add({.type = type,
             .title = u"t" + IntToText(type),
             .posttime = ThisYear(u"-01-02 03:04:05")});
    }
    // The flags say which optional controls a form shows. One flag, kinds, covers both the
    // sub-kind box and the tick-all box, since they appear together.
    struct Case {
        int command;
        QString title;
        QStringList columns;
        QString first_cell;
        bool kinds;
        bool years;
        bool count;
        bool rebuild;
        bool new_marks;
    };
    // The first cell depends on the form's leading column: the author's name for fan articles, the
    // title for three forms, the date alone for updates and the full time for quotations. The
    // fixed time given to the rows makes the last two predictable.
    const Case cases[] = {
        {kFanArticles,
         "Zavu迷文章",
         {"作者", "标题", "投稿时间"},
         "author",
         true,
         false,
         true,
         false,
         true},
        {kSchedule,
         "行踪管理",
         {"标题", "时间", "相关新闻", "发布人"},
         "t21",
         false,
         true,
         true,
         false,
         false},
        {kRecentTopics,
         "近期热点",
         {"标题", "时间", "作者"},
         "t23",
         false,
         true,
         true,
         false,
         false},
        {kProgrammes, "节目导向", {"标题", "时间", "作者"}, "t22", false, true, true, false, false},
        {kUpdates,
         "历史更新",
         {"更新时间", "内容"},
         ToQString(ThisYear(u"-01-02")),
         false,
         true,
         true,
         false,
         false},
        {kQuotations,
         "精彩文字",
         {"更新时间", "发布人", "内容"},
         ToQString(ThisYear(u"-01-02 03:04:05")),
         false,
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_TRUE(view);
        // The command id is streamed into the checks so that a failure inside the loop tells which
        // form it came from.
        EXPECT_EQ(view->Title(), c.title) << c.command;
        EXPECT_EQ(Titles(view->List()), c.columns) << c.command;
        ASSERT_EQ(view->List()->Lines().rowCount(), 1) << c.command;
        EXPECT_EQ(view->List()->Lines().Cell(0, 0), c.first_cell) << c.command;
        EXPECT_EQ(Shown(view.get(), CArticleView::kKindId), c.kinds) << c.command;
        EXPECT_EQ(Shown(view.get(), CArticleView::kTickAllId), c.kinds) << c.command;
        EXPECT_EQ(Shown(view.get(), CArticleView::kYearId), c.years) << c.command;
        EXPECT_EQ(Shown(view.get(), CArticleView::kCountId), c.count) << c.command;
        EXPECT_EQ(Shown(view.get(), CArticleView::kRebuildCacheId), c.rebuild) << c.command;
        EXPECT_EQ(Enabled(view.get(), CArticleView::kRebuildCacheId), c.rebuild) << c.command;
        // These two buttons must be disabled in a freshly opened form even where they are shown,
        // because no line has been ticked or selected yet.
        for (const int id : {CArticleView::kSetNewMarkId, CArticleView::kRemoveNewMarkId}) {
            EXPECT_EQ(Shown(view.get(), id), c.new_marks) << c.command;
            EXPECT_FALSE(Enabled(view.get(), id)) << c.command;
        }
        // The quotations form hides its count label but still keeps the text current, which the
        // new-quotation test relies on. Here the text is checked just where the label is visible.
        if (c.count) {
            EXPECT_EQ(Label(view.get(), CArticleView::kCountId), QStringLiteral("共有1篇文章"));
        }
        // 1006 opens the editor on the selected line and 1007 deletes it, so both need a selection
        // and must become enabled as soon as there is one. The other toolbar ids used in these
        // tests are 1005 for a new article and 1009 for a refresh.
        EXPECT_FALSE(Enabled(view.get(), 1006));
        EXPECT_FALSE(Enabled(view.get(), 1007));
        view->List()->SelectRow(0);
        EXPECT_TRUE(Enabled(view.get(), 1006));
        EXPECT_TRUE(Enabled(view.get(), 1007));
    }
}

// Types 0 and 4 are inserted next to valid sub-kinds. Neither may be listed, and type 4 may not be
// offered in the box either.
TEST_F(ArticleViewTest, FanArticlesOpenOnTheFirstSubKindAndNeverListKindFour) {
    Add({.type = 1, .name = u"甲"});
    Add({.type = 4, .name = u"台语作者"});
    Add({.type = 8, .name = u"乙"});
    Add({.type = 8, .name = u"丙"});
    Add({.type = 0, .name = u"无类型"});

    std::unique_ptr<CManageView> opened = Open(kFanArticles);
    auto* view = qobject_cast<CArticleView*>(opened.get());
    ASSERT_TRUE(view != nullptr);
    auto* kinds = FindControl<QComboBox>(view, CArticleView::kKindId);
    QStringList offered;
    for (int i = 0; i < kinds->count(); ++i) {
        offered.append(kinds->itemText(i));
    }
    EXPECT_EQ(offered, (QStringList{"我眼中的Zavu", "相Zavu有弦", "Zavu友谈Zavu", "Quelmar时评",
                                    "专辑乐评"}));
    EXPECT_EQ(view->CurrentKind(), 1);
    EXPECT_EQ(Column(view->List(), 0), QStringList{"甲"});

    // Both rows of type 8 get the server's current time, possibly the same second, so the time
    // could not order them reliably. 丙 was inserted last, has the higher id and therefore comes
    // first.
    Choose(view, CArticleView::kKindId, 8);
    EXPECT_EQ(view->CurrentKind(), 8);
    // Newest id first.
    EXPECT_EQ(Column(view->List(), 0), (QStringList{"丙", "乙"}));
    EXPECT_EQ(Label(view, CArticleView::kCountId), QStringLiteral("共有2篇文章"));
    EXPECT_EQ(kinds->findData(4), -1);
}

// The rows sit on the edges of the year filter: 2007-12-31 23:59:59 is the last second that
// belongs to 2007 and 2008-01-01 00:00:00 the first that does not. The type 23 row lies within
// 2007 and shows that choosing a year does not loosen the filter on the type.
TEST_F(ArticleViewTest, TheScheduleOpensOnThisYearAndFiltersByTheChosenYear) {
    Add({.type = 21, .title = u"今年", .posttime = ThisYear(u"-03-01 10:00:00")});
    Add({.type = 21, .title = u"2007春", .posttime = u"2007-04-01 10:00:00"});
    Add({.type = 21, .title = u"2007冬", .posttime = u"2007-12-31 23:59:59"});
    Add({.type = 21, .title = u"2008", .posttime = u"2008-01-01 00:00:00"});
    Add({.type = 23, .title = u"别的种类", .posttime = u"2007-05-01 10:00:00"});

    std::unique_ptr<CManageView> view = Open(kSchedule);
    auto* years = FindControl<QComboBox>(view.get(), CArticleView::kYearId);
    const int this_year = QDate::currentDate().year();
    EXPECT_EQ(years->currentData().toInt(), this_year);
    // The box runs from the current year down to 1985, both included, hence the + 1: in 2024 that
    // makes 2024 - 1985 + 1 = 40 entries, with 1985 as the last.
    EXPECT_EQ(years->count(), this_year - 1985 + 1);
    EXPECT_EQ(years->itemText(years->count() - 1), QStringLiteral("1985"));
    EXPECT_EQ(years->findData(1984), -1);
    EXPECT_EQ(Column(view->List(), 0), QStringList{"今年"});

    Choose(view.get(), CArticleView::kYearId, 2007);
    EXPECT_EQ(Column(view->List(), 0), (QStringList{"2007冬", "2007春"}));
    EXPECT_EQ(Label(view.get(), CArticleView::kCountId), QStringLiteral("共有2篇文章"));
    // A refresh must keep the chosen year. Falling back to the current year would leave one line,
    // 今年, instead of two.
    ClickEnabled(view.get(), 1009);
    EXPECT_EQ(view->List()->Lines().rowCount(), 2);
}

TEST_F(ArticleViewTest, DatedKindsListTheDatePartAndTheOthersTheFullTime) {
    // Rows of different types share one time, so a difference between the forms can come only from
    // how they display it.
    for (const int type : {1, 21, 22, 23, 100, 200}) {
        Add({.type = type, .posttime = ThisYear(u"-05-01 10:00:00")});
    }
    const QString date = ToQString(ThisYear(u"-05-01"));
    const QString full = ToQString(ThisYear(u"-05-01 10:00:00"));
    struct Case {
        int command;
        int column;
        QString shown;
    };
    // The second value is the position of the time column, which differs by form. Just the
    // schedule and the updates cut the time of day; for the same stored value the others show
    // "-05-01 10:00:00" after the year.
    const Case cases[] = {
        {kFanArticles, 2, full}, {kSchedule, 1, date}, {kRecentTopics, 1, full},
        {kProgrammes, 1, full},  {kUpdates, 0, date},  {kQuotations, 0, full},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CManageView> view = Open(c.command);
        ASSERT_EQ(view->List()->Lines().rowCount(), 1) << c.command;
        EXPECT_EQ(view->List()->Lines().Cell(0, c.column), c.shown) << c.command;
    }
}

TEST_F(ArticleViewTest, ANewQuotationGetsTheOperatorAndTheServerTimeAndNoPublishFlag) {
    // An older row from 2001 is listed too, as this form has no year box. It makes the new line
    // the second one, so the checks below can tell appending from inserting at the top.
    Add({.type = 200, .name = u"旧", .posttime = u"2001-01-01 00:00:00"});
    std::unique_ptr<CManageView> view = Open(kQuotations);
    const QString count = Label(view.get(), CArticleView::kCountId);
    // The handler has to be queued before the button is pressed, because the press runs the modal
    // dialog and does not return until it is closed. The checks after the press therefore see the
    // finished save.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("精彩文字"));
        // The quotation editor lacks these controls altogether, so the lookup gives null. Other
        // editors have them but hide them, which is why those tests ask isHidden instead.
        EXPECT_EQ(FindControl(&dialog, CArticleDlg::kNameId), nullptr);
        EXPECT_EQ(FindControl(&dialog, CArticleDlg::kTimeId), nullptr);
        FindControl<QPlainTextEdit>(&dialog, CArticleDlg::kContentId)
            ->setPlainText(QStringLiteral("歌声是'最好\\的\n回答"));
        ClickEnabled(&dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    ClickEnabled(view.get(), 1005);

    ASSERT_EQ(view->List()->Lines().rowCount(), 2);
    // The saved article is appended below the existing line and becomes the selection, without the
    // list being read again in newest-first order.
    EXPECT_EQ(view->List()->SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(view->List()->Lines().Cell(1, 1), QStringLiteral("小蓝"));
    EXPECT_NE(Label(view.get(), CArticleView::kCountId), count);
    EXPECT_EQ(Label(view.get(), CArticleView::kCountId), QStringLiteral("共有2篇文章"));
    // Each line carries its article's id as item data; that is how the stored row is found without
    // assuming an id.
    const int id = static_cast<int>(view->List()->Lines().ItemData(1));
    const CRecord stored = StoredRow(u"article", id);
    EXPECT_EQ(stored.GetInt(u"type"), 200);
    EXPECT_EQ(stored.GetString(u"name"), u"小蓝");
    EXPECT_EQ(stored.GetString(u"publish"), u"");
    // The quote and the backslash must survive the SQL escaping unchanged, while the editor's
    // single line feed is stored as carriage return plus line feed.
    EXPECT_EQ(stored.GetString(u"content"), u"歌声是'最好\\的\r\n回答");
    // The server compares the stored time with its own clock, so a different clock or time zone on
    // the test machine does not matter. The margin of 60 seconds allows for a slow run.
    EXPECT_EQ(ServerValue(u"abs(timestampdiff(second, posttime, now())) < 60",
                          u" from article where id=" + IntToText(id)),
              u"1");
}

TEST_F(ArticleViewTest, ANewScheduleEntryStoresThePickedDateWithoutATime) {
    // Five keywords go in and three are offered: surrounding spaces are trimmed, the empty and the
    // all-blank ones are dropped, and the duplicate 演唱会 stays.
    ASSERT_TRUE(Db().Execute(
        u"insert into news(newskey) values('  演唱会  '),(''),('签售'),('演唱会'),('   ')"));
    std::unique_ptr<CManageView> view = Open(kSchedule);
    Choose(view.get(), CArticleView::kYearId, 2008);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zavu行踪"));
        auto* keywords = FindControl<QComboBox>(&dialog, CArticleDlg::kExtraId);
        ASSERT_TRUE(keywords != nullptr);
        QStringList offered;
        for (int i = 0; i < keywords->count(); ++i) {
            offered.append(keywords->itemText(i));
        }
        EXPECT_EQ(offered, (QStringList{"演唱会", "签售", "演唱会"}));
        EXPECT_EQ(keywords->currentText(), QString());
        ASSERT_TRUE(Picker(dialog) != nullptr);
        EXPECT_EQ(Picker(dialog)->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(Picker(dialog)->date(), QDate::currentDate());
        EXPECT_FALSE(FindControl(&dialog, CArticleDlg::kTimeId)->isHidden());
        SetText(&dialog, CArticleDlg::kTitleId, QStringLiteral("广州站"));
        // The box takes text that is not among the offered keywords, and it is stored as typed.
        keywords->setEditText(QStringLiteral("巡演"));
        SetText(&dialog, CArticleDlg::kEmailId, QStringLiteral("a@b.c"));
        Picker(dialog)->setDate(QDate(2008, 5, 1));
        FindControl<QCheckBox>(&dialog, CArticleDlg::kPublishId)->setChecked(true);
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view.get(), 1005);

    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("2008-05-01"));
    const CRecord stored = StoredRow(u"article", 1);
    EXPECT_EQ(stored.GetInt(u"type"), 21);
    // The picker holds a day without a time, so the stored time of day is midnight. The list cell
    // shows the date part alone, and this check is the one that sees the 00:00:00.
    EXPECT_EQ(stored.GetString(u"posttime"), u"2008-05-01 00:00:00");
    EXPECT_EQ(stored.GetString(u"name"), u"小蓝");
    EXPECT_EQ(stored.GetString(u"extra"), u"巡演");
    EXPECT_EQ(stored.GetString(u"email"), u"a@b.c");
    EXPECT_EQ(stored.GetString(u"publish"), u"Y");
}

TEST_F(ArticleViewTest, EditingAFanArticleKeepsWhatItsControlsDoNotChange) {
    // Written out in full instead of through Add, because new and viewnum are needed here. The
    // editor has no controls for them, so a save that rebuilt the row from its controls would lose
    // the values Y and 321.
    ASSERT_TRUE(
        Db().Execute(u"insert into article(type,name,email,title,extra,posttime,publish,"
                     u"new,viewnum,content) values(8,'作者','fan@example.com','旧标题',"
                     u"'副','2006-07-08 09:10:11','Y','Y',321,'正文')"));
    std::unique_ptr<CManageView> view = Open(kFanArticles);
    Choose(view.get(), CArticleView::kKindId, 8);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    view->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zavu迷文章"));
        EXPECT_EQ(Text(&dialog, CArticleDlg::kNameId), QStringLiteral("作者"));
        EXPECT_EQ(Label(&dialog, CArticleDlg::kKindId), QStringLiteral("Quelmar时评"));
        EXPECT_FALSE(FindControl(&dialog, CArticleDlg::kKindId)->isHidden());
        EXPECT_EQ(Text(&dialog, CArticleDlg::kEmailId), QStringLiteral("fan@example.com"));
        EXPECT_EQ(Text(&dialog, CArticleDlg::kExtraId), QStringLiteral("副"));
        // The picker shows the day without 09:10:11. Leaving it untouched must not reset the
        // stored time to midnight, which the time cell checks after the save.
        EXPECT_EQ(Picker(dialog)->date(), QDate(2006, 7, 8));
        EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CArticleDlg::kPublishId)->isChecked());
        SetText(&dialog, CArticleDlg::kTitleId, QStringLiteral("新标题"));
        FindControl<QCheckBox>(&dialog, CArticleDlg::kPublishId)->setChecked(false);
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view.get(), 1006);

    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("新标题"));
    // The time of day is the stored one: only a picked day would change the date.
    EXPECT_EQ(view->List()->Lines().Cell(0, 2), QStringLiteral("2006-07-08 09:10:11"));
    const CRecord stored = StoredRow(u"article", 1);
    EXPECT_EQ(stored.GetString(u"email"), u"fan@example.com");
    EXPECT_EQ(stored.GetString(u"title"), u"新标题");
    EXPECT_EQ(stored.GetString(u"publish"), u"N");
    // From here on come the values this edit must leave alone: the mark, the view counter and the
    // sub-kind.
    EXPECT_EQ(stored.GetString(u"new"), u"Y");
    EXPECT_EQ(stored.GetInt(u"viewnum"), 321);
    EXPECT_EQ(stored.GetInt(u"type"), 8);

    // Changing the e-mail is the only way to change it.
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CArticleDlg::kEmailId, QStringLiteral("new@example.com"));
        ClickEnabled(&dialog, 1);
    });
    // Activating a line is the second way into the same editor. The signal is emitted directly, so
    // the test does not depend on mouse timing or on the edit button.
    emit view->List()->RowActivated(0);
    EXPECT_EQ(StoredRow(u"article", 1).GetString(u"email"), u"new@example.com");
}

// A new article takes its type from the sub-kind chosen in the view, here 3, and not from the
// dialog, where the kind and its caption exist but are hidden.
TEST_F(ArticleViewTest, ANewFanArticleHidesItsKindAndIsStoredUnderTheChosenSubKind) {
    std::unique_ptr<CManageView> view = Open(kFanArticles);
    Choose(view.get(), CArticleView::kKindId, 3);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_TRUE(FindControl(&dialog, CArticleDlg::kKindId)->isHidden());
        EXPECT_TRUE(FindControl(&dialog, CArticleDlg::kKindLabelId)->isHidden());
        EXPECT_FALSE(FindControl(&dialog, CArticleDlg::kTimeId)->isHidden());
        SetText(&dialog, CArticleDlg::kNameId, QStringLiteral("投稿人"));
        SetText(&dialog, CArticleDlg::kTitleId, QStringLiteral("我的文章"));
        FindControl<QPlainTextEdit>(&dialog, CArticleDlg::kContentId)
            ->setPlainText(QStringLiteral("正文"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view.get(), 1005);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    const CRecord stored = StoredRow(u"article", 1);
    EXPECT_EQ(stored.GetInt(u"type"), 3);
    EXPECT_EQ(stored.GetString(u"name"), u"投稿人");
    // An unticked publish box stores N. This differs from the quotation editor, whose new rows get
    // an empty flag.
    EXPECT_EQ(stored.GetString(u"publish"), u"N");
    EXPECT_EQ(stored.GetString(u"posttime"),
              ToU16(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))) + u" 00:00:00");
}

TEST_F(ArticleViewTest, ANewProgrammeHidesItsTimeAndGetsTheServerTime) {
    std::unique_ptr<CManageView> view = Open(kProgrammes);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("节目导向"));
        EXPECT_TRUE(FindControl(&dialog, CArticleDlg::kTimeId)->isHidden());
        EXPECT_TRUE(FindControl(&dialog, CArticleDlg::kTimeLabelId)->isHidden());
        // Its button goes with it: nothing stands alone on an empty line.
        EXPECT_TRUE(FindControl(&dialog, CArticleDlg::kTimeButtonId)->isHidden());
        SetText(&dialog, CArticleDlg::kTitleId, QStringLiteral("音乐之声"));
        SetText(&dialog, CArticleDlg::kExtraId, QStringLiteral("电台"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view.get(), 1005);
    ASSERT_EQ(view->List()->Lines().rowCount(), 1);
    EXPECT_EQ(ServerValue(u"abs(timestampdiff(second, posttime, now())) < 60", u" from article"),
              u"1");
    EXPECT_EQ(StoredRow(u"article", 1).GetString(u"extra"), u"电台");

    // An existing programme shows its whole stored time (with the time of day) and saves it as
    // free text; the line shows the time as the server stored it, not as typed.
    view->List()->SelectRow(0);
    // Read before the editor opens, since the save below replaces it; the handler keeps its own
    // copy to compare with the text box.
    const QString stored_time = ToQString(StoredRow(u"article", 1).GetString(u"posttime"));
    CModalRunner::Then([stored_time](QDialog& dialog) {
        EXPECT_FALSE(FindControl(&dialog, CArticleDlg::kTimeId)->isHidden());
        EXPECT_FALSE(FindControl(&dialog, CArticleDlg::kTimeButtonId)->isHidden());
        EXPECT_EQ(Text(&dialog, CArticleDlg::kTimeId), stored_time);
        // Its "..." offers a calendar on the day typed; the day chosen keeps the time of day.
        SetText(&dialog, CArticleDlg::kTimeId, QStringLiteral("2009-02-03 20:30"));
        // Queued from inside the running handler, because the "..." button opens a second modal
        // dialog on top of the editor. Click returns after the calendar has closed, so the text
        // box can be checked straight away.
        CModalRunner::Then([](QDialog& picker) {
            auto* calendar = picker.findChild<QCalendarWidget*>();
            ASSERT_TRUE(calendar != nullptr);
            EXPECT_EQ(calendar->selectedDate(), QDate(2009, 2, 3));
            calendar->setSelectedDate(QDate(2009, 2, 5));
            Click(&picker, 1);
        });
        Click(&dialog, CArticleDlg::kTimeButtonId);
        // The picked day replaces the 3rd by the 5th while the typed 20:30 stays.
        EXPECT_EQ(Text(&dialog, CArticleDlg::kTimeId), QStringLiteral("2009-02-05 20:30"));
        // Typed as free text, it is stored as the server reads it.
        SetText(&dialog, CArticleDlg::kTimeId, QStringLiteral("2009-2-5 20:30"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view.get(), 1006);
    EXPECT_EQ(StoredRow(u"article", 1).GetString(u"posttime"), u"2009-02-05 20:30:00");
    // The line is updated in place with the stored form of the time: 2009-2-5 20:30 was typed, and
    // the missing zeros and seconds come from the server.
    EXPECT_EQ(view->List()->Lines().Cell(0, 1), QStringLiteral("2009-02-05 20:30:00"));
}

TEST_F(ArticleViewTest, ARejectedSaveWarnsAndKeepsTheEditorOpen) {
    std::unique_ptr<CManageView> view = Open(kRecentTopics);
    CModalRunner::Then([](QDialog& dialog) {
        // Longer than the title column: the server refuses the row.
        SetText(&dialog, CArticleDlg::kTitleId, QString(300, QChar(u'长')));
        ClickEnabled(&dialog, 1);
        // After the refused save the dialog must be neither accepted nor closed, so the typed text
        // is not lost. Button 2 then cancels it; without that the modal dialog would stay open and
        // the outer click would not return.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text,
                  QStringLiteral("更新文章信息失败！请检查数据后重试。"));
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
        ClickEnabled(&dialog, 2);
    });
    ClickEnabled(view.get(), 1005);
    EXPECT_EQ(view->List()->Lines().rowCount(), 0);
    EXPECT_EQ(CountRows(u"article"), 0);
}

TEST_F(ArticleViewTest, TheDeleteQuestionOfAnUpdateNamesItsTime) {
    Add({.type = 100, .posttime = ThisYear(u"-06-07 08:09:10"), .content = u"改版"});
    Add({.type = 100, .posttime = ThisYear(u"-06-08 08:09:10"), .content = u"再改版"});
    std::unique_ptr<CManageView> view = Open(kUpdates);
    view->List()->SelectRow(1);
    ClickEnabled(view.get(), 1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              ToQString(u"您确认要删除文章：" + ThisYear(u"-06-07") + u" 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    // No answer was scripted for the first question, and the article is still there: deleting
    // takes an explicit yes, which is queued before the second press.
    EXPECT_EQ(CountRows(u"article"), 2);

    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(view.get(), 1007);
    EXPECT_EQ(Column(view->List(), 1), QStringList{"再改版"});
    EXPECT_EQ(CountRows(u"article"), 1);
    EXPECT_TRUE(StoredRow(u"article", 1).Columns().empty());
}

TEST_F(ArticleViewTest, TheTickAllBoxTicksAndUnticksEveryLine) {
    for (int i = 0; i < 3; ++i) {
        Add({.type = 1});
    }
    std::unique_ptr<CManageView> view = Open(kFanArticles);
    auto* tick_all = FindControl<QCheckBox>(view.get(), CArticleView::kTickAllId);
    tick_all->click();
    EXPECT_EQ(Ticked(view->List()), (std::vector<int>{0, 1, 2}));
    view->List()->Lines().SetChecked(1, false);
    tick_all->click();
    EXPECT_TRUE(Ticked(view->List()).empty());
}

// The cache rebuild asks the login server's script and shows nothing, whatever the answer.
class ArticleCacheTest : public ArticleViewTest {
  protected:
    // The base class has to set up the database connection first. If the session connected after
    // the name was changed, it would look for the database at the HTTP test server.
    void SetUp() override {
        ArticleViewTest::SetUp();
        server_name_ = CDbSession::ServerName();
        port_ = CDbSession::Port();
        ASSERT_TRUE(Db().IsConnected());
        // The open connection stays; only the name that addresses are built from changes.
        CDbSession::SetServer(FromNarrow(http_.Origin()), port_);
    }
    // The server name and port belong to the session class and outlive this fixture, so they are
    // restored before the base class cleans up and before the next test runs.
    void TearDown() override {
        CDbSession::SetServer(server_name_, port_);
        ArticleViewTest::TearDown();
    }

    // Members are constructed in this order and destroyed in reverse, so the limits are in force
    // before the HTTP server exists and until it is gone.
    ShortHttpLimits limits_;
    HttpTestServer http_;
    std::u16string server_name_;
    int port_ = 0;
};

TEST_F(ArticleCacheTest, TheRebuildButtonRequestsTheQuotationCacheOfTheLoginServer) {
    // The route includes the query string. Any other path gets a 404 from this server, so the
    // success message below also depends on the exact address.
    http_.Route("/include/gencache.php?t=eword",
                HttpTestServer::Answer::Complete(200, Utf16LeBytes(u"ok")));
    std::unique_ptr<CManageView> view = Open(kQuotations);
    ClickEnabled(view.get(), CArticleView::kRebuildCacheId);
    const auto requests = http_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET /include/gencache.php?t=eword HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Host"), http_.Origin());
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("网页缓存已生成。"));
}

TEST_F(ArticleCacheTest, AFailedRebuildSaysSo) {
    const QString failed = QStringLiteral("生成网页缓存失败！请检查与网站服务器的连接后重试。");
    // No route: the server answers 404.
    std::unique_ptr<CManageView> view = Open(kQuotations);
    ClickEnabled(view.get(), CArticleView::kRebuildCacheId);
    EXPECT_EQ(http_.Requests().size(), 1u);
    // Nobody listening at all.
    CDbSession::SetServer(u"127.0.0.1:1", CDbSession::Port());
    ClickEnabled(view.get(), CArticleView::kRebuildCacheId);
    // Both messages have piled up in the script: one for the 404 and one for the refused
    // connection. The user gets the same warning in either case.
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    for (const MessageRequest& shown : CMessageScript::Shown()) {
        EXPECT_EQ(shown.text, failed);
        EXPECT_EQ(shown.icon, MessageIcon::kWarning);
    }
    EXPECT_EQ(view->List()->Lines().rowCount(), 0);
}

}  // namespace
