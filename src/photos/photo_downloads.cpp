#include "photos/photo_downloads.h"

#include <QMetaObject>

#include <utility>

#include "photos/thumbnail_list.h"
#include "site/download_batch.h"

CPhotoDownloads::CPhotoDownloads(std::vector<std::u16string> addresses, QObject* parent)
    : QObject(parent), total_(static_cast<int>(addresses.size())) {
    if (total_ == 0) {
        return;
    }
    // Runs on the batch's thread: the thumbnail is made there, and the result crosses to this
    // object's thread as a queued call, which Qt drops if this object is gone by then.
    auto arrived = [this](const CDownloadBatch::Result& result) {
        const bool downloaded = !result.path.empty();
        QImage thumbnail = downloaded ? CThumbnailList::MakeThumbnail(result.path) : QImage();
        const int index = static_cast<int>(result.index);
        QMetaObject::invokeMethod(
            this,
            [this, index, downloaded, thumbnail = std::move(thumbnail)] {
                OnPhotoFinished(index, downloaded, thumbnail);
            },
            Qt::QueuedConnection);
    };
    batch_ = std::make_unique<CDownloadBatch>(std::move(addresses), std::move(arrived));
}

CPhotoDownloads::~CPhotoDownloads() {
    // The batch's thread ends before this object does; calls it queued meanwhile are dropped
    // with the object.
    batch_.reset();
}

bool CPhotoDownloads::IsRunning() const {
    return !cancelled_ && finished_ < total_;
}

void CPhotoDownloads::Cancel() {
    cancelled_ = true;
    if (batch_) {
        batch_->Cancel();
    }
}

void CPhotoDownloads::OnPhotoFinished(int index, bool downloaded, const QImage& thumbnail) {
    if (cancelled_) {
        return;
    }
    ++finished_;
    emit PhotoFinished(index, downloaded, thumbnail);
    if (finished_ == total_) {
        emit AllFinished();
    }
}
