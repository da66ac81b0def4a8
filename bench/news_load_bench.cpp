// Fills the news table of a private server with N realistic rows and times loading all of them
// with LoadRecordList, next to the command-line client streaming the same select.
//   ./venlora.sh bench [rows]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "articles/news_record.h"
#include "bench_support.h"
#include "data/record_list.h"
#include "data/utf.h"

// The client runs only after the load has finished, so the two selects do not compete for the
// server. Setup or load failures return 1, while a missing server file ends the process with 2.
int main(int argc, char* argv[]) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    auto db = server.Connect(database);
    std::printf("filling news with %d rows...\n", rows);
    if (!FillNews(*db, rows)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    // The peak is not reset, so this mark already includes the filling, and the later peak can
    // only equal or exceed it.
    const std::size_t before_kib = PeakResidentKiB();
    Stopwatch watch;
    CRecordList<CNewsRecord> list;
    const bool ok = db->LoadRecordList(CNewsRecord().SelectSql(), list);
    const double load_seconds = watch.Seconds();
    const std::size_t peak_kib = PeakResidentKiB();
    // The row count is checked too, so an incomplete list never yields a figure.
    if (!ok || list.size() != static_cast<std::size_t>(rows)) {
        std::fprintf(stderr, "load failed (%zu rows)\n", list.size());
        return 1;
    }
    const double client_seconds = server.ClientStreamSeconds("venlora_bench", "select * from news");
    std::printf(
        "LoadRecordList: %d rows in %.3f s (%.0f rows/s), peak memory %zu KiB "
        "(%zu KiB before the load)\n",
        rows, load_seconds, rows / load_seconds, peak_kib, before_kib);
    std::printf("mariadb --quick to /dev/null: %.3f s\n", client_seconds);
    // A failed client run reports -1 and prints no ratio. A 1.2 s load beside a 1.0 s client
    // prints 1.20.
    if (client_seconds > 0) {
        std::printf("ratio: %.2f (target at most 1.30)\n", load_seconds / client_seconds);
    }
    return 0;
}
