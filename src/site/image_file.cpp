#include "site/image_file.h"

#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <QString>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <utility>

namespace {

// The formats the program offers for photos; their plugins come with the Qt installation.
constexpr const char* kOfferedFormats[] = {"bmp", "jpeg", "gif", "png"};

// Loading the reader's format list is what loads Qt's image format plugins; done once.
bool StartImageReader() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QByteArray missing;
        for (const char* format : kOfferedFormats) {
            if (!formats.contains(QByteArray(format))) {
                missing += QByteArray(missing.isEmpty() ? "" : ", ") + format;
            }
        }
        if (!missing.isEmpty()) {
            std::cerr << "venlora: no image reader for " << missing.constData()
                      << " (is the Qt image format plugin package installed?)\n";
        }
        // A missing offered format only causes the warning; loading is refused outright only when
        // Qt lists no format at all.
        started = !formats.isEmpty();
    });
    return started;
}

}  // namespace

bool LoadImageFile(std::u16string_view path, QImage& bitmap, QSize shrink_to) {
    if (!StartImageReader() || path.empty()) {
        return false;
    }
    QImageReader reader(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    reader.setDecideFormatFromContent(true);
    // Shown as a browser shows it: upright, as its EXIF orientation says.
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (shrink_to.isValid() && stored.isValid()) {
        // The smaller side brought to the larger side wanted covers it whichever way the picture
        // is turned.
        const int wanted = std::max(shrink_to.width(), shrink_to.height());
        const int smaller = std::min(stored.width(), stored.height());
        if (smaller > wanted) {
            reader.setScaledSize(
                QSize(std::max(1, static_cast<int>(qint64(stored.width()) * wanted / smaller)),
                      std::max(1, static_cast<int>(qint64(stored.height()) * wanted / smaller))));
        }
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        return false;
    }
    QImage converted = decoded.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull()) {
        return false;
    }
    bitmap = std::move(converted);
    return true;
}
