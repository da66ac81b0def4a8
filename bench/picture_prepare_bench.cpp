// Prepares camera-sized pictures for the site as the album editor's uploads do (CPicturePreparer:
// turned upright, capped, private metadata removed) and prints how long each kind of preparation
// takes per picture, so that the cost an upload adds is known.
//   ./venlora.sh bench        (runs every benchmark)
//   picture_prepare_bench [pictures] [cap]
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "site/picture_preparer.h"
#include "site/private_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 6000 × 4000 JPEG that compresses like a photo (smooth light and fine noise, about 5 MB at
// quality 92), tagged as a camera tags it.
bool MakePicture(const std::filesystem::path& file, const QStringList& tags, unsigned seed) {
    // The image starts uninitialised, which is fine because the loops below set every pixel.
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 noise(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grain runs from 0 to 23 and goes into red and green but not blue: at x = 2400, y =
            // 1600 with grain 10 the pixel is (110, 110, 100).
            const int grain = static_cast<int>(noise() % 24);
            line[x] = qRgb((x / 24 + grain) % 256, (y / 16 + grain) % 256, (x + y) / 40 % 256);
        }
    }
    if (!image.save(QString::fromStdString(file.string()), "JPEG", 92)) {
        return false;
    }
    QProcess exiftool;
    // Without -overwrite_original exiftool would leave a second copy of each picture beside the
    // tagged one. The arguments go as a list, with no shell to split values that hold spaces.
    exiftool.start("exiftool", QStringList{"-q", "-overwrite_original"} + tags +
                                   QStringList{QString::fromStdString(file.string())});
    // The wait also returns false when exiftool could not be started, so a missing program ends
    // here and its exit code is not looked at.
    return exiftool.waitForFinished(60000) && exiftool.exitCode() == 0;
}

struct Kind {
    const char* what;
    QStringList tags;
    int cap;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // At least one picture, because the median and the slowest time below are read from a list
    // that must not be empty. Text that is no number counts as 0 and so becomes 1.
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cap = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1600;
    const QStringList camera = {"-Make=Canon", "-Model=EOS 5D Mark IV",
                                "-DateTimeOriginal=2026:05:01 19:30:00"};
    const QStringList position = {"-GPSLatitude=39.9042", "-GPSLatitudeRef=N",
                                  "-GPSLongitude=116.4074", "-GPSLongitudeRef=E",
                                  "-ExifIFD:SerialNumber=083024001234"};
    // The # after Orientation makes exiftool take 6 as the raw tag value instead of a printed
    // description.
    const Kind kinds[] = {
        {"nothing to do (sent as it is)", camera, 0},
        {"position and serial removed only", camera + position, 0},
        {"turned upright (orientation 6), full size", camera + QStringList{"-Orientation#=6"}, 0},
        {"turned, capped and position removed", camera + position + QStringList{"-Orientation#=6"},
         cap},
    };
    CPrivateFolder folder("venlora-prepare-bench");
    if (folder.Path().empty()) {
        return 1;
    }
    std::printf("6000 x 4000 JPEGs, %d of each kind, cap %d px; time per picture\n", pictures, cap);
    // All kinds share one folder, so this number leads each file name and keeps them apart:
    // 0-0.jpg, then 1-0.jpg for the next kind.
    int kind_number = 0;
    for (const Kind& kind : kinds) {
        std::vector<std::filesystem::path> files;
        for (int picture = 0; picture < pictures; ++picture) {
            std::string name = std::to_string(kind_number);
            name += '-';
            name += std::to_string(picture);
            name += ".jpg";
            const std::filesystem::path file = folder.Path() / name;
            // The seed is the picture's number, so every kind gets the same pixels and the times
            // differ by tags and cap, not by content.
            if (!MakePicture(file, kind.tags, static_cast<unsigned>(picture))) {
                std::fprintf(stderr, "cannot make %s (is exiftool installed?)\n",
                             file.string().c_str());
                return 1;
            }
            files.push_back(file);
        }
        CPicturePreparer preparer(kind.cap);
        // Stays false throughout, so no preparation is cancelled midway.
        const std::atomic<bool> cancelled{false};
        std::vector<double> seconds;
        std::uintmax_t bytes = 0;
        for (const std::filesystem::path& file : files) {
            const Clock::time_point start = Clock::now();
            const CUploadBatch::Prepared prepared = preparer.Prepare(file, cancelled);
            // The clock covers Prepare alone; making the pictures and reading sizes stay outside
            // it.
            seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            if (prepared.failed) {
                std::fprintf(stderr, "preparing %s failed\n", file.string().c_str());
                return 1;
            }
            bytes += std::filesystem::file_size(prepared.file);
        }
        // Sorting puts the median at size / 2 and the slowest last: of 5 times the median is index
        // 2, of 4 it is also index 2, the upper of the middle pair.
        std::sort(seconds.begin(), seconds.end());
        std::printf("  %-45s median %.1f ms, slowest %.1f ms, %.2f MB sent each\n", kind.what,
                    seconds[seconds.size() / 2] * 1000, seconds.back() * 1000,
                    static_cast<double>(bytes) / files.size() / 1e6);
        ++kind_number;
    }
    return 0;
}
