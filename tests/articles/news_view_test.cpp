/*
 * Drives the news management view and its editor dialog against a real database, checking both
 * what the list shows and what the table holds. Tests write rows with `Add`, then open the view
 * with `OpenView`, because `Add` touches just the table and an open list does not pick the row up
 * by itself. Buttons are clicked by control id. Steps for a modal dialog and answers to message
 * boxes are set up before the click that needs them, since the click does not return until the
 * dialog is closed. `Cells`, `Ticked` and `CountLine` read the view, `Stored` and `StoredRow` read
 * the table.
 */
#include <QDate>
#include <QDateEdit>
#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "articles/news_dlg.h"
#include "articles/news_view.h"
#include "articles_view_test.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "support/statement_log.h"

namespace {

using Column = CNewsView::Column;

// Field values for one inserted row. Tests name just the fields they care about, in declaration
// order as designated initializers require, and the rest keep these defaults. A default item is
// dated today, so it falls inside the period the view opens on, and its publish flag is empty,
// which the list shows as unpublished. The fixed posting time of 2008 makes it plain whether a
// later save has stamped a new one.
struct News {
    int days_ago = 0;
    std::u16string title = u"news";
    std::u16string newskey{};
    std::u16string publish{};
    std::u16string posttime = u"2008-05-01 12:34:56";
    std::u16string name = u"发布者";
};

// Adds news rows and an opened `CNewsView` to the shared article fixture. Every inserted row
// belongs to poster 3 with a fixed e-mail address, while the tests run as operator 7, so a save
// that swaps the owner shows up in the stored row.
class NewsViewTest : public ArticlesViewTest {
  protected:
    // A news item dated `days_ago` days before the server's today.
    static int Add(const News& news) {
        // `EXPECT_TRUE`, not `ASSERT_TRUE`, because gtest's fatal assertions work only in
        // functions returning void and this one returns the new id. The doubled percent signs
        // survive `SqlFormat` as single ones for `DATE_FORMAT`. A negative `days_ago` gives a
        // future date: -2 becomes `CURDATE() - INTERVAL -2 DAY`, the day after tomorrow.
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into news(poster,name,email,title,newsdate,newskey,posttime,publish,content) "
            u"values(3,'%s','old@example.com','%s',DATE_FORMAT(CURDATE() - INTERVAL %d DAY, "
            u"'%%Y-%%m-%%d'),'%s','%s','%s','text')",
            {SqlEscape(news.name), SqlEscape(news.title), std::int64_t{news.days_ago},
             SqlEscape(news.newskey), SqlEscape(news.posttime), SqlEscape(news.publish)})));
        return Db().InsertId();
    }

    // Call this after the rows are in place and before anything that uses `view_`, which is null
    // until then.
    void OpenView() {
        opened_ = Open(CNewsView::kCommand);
        view_ = qobject_cast<CNewsView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
    }

    // The base class has a function called `Column`, the same name as the alias at the top. Calls
    // need the qualified form used here, while `Column::kTitle` in the tests still means the
    // alias, because lookup before `::` ignores functions.
    QStringList Cells(int column) const { return ArticlesViewTest::Column(view_->List(), column); }
    QString CountLine() const { return Label(view_, CNewsView::kCountId); }
    // Only adds ticks; lines ticked earlier stay ticked, so a test that needs a smaller set has to
    // untick lines itself.
    void Tick(std::initializer_list<int> rows) {
        for (const int row : rows) {
            view_->List()->Lines().SetChecked(row, true);
        }
    }
    // Reads the table and not the list, so a line that was repainted without being saved does not
    // pass for a stored change.
    static std::u16string Stored(int id, const std::u16string& column) {
        return StoredRow(u"news", id).GetString(column);
    }
    // The day on this machine's clock, which is what the editor offers for a new item.
    static QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    // The server's own today, which the rows above are dated from (its time zone need not be
    // this program's).
    static QString ServerToday() {
        // The percent signs are single here because this text goes straight to `Query` without
        // passing through `SqlFormat`.
        CDbResult result = Db().Query(u"select DATE_FORMAT(CURDATE(), '%Y-%m-%d') as today");
        CRecord row;
        return result.FillNext(row) ? ToQString(row.GetString(u"today")) : QString();
    }

    // `opened_` owns the view; `view_` is the same object under its own type and is valid only as
    // long as `opened_` holds it.
    std::unique_ptr<CManageView> opened_;
    CNewsView* view_ = nullptr;
};

