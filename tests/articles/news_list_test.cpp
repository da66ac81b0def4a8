// The list tools every view shares (filter, export, copy, keys, remembered layout), exercised on
// the news view through its widgets.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <string>
#include <vector>

#include "articles/news_dlg.h"
#include "articles/news_record.h"
#include "articles/news_view.h"
#include "articles_view_test.h"
#include "shell/qt_text.h"
#include "support/delimited_reader.h"

namespace {

// Opens the news view once per test and works it as a user would, by keys, clicks and the filter
// box. Two kinds of row number are in play: lines of the full list, and rows on screen once the
// filter has hidden some. The helpers here speak in lines unless they say otherwise.
class NewsListTest : public ArticlesViewTest {
  protected:
    // A news item of today (the view opens on the last week).
    static int AddNews(const std::u16string& title, const std::u16string& keyword = u"",
                       const std::u16string& newsdate = u"") {
        // An empty date makes the server fill in its own current day, so the item falls within the
        // week the view opens on. The date is passed twice because the statement tests it and then
        // uses it, and the doubled percent signs reach the server as single ones.
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into news(poster,name,email,title,newsdate,newskey,posttime,publish,content) "
            u"values(3,'编辑','e@example.com','%s',IF('%s'='',DATE_FORMAT(CURDATE(),'%%Y-%%m-%%d'),"
            u"'%s'),'%s','2008-05-01 12:34:56','N','text')",
            {SqlEscape(title), SqlEscape(newsdate), SqlEscape(newsdate), SqlEscape(keyword)})));
        return Db().InsertId();
    }

    // Call this before the other helpers, which use view_ unchecked. A second call creates the new
    // view before the assignment destroys the old one, so a test that needs the old view gone
    // first must reset opened_ itself.
    void OpenView() {
        opened_ = Open(CNewsView::kCommand);
        view_ = qobject_cast<CNewsView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
        // Keys reach shortcuts only in the active window.
        view_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view_));
    }

    CReportList* List() const { return view_->List(); }
    QLineEdit* Box() const { return view_->FilterBox(); }
    QString CountLine() const { return Label(view_, CNewsView::kCountId); }

    // The cells of one column on the shown lines, top to bottom.
    QStringList Shown(int column) const {
        // ShownRows gives line numbers, skipping the hidden lines, and Cell takes the same
        // numbers. Note that this method hides the base class's Shown(form, id) within the
        // fixture.
        QStringList texts;
        for (const int row : List()->ShownRows()) {
            texts.append(List()->Lines().Cell(row, column));
        }
        return texts;
    }

    // The focus decides who gets the key: Delete means one thing in the list and another in the
    // filter box. The wait lets a refill started by the key finish before the test looks at the
    // list.
    static void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
        WaitForFill(widget->window());
    }

    // Answers the next file dialog with a path.
    static void SaveAs(const QString& path) {
        // Queue this before the key that starts the export. The cast to a reference throws if the
        // dialog that opens is not Qt's own file dialog, so a wrong dialog cannot pass unnoticed.
        CModalRunner::Then([path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(path);
            dialog.accept();
        });
    }

    // Reports the three-byte UTF-8 mark separately and strips it, so that it does not end up glued
    // to the first header field.
    static QString ReadUtf8WithMark(const QString& path, bool* marked) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        *marked = bytes.startsWith("\xEF\xBB\xBF");
        return QString::fromUtf8(bytes.mid(*marked ? 3 : 0));
    }

    // opened_ owns the view; view_ is the same object under its concrete type and dangles once
    // opened_ is reset.
    std::unique_ptr<CManageView> opened_;
    CNewsView* view_ = nullptr;
};

