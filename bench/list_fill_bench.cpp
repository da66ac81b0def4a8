// Fills long lists as the operator meets them and prints, beside the command-line client
// streaming the same select, the four figures of a long list:
//   - the full load, from the command (or 刷新) to the last line in, as a ratio to the client's
//     time;
//   - the time to the first 100 lines shown;
//   - the memory the fill takes at its peak, as a ratio to the row data of the select;
//   - the longest time the event loop could not answer while the list filled.
//   ./venlora.sh bench                    (100000 news in a list view, 200000 forum members)
//   list_fill_bench news|members [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "articles/news_record.h"
#include "bench_news_view.h"
#include "bench_support.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "forum/forum_records.h"
#include "forum/member_search_dlg.h"
#include "shell/main_frame.h"
#include "shell/manage_view.h"
#include "shell/report_list.h"
#include "shell/view_registry.h"

namespace {

constexpr int kFirstLines = 100;
// Each figure is taken over this many runs, each beside a run of the client: the best time of
// each side (the machine is shared), the worst stall, the memory of the first fill.
constexpr int kRuns = 3;

// What one fill measured.
struct Fill {
    double seconds = -1;
    double first_lines_ms = -1;
    double longest_stall_ms = 0;
    std::size_t memory_kib = 0;
    int lines = 0;
};

// Runs the event loop while start() fills a list, until the end of the fill quits the loop that
// when_filled is given. A 1 ms timer measures how long the loop goes without answering; the
// list's model tells when the first lines are in.
Fill Measure(const std::function<CReportList*()>& start,
             const std::function<void(QEventLoop&)>& when_filled) {
    Fill fill;
    ResetPeakResident();
    const std::size_t before_kib = ResidentKiB();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        fill.longest_stall_ms =
            std::max(fill.longest_stall_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
        since_tick.restart();
    });
    CReportList* list = start();
    since_tick.start();
    ticker.start();
    QObject::connect(&list->Lines(), &QAbstractItemModel::rowsInserted, [&] {
        if (fill.first_lines_ms < 0 && list->Lines().rowCount() >= kFirstLines) {
            fill.first_lines_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
    });
    when_filled(loop);
    loop.exec();
    fill.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    fill.memory_kib = PeakResidentKiB() - before_kib;

    fill.lines = list->Lines().rowCount();
    return fill;
}

// The best of two runs' times, the worse stall, the first run's memory.
Fill Combine(const Fill& first, const Fill& next) {
    Fill fill = first;
    fill.seconds = std::min(first.seconds, next.seconds);
    fill.first_lines_ms = std::min(first.first_lines_ms, next.first_lines_ms);
    fill.longest_stall_ms = std::max(first.longest_stall_ms, next.longest_stall_ms);
    return fill;
}

void Report(const char* what, int rows, std::size_t data_bytes, double client_seconds,
            const Fill& fill) {
    std::printf("%s, %d rows, %.1f MB of row data; %d lines shown; best of %d runs\n", what, rows,
                static_cast<double>(data_bytes) / 1e6, fill.lines, kRuns);
    std::printf("  mariadb --quick streaming the same select: %.3f s\n", client_seconds);
    std::printf("  full load: %.3f s = %.2f x the client (target at most 1.0)\n", fill.seconds,
                fill.seconds / client_seconds);
    std::printf("  first %d lines shown after %.1f ms (target at most 100 ms)\n", kFirstLines,
                fill.first_lines_ms);
    std::printf("  memory taken at the peak: %.1f MB = %.2f x the row data (target at most 1.5)\n",
                static_cast<double>(fill.memory_kib) * 1024 / 1e6,
                static_cast<double>(fill.memory_kib) * 1024 / static_cast<double>(data_bytes));

    std::printf("  longest event-loop stall while filling: %.1f ms (target at most 100 ms)\n",
                fill.longest_stall_ms);
}

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool members = argc > 1 && std::strcmp(argv[1], "members") == 0;
    const int rows = argc > 2 ? std::atoi(argv[2]) : (members ? 200000 : 100000);
    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_fill_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    const std::u16string statement =
        members ? CMemberSearchRecord(u"", u"", true).SelectSql() : CNewsRecord().SelectSql();
    std::size_t data_bytes = 0;
    {
        auto db = server.Connect(database);
        std::printf("filling %s with %d rows...\n", members ? "ibf_members" : "news", rows);
        if (!(members ? FillMembers(*db, rows) : FillNews(*db, rows))) {
            std::fprintf(stderr, "filling failed\n");
            return 1;
        }
        data_bytes = RowDataBytes(*db, statement);
    }
    double client_seconds = 0;
    const auto run_client = [&] {
        const double seconds = server.ClientStreamSeconds(ToUtf8(database), ToUtf8(statement));
        client_seconds = client_seconds == 0 ? seconds : std::min(client_seconds, seconds);
    };

    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("venlora-bench-" + std::to_string(getpid()));
    CSettings settings(config);
    settings.WriteText("DatabaseName", database);
    settings.WriteText("DatabaseAccount", FromUtf8(server.account));
    settings.WriteText("DatabasePassword", FromUtf8(server.password));
    setenv("VENLORA_CONFIG_DIR", config.c_str(), 1);
    CDbSession::SetServer(FromUtf8(server.host), server.port);
    // Settings read on the interface thread: the first session connection is not measured.
    CDbSession::Current();

    QApplication app(argc, argv);
    Fill fill;
    if (members) {
        CMemberSearchDlg dialog;
        dialog.show();
        QApplication::processEvents();
        for (int run = 0; run < kRuns; ++run) {
            run_client();
            const Fill measured = Measure(
                [&dialog] {
                    dialog.Search();
                    return dialog.Members();
                },
                [&dialog](QEventLoop& loop) {
                    QObject::connect(&dialog, &CMemberSearchDlg::SearchEnded, &loop,
                                     &QEventLoop::quit);
                });
            fill = run == 0 ? measured : Combine(fill, measured);
        }
    } else {
        CViewRegistry::Register(CBenchNewsView::kCommand,
                                [] { return std::make_unique<CBenchNewsView>(); });
        CMainFrame frame(0xFFFFFFFFu, false);
        frame.resize(1200, 800);
        frame.show();
        QApplication::processEvents();
        CManageView* view = nullptr;
        for (int run = 0; run < kRuns; ++run) {
            run_client();
            // The menu command the first time, 刷新 afterwards.
            const Fill measured = Measure(
                [&frame, &view] {
                    if (view == nullptr) {
                        frame.ExecuteCommand(CBenchNewsView::kCommand);
                        view = frame.findChild<CManageView*>();
                    } else {
                        view->Refresh();
                    }
                    return view->List();
                },
                [&view](QEventLoop& loop) {
                    QObject::connect(view, &CManageView::Filled, &loop, &QEventLoop::quit);
                });
            fill = run == 0 ? measured : Combine(fill, measured);
        }
    }
    std::filesystem::remove_all(config);
    Report(members ? "forum members (a member search matching them all)" : "news list view", rows,
           data_bytes, client_seconds, fill);
    CDbSession::Reset();
    return 0;
}
