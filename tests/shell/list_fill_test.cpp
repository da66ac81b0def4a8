/*
 * Fills a list view from a table of thousands of rows and checks what the list holds during and
 * after the fill. The tests start a view, wait for its first lines or for the end of the fill, and
 * disturb it in between by a refresh, by destroying the view, or with a server that fails. What
 * the list should hold comes from running the same statement again through the session and
 * comparing the keys in order.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

#include "data/row_stream.h"
#include "data/utf.h"
#include "probe_view.h"
#include "shell/qt_text.h"
#include "shell_test.h"

namespace {

// Enough rows that a list fills over many turns of the event loop.
constexpr int kRows = 12000;
constexpr const char16_t* kNewestFirst = u"select id, name, body from probe order by id desc";

class ListFillTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // seq_1_to_12000 is a table of MariaDB's sequence engine, so one statement makes all the
        // rows. Each name ends in a no-break space and a character that takes two UTF-16 units,
        // and each body holds a line break, so the text must survive conversion on its way to the
        // list.
        ASSERT_TRUE(CDbSession::Current().Execute(
            u"insert into probe (name, body) select concat('行', seq, '\u00a0\U0001F3A4'), "
            u"concat('a\\nb', seq) from seq_1_to_" +
            IntToText(kRows)));
    }

    // The keys of the statement's rows, in the server's order.
    static std::vector<std::int64_t> ServerKeys(const std::u16string& statement) {
        std::vector<std::int64_t> keys;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed read is still recorded as a test failure.
        EXPECT_TRUE(CDbSession::Current().ForEachRecord<CProbeRecord>(
            statement, [&keys](const CProbeRecord& row) { keys.push_back(row.GetInt64(u"id")); }));
        return keys;
    }

    // Reads the key kept with each line from top to bottom. Comparing the result with ServerKeys
    // finds missing, doubled and misplaced rows at once.
    static std::vector<std::int64_t> ListKeys(const CReportList* list) {
        std::vector<std::int64_t> keys;
        for (int row = 0; row < list->Lines().rowCount(); ++row) {
            keys.push_back(list->Lines().ItemData(row));
        }
        return keys;
    }

    static std::unique_ptr<CProbeView> StartStreamed(const std::u16string& statement) {
        auto view = std::make_unique<CProbeView>();
        // The statement must be in place before Start.
        view->streamed_statement = statement;
        view->Start();
        view->show();
        return view;
    }
};

TEST_F(ListFillTest, AStreamedListShowsExactlyTheRowsOfItsSelectInTheServersOrder) {
    const std::unique_ptr<CProbeView> view = StartStreamed(kNewestFirst);
    // The spy is attached after Start, so the single signal counted below was sent once Start had
    // returned.
    QSignalSpy filled(view.get(), &CManageView::Filled);
    // The view is usable at once: the rows arrive afterwards, and the list says it is being
    // read, with the lines in so far.
    EXPECT_TRUE(view->IsFilling());
    const auto reading = [](int lines) {
        return ResourceText(3101).replace(QStringLiteral("%d"), QString::number(lines));
    };
    EXPECT_EQ(view->List()->Notice(), reading(0));
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view->List()->Lines().rowCount() > 0; }, 10000));
    // The fill may already be over by now, and then the notice is gone, so the count is checked
    // only while the list is still being read.
    if (view->IsFilling()) {
        EXPECT_EQ(view->List()->Notice(), reading(view->List()->Lines().rowCount()));
    }
    WaitForFill(view.get());
    EXPECT_FALSE(view->IsFilling());
    EXPECT_EQ(view->List()->Notice(), QString());
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(ListKeys(view->List()), ServerKeys(kNewestFirst));
    EXPECT_EQ(Line(view->List(), 0),
              (QStringList{ToQString(u"行" + IntToText(kRows) + u"\u00a0\U0001F3A4"),
                           ToQString(u"a\nb" + IntToText(kRows))}));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ListFillTest, ARefreshDuringAFillLeavesOneConsistentList) {
    const std::unique_ptr<CProbeView> view = StartStreamed(kNewestFirst);
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view->List()->Lines().rowCount() > 0; }, 10000));
    // The fill under way began before this row existed, so only a list read again from the server
    // is sure to show it, at the top.
    AddProbe(u"added while the list filled");
    // Two refreshes in a row, the first in the middle of a fill.
    Click(view.get(), 1009);
    view->Refresh();
    WaitForFill(view.get());
    const std::vector<std::int64_t> keys = ListKeys(view->List());
    EXPECT_EQ(keys, ServerKeys(kNewestFirst));
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(kRows + 1));
    // A set drops repeated keys, so equal sizes mean that no row was listed twice by overlapping
    // fills.
    EXPECT_EQ(std::set<std::int64_t>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(Column(view->List(), 0).front(), QStringLiteral("added while the list filled"));
}

TEST_F(ListFillTest, ClosingAViewDuringAFillStopsItsReader) {
    std::unique_ptr<CProbeView> view = StartStreamed(kNewestFirst);
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view->List()->Lines().rowCount() > 0; }, 10000));
    // Destroying the view is what ends the fill here. The session must still run a statement
    // afterwards, and the broken-off read must not be reported as a failure.
    view.reset();
    CRowStream::WaitForStoppedReaders();
    EXPECT_TRUE(CDbSession::Current().Execute(u"select 1"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ListFillTest, AFailedFillShowsTheFailureAndNoShortList) {
    // In the first case, ids below 3000 give a plain name. At id 3000 the inner select matches
    // every probe row up to that id, and more than one row is an error where a single value is
    // needed.
    struct Case {
        const char* what;
        std::u16string statement;
        bool server_down;
        int message;
    } const cases[] = {
        // The server sends the first rows, then an error in place of the rest.
        {"rows cut off",
         u"select id, if(id < 3000, name, (select p.name from probe p where p.id <= probe.id)) "
         u"as name, body from probe order by id",
         false, 301},
        {"server unreachable", kNewestFirst, true, 300},
    };
    for (const Case& c : cases) {
        // Each case starts the script anew, because its messages are compared with a list of
        // exactly one.
        CMessageScript::Begin();
        const std::u16string server = CDbSession::ServerName();
        const int port = CDbSession::Port();
        if (c.server_down) {
            CDbSession::Reset();
            CDbSession::SetServer(u"127.0.0.1", 1);
        }
        const std::unique_ptr<CProbeView> view = StartStreamed(c.statement);
        WaitForFill(view.get());
        if (c.server_down) {
            // The real server is put back only after the fill has ended, so the whole fill meets
            // the unreachable address.
            CDbSession::Reset();
            CDbSession::SetServer(server, port);
        }
        EXPECT_EQ(view->List()->Lines().rowCount(), 0) << c.what;
        EXPECT_EQ(Messages(), QStringList{ResourceText(c.message)}) << c.what;
        // The emptied list says why in itself too.
        EXPECT_EQ(view->List()->Notice(), ResourceText(c.message)) << c.what;
    }
}

}  // namespace
