// Opens 历史记录 on a history of 200000 entries (three changed columns each), first the local file
// and then the site's shared history on the private server, and prints for each: the time from
// the menu command to the first lines shown, the memory the window took, the time to read the
// next page when the list is scrolled to its end, and the time of a filter (one operator of
// fifty) applied with 查询. Then, for comparison, the time and memory of reading every entry of
// the file at once, as the window did before it read pages.
//   ./venlora.sh bench            (the figures follow the other benchmarks)
//   history_view_bench [entries]
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "data/change_history.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/settings.h"
#include "data/shared_history.h"
#include "data/sqlite_db.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/history_view.h"
#include "shell/main_frame.h"
#include "shell/view_registry.h"

namespace {

// Entry i is made by operator i % 50, on one of four tables, with the key i % 5000, at a time
// that grows with i; each has three changed columns of a short text.
bool FillLocal(const std::filesystem::path& file, int entries) {
    CChangeHistory made;
    if (!made.Open(file)) {
        return false;
    }
    CSqliteDb db;
    const std::string count = std::to_string(entries);
    const std::string statements =
        "begin;"
        "insert into entries(id,time,operator,server,database,table_name,row_key,action,machine) "
        "with recursive n(i) as (select 1 union all select i+1 from n where i<" +
        count +
        ") select i, datetime('2025-06-01 00:00:00', '+' || (i * 60) || ' seconds'), "
        "'管理员' || (i % 50), '127.0.0.1:3306', 'site', "
        "case i % 4 when 0 then 'news' when 1 then 'article' when 2 then 'song' else 'users' end, "
        "i % 5000, 'update', 'desk-' || (i % 7) from n;"
        "insert into changes(entry_id,position,column_name,old_value,new_value,secret) "
        "with recursive n(i) as (select 1 union all select i+1 from n where i<" +
        count +
        "), p(k) as (values(0),(1),(2)) select i, k, case k when 0 then 'title' when 1 then "
        "'content' else 'posttime' end, '修改前的内容，第' || i || '条', '修改后的内容，第' || i "
        "|| '条', 0 from n, p;"
        "commit;";
    return db.Open(file) && db.Exec(statements.c_str());
}

bool FillShared(int entries) {
    CSharedHistory shared;
    if (!shared.Prepare()) {
        return false;
    }
    CDbConnection& db = CDbSession::Current();
    const std::u16string last = IntToText(entries);
    return db.Execute(
               u"INSERT INTO venlora_history_entries(id,`time`,`operator`,machine,server,"
               u"database_name,table_name,row_key,`action`) SELECT seq, "
               u"'2025-06-01 00:00:00' + INTERVAL seq MINUTE, CONCAT('管理员', seq % 50), "
               u"CONCAT('desk-', seq % 7), '127.0.0.1:3306', 'site', "
               u"ELT(seq % 4 + 1, 'news', 'article', 'song', 'users'), seq % 5000, "
               u"'update' FROM seq_1_to_" +
               last) &&
           db.Execute(
               u"INSERT INTO venlora_history_changes(entry_id,position,column_name,"
               u"old_value,new_value,secret) SELECT s.seq, p.seq, "
               u"ELT(p.seq + 1, 'title', 'content', 'posttime'), "
               u"CONCAT('修改前的内容，第', s.seq, '条'), CONCAT('修改后的内容，第', s.seq, "
               u"'条'), 0 FROM seq_1_to_" +
               last + u" s, seq_0_to_2 p");
}

// Opens the window through its menu command and prints its figures.
void Measure(CMainFrame& frame, const char* which) {
    ResetPeakResident();
    const std::size_t before_kib = ResidentKiB();
    Stopwatch watch;
    frame.ExecuteCommand(CHistoryView::kCommand);
    QMdiSubWindow* window = frame.Views()->activeSubWindow();
    auto* view = window != nullptr ? qobject_cast<CHistoryView*>(window->widget()) : nullptr;
    if (view == nullptr) {
        std::printf("%s: the window did not open\n", which);
        return;
    }
    view->List()->viewport()->repaint();
    QApplication::processEvents();
    const double first_ms = watch.Seconds() * 1000;
    const long memory_kib = static_cast<long>(PeakResidentKiB()) - static_cast<long>(before_kib);
    const int first_lines = view->List()->Lines().rowCount();

    Stopwatch page_watch;
    view->LoadMore();
    view->List()->viewport()->repaint();
    QApplication::processEvents();
    const double page_ms = page_watch.Seconds() * 1000;

    FindControl<QLineEdit>(view, CHistoryView::kOperatorFilterId)
        ->setText(QStringLiteral("管理员7"));
    Stopwatch filter_watch;
    view->Refresh();
    view->List()->viewport()->repaint();
    QApplication::processEvents();
    const double filter_ms = filter_watch.Seconds() * 1000;
    const int filtered = view->List()->Lines().rowCount();

    std::printf("%s\n", which);
    std::printf("  menu command to the first %d lines shown: %.1f ms (target at most 100 ms)\n",
                first_lines, first_ms);
    std::printf("  memory the window took: %.1f MB\n", memory_kib / 1024.0);
    std::printf("  next page when scrolled to the end: %.1f ms (%d lines then)\n", page_ms,
                first_lines + CHistoryView::kPageLines);
    std::printf("  filter on one operator of 50 (查询): %.1f ms (%d lines)\n", filter_ms, filtered);
    window->close();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;
    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_history_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("venlora-bench-" + std::to_string(getpid()));
    const std::filesystem::path config = folder / "config";
    const std::filesystem::path file = folder / "state" / "history.sqlite";
    CSettings settings(config);
    settings.WriteText("DatabaseName", database);
    settings.WriteText("DatabaseAccount", FromUtf8(server.account));
    settings.WriteText("DatabasePassword", FromUtf8(server.password));
    // No entry is old enough to go, whatever the day the benchmark runs.
    settings.WriteDword("HistoryRetentionDays", 0);
    setenv("VENLORA_CONFIG_DIR", config.c_str(), 1);
    CDbSession::SetServer(FromUtf8(server.host), server.port);

    std::printf("filling the local history and the shared one with %d entries...\n", entries);
    if (!FillLocal(file, entries) || !FillShared(entries)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    std::printf("history file: %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024));

    // Every entry at once, as the window read them before: in a child, so that its memory does
    // not count in this process's peak.
    std::size_t whole_kib = 0;
    const double whole_seconds = InChildProcess([&file, &whole_kib] {
        ResetPeakResident();
        const std::size_t before = ResidentKiB();
        CChangeHistory history;
        Stopwatch watch;
        if (!history.Open(file)) {
            return -1.0;
        }
        const auto all = history.Entries();
        const double seconds = watch.Seconds();
        whole_kib = PeakResidentKiB() - before;
        std::printf(
            "every entry at once (the former window's read): %.3f s for %zu entries, "
            "%.1f MB\n",
            seconds, all ? all->size() : 0, whole_kib / 1024.0);
        std::fflush(stdout);
        return seconds;
    });
    (void)whole_seconds;

    QApplication app(argc, argv);
    CViewRegistry::Register(CHistoryView::kCommand,
                            [] { return std::make_unique<CHistoryView>(); });
    CMainFrame frame(0xFFFFFFFFu, true);
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();

    CHistoryRecorder::Start({u"管理员1", u"127.0.0.1", database, u"desk-1"}, file);
    Measure(frame, "history window on the local file");
    CHistoryRecorder::StartShared({u"管理员1", u"127.0.0.1", database, u"desk-1"},
                                  CDbSession::Login(), file);
    Measure(frame, "history window on the site's shared history");
    CHistoryRecorder::Stop();

    std::filesystem::remove_all(folder);
    CDbSession::Reset();
    return 0;
}
