#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "site/curl_handle.h"

struct CHttpLimits;

// One picture fetched into the download cache: the transfer handle, set up for the address, and
// the temporary file it writes into. Whoever runs the transfer (one blocking perform, or a multi
// handle running many at once) hands its result to Finish, which moves a complete picture into
// place. Each address has one file in the cache; when a copy is already cached, the server is
// asked whether it changed since (If-Modified-Since) and an unchanged copy is kept without a new
// transfer.
class CCachedDownload {
  public:
    // The cache folder is DownloadCacheDirectory(), given by the caller (who reads the
    // environment on its own thread).
    CCachedDownload(std::u16string_view address, const CHttpLimits& limits,
                    const std::filesystem::path& cache_folder);
    ~CCachedDownload();
    CCachedDownload(const CCachedDownload&) = delete;
    CCachedDownload& operator=(const CCachedDownload&) = delete;

    // False when the download failed before any transfer: the address cannot be split, or the
    // cache folder, the temporary file or the transfer handle cannot be made.
    bool IsReady() const { return ready_; }
    CURL* Handle() const { return curl_.Get(); }
    // "scheme://host:port" of the address: the web server the transfer goes to.
    const std::string& Origin() const { return origin_; }

    // After the transfer ended with code: the cached file's path; the empty text when the
    // transfer failed or the server answered anything but 200 (or 304 for a copy already cached).
    std::u16string Finish(CURLcode code);

    // True when a transfer that ended with code never reached the server: the name lookup failed,
    // the connection was refused, or the connect time-out passed.
    bool NeverConnected(CURLcode code) const;

  private:
    class TemporaryFile;

    CCurlHandle curl_;
    std::unique_ptr<TemporaryFile> file_;
    std::filesystem::path final_path_;
    std::optional<std::int64_t> cached_time_;
    std::string url_;
    std::string origin_;
    bool ready_ = false;
};
