/*
 * Runs one blocking picture fetch: CCachedDownload sets up the handle, libcurl performs it, and
 * Finish turns the result code into the returned path.
 */
#include "site/download_cache.h"

#include <cstdlib>

#include "site/cached_download.h"
#include "site/http_limits.h"

std::filesystem::path DownloadCacheDirectory() {
    // Only an absolute value counts: "cache" or an empty variable falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "venlora";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".cache" / "venlora";
}

std::u16string DownloadToCache(std::u16string_view address) {
    CCachedDownload download(address, CHttpLimits::Current(), DownloadCacheDirectory());
    if (!download.IsReady()) {
        return {};
    }
    return download.Finish(curl_easy_perform(download.Handle()));
}