TEST_F(NewsViewTest, OpensOnTheLastWeekWithItsLines) {
    // The week reaches back exactly seven days: the item of 7 days ago is listed and this one of 8
    // days ago is not. There is no upper limit, so the item dated two days ahead is listed too.
    Add({.days_ago = 8, .title = u"八天前"});
    Add({.days_ago = 7, .title = u"一周前", .newskey = u"演唱会", .publish = u"Y"});
    Add({.days_ago = 0, .title = u"今天", .publish = u"N", .posttime = u"2009-10-11 09:08:07"});
    Add({.days_ago = -2, .title = u"后天", .publish = u""});
    OpenView();

    EXPECT_EQ(view_->Title(), QStringLiteral("Zavu闻管理"));
    EXPECT_EQ(Titles(view_->List()),
              (QStringList{"标题", "新闻关键词", "是否发布", "新闻日期", "发布日期", "发布人"}));
    auto* periods = FindControl<QComboBox>(view_, CNewsView::kPeriodId);
    QStringList offered;
    for (int i = 0; i < periods->count(); ++i) {
        offered.append(periods->itemText(i));
    }
    EXPECT_EQ(offered, (QStringList{"最近一周", "最近一月", "最近一年", "所有新闻"}));
    EXPECT_EQ(periods->currentIndex(), 0);

    EXPECT_EQ(Cells(Column::kTitle), (QStringList{"一周前", "今天", "后天"}));
    EXPECT_EQ(Cells(Column::kKeyword), (QStringList{"演唱会", "", ""}));
    // Only `Y` reads as published; both `N` and the empty flag give 否.
    EXPECT_EQ(Cells(Column::kPublished), (QStringList{"是", "否", "否"}));
    EXPECT_EQ(Cells(Column::kNewsDate)[1], ServerToday());
    // Posting times are cut to the minute: 09:08:07 shows as 09:08.
    EXPECT_EQ(Cells(Column::kPostTime),
              (QStringList{"2008-05-01 12:34", "2009-10-11 09:08", "2008-05-01 12:34"}));
    EXPECT_EQ(Cells(Column::kPublisher)[0], QStringLiteral("发布者"));
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻"));
    EXPECT_TRUE(Ticked(view_->List()).empty());
}

TEST_F(NewsViewTest, ThePeriodFilterReachesBackItsDaysAndUnticksEverything) {
    // The ages sit in pairs on either side of each limit (7 and 8, 30 and 31, 365 and 366), so a
    // limit that is off by one day changes a count below.
    for (const int days : {0, 7, 8, 30, 31, 365, 366, 36000, 36600}) {
        Add({.days_ago = days, .title = ToU16(QString::number(days))});
    }
    OpenView();
    // Both ticked items, 0 and 7 days old, are still listed after the first switch to 30 days. An
    // empty tick list there means the refill dropped the ticks, not that the lines went away.
    Tick({0, 1});
    struct Case {
        int days;
        int lines;
    };
    // Thirty days keep 0, 7, 8 and 30, which makes 4 lines; 365 days add 31 and 365 for 6. The
    // widest choice is a limit of 36500 days, so 36000 is in, 36600 is out and 8 remain. Going
    // back to 7 last checks that the list also shrinks again.
    const Case cases[] = {{30, 4}, {365, 6}, {36500, 8}, {7, 2}};
    for (const Case& c : cases) {
        Choose(view_, CNewsView::kPeriodId, c.days);
        EXPECT_EQ(view_->List()->Lines().rowCount(), c.lines) << c.days;
        EXPECT_EQ(CountLine(), QStringLiteral("共%1篇新闻").arg(c.lines)) << c.days;
        EXPECT_TRUE(Ticked(view_->List()).empty()) << c.days;
    }
}

