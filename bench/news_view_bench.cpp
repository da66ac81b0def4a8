// Opens a news list view over N news rows on the offscreen platform and prints the time from the
// menu command to the filled list, next to the bare LoadRecordList time, and the peak memory
// against the size of the row data.
//   ./venlora.sh bench [rows]
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "articles/news_record.h"
#include "bench_news_view.h"
#include "bench_support.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/main_frame.h"
#include "shell/manage_view.h"
#include "shell/view_registry.h"

namespace {

// Types each text into the filter box as the operator would, one keystroke after another, and
// prints the time of each keystroke until the list is painted again.
void MeasureFilter(CManageView& view) {
    QLineEdit* box = view.FilterBox();
    const CListModel& lines = view.List()->Lines();
    if (box == nullptr || lines.rowCount() == 0) {
        return;
    }
    // A word of the first title (narrows to few lines), and the poster every line has.
    const QString word = lines.Cell(0, 0).section(QLatin1Char(' '), 0, 0).left(6);
    const char* const runs[] = {"typing a word of a title", "deleting it again",
                                "typing a text every line has"};
    std::vector<std::vector<QString>> texts(3);
    for (qsizetype i = 1; i <= word.size(); ++i) {
        texts[0].push_back(word.left(i));
    }
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
        texts[1].push_back(word.left(i));
    }
    const QString everywhere = QStringLiteral("admin");
    for (qsizetype i = 1; i <= everywhere.size(); ++i) {
        texts[2].push_back(everywhere.left(i));
    }
    texts[2].push_back(QString());
    for (std::size_t run = 0; run < 3; ++run) {
        std::printf("filter, %s:", runs[run]);
        double worst = 0;
        for (const QString& text : texts[run]) {
            Stopwatch watch;
            box->setText(text);
            view.List()->viewport()->repaint();
            QApplication::processEvents();
            const double ms = watch.Seconds() * 1000;
            worst = std::max(worst, ms);
            std::printf(" %.1f ms (%d lines)", ms, view.List()->ShownCount());
        }
        std::printf("; slowest keystroke %.1f ms (target under 50 ms)\n", worst);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_view_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    {
        auto db = server.Connect(database);
        std::printf("filling news with %d rows...\n", rows);
        if (!FillNews(*db, rows)) {
            std::fprintf(stderr, "filling failed\n");
            return 1;
        }
    }
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("venlora-bench-" + std::to_string(getpid()));
    CSettings settings(config);
    settings.WriteText("DatabaseName", database);
    settings.WriteText("DatabaseAccount", FromUtf8(server.account));
    settings.WriteText("DatabasePassword", FromUtf8(server.password));
    setenv("VENLORA_CONFIG_DIR", config.c_str(), 1);
    CDbSession::SetServer(FromUtf8(server.host), server.port);

    std::size_t data_bytes = 0;
    {
        CRecordList<CRecord> size;
        CDbSession::Current().LoadRecordList(
            u"select sum(length(concat_ws('',id,poster,name,email,title,image,imagefile,newsdate,"
            u"newskey,posttime,fromip,viewnum,publish,content))) as bytes from news",
            size);
        data_bytes = size.empty() ? 0 : static_cast<std::size_t>(size[0].GetInt64(u"bytes"));
    }
    // Each process opens a connection of its own.
    CDbSession::Reset();
    CDbSession::SetServer(FromUtf8(server.host), server.port);
    // The bare load runs in a child process, so that its list does not count in this one's peak.
    const double bare_seconds = InChildProcess([] {
        CRecordList<CNewsRecord> list;
        Stopwatch watch;
        CDbSession::Current().LoadRecordList(CNewsRecord().SelectSql(), list);
        return watch.Seconds();
    });

    QApplication app(argc, argv);
    CViewRegistry::Register(CBenchNewsView::kCommand,
                            [] { return std::make_unique<CBenchNewsView>(); });
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.resize(1200, 800);
    frame.show();
    Stopwatch watch;
    frame.ExecuteCommand(CBenchNewsView::kCommand);
    // The list fills while the event loop runs, until the view says every line is in.
    if (auto* view = frame.findChild<CManageView*>(); view != nullptr && view->IsFilling()) {
        QEventLoop loop;
        QObject::connect(view, &CManageView::Filled, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double view_seconds = watch.Seconds();
    const std::size_t peak_kib = PeakResidentKiB();
    if (QMdiSubWindow* window = frame.Views()->activeSubWindow()) {
        if (auto* view = qobject_cast<CManageView*>(window->widget())) {
            MeasureFilter(*view);
        }
    }
    std::filesystem::remove_all(config);

    std::printf("bare LoadRecordList of %d rows: %.3f s\n", rows, bare_seconds);
    std::printf("command to filled view: %.3f s (%.0f%% of the bare load; target at most 150%%)\n",
                view_seconds, 100.0 * view_seconds / bare_seconds);
    std::printf("peak memory %zu KiB, row data %zu KiB: %.2f times (target under 3)\n", peak_kib,
                data_bytes / 1024, data_bytes ? peak_kib * 1024.0 / data_bytes : 0.0);
    CDbSession::Reset();
    return 0;
}
