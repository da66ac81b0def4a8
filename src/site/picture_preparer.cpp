#include "site/picture_preparer.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "data/settings.h"
#include "site/picture_metadata.h"
#include "site/private_folder.h"

namespace {

// The formats that are written again after turning or scaling (a GIF is sent as it is).
bool IsRewritable(const QByteArray& format) {
    return format == "jpeg" || format == "png" || format == "bmp";
}

// The size of a picture of size with its longest side brought down to max_side, the ratio kept
// (rounded, not cut, so 6000 × 4000 becomes 1600 × 1067).
QSize CappedSize(QSize size, int max_side) {
    const int longest = std::max(size.width(), size.height());
    auto scale = [&](int side) {
        const double scaled = std::round(static_cast<double>(side) * max_side / longest);
        return std::max(1, static_cast<int>(scaled));
    };
    return size.width() >= size.height() ? QSize(max_side, scale(size.height()))
                                         : QSize(scale(size.width()), max_side);
}

}  // namespace

CPicturePreparer::CPicturePreparer(int max_side) : max_side_(std::max(0, max_side)) {}

CPicturePreparer::~CPicturePreparer() = default;

int CPicturePreparer::MaxSideFromDeployment() {
    const std::uint32_t side = CSettings().ReadDword(kMaxSideSetting).value_or(0);
    return static_cast<int>(std::min<std::uint32_t>(side, std::numeric_limits<int>::max()));
}

CUploadBatch::Preparer CPicturePreparer::MakeBatchPreparer(int max_side) {
    auto preparer = std::make_shared<CPicturePreparer>(max_side);
    return [preparer](const std::filesystem::path& local_file, const std::atomic<bool>& cancelled) {
        return preparer->Prepare(local_file, cancelled);
    };
}

std::filesystem::path CPicturePreparer::CopyPath(const std::filesystem::path& local_file) {
    if (!folder_) {
        folder_ = std::make_unique<CPrivateFolder>("venlora-pictures");
    }
    if (folder_->Path().empty()) {
        return {};
    }
    // A number of its own for each copy: two local files of one name never meet here.
    return folder_->Path() / (std::to_string(++copies_) + "-" + local_file.filename().string());
}

CUploadBatch::Prepared CPicturePreparer::Prepare(const std::filesystem::path& local_file,
                                                 const std::atomic<bool>& cancelled) {
    const CUploadBatch::Prepared as_it_is{local_file, {}, false};
    QImageReader reader(QString::fromStdString(local_file.string()));
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const bool decodable = reader.canRead();
    const QImageIOHandler::Transformations turn =
        decodable ? reader.transformation() : QImageIOHandler::TransformationNone;
    QSize upright = decodable ? reader.size() : QSize();
    if ((turn & QImageIOHandler::TransformationRotate90) != 0) {
        upright.transpose();
    }
    const bool rotate = turn != QImageIOHandler::TransformationNone;
    const bool scale = max_side_ > 0 && upright.isValid() &&
                       std::max(upright.width(), upright.height()) > max_side_;
    const bool rewrite = decodable && IsRewritable(format) && (rotate || scale);
    const CPictureMetadata metadata = CPictureMetadata::Read(local_file);
    const bool private_metadata = metadata.has_location || metadata.has_identity;
    if (!rewrite && !private_metadata) {
        return as_it_is;
    }

    CUploadBatch::Prepared prepared{CopyPath(local_file), {}, true};
    if (prepared.file.empty() || cancelled) {
        return prepared;
    }
    CPictureChanges& changes = prepared.changes;
    changes.location_removed = metadata.has_location;
    changes.identity_removed = metadata.has_identity;
    if (rewrite) {
        changes.rotated = rotate;
        if (scale) {
            // Decoded straight at the smaller size: a JPEG decoder scales as it decodes (in far
            // less memory than the whole picture needs), the rest is smoothed by the reader. The
            // reader's size is the stored one, before the picture is turned.
            const QSize capped = CappedSize(upright, max_side_);
            changes.width = upright.width();
            changes.height = upright.height();
            changes.scaled_width = capped.width();
            changes.scaled_height = capped.height();
            const bool sideways = (turn & QImageIOHandler::TransformationRotate90) != 0;
            reader.setScaledSize(sideways ? capped.transposed() : capped);
            reader.setQuality(100);
        }
        const QImage image = reader.read();
        if (image.isNull() || cancelled) {
            return prepared;
        }
        QImageWriter writer(QString::fromStdString(prepared.file.string()), format);
        if (format == "jpeg") {
            writer.setQuality(kJpegQuality);
        }
        if (!writer.write(image) || cancelled) {
            return prepared;
        }
        if (metadata.readable &&
            !CopyPublicMetadata(local_file, prepared.file, image.width(), image.height())) {
            return prepared;
        }
    } else {
        std::error_code error;
        std::filesystem::copy_file(local_file, prepared.file,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error || !RemovePrivateMetadata(prepared.file)) {
            return prepared;
        }
    }
    prepared.failed = false;
    return prepared;
}
