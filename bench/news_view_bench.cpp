// Opens a news list view over N news rows on the offscreen platform and prints the time from the
// menu command to the filled list, next to the bare LoadRecordList time, and the peak memory
// against the size of the row data.
//   ./venlora.sh bench [rows]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "articles/news_record.h"
#include "bench_support.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/main_frame.h"
#include "shell/manage_view.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"

namespace {

constexpr int kNewsCommand = 32806;

// A news list as a management view shows it: the columns of string 156, one line per row.
class CBenchNewsView : public CManageView {
  protected:
    void BuildForm() override {
        title_ = QStringLiteral("news");
        columns_string_ = 156;
        BuildStandardForm(1083, 500, 260, 0, {{1005, QStringLiteral("增加")}});
    }
    bool LoadRows() override {
        return CDbSession::Current().ForEachRecord<CNewsRecord>(
            CNewsRecord().SelectSql(), [this](const CNewsRecord& record) { InsertRow(record); });
    }
    QStringList RowCells(const CRecord& record) const override {
        return {ToQString(record.GetString(u"title")),
                ToQString(record.GetString(u"newskey")),
                record.GetString(u"publish") == u"Y" ? QStringLiteral("是") : QStringLiteral("否"),
                ToQString(record.GetString(u"newsdate")),
                ToQString(record.GetString(u"posttime")),
                ToQString(record.GetString(u"name"))};
    }
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override {
        return std::make_unique<CNewsRecord>(static_cast<int>(id));
    }
    bool RunEditor(std::int64_t&) override { return false; }
};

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
    CViewRegistry::Register(kNewsCommand, [] { return std::make_unique<CBenchNewsView>(); });
    CMainFrame frame(0xFFFFFFFFu, false);
    frame.resize(1200, 800);
    frame.show();
    Stopwatch watch;
    frame.ExecuteCommand(kNewsCommand);
    QApplication::processEvents();
    const double view_seconds = watch.Seconds();
    const std::size_t peak_kib = PeakResidentKiB();
    std::filesystem::remove_all(config);

    std::printf("bare LoadRecordList of %d rows: %.3f s\n", rows, bare_seconds);
    std::printf("command to filled view: %.3f s (%.0f%% of the bare load; target at most 150%%)\n",
                view_seconds, 100.0 * view_seconds / bare_seconds);
    std::printf("peak memory %zu KiB, row data %zu KiB: %.2f times (target under 3)\n", peak_kib,
                data_bytes / 1024, data_bytes ? peak_kib * 1024.0 / data_bytes : 0.0);
    CDbSession::Reset();
    return 0;
}