TEST_F(NewsViewTest, PublishAndWithdrawChangeOnlyTheTickedItems) {
    // One item for each state of the flag: never set, published and withdrawn.
    const int a = Add({.title = u"a", .publish = u""});
    const int b = Add({.title = u"b", .publish = u"Y"});
    const int c = Add({.title = u"c", .publish = u"N"});
    OpenView();

    // Nothing ticked: nothing is sent, nothing changes.
    ClickEnabled(view_, CNewsView::kPublishId);
    EXPECT_EQ(Cells(Column::kPublished), (QStringList{"否", "是", "否"}));
    EXPECT_EQ(Stored(a, u"publish"), u"");
    EXPECT_EQ(Stored(c, u"publish"), u"N");

    // The new item's empty flag counts as unpublished.
    ClickEnabled(view_, CNewsView::kTickUnpublishedId);
    EXPECT_EQ(Ticked(view_->List()), (std::vector<int>{0, 2}));
    ClickEnabled(view_, CNewsView::kPublishId);
    EXPECT_EQ(Cells(Column::kPublished), (QStringList{"是", "是", "是"}));
    EXPECT_EQ(Stored(a, u"publish"), u"Y");
    EXPECT_EQ(Stored(c, u"publish"), u"Y");
    // Publishing keeps the ticks, so the next command works on the same lines unless they are
    // changed.
    EXPECT_EQ(Ticked(view_->List()), (std::vector<int>{0, 2}));

    // Leaves b and c ticked. Both are published at this point, so a withdraw that missed the ticks
    // and took every line would show on a.
    view_->List()->Lines().SetChecked(0, false);
    view_->List()->Lines().SetChecked(1, true);
    ClickEnabled(view_, CNewsView::kWithdrawId);
    EXPECT_EQ(Cells(Column::kPublished), (QStringList{"是", "否", "否"}));
    EXPECT_EQ(Stored(a, u"publish"), u"Y");
    EXPECT_EQ(Stored(b, u"publish"), u"N");
    EXPECT_EQ(Stored(c, u"publish"), u"N");

    // Tick unpublished also unticks the published lines.
    ClickEnabled(view_, CNewsView::kTickUnpublishedId);
    EXPECT_EQ(Ticked(view_->List()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

TEST_F(NewsViewTest, AFailedBatchChangesNoLineAndSaysNothing) {
    Add({.title = u"a"});
    Add({.title = u"b"});
    OpenView();
    Tick({0, 1});
    // With the table renamed the connection still works but each statement on `news` fails, which
    // is how both batches below are made to fail.
    ASSERT_TRUE(Db().Execute(u"rename table news to news_away"));
    ClickEnabled(view_, CNewsView::kPublishId);
    // Queued before the click, because the click opens the prompt and waits for it. Control 1
    // accepts a dialog; the Cancel cases further down use control 2.
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CPromptDlg::kAnswerId, QStringLiteral("新"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CNewsView::kKeywordId);
    // The name is put back before the checks. They read the view's own lines, so what they see is
    // what the failed batches left there.
    ASSERT_TRUE(Db().Execute(u"rename table news_away to news"));
    EXPECT_EQ(Cells(Column::kPublished), (QStringList{"否", "否"}));
    EXPECT_EQ(Cells(Column::kKeyword), (QStringList{"", ""}));
    EXPECT_TRUE(CMessageScript::Shown().empty());
}

// The keyword column holds 128 characters: the prompt takes no more, so a long keyword is stored
// as far as it goes instead of the whole batch being refused without a word.
TEST_F(NewsViewTest, TheKeywordPromptStopsAtTheColumnsLength) {
    const int a = Add({.title = u"a", .newskey = u"旧"});
    OpenView();
    Tick({0});
    const QString typed(200, QLatin1Char('k'));
    CModalRunner::Then([&typed](QDialog& dialog) {
        auto* answer = FindControl<QLineEdit>(&dialog, CPromptDlg::kAnswerId);
        // Typed key by key, as an operator would, so the field's own length limit does the
        // cutting: of 200 characters the first 128 stay.
        QTest::keyClicks(answer, typed);
        EXPECT_EQ(answer->text(), typed.left(128));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CNewsView::kKeywordId);
    EXPECT_EQ(Stored(a, u"newskey"), ToU16(typed.left(128)));
    EXPECT_EQ(Cells(Column::kKeyword), QStringList{typed.left(128)});
}

TEST_F(NewsViewTest, TheKeywordPromptSetsClearsOrLeavesTheTickedKeywords) {
    const int a = Add({.title = u"a", .newskey = u"旧"});
    const int b = Add({.title = u"b", .newskey = u"旧"});
    const int c = Add({.title = u"c", .newskey = u"别的"});
    OpenView();
    // The middle line is left out on purpose; its keyword has to come through every step below
    // unchanged.
    Tick({0, 2});

    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Venlora"));
        EXPECT_EQ(Label(&dialog, CPromptDlg::kPromptId), QStringLiteral("请输入新闻关键词："));
        // The prompt opens empty even though the ticked items have keywords. That is why accepting
        // it untouched, further down, clears them.
        EXPECT_EQ(Text(&dialog, CPromptDlg::kAnswerId), QString());
        // Eight characters including a quote and a backslash. Put into the SQL text unescaped, the
        // quote would end the string literal and MySQL would drop the backslash.
        SetText(&dialog, CPromptDlg::kAnswerId, QStringLiteral("O'Neil\\x"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CNewsView::kKeywordId);
    EXPECT_EQ(Cells(Column::kKeyword), (QStringList{"O'Neil\\x", "旧", "O'Neil\\x"}));
    EXPECT_EQ(Stored(a, u"newskey"), u"O'Neil\\x");
    EXPECT_EQ(Stored(b, u"newskey"), u"旧");
    EXPECT_EQ(Stored(c, u"newskey"), u"O'Neil\\x");

    // Cancel changes nothing.
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CPromptDlg::kAnswerId, QStringLiteral("不要"));
        ClickEnabled(&dialog, 2);
    });
    ClickEnabled(view_, CNewsView::kKeywordId);
    EXPECT_EQ(Stored(a, u"newskey"), u"O'Neil\\x");

    // An empty answer clears the keyword of the ticked items.
    CModalRunner::Then([](QDialog& dialog) { ClickEnabled(&dialog, 1); });
    ClickEnabled(view_, CNewsView::kKeywordId);
    EXPECT_EQ(Cells(Column::kKeyword), (QStringList{"", "旧", ""}));
    EXPECT_EQ(Stored(a, u"newskey"), u"");
    EXPECT_EQ(Stored(c, u"newskey"), u"");

    // With nothing ticked the prompt still asks, and nothing is written.
    view_->List()->Lines().SetChecked(0, false);
    view_->List()->Lines().SetChecked(2, false);
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CPromptDlg::kAnswerId, QStringLiteral("全部"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, CNewsView::kKeywordId);
    EXPECT_EQ(Stored(b, u"newskey"), u"旧");
    EXPECT_EQ(Cells(Column::kKeyword), (QStringList{"", "旧", ""}));
}

TEST_F(NewsViewTest, DeleteAsksOnceAndRemovesTheTickedItemsThatWentAway) {
    for (const char16_t* title : {u"a", u"keep", u"b", u"c"}) {
        Add({.title = title});
    }
    OpenView();

    // Nothing ticked: the selected line is offered, by its title.
    view_->List()->SelectRow(2);
    ClickEnabled(view_, 1007);  // answered No
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除新闻：b 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CountRows(u"news"), 4);
    CMessageScript::Shown().clear();

    // Nothing ticked or selected: the view says so and asks nothing.
    view_->List()->clearSelection();
    // A Yes stands ready, so the four rows survive because no question was put, not because it was
    // declined.
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(view_, 1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("没有勾选或选中任何新闻，没有删除。请先勾选或选中要删除的新闻。"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(CountRows(u"news"), 4);
    CMessageScript::Shown().clear();

    // Ticks win over the selection.
    view_->List()->SelectRow(2);
    // Ticks a, keep and c while b is the selected line, so a question about b would mean the
    // selection was used.
    Tick({0, 1, 3});
    ClickEnabled(view_, 1007);  // answered No
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("您确认要删除勾选的3条新闻吗？\r\n“a”\n“keep”\n“c”"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(CountRows(u"news"), 4);
    EXPECT_EQ(view_->List()->Lines().rowCount(), 4);

    // The server refuses to delete one of them; the others still go.
    ASSERT_TRUE(
        Db().Execute(u"create trigger news_keep before delete on news for each row "
                     u"begin if old.title='keep' then signal sqlstate '45000'; end if; end"));
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(view_, 1007);
    EXPECT_EQ(Cells(Column::kTitle), (QStringList{"keep", "b"}));
    // The refused item moves up from row 1 to row 0 and keeps its tick, so the tick belongs to the
    // item and not to the row number.
    EXPECT_EQ(Ticked(view_->List()), std::vector<int>{0});
    EXPECT_EQ(CountRows(u"news"), 2);
    EXPECT_EQ(CountLine(), QStringLiteral("共2篇新闻"));
    // The declined question above was not cleared, so two messages means one new question and no
    // separate message about the refused item.
    EXPECT_EQ(CMessageScript::Shown().size(), 2u);
}

TEST_F(NewsViewTest, TheDeleteQuestionNamesTheTickedItems) {
    // A title that looks like a placeholder is shown as it is.
    for (const char16_t* title : {u"一", u"%s二%d", u"三", u"四", u"五"}) {
        Add({.title = title});
    }
    OpenView();
    struct Case {
        std::vector<int> rows;
        QString question;
    };
    // The title goes into the question as plain text: were it used as a format, `%s二%d` would not
    // come out unchanged. The first title follows a `\r\n`, the others a bare `\n`.
    const Case cases[] = {
        {{0}, QStringLiteral("您确认要删除勾选的1条新闻吗？\r\n“一”")},
        {{1, 4}, QStringLiteral("您确认要删除勾选的2条新闻吗？\r\n“%s二%d”\n“五”")},
        {{0, 1, 2, 3},
         QStringLiteral("您确认要删除勾选的4条新闻吗？\r\n“一”\n“%s二%d”\n“三”\n“四”")},
        {{0, 1, 2, 3, 4},
         QStringLiteral("您确认要删除勾选的5条新闻吗？\r\n“一”\n“%s二%d”\n“三”\n“四”\n“五”")},
    };
    for (const Case& c : cases) {
        CMessageScript::Shown().clear();
        // A declined delete leaves the ticks in place, so the previous case's lines have to be
        // unticked first.
        for (int row = 0; row < view_->List()->Lines().rowCount(); ++row) {
            view_->List()->Lines().SetChecked(row, false);
        }
        for (const int row : c.rows) {
            view_->List()->Lines().SetChecked(row, true);
        }
        ClickEnabled(view_, 1007);  // answered No
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text, c.question);
    }
    EXPECT_EQ(CountRows(u"news"), 5);

    // A ticked line the filter hides is neither named nor counted.
    view_->List()->Lines().SetChecked(0, true);
    view_->List()->Lines().SetChecked(2, true);
    // All five lines are still ticked from the last case, and the filter leaves one of them
    // visible. The question therefore speaks of 1 item and not 5.
    view_->FilterBox()->setText(QStringLiteral("三"));
    CMessageScript::Shown().clear();
    ClickEnabled(view_, 1007);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("您确认要删除勾选的1条新闻吗？\r\n“三”"));
}

TEST_F(NewsViewTest, ANewItemIsStoredUnderTheOperatorAndAppended) {
    // The spaces around this keyword are trimmed in the editor's list and the empty keyword of the
    // next item is left out, so three items give two choices.
    Add({.days_ago = 1, .title = u"昨天", .newskey = u"  巡演 "});
    Add({.days_ago = 1, .title = u"无关键词", .newskey = u""});
    Add({.days_ago = 1, .title = u"另一个", .newskey = u"签售"});
    OpenView();
    // Selecting an existing line first shows that a new item takes nothing from it: the editor
    // opens on today with an empty keyword.
    view_->List()->SelectRow(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新闻信息"));
        auto* date = FindControl<QDateEdit>(&dialog, CNewsDlg::kDateId);
        EXPECT_EQ(date->date(), QDate::currentDate());
        EXPECT_EQ(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        auto* keywords = FindControl<QComboBox>(&dialog, CNewsDlg::kKeywordId);
        ASSERT_EQ(keywords->count(), 2);
        EXPECT_EQ(keywords->itemText(0), QStringLiteral("巡演"));
        EXPECT_EQ(keywords->itemText(1), QStringLiteral("签售"));
        EXPECT_EQ(keywords->currentText(), QString());
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("新专辑发布"));
        keywords->setCurrentIndex(1);
        FindControl<QPlainTextEdit>(&dialog, CNewsDlg::kContentId)
            ->setPlainText(QStringLiteral("第一行\n第二行"));
        FindControl<QCheckBox>(&dialog, CNewsDlg::kImageId)->setChecked(true);
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1005);

    ASSERT_EQ(view_->List()->Lines().rowCount(), 4);
    // The selection moves from row 0 to the appended line.
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{3});
    EXPECT_EQ(view_->List()->Lines().Cell(3, Column::kTitle), QStringLiteral("新专辑发布"));
    EXPECT_EQ(view_->List()->Lines().Cell(3, Column::kKeyword), QStringLiteral("签售"));
    EXPECT_EQ(view_->List()->Lines().Cell(3, Column::kPublished), QStringLiteral("否"));
    EXPECT_EQ(view_->List()->Lines().Cell(3, Column::kPublisher), QStringLiteral("小蓝"));
    EXPECT_EQ(CountLine(), QStringLiteral("共4篇新闻"));
    // Each line carries the id of its news item as item data, which leads from the list back to
    // the stored row.
    const int id = static_cast<int>(view_->List()->Lines().ItemData(3));
    const CRecord stored = StoredRow(u"news", id);
    // The operator's own number, name and e-mail are stored, unlike the 3 and old address that
    // `Add` writes.
    EXPECT_EQ(stored.GetInt(u"poster"), 7);
    EXPECT_EQ(stored.GetString(u"name"), u"小蓝");
    EXPECT_EQ(stored.GetString(u"email"), u"lan@example.com");
    // Compared with this machine's day and not the server's, because the editor fills in its date
    // from `QDate::currentDate()`.
    EXPECT_EQ(stored.GetString(u"newsdate"), ToU16(Today()));
    EXPECT_EQ(stored.GetString(u"image"), u"Y");
    EXPECT_EQ(stored.GetString(u"publish"), u"");
    // The text box separates lines with `\n`, the table holds `\r\n`, so the save converts them.
    EXPECT_EQ(stored.GetString(u"content"), u"第一行\r\n第二行");
    // The server compares the time with its own clock, so a different time zone on this machine
    // does not matter. The minute of leeway covers the time between the save and this query.
    EXPECT_EQ(ServerValue(u"abs(timestampdiff(second, posttime, now())) < 60",
                          u" from news where id=" + IntToText(id)),
              u"1");
}

TEST_F(NewsViewTest, EditingKeepsThePosterAndWhatTheEditorDoesNotShow) {
    const int id = Add({.title = u"旧标题", .newskey = u"旧", .publish = u"Y"});
    // Fills columns the editor has no field for, such as the address, view count and image file
    // name, so that a save which wrote the whole row from the dialog would wipe them visibly.
    ASSERT_TRUE(
        Db().Execute(u"update news set newsdate='2008-05-01', fromip='10.0.0.9', "
                     u"viewnum=42, image='Y', imagefile='a.jpg' where id=" +
                     IntToText(id)));
    Add({.title = u"其他"});
    OpenView();
    EXPECT_EQ(Cells(Column::kTitle), QStringList{"其他"});
    // The item now dates from 2008, outside the opening week, so the widest period is needed
    // before it can be edited.
    Choose(view_, CNewsView::kPeriodId, 36500);
    ASSERT_EQ(Cells(Column::kTitle), (QStringList{"旧标题", "其他"}));
    Tick({0});
    // Editing depends on the selected line; a tick alone does not enable it.
    EXPECT_FALSE(Enabled(view_, 1006));
    view_->List()->SelectRow(0);
    EXPECT_TRUE(Enabled(view_, 1006));
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CNewsDlg::kTitleId), QStringLiteral("旧标题"));
        EXPECT_EQ(FindControl<QDateEdit>(&dialog, CNewsDlg::kDateId)->date(), QDate(2008, 5, 1));
        EXPECT_EQ(FindControl<QComboBox>(&dialog, CNewsDlg::kKeywordId)->currentText(),
                  QStringLiteral("旧"));
        EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, CNewsDlg::kContentId)->toPlainText(),
                  QStringLiteral("text"));
        EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CNewsDlg::kImageId)->isChecked());
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("新标题"));
        // Typed into the combo box's edit field, since the keyword need not be one of the offered
        // entries.
        FindControl<QComboBox>(&dialog, CNewsDlg::kKeywordId)->setEditText(QStringLiteral("新"));
        FindControl<QDateEdit>(&dialog, CNewsDlg::kDateId)->setDate(QDate(2008, 6, 2));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1006);

    EXPECT_EQ(view_->List()->Lines().Cell(0, Column::kTitle), QStringLiteral("新标题"));
    EXPECT_EQ(view_->List()->Lines().Cell(0, Column::kKeyword), QStringLiteral("新"));
    EXPECT_EQ(view_->List()->Lines().Cell(0, Column::kNewsDate), QStringLiteral("2008-06-02"));
    // The line is updated where it stands, so its tick survives the save.
    EXPECT_EQ(Ticked(view_->List()), std::vector<int>{0});
    const CRecord stored = StoredRow(u"news", id);
    // Saved by operator 7, still the item of poster 3.
    EXPECT_EQ(stored.GetInt(u"poster"), 3);
    EXPECT_EQ(stored.GetString(u"name"), u"发布者");
    EXPECT_EQ(stored.GetString(u"email"), u"old@example.com");
    // Saving an edit does not stamp a new posting time; only a new item gets one.
    EXPECT_EQ(stored.GetString(u"posttime"), u"2008-05-01 12:34:56");
    EXPECT_EQ(stored.GetString(u"fromip"), u"10.0.0.9");
    EXPECT_EQ(stored.GetInt(u"viewnum"), 42);
    EXPECT_EQ(stored.GetString(u"imagefile"), u"a.jpg");
    EXPECT_EQ(stored.GetString(u"publish"), u"Y");

    // A double click edits too; Cancel asks before the changed title goes, and writes nothing.
    CMessageScript::Answer(MessageAnswer::kYes);
    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("不保存"));
        ClickEnabled(&dialog, 2);
        EXPECT_FALSE(dialog.isVisible());
    });
    // The list's signal is emitted directly in place of a real double click. The Yes set above
    // answers the question about dropping the changed title.
    emit view_->List()->RowActivated(0);
    EXPECT_EQ(Messages(), QStringList{ResourceText(3100)});
    EXPECT_EQ(Stored(id, u"title"), u"新标题");
}

