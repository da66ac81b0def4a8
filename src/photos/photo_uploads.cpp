/*
 * The upload batch reports from its own thread, and this object turns each report into a queued
 * call on the thread it lives in, where results are counted and host key questions are shown. The
 * counters and the cancelled flag are therefore touched on that thread only, without a lock. Once
 * Cancel has run, reports still in the queue emit nothing, and a pending question is answered with
 * no.
 */
#include "photos/photo_uploads.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "site/picture_preparer.h"

namespace {

constexpr int kUnknownHostKey = 4125;

}  // namespace

CPhotoUploads::CPhotoUploads(const CUploadPlace& place, std::vector<CUploadBatch::Item> items,
                             QWidget* asker)
    : asker_(asker), total_(static_cast<int>(items.size())) {
    // With no items batch_ stays null, IsRunning is false from the start and neither signal is
    // ever emitted.
    if (total_ == 0) {
        return;
    }
    // The batch's calls cross to this object's thread as queued calls, which Qt drops if this
    // object is gone by then.
    CUploadBatch::Listener listener;
    listener.finished = [this](const CUploadBatch::Result& result) {
        QMetaObject::invokeMethod(
            this,
            [this, index = static_cast<int>(result.index), upload = result.upload,
             changes = result.changes] { OnPhotoFinished(index, upload, changes); },
            Qt::QueuedConnection);
    };
    listener.ask_host_key = [this](const std::string& host, int port,
                                   const std::string& fingerprint,
                                   std::function<void(bool)> answer) {
        QMetaObject::invokeMethod(
            this,
            [this, host = QString::fromStdString(host), port,
             fingerprint = QString::fromStdString(fingerprint),
             answer = std::move(answer)] { AskHostKey(host, port, fingerprint, answer); },
            Qt::QueuedConnection);
    };
    batch_ = std::make_unique<CUploadBatch>(
        place, std::move(items), std::move(listener),
        CPicturePreparer::MakeBatchPreparer(CPicturePreparer::MaxSideFromDeployment()));
}

CPhotoUploads::~CPhotoUploads() = default;

bool CPhotoUploads::IsRunning() const {
    return !cancelled_ && finished_ < total_;
}

void CPhotoUploads::Cancel() {
    // The flag also stops results that were queued before the batch heard of the cancel.
    cancelled_ = true;
    if (batch_) {
        batch_->Cancel();
    }
}

void CPhotoUploads::OnPhotoFinished(int index, const CPictureUpload::Result& result,
                                    const CPictureChanges& changes) {
    if (cancelled_) {
        return;
    }
    // Counted before the signal, so a slot that reads Finished() sees this photo included; of
    // three photos, the third report emits both signals.
    ++finished_;
    emit PhotoFinished(index, result, changes);
    if (finished_ == total_) {
        emit AllFinished();
    }
}

void CPhotoUploads::AskHostKey(const QString& host, int port, const QString& fingerprint,
                               std::function<void(bool)> answer) {
    if (cancelled_) {
        // The question gets its answer even now, so the asking side is not left without one.
        answer(false);
        return;
    }
    // The port is named only when it is not 22: port 2222 on host "a" is shown as "a:2222".
    const QString server = port == 22 ? host : host + QStringLiteral(":") + QString::number(port);
    const QString text = ToQString(
        SqlFormat(CStringTable::Get(kUnknownHostKey), {ToU16(server), ToU16(fingerprint)}));
    const QPointer<CPhotoUploads> alive(this);
    const bool accepted = ShowMessage(asker_, text, MessageButtons::kYesNo,
                                      MessageIcon::kQuestion) == MessageAnswer::kYes;
    // This object may be gone or cancelled by the time the question is closed. The pointer is
    // tested before cancelled_, because a member of a destroyed object must not be read.
    answer(accepted && alive != nullptr && !cancelled_);
}
