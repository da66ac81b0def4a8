// Puts 50 pictures of 2 MB each onto a loopback SFTP server (a private OpenSSH daemon) and a
// loopback FTP server (pyftpdlib) the way the album editor does (CPhotoUploads: one connection,
// temporary name and rename, results handed to the interface thread), and prints the time it
// took beside the time the curl program takes to upload the same files one after another, and
// the longest time the event loop was blocked meanwhile (a timer that measures its own lateness).
//   ./venlora.sh bench        (runs every benchmark)
//   picture_upload_bench [pictures] [MiB per picture]
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/utf.h"
#include "photos/photo_uploads.h"
#include "site/ssh_host_config.h"
#include "site/upload_place.h"
#include "support/ftp_test_server.h"
#include "support/ssh_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMs = 5;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

struct Run {
    double seconds = 0;
    double longest_stall_ms = 0;
    int uploaded = 0;
};

// Uploads the files with CPhotoUploads while a timer measures how late the event loop serves it.
Run UploadInConsole(const CUploadPlace& place, const std::vector<std::filesystem::path>& files,
                    const std::string& folder) {
    std::vector<CUploadBatch::Item> items;
    for (const std::filesystem::path& file : files) {
        items.push_back({file, folder + file.filename().string(), false});
    }
    Run run;
    QTimer ticker;
    Clock::time_point last = Clock::now();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        run.longest_stall_ms =
            std::max(run.longest_stall_ms,
                     std::chrono::duration<double, std::milli>(now - last).count() - kTickMs);
        last = now;
    });
    ticker.start(kTickMs);
    const Clock::time_point start = Clock::now();
    bool done = false;
    CPhotoUploads uploads(place, std::move(items), nullptr);
    QObject::connect(&uploads, &CPhotoUploads::PhotoFinished,
                     [&](int, const CPictureUpload::Result& result) {
                         if (result.outcome == UploadOutcome::kUploaded) {
                             ++run.uploaded;
                         } else {
                             std::fprintf(stderr, "upload failed: %s\n", result.detail.c_str());
                         }
                     });
    QObject::connect(&uploads, &CPhotoUploads::AllFinished, [&] { done = true; });
    last = Clock::now();
    while (!done) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    run.seconds = Seconds(Clock::now() - start);
    return run;
}

// The curl program uploading the files one after another, each by a run of its own.
double UploadWithCurl(const std::vector<std::filesystem::path>& files,
                      const std::vector<std::string>& options, const std::string& folder_url) {
    const Clock::time_point start = Clock::now();
    for (const std::filesystem::path& file : files) {
        std::string command = "curl -s -S --ftp-create-dirs";
        for (const std::string& option : options) {
            command += " '" + option + "'";
        }
        command += " -T '" + file.string() + "' '" + folder_url + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "curl failed: %s\n", command.c_str());
            return -1;
        }
    }
    return Seconds(Clock::now() - start);
}

void Print(const char* protocol, const Run& run, double curl_seconds, int files, int mib) {
    std::printf(
        "%s: %d pictures of %d MiB: console %.2f s (%d uploaded), curl one after another "
        "%.2f s; longest event-loop stall %.1f ms\n",
        protocol, files, mib, run.seconds, run.uploaded, curl_seconds, run.longest_stall_ms);
}

}  // namespace

int main(int argc, char** argv) {
    // No display needed: the event loop is all it measures.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 50;
    const int mib = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("venlora-upload-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "local");
    std::vector<std::filesystem::path> files;
    std::mt19937 generator(7);
    for (int picture = 0; picture < pictures; ++picture) {
        std::string bytes(static_cast<std::size_t>(mib) << 20, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(generator() & 0xFF);
        }
        files.push_back(folder / "local" / ("photo" + std::to_string(picture) + ".jpg"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }

    // SFTP through a private OpenSSH daemon, its key in a known-hosts file of the benchmark's own.
    {
        TestSshServer server;
        if (!server.Start()) {
            std::fprintf(stderr, "sshd did not start:\n%s\n", server.Log().c_str());
            return 1;
        }
        const std::filesystem::path known_hosts = folder / "known_hosts";
        std::ofstream(known_hosts) << server.KnownHostsLine() << "\n";
        const std::filesystem::path config = folder / "ssh_config";
        std::ofstream(config) << "Host benchhost\n  HostName " << server.Host() << "\n  Port "
                              << server.Port() << "\n  User " << server.User()
                              << "\n  IdentityFile " << server.ClientKeyFile().string()
                              << "\n  UserKnownHostsFile " << known_hosts.string() << "\n";
        CSshHostConfig::SetConfigFile(config.string());
        setenv("SSH_AUTH_SOCK", "", 1);
        const std::filesystem::path root = folder / "sftp-site";
        const CUploadPlace place =
            *CUploadPlace::Parse(u"sftp://benchhost" + FromNarrow(root.string()));
        const Run run = UploadInConsole(place, files, "/console/");
        const double curl = UploadWithCurl(
            files, {"-k", "--key", server.ClientKeyFile().string(), "-u", server.User() + ":"},
            "sftp://" + server.Host() + ":" + std::to_string(server.Port()) + root.string() +
                "/curl/");
        Print("SFTP", run, curl, pictures, mib);
    }

    // FTP through pyftpdlib.
    {
        std::filesystem::create_directories(folder / "ftp-home");
        FtpTestServer server(FtpTestServer::Options{.folder = folder / "ftp-home"});
        if (!server.Running()) {
            std::fprintf(stderr, "the FTP server did not start\n");
            return 1;
        }
        CUploadPlace place =
            *CUploadPlace::Parse(u"ftp://127.0.0.1:" + FromNarrow(std::to_string(server.Port())));
        place.SetAccount(server.User(), server.Password());
        const Run run = UploadInConsole(place, files, "/console/");
        const double curl =
            UploadWithCurl(files, {"-u", server.User() + ":" + server.Password()},
                           "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/curl/");
        Print("FTP", run, curl, pictures, mib);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