TEST_F(NewsViewTest, TheCountLineFollowsTheListAfterEverySaveDeleteFilterAndFailedFill) {
    for (const char16_t* title : {u"一", u"二", u"三"}) {
        Add({.title = title});
    }
    OpenView();
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻"));

    CModalRunner::Then([](QDialog& dialog) {
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("四"));
        SetEditText(&dialog, CNewsDlg::kContentId, QStringLiteral("内容"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1005);
    ASSERT_EQ(view_->List()->Lines().rowCount(), 4);
    EXPECT_EQ(CountLine(), QStringLiteral("共4篇新闻"));

    // Published lines stay lines; deleted ones leave the count with the list.
    Tick({0, 3});
    ClickEnabled(view_, CNewsView::kPublishId);
    EXPECT_EQ(CountLine(), QStringLiteral("共4篇新闻"));
    // The ticks on rows 0 and 3 outlast the publish, so this removes 一 and 四 and leaves 二 and 三.
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(view_, 1007);
    ASSERT_EQ(view_->List()->Lines().rowCount(), 2);
    EXPECT_EQ(CountLine(), QStringLiteral("共2篇新闻"));

    view_->FilterBox()->setText(QStringLiteral("三"));
    EXPECT_EQ(CountLine(), QStringLiteral("共2篇新闻（筛选后显示1条）"));
    // A line added under the filter counts at once.
    CModalRunner::Then([](QDialog& dialog) {
        // The new title contains the filter text, so both numbers rise: from 2 items with 1 shown
        // to 3 with 2 shown.
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("三之后"));
        SetEditText(&dialog, CNewsDlg::kContentId, QStringLiteral("内容"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1005);
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻（筛选后显示2条）"));
    view_->FilterBox()->clear();
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻"));

    // The server is gone: the emptied list counts nothing, and says it is not the list.
    const std::u16string server = CDbSession::ServerName();
    const int port = CDbSession::Port();
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    ClickEnabled(view_, 1009);
    EXPECT_EQ(view_->List()->Lines().rowCount(), 0);
    // The added text sets a list that could not be read apart from one that is really empty, which
    // would also count 0.
    EXPECT_EQ(CountLine(), QStringLiteral("共0篇新闻") + ResourceText(5602));
    CDbSession::Reset();
    CDbSession::SetServer(server, port);
    ClickEnabled(view_, 1009);
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻"));
}

TEST_F(NewsViewTest, TheCountLineSaysTheListIsStillBeingRead) {
    Add({.title = u"一"});
    Add({.title = u"二"});
    // Started as the main window starts it: the rows are still on their way.
    std::unique_ptr<CManageView> view = CViewRegistry::Create(CNewsView::kCommand);
    ASSERT_TRUE(view != nullptr);
    view->Start();
    view->show();
    ASSERT_TRUE(view->IsFilling());
    EXPECT_EQ(Label(view.get(), CNewsView::kCountId),
              QStringLiteral("共0篇新闻") + ResourceText(3102));
    WaitForFill(view.get());
    EXPECT_EQ(Label(view.get(), CNewsView::kCountId), QStringLiteral("共2篇新闻"));
}

TEST_F(NewsViewTest, AnUnreadableDateOpensOnTodayAndIsKeptUnlessADayIsPicked) {
    const int id = Add({.title = u"坏日期"});
    const struct {
        const char16_t* stored;
        QDate shown;
    } cases[] = {
        {u"unknown", QDate::currentDate()},
        {u"2008-13-45", QDate::currentDate()},
        {u" 2008-5-1", QDate(2008, 5, 1)},
        {u"", QDate::currentDate()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Db().Execute(u"update news set newsdate='" + std::u16string(c.stored) +
                                 u"' where id=" + IntToText(id)));
        CNewsDlg dialog(id);
        EXPECT_EQ(FindControl<QDateEdit>(&dialog, CNewsDlg::kDateId)->date(), c.shown)
            << ToUtf8(c.stored);
        // Accepted without touching the date. The stored text must come back exactly, leading
        // space included; otherwise merely opening and saving an old item would replace its date
        // with the day the editor happened to show.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Stored(id, u"newsdate"), c.stored);
        // A day the operator picks is stored in the site's form.
        CNewsDlg picked(id);
        FindControl<QDateEdit>(&picked, CNewsDlg::kDateId)->setDate(QDate(2009, 2, 3));
        picked.accept();
        EXPECT_EQ(Stored(id, u"newsdate"), u"2009-02-03");
    }
}

TEST_F(NewsViewTest, ARejectedSaveWarnsAndKeepsTheEditorOpen) {
    const int id = Add({.title = u"原标题"});
    CNewsDlg dialog(id);
    // Shown first, so that being visible after `accept()` proves the dialog stayed open.
    dialog.show();
    // 300 characters are more than the save accepts. The one warning must come from the failed
    // save, and the old title must still be stored.
    SetText(&dialog, CNewsDlg::kTitleId, QString(300, QChar(u'长')));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("更新新闻信息失败！请检查数据后重试。"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(Stored(id, u"title"), u"原标题");
}

}  // namespace

TEST_F(NewsViewTest, TheRecentKeywordsAreReadOnceAndOfferAKeywordJustSaved) {
    Add({.days_ago = 1, .title = u"昨天", .newskey = u"巡演"});
    OpenView();
    CModalRunner::Then([](QDialog& dialog) {
        auto* keywords = FindControl<QComboBox>(&dialog, CNewsDlg::kKeywordId);
        EXPECT_EQ(keywords->count(), 1);
        SetText(&dialog, CNewsDlg::kTitleId, QStringLiteral("首映"));
        // Typed with spaces around it; the next editor offers it trimmed, as 首映礼, ahead of the
        // older keyword.
        keywords->setEditText(QStringLiteral(" 首映礼 "));
        FindControl<QPlainTextEdit>(&dialog, CNewsDlg::kContentId)
            ->setPlainText(QStringLiteral("内容"));
        ClickEnabled(&dialog, 1);
    });
    ClickEnabled(view_, 1005);
    ASSERT_EQ(view_->List()->Lines().rowCount(), 2);

    // The next editor offers the keyword just saved, without reading the list again.
    view_->List()->SelectRow(0);
    // The log starts after the first editor has closed, so it holds what the second one sends and
    // not the first reading of the keywords.
    const StatementLog log;
    CModalRunner::Then([](QDialog& dialog) {
        auto* keywords = FindControl<QComboBox>(&dialog, CNewsDlg::kKeywordId);
        ASSERT_EQ(keywords->count(), 2);
        EXPECT_EQ(keywords->itemText(0), QStringLiteral("首映礼"));
        EXPECT_EQ(keywords->itemText(1), QStringLiteral("巡演"));
        dialog.reject();
    });
    ClickEnabled(view_, 1006);
    for (const std::u16string& statement : log.All()) {
        // Recognises the keyword query by its wording, a select whose column list ends in
        // `newskey`. If that query is reworded, this text has to change with it, or the check can
        // no longer notice a second reading.
        EXPECT_EQ(statement.find(u"newskey from"), std::u16string::npos) << ToUtf8(statement);
    }
}
