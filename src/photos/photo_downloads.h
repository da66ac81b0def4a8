#pragma once

#include <QImage>
#include <QObject>

#include <memory>
#include <string>
#include <vector>

class CDownloadBatch;
class QThreadPool;

// The photos of an album on their way from the site: fetched all at once on a thread of their own
// (CDownloadBatch), each made into its thumbnail on a small pool of threads (decoding must not
// hold up the transfers), and handed to the interface thread as signals, one per photo, in the
// order they are ready. Nothing here waits on the interface thread except the destructor, which
// stops what is still running and waits for the transfers to close and for thumbnails being made.
class CPhotoDownloads : public QObject {
    Q_OBJECT
  public:
    // Starts fetching the addresses at once.
    CPhotoDownloads(std::vector<std::u16string> addresses, QObject* parent = nullptr);
    // Stops the transfers still running; no signal is emitted after it.
    ~CPhotoDownloads() override;

    int Total() const { return total_; }
    int Finished() const { return finished_; }
    // True until every photo has arrived or failed, or Cancel was called.
    bool IsRunning() const;

    // Stops the transfers still running; the photos not finished are never reported.
    void Cancel();

  signals:
    // The photo at index (its place in the address list) arrived, with its thumbnail, or could not
    // be fetched (downloaded false, thumbnail null).
    void PhotoFinished(int index, bool downloaded, const QImage& thumbnail);
    // Every photo has arrived or failed.
    void AllFinished();

  private:
    void OnPhotoFinished(int index, bool downloaded, const QImage& thumbnail);

    int total_ = 0;
    int finished_ = 0;
    bool cancelled_ = false;
    std::unique_ptr<QThreadPool> thumbnail_makers_;
    std::unique_ptr<CDownloadBatch> batch_;
};
