// Opens the album editor on an album of 200 photos served by a local HTTP server that answers each
// photo after 50 ms, and prints the time from opening the editor to its last thumbnail and the
// longest time the event loop was blocked meanwhile (a timer that measures its own lateness).
// Then the same album on a web host that never accepts a connection, and, for comparison, the
// same photos fetched one after another as the editor used to.
//   ./venlora.sh bench        (runs every benchmark)
//   photo_album_bench [photos] [answer delay ms]
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_list_box.h"
#include "site/download_cache.h"
#include "site/http_limits.h"
#include "site/http_test_server.h"
#include "site/unaccepting_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAlbumId = 2;
constexpr int kTickMs = 5;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// A 640 × 480 JPEG, about the size of a photo on the site.
std::string SamplePhoto() {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 480);
    gradient.setColorAt(0, QColor(30, 60, 160));
    gradient.setColorAt(1, QColor(240, 200, 80));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

std::string PhotoName(int photo) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03d.jpg", photo);
    return name;
}

struct OpenResult {
    double usable_seconds = 0;    // until the editor was shown with its list
    double finished_seconds = 0;  // until the last photo arrived or failed
    double blocked_seconds = 0;   // the longest the event loop could not run
    int thumbnails = 0;
    int failed = 0;
};

// Opens the editor inside the running event loop and follows it until its photos are in.
OpenResult OpenAlbum(const QString& failed_note) {
    OpenResult result;
    std::unique_ptr<CPhotoAlbumDlg> dialog;
    Clock::time_point start;
    Clock::time_point last_tick = Clock::now();
    Clock::duration longest_gap{};
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest_gap = std::max(longest_gap, now - last_tick);
        last_tick = now;
        if (dialog && !dialog->IsLoadingPhotos()) {
            result.finished_seconds = Seconds(now - start);
            loop.quit();
        }
    });
    ticker.start();
    QTimer::singleShot(20, [&] {
        start = Clock::now();
        dialog = std::make_unique<CPhotoAlbumDlg>(kAlbumId, 0);
        dialog->show();
        result.usable_seconds = Seconds(Clock::now() - start);
    });
    loop.exec();
    ticker.stop();
    result.blocked_seconds =
        std::max(0.0, Seconds(longest_gap) - static_cast<double>(kTickMs) / 1000.0);
    const CPhotoListBox& photos = *dialog->Photos();
    for (int row = 0; row < photos.count(); ++row) {
        result.thumbnails += photos.ImageIndex(row) >= 0 ? 1 : 0;
        result.failed += photos.Note(row) == failed_note ? 1 : 0;
    }
    return result;
}

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("no_proxy", "*", 1);
    const int photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int delay_ms = argc > 2 ? std::max(0, std::atoi(argv[2])) : 50;
    QApplication app(argc, argv);

    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_photo_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    std::string names;
    for (int photo = 0; photo < photos; ++photo) {
        names += (photo == 0 ? "" : "|") + PhotoName(photo);
    }
    {
        auto db = server.Connect(database);
        if (!db->Execute(u"insert into photo(id,pid,type,name,filepath,filename) values "
                         u"(1,0,'1','tour','tour','gallery.php')") ||
            !db->Execute(
                SqlFormat(u"insert into photo(id,pid,type,childcount,name,filepath,"
                          u"filename) values(%d,1,'2',%d,'album','2009','%s')",
                          {std::int64_t{kAlbumId}, std::int64_t{photos}, FromUtf8(names)}))) {
            std::fprintf(stderr, "cannot store the album\n");
            return 1;
        }
    }

    HttpTestServer web;
    // The whole answer in one write, after the delay.
    HttpTestServer::Answer answer = HttpTestServer::Answer::Complete(200, SamplePhoto());
    std::string whole;
    for (const std::string& piece : answer.writes) {
        whole += piece;
    }
    const std::size_t photo_bytes = answer.writes.back().size();
    answer.writes = {whole};
    answer.delay_ms = delay_ms;
    std::vector<std::u16string> addresses;
    for (int photo = 0; photo < photos; ++photo) {
        const std::string target = "/photo/images/tour/2009/" + PhotoName(photo);
        web.Route(target, answer);
        addresses.push_back(web.Url(target));
    }

    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("venlora-bench-" + std::to_string(getpid()));
    const std::filesystem::path config = scratch / "config";
    CSettings settings(config);
    settings.WriteText("DatabaseName", database);
    settings.WriteText("DatabaseAccount", FromUtf8(server.account));
    settings.WriteText("DatabasePassword", FromUtf8(server.password));
    settings.WriteText("SiteWebAddress", FromUtf8("http://" + web.Origin()));
    setenv("VENLORA_CONFIG_DIR", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "cache-concurrent").c_str(), 1);
    CDbSession::SetServer(FromUtf8(server.host), server.port);
    const QString failed_note = QStringLiteral("照片下载失败，请上传！");

    std::printf("album of %d photos (%zu bytes each), each answered after %d ms\n", photos,
                photo_bytes, delay_ms);
    const OpenResult concurrent = OpenAlbum(failed_note);
    std::printf("  editor shown with its list: %.3f s\n", concurrent.usable_seconds);
    std::printf("  opening to last thumbnail: %.3f s (%d thumbnails; target under 1.5 s)\n",
                concurrent.finished_seconds, concurrent.thumbnails);
    std::printf("  longest event-loop block meanwhile: %.0f ms (target at most 100 ms)\n",
                concurrent.blocked_seconds * 1000.0);
    std::printf("  most photos requested at once: %d\n", web.PeakWaiting());

    CHttpLimits limits = CHttpLimits::Current();
    limits.connect_timeout_ms = 3000;
    CHttpLimits::Set(limits);
    UnacceptingListener silent_host;
    settings.WriteText("SiteWebAddress", FromUtf8("http://" + silent_host.Origin()));
    std::printf("the same album on a host that never accepts (connect time-out %.1f s)\n",
                limits.connect_timeout_ms / 1000.0);
    const OpenResult unreachable = OpenAlbum(failed_note);
    std::printf("  editor shown with its list: %.3f s\n", unreachable.usable_seconds);
    std::printf(
        "  every photo marked failed after: %.3f s (%d of %d; target within one "
        "connect time-out)\n",
        unreachable.finished_seconds, unreachable.failed, photos);
    std::printf("  longest event-loop block meanwhile: %.0f ms\n",
                unreachable.blocked_seconds * 1000.0);

    // The old way, for comparison: one download after the other, the window frozen meanwhile.
    setenv("XDG_CACHE_HOME", (scratch / "cache-serial").c_str(), 1);
    const Clock::time_point serial_start = Clock::now();
    int serial_ok = 0;
    for (const std::u16string& address : addresses) {
        serial_ok += DownloadToCache(address).empty() ? 0 : 1;
    }
    std::printf("the same %d photos one after another (the former way): %.3f s (%d fetched)\n",
                photos, Seconds(Clock::now() - serial_start), serial_ok);

    std::filesystem::remove_all(scratch);
    CDbSession::Reset();
    return 0;
}
