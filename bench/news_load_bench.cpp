// Fills the news table of a private server with N realistic rows and times loading all of them
// with LoadRecordList, next to the command-line client streaming the same select.
//   ./venlora.sh bench [rows]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench_support.h"
#include "data/record_list.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

const char16_t* const kWords[] = {u"演唱会", u"新专辑", u"巡回", u"发布", u"歌迷",   u"见面会",
                                  u"电台",   u"访谈",   u"Zavu", u"单曲", u"排行榜", u"冠军",
                                  u"录音室", u"MV",     u"首播", u"慈善", u"颁奖礼", u"最佳"};

std::u16string Words(std::mt19937& random, int count) {
    std::u16string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    for (int i = 0; i < count; ++i) {
        text += kWords[pick(random)];
        if (i % 9 == 8) {
            text += u"，";
        }
    }
    return text + u"。";
}

bool Fill(CDbConnection& db, int rows) {
    std::mt19937 random(7);
    const int batch = 500;
    for (int done = 0; done < rows; done += batch) {
        std::u16string statement =
            u"insert into news (poster,name,email,title,image,newsdate,newskey,posttime,fromip,"
            u"publish,content) values ";
        for (int i = done; i < std::min(rows, done + batch); ++i) {
            if (i != done) {
                statement += u",";
            }
            statement += SqlFormat(
                u"(1,'admin','admin@zavu.example.com','%s','N','2026-12-%d','%s',Now(),"
                u"'127.0.0.1','Y','%s')",
                {SqlEscape(Words(random, 8)), std::int64_t{1 + i % 28}, SqlEscape(Words(random, 1)),
                 SqlEscape(Words(random, 120))});
        }
        if (!db.Execute(statement)) {
            return false;
        }
    }
    return true;
}

}  // namespace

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
    if (!Fill(*db, rows)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const std::size_t before_kib = PeakResidentKiB();
    Stopwatch watch;
    CRecordList<CRecord> list;
    const bool ok = db->LoadRecordList(u"select * from news", list);
    const double load_seconds = watch.Seconds();
    const std::size_t peak_kib = PeakResidentKiB();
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
    if (client_seconds > 0) {
        std::printf("ratio: %.2f (target at most 1.30)\n", load_seconds / client_seconds);
    }
    return 0;
}
