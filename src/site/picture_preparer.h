#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "site/upload_batch.h"

class CPrivateFolder;

// Makes a local picture fit for the site before it goes up, as photo sites do, and never changes
// the operator's file: it works on a copy in an owner-only temporary folder of its own (removed
// with the preparer).
// - A picture whose EXIF orientation is not the normal one is turned upright in its pixels.
// - A picture whose longest side (upright) is over the cap is scaled down to it, smoothly; JPEG
//   is written at quality 90. Re-encoded pictures keep their format, and the public metadata of
//   the original (orientation normal, new pixel size, no embedded preview).
// - GPS position, serial numbers and owner names are removed from the metadata; date, camera,
//   exposure and copyright stay. Only metadata to remove: the pixels are not re-encoded.
// - A picture no rule applies to (and a file that is neither a picture nor readable) goes up
//   byte for byte: the local file itself is sent. GIF is never re-encoded (Qt cannot write it,
//   and re-encoding would lose an animation).
//
// One thread at a time (the upload batch's).
class CPicturePreparer {
  public:
    static constexpr int kJpegQuality = 90;
    // The deployment value with the cap on the longest side, in pixels; unset or 0: no cap.
    static constexpr const char* kMaxSideSetting = "PhotoMaxSide";

    // max_side 0: no cap.
    explicit CPicturePreparer(int max_side);
    ~CPicturePreparer();
    // The cap of the deployment, 0 when there is none.
    static int MaxSideFromDeployment();

    // The file to send in place of local_file; cancelled stops the work between its steps (the
    // result is then of no use).
    CUploadBatch::Prepared Prepare(const std::filesystem::path& local_file,
                                   const std::atomic<bool>& cancelled);

    // A function for CUploadBatch that prepares with a preparer it owns.
    static CUploadBatch::Preparer MakeBatchPreparer(int max_side);

  private:
    // A new file name in the private folder for a copy of local_file; empty when the folder
    // cannot be made.
    std::filesystem::path CopyPath(const std::filesystem::path& local_file);

    int max_side_;
    int copies_ = 0;
    std::unique_ptr<CPrivateFolder> folder_;
};
