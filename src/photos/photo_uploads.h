#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "site/upload_batch.h"

class QWidget;

// The photos of an album on their way to the site (CUploadBatch on a thread of its own, each
// picture prepared there first by CPicturePreparer with the deployment's PhotoMaxSide), handed
// to the interface thread as signals, one per photo, in list order. An unknown SSH host key is
// put to the operator here, on the interface thread, with its fingerprint; accepted keys are
// remembered in the known-hosts file. Nothing here waits on the interface thread except the
// destructor, which stops the picture being sent and waits for its temporary file to be removed.
class CPhotoUploads : public QObject {
    Q_OBJECT
  public:
    // Starts at once; questions are shown over asker.
    CPhotoUploads(const CUploadPlace& place, std::vector<CUploadBatch::Item> items, QWidget* asker);
    ~CPhotoUploads() override;

    int Total() const { return total_; }
    int Finished() const { return finished_; }
    // True until every photo has been reported, or Cancel was called.
    bool IsRunning() const;
    // Stops the transfers; the photos not reported yet never are.
    void Cancel();

  signals:
    // changes: what was done to the picture that went up.
    void PhotoFinished(int index, const CPictureUpload::Result& result,
                       const CPictureChanges& changes);
    void AllFinished();

  private:
    void OnPhotoFinished(int index, const CPictureUpload::Result& result,
                         const CPictureChanges& changes);
    void AskHostKey(const QString& host, int port, const QString& fingerprint,
                    std::function<void(bool)> answer);

    QWidget* asker_;
    int total_ = 0;
    int finished_ = 0;
    bool cancelled_ = false;
    std::unique_ptr<CUploadBatch> batch_;
};