TEST_F(NewsListTest, TheFilterShowsLinesContainingTheTextIgnoringCaseAndWidth) {
    AddNews(u"Zavu 演唱会");
    AddNews(u"ｚａｖｕ 新歌");
    AddNews(u"新专辑", u"ZAVU");
    AddNews(u"其他消息");
    AddNews(u"２００８年回顾");
    OpenView();
    EXPECT_EQ(CountLine(), QStringLiteral("共5篇新闻"));

    // Case and character width are ignored in both directions: "zAvU" finds the full-width ｚａｖｕ,
    // and a full-width query finds it as well. 新专辑 matches "zAvU" through its keyword alone, so
    // the filter looks beyond the title.
    const struct {
        QString typed;
        QStringList shown;
    } cases[] = {
        {"zAvU", {"Zavu 演唱会", "ｚａｖｕ 新歌", "新专辑"}},
        {"ＺＡＶＵ 新", {"ｚａｖｕ 新歌"}},
        {"2008年", {"２００８年回顾"}},
        {"新", {"ｚａｖｕ 新歌", "新专辑"}},
        {"没有这样的", {}},
    };
    for (const auto& c : cases) {
        Box()->clear();
        Box()->setFocus();
        // Keys for Latin text; Chinese arrives whole, as an input method commits it.
        bool latin = true;
        for (const QChar ch : c.typed) {
            latin = latin && ch.unicode() < 0x80;
        }
        if (latin) {
            QTest::keyClicks(Box(), c.typed);
        } else {
            Box()->insert(c.typed);
        }
        EXPECT_EQ(Shown(CNewsView::kTitle), c.shown) << c.typed.toStdString();
        EXPECT_EQ(CountLine(), QStringLiteral("共5篇新闻（筛选后显示%1条）").arg(c.shown.size()))
            << c.typed.toStdString();
    }

    // Refreshing keeps the filter in force; Esc clears it; Ctrl+F comes back to the box.
    Box()->setText(QStringLiteral("zavu"));
    // Three of the five lines match before this. The new one matches too, so after F5 the filter
    // still in force must show four of six.
    AddNews(u"ZAVU 第四条");
    Key(List(), Qt::Key_F5);
    EXPECT_EQ(Shown(CNewsView::kTitle).size(), 4);
    EXPECT_EQ(CountLine(), QStringLiteral("共6篇新闻（筛选后显示4条）"));
    Key(List(), Qt::Key_Escape);
    EXPECT_TRUE(Box()->text().isEmpty());
    EXPECT_EQ(Shown(CNewsView::kTitle).size(), 6);
    EXPECT_EQ(CountLine(), QStringLiteral("共6篇新闻"));
    Key(List(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Box());
}

TEST_F(NewsListTest, AfterAFailedRefreshTheCountLineNeverPassesForTheList) {
    for (const char16_t* title : {u"一", u"二", u"三"}) {
        AddNews(title);
    }
    OpenView();
    EXPECT_EQ(CountLine(), QStringLiteral("共3篇新闻"));
    // Renaming the table makes the next read fail while the connection itself stays up.
    ASSERT_TRUE(Db().Execute(u"rename table news to news_away"));
    Click(view_, 1009);
    EXPECT_EQ(List()->Notice(), ResourceText(301));
    EXPECT_EQ(CountLine(), QStringLiteral("共0篇新闻") + ResourceText(5602));
    // A news item saved meanwhile gets its line; the count still says the list is not read.
    ASSERT_TRUE(Db().Execute(u"rename table news_away to news"));
    CNewsRecord saved(AddNews(u"四"));
    ASSERT_TRUE(Db().LoadRecord(saved));
    // Adds one line without reading the list again. Four items are stored by now but one is
    // counted, so the warning after the count has to stay until a refresh succeeds.
    view_->InsertRow(saved);
    EXPECT_EQ(CountLine(), QStringLiteral("共1篇新闻") + ResourceText(5602));
    Click(view_, 1009);
    EXPECT_EQ(CountLine(), QStringLiteral("共4篇新闻"));
    EXPECT_EQ(List()->Notice(), QString());
}

TEST_F(NewsListTest, SelectionTicksAndActionsFollowTheLinesNotTheShownRows) {
    const int first = AddNews(u"甲 演唱会");
    const int second = AddNews(u"乙 新歌");
    const int third = AddNews(u"丙 演唱会");
    OpenView();
    // All three lines are ticked while they are visible. The filter then hides the middle one,
    // which keeps its tick but must not be published.
    for (int row = 0; row < 3; ++row) {
        List()->Lines().SetChecked(row, true);
    }
    Box()->setText(QStringLiteral("演唱会"));
    ASSERT_EQ(Shown(CNewsView::kTitle), (QStringList{"甲 演唱会", "丙 演唱会"}));

    // Publishing acts on the ticked lines the filter shows, not on the hidden one.
    Click(view_, CNewsView::kPublishId);
    EXPECT_EQ(StoredRow(u"news", first).GetString(u"publish"), u"Y");
    EXPECT_EQ(StoredRow(u"news", second).GetString(u"publish"), u"N");
    EXPECT_EQ(StoredRow(u"news", third).GetString(u"publish"), u"Y");

    // The second shown row is the third line: selecting and activating it edits that item.
    const QModelIndex shown = List()->model()->index(1, 0);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualRect(shown).center());
    EXPECT_EQ(List()->FirstSelectedRow(), 2);
    // Stays -1 if no editor opens, which no stored id can equal.
    int edited = -1;
    CModalRunner::Then([&edited](QDialog& dialog) {
        edited = dynamic_cast<CNewsDlg&>(dialog).NewsId();
        dialog.reject();
    });
    Key(List(), Qt::Key_Return);
    EXPECT_EQ(edited, third);

    // A sort moves the lines under the filter; the selected line stays selected.
    List()->Lines().SortByColumn(CNewsView::kTitle);
    EXPECT_EQ(Shown(CNewsView::kTitle), (QStringList{"丙 演唱会", "甲 演唱会"}));
    // Compared by item id because the sort has moved the lines and a line number would now mean
    // something else.
    EXPECT_EQ(List()->Lines().ItemData(List()->FirstSelectedRow()), third);
    // Clearing the filter keeps it selected too.
    Box()->clear();
    EXPECT_EQ(List()->Lines().ItemData(List()->FirstSelectedRow()), third);
}

