#include "photos/thumbnail_list.h"

#include <QPainter>

#include "site/image_file.h"

CThumbnailList::CThumbnailList() {
    images_.reserve(kGrowth);
}

QImage CThumbnailList::MakeThumbnail(std::u16string_view path) {
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QImage picture;
    if (LoadImageFile(path, picture, QSize(kWidth, kHeight))) {
        QPainter painter(&canvas);
        painter.drawImage(QRect(0, 0, kWidth, kHeight), picture);
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}

int CThumbnailList::AddFromFile(std::u16string_view path) {
    return Add(MakeThumbnail(path));
}

int CThumbnailList::Add(const QImage& thumbnail) {
    // Room grows by a fixed 16 entries at a time.
    if (images_.size() == images_.capacity()) {
        images_.reserve(images_.size() + kGrowth);
    }
    images_.push_back(thumbnail);
    return Count() - 1;
}

const QImage& CThumbnailList::At(int index) const {
    // Static, because the caller receives a reference that must outlive this call.
    static const QImage kNone;
    return index >= 0 && index < Count() ? images_[static_cast<std::size_t>(index)] : kNone;
}
