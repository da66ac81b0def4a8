#include "photos/photo_downloads.h"

#include <QMetaObject>
#include <QThreadPool>

#include <utility>

#include "photos/thumbnail_list.h"
#include "site/download_batch.h"

CPhotoDownloads::CPhotoDownloads(std::vector<std::u16string> addresses, QObject* parent)
    : QObject(parent),
      total_(static_cast<int>(addresses.size())),
      thumbnail_makers_(std::make_unique<QThreadPool>()) {
    if (total_ == 0) {
        return;
    }
    // Runs on the batch's thread and hands the photo to a thumbnail maker; the thumbnail crosses
    // to this object's thread as a queued call, which Qt drops if this object is gone by then.
    auto arrived = [this](const CDownloadBatch::Result& result) {
        const int index = static_cast<int>(result.index);
        thumbnail_makers_->start([this, index, path = result.path] {
            const bool downloaded = !path.empty();
            QImage thumbnail = downloaded ? CThumbnailList::MakeThumbnail(path) : QImage();
            QMetaObject::invokeMethod(
                this,
                [this, index, downloaded, thumbnail = std::move(thumbnail)] {
                    OnPhotoFinished(index, downloaded, thumbnail);
                },
                Qt::QueuedConnection);
        });
    };
    batch_ = std::make_unique<CDownloadBatch>(std::move(addresses), std::move(arrived));
}

CPhotoDownloads::~CPhotoDownloads() {
    // The batch's thread ends first (no new thumbnail is asked for after it), then the thumbnails
    // not started are dropped and those being made are waited for; calls queued meanwhile are
    // dropped with this object.
    batch_.reset();
    thumbnail_makers_->clear();
    thumbnail_makers_->waitForDone();
}

bool CPhotoDownloads::IsRunning() const {
    return !cancelled_ && finished_ < total_;
}

void CPhotoDownloads::Cancel() {
    cancelled_ = true;
    if (batch_) {
        batch_->Cancel();
    }
    thumbnail_makers_->clear();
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