// The titles contain what CSV has to quote: double quotes, a comma and a line break. A fifth item,
// with another keyword, must be left out by the filter.
TEST_F(NewsListTest, ExportWritesTheShownLinesAsCsvThatReadsBack) {
    AddNews(u"他说\"好\"，然后走了", u"导出");
    AddNews(u"逗号,分开", u"导出,a");
    AddNews(u"两行\r\n第二行", u"导出");
    AddNews(u"另一条", u"隐藏");
    AddNews(u"普通标题", u"导出");
    OpenView();
    // Shown: four lines, sorted by title descending.
    Box()->setText(QStringLiteral("导出"));
    // The second sort on the same column reverses the direction, so the export has to follow an
    // order other than that of insertion.
    List()->Lines().SortByColumn(CNewsView::kTitle);
    List()->Lines().SortByColumn(CNewsView::kTitle);
    const std::vector<int> exported = List()->ShownRows();
    ASSERT_EQ(exported.size(), 4u);

    TemporaryFolder folder;
    const QString path = QString::fromStdString((folder.Path() / "新闻.csv").string());
    SaveAs(path);
    Key(List(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    bool marked = false;
    const QString text = ReadUtf8WithMark(path, &marked);
    EXPECT_TRUE(marked);
    const std::vector<QStringList> records = ReadDelimited(text, QLatin1Char(','));
    // One header record plus the four shown lines. A line break that was not quoted would split
    // its title and raise this number.
    ASSERT_EQ(records.size(), 5u) << text.toStdString();
    EXPECT_EQ(records[0], Titles(List()));
    for (std::size_t i = 0; i < exported.size(); ++i) {
        EXPECT_EQ(records[i + 1], Line(List(), exported[i])) << i;
    }
    QStringList titles;
    for (std::size_t i = 1; i < records.size(); ++i) {
        titles.append(records[i][CNewsView::kTitle]);
    }
    QStringList expected{"他说\"好\"，然后走了", "逗号,分开", "两行\r\n第二行", "普通标题"};
    // Compared as sets, since the loop above has already checked the order against the list.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()),
              QSet<QString>(expected.begin(), expected.end()));
    EXPECT_FALSE(text.contains(QStringLiteral("另一条")));

    // A file that cannot be written is reported.
    SaveAs(QString::fromStdString((folder.Path() / "no-such-folder" / "x.csv").string()));
    Key(List(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // The list of messages covers the whole test, so a single one also proves that the first
    // export finished silently.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_TRUE(CMessageScript::Shown()[0].text.startsWith(QStringLiteral("无法写入文件")));
}

TEST_F(NewsListTest, CtrlCCopiesTheSelectedLinesAsTabSeparatedText) {
    AddNews(u"带\t制表符", u"键");
    AddNews(u"第二条");
    OpenView();
    List()->SelectRow(0);
    // Emptied first so that text left over from elsewhere cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    Key(List(), Qt::Key_C, Qt::ControlModifier);
    const std::vector<QStringList> records =
        ReadDelimited(QGuiApplication::clipboard()->text(), QLatin1Char('\t'));
    // One record: unlike the export, the copy has no header line. The tab inside the title must
    // come back as part of its field, not as a separator.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Line(List(), 0));
}

TEST_F(NewsListTest, KeysPressTheViewsOwnButtons) {
    AddNews(u"一");
    OpenView();
    // F5 refreshes.
    AddNews(u"二");
    Key(List(), Qt::Key_F5);
    EXPECT_EQ(Shown(CNewsView::kTitle), (QStringList{"一", "二"}));
    // Ctrl+N opens the editor for a new item.
    int opened = -1;
    CModalRunner::Then([&opened](QDialog& dialog) {
        opened = dynamic_cast<CNewsDlg&>(dialog).NewsId();
        dialog.reject();
    });
    Key(List(), Qt::Key_N, Qt::ControlModifier);
    // Id 0 marks an item not yet stored; -1 would mean that no editor had opened.
    EXPECT_EQ(opened, 0);
    // Delete asks the view's own question (the ticked items), and No keeps everything.
    List()->Lines().SetChecked(0, true);
    CMessageScript::Answer(MessageAnswer::kNo);
    Key(List(), Qt::Key_Delete);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("您确认要删除勾选的1条新闻吗？\r\n“一”"));
    EXPECT_EQ(List()->Lines().rowCount(), 2);
    // Delete typed in the filter box edits the box.
    Box()->setText(QStringLiteral("一"));
    Box()->setCursorPosition(0);
    // The cursor stands before the single character, so the key deletes it. The message count
    // staying at one shows that the list's delete question was not triggered.
    Key(Box(), Qt::Key_Delete);
    EXPECT_TRUE(Box()->text().isEmpty());
    EXPECT_EQ(CMessageScript::Shown().size(), 1u);
}

TEST_F(NewsListTest, TheOperatorsWidthsAndSortComeBackInTheNextView) {
    // The dates run in a different order from the insertion, so the expected 甲, 乙, 丙 can only come
    // from sorting by date, latest first.
    AddNews(u"乙", u"", u"2008-01-02");
    AddNews(u"甲", u"", u"2008-01-03");
    AddNews(u"丙", u"", u"2008-01-01");
    OpenView();
    // All news: the dates above lie outside the last week.
    Choose(view_, CNewsView::kPeriodId, 36500);
    QHeaderView* header = List()->horizontalHeader();
    header->resizeSection(CNewsView::kKeyword, 211);
    // Clicks 4 pixels inside the column's left edge. The first click on a header sorts ascending
    // and the second descending.
    const auto click_header = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, 4));
    };
    click_header(CNewsView::kNewsDate);
    click_header(CNewsView::kNewsDate);
    EXPECT_EQ(Shown(CNewsView::kTitle), (QStringList{"甲", "乙", "丙"}));
    // Destroys the first view before the next one opens, so the layout has to come from what was
    // remembered and not from a live widget. The header pointer dies with it and is fetched again
    // below.
    opened_.reset();

    OpenView();
    Choose(view_, CNewsView::kPeriodId, 36500);
    header = List()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(CNewsView::kKeyword), 211);
    EXPECT_EQ(header->sortIndicatorSection(), CNewsView::kNewsDate);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Shown(CNewsView::kTitle), (QStringList{"甲", "乙", "丙"}));
}

}  // namespace
