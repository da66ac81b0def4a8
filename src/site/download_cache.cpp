#include "site/download_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "data/utf.h"
#include "site/curl_handle.h"
#include "site/http_limits.h"
#include "site/site_address.h"

namespace {

// Keeps the end of the address's path readable in the file name (and with it the picture's
// extension); only characters that are safe in any file name survive.
std::string ReadableTail(const std::string& url) {
    constexpr std::size_t kMaxTail = 60;
    std::string path = url.substr(0, url.find('?'));
    const std::size_t slash = path.rfind('/');
    std::string tail = slash == std::string::npos ? path : path.substr(slash + 1);
    if (tail.size() > kMaxTail) {
        tail.erase(0, tail.size() - kMaxTail);
    }
    for (char& c : tail) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!safe) {
            c = '_';
        }
    }
    while (!tail.empty() && tail.front() == '.') {
        tail.erase(0, 1);
    }
    return tail;
}

// 64-bit FNV-1a of the whole address.
std::uint64_t AddressHash(const std::string& url) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : url) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string CacheFileName(const std::string& url) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    const std::uint64_t hash = AddressHash(url);
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(kHex[(hash >> shift) & 0x0F]);
    }
    const std::string tail = ReadableTail(url);
    if (!tail.empty()) {
        name += "-" + tail;
    }
    return name;
}

std::optional<std::int64_t> ModificationTime(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

// The transfer's temporary file: removed again unless it was moved into place.
class TemporaryDownload {
  public:
    explicit TemporaryDownload(const std::filesystem::path& final_path)
        : template_(final_path.string() + ".XXXXXX") {
        descriptor_ = mkstemp(template_.data());
    }
    ~TemporaryDownload() {
        if (descriptor_ >= 0) {
            close(descriptor_);
            unlink(template_.c_str());
        }
    }
    TemporaryDownload(const TemporaryDownload&) = delete;
    TemporaryDownload& operator=(const TemporaryDownload&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto* file = static_cast<TemporaryDownload*>(context);
        const std::size_t length = size * count;
        std::size_t written = 0;
        while (written < length) {
            const ssize_t now = write(file->descriptor_, data + written, length - written);
            if (now <= 0) {
                return 0;  // tells the library to stop with a write error
            }
            written += static_cast<std::size_t>(now);
        }
        return length;
    }

    // Flushes the file, dates it with the server's modification time when known, and renames it
    // over the final path.
    bool Commit(const std::filesystem::path& final_path, std::optional<std::int64_t> modified) {
        if (modified) {
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
            futimens(descriptor_, times);
        }
        const bool flushed = fsync(descriptor_) == 0;
        if (close(descriptor_) != 0 || !flushed) {
            descriptor_ = -1;
            unlink(template_.c_str());
            return false;
        }
        descriptor_ = -1;
        if (rename(template_.c_str(), final_path.c_str()) != 0) {
            unlink(template_.c_str());
            return false;
        }
        return true;
    }

  private:
    std::string template_;
    int descriptor_ = -1;
};

}  // namespace

std::filesystem::path DownloadCacheDirectory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "venlora";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".cache" / "venlora";
}

std::u16string DownloadToCache(std::u16string_view address) {
    const std::optional<CSiteAddress> parts = CSiteAddress::Split(address);
    if (!parts) {
        return {};
    }
    const std::string url = parts->TransferUrl();
    const std::filesystem::path folder = DownloadCacheDirectory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return {};
    }
    const std::filesystem::path final_path = folder / CacheFileName(url);
    TemporaryDownload download(final_path);
    CCurlHandle curl;
    if (!download.IsOpen() || !curl) {
        return {};
    }
    CURL* handle = curl.Get();
    curl.ApplyLimits(CHttpLimits::Current());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, TemporaryDownload::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
    const std::optional<std::int64_t> cached_time = ModificationTime(final_path);
    if (cached_time) {
        curl_easy_setopt(handle, CURLOPT_TIMECONDITION,
                         static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        curl_easy_setopt(handle, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*cached_time));
    }
    if (curl.Perform() != CURLE_OK) {
        return {};
    }
    long unmet = 0;
    curl_easy_getinfo(handle, CURLINFO_CONDITION_UNMET, &unmet);
    if (cached_time && unmet != 0) {
        return FromNarrow(final_path.string());  // the cached copy is still current
    }
    if (curl.ResponseCode() != 200) {
        return {};
    }
    curl_off_t server_time = -1;
    curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &server_time);
    std::optional<std::int64_t> modified;
    if (server_time >= 0) {
        modified = static_cast<std::int64_t>(server_time);
    }
    if (!download.Commit(final_path, modified)) {
        return {};
    }
    return FromNarrow(final_path.string());
}
