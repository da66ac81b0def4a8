/*
 * Fetches a web file into a folder under a name derived from its address. The constructor prepares
 * everything and sets ready_ as its last step; the owner then runs the transfer on the handle,
 * during which OnBody fills a temporary file, and passes the result to Finish. Finish keeps the
 * old copy, renames the new one over it or returns empty text. Until that rename the cached file
 * is untouched, so a broken transfer leaves it as it was.
 */
#include "site/cached_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "data/utf.h"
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

// Sixteen hex digits, most significant first, then a dash and the readable tail. The hash covers
// the query that the tail drops, so addresses differing only there still get different names,
// barring a collision. An address ending in a slash has the hash alone.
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

// Empty when the path is absent or not a regular file, which leads to an unconditional request.
// Whole seconds are enough, as HTTP dates carry no fraction.
std::optional<std::int64_t> ModificationTime(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

}  // namespace

// The transfer's temporary file beside the final one: removed again unless it was moved into
// place.
class CCachedDownload::TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& final_path)
        : template_(final_path.string() + ".XXXXXX") {
        // mkstemp writes the name it chose into template_, so the later unlink and rename use the
        // real path. Being in the final file's folder keeps the rename within one file system.
        descriptor_ = mkstemp(template_.data());
    }
    ~TemporaryFile() {
        if (descriptor_ >= 0) {
            close(descriptor_);
            unlink(template_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto* file = static_cast<TemporaryFile*>(context);
        const std::size_t length = size * count;
        std::size_t written = 0;
        while (written < length) {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped.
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
            // Set after the last write, which would otherwise put the current time back. The next
            // download of this address sends this time as its If-Modified-Since. UTIME_OMIT leaves
            // the access time alone.
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
            futimens(descriptor_, times);
        }
        // The data is forced to disk before the rename, lest a crash leave the final name on an
        // incomplete file. Both fsync and close can report a late write error.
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
    // Also marks ownership of the file on disk: at -1 the destructor has nothing to close or
    // remove.
    int descriptor_ = -1;
};

CCachedDownload::CCachedDownload(std::u16string_view address, const CHttpLimits& limits,
                                 const std::filesystem::path& cache_folder) {
    const std::optional<CSiteAddress> parts = CSiteAddress::Split(address);
    if (!parts || !curl_) {
        return;
    }
    url_ = parts->TransferUrl();
    origin_ = ToUtf8(parts->Scheme()) + "://" + ToUtf8(parts->Host()) + ":" +
              std::to_string(parts->Port());
    std::error_code error;
    std::filesystem::create_directories(cache_folder, error);
    if (error) {
        return;
    }
    final_path_ = cache_folder / CacheFileName(url_);
    file_ = std::make_unique<TemporaryFile>(final_path_);
    if (!file_->IsOpen()) {
        return;
    }
    CURL* handle = curl_.Get();
    curl_.ApplyLimits(limits);
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, TemporaryFile::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file_.get());
    curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
    // Kept for Finish, which accepts an unmet condition only if this request set one.
    cached_time_ = ModificationTime(final_path_);
    if (cached_time_) {
        curl_easy_setopt(handle, CURLOPT_TIMECONDITION,
                         static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        curl_easy_setopt(handle, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*cached_time_));
    }
    ready_ = true;
}

CCachedDownload::~CCachedDownload() = default;

std::u16string CCachedDownload::Finish(CURLcode code) {
    if (!ready_ || code != CURLE_OK) {
        return {};
    }
    CURL* handle = curl_.Get();
    long unmet = 0;
    curl_easy_getinfo(handle, CURLINFO_CONDITION_UNMET, &unmet);
    // Must come before the status check, because a 304 is not 200 and yet means success here.
    if (cached_time_ && unmet != 0) {
        return FromNarrow(final_path_.string());  // the cached copy is still current
    }
    if (curl_.ResponseCode() != 200) {
        return {};
    }
    curl_off_t server_time = -1;
    curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &server_time);
    std::optional<std::int64_t> modified;
    // libcurl reports -1 for an unknown time; the file then keeps the time of its writing.
    if (server_time >= 0) {
        modified = static_cast<std::int64_t>(server_time);
    }
    if (!file_->Commit(final_path_, modified)) {
        return {};
    }
    return FromNarrow(final_path_.string());
}

bool CCachedDownload::NeverConnected(CURLcode code) const {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return true;
        case CURLE_OPERATION_TIMEDOUT: {
            // The same code ends a server that stalls after the connection was made.
            curl_off_t connect_time = 0;
            // Zero means that no connection was completed; 35000 microseconds, say, means that the
            // server was reached and stalled later.
            return curl_easy_getinfo(curl_.Get(), CURLINFO_CONNECT_TIME_T, &connect_time) ==
                       CURLE_OK &&
                   connect_time == 0;
        }
        default:
            return false;
    }
}
