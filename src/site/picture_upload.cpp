#include "site/picture_upload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "site/site_path_segment.h"
#include "site/ssh_host_config.h"

namespace {

// Limit for the whole clean-up request, connecting included. That request gets no cancel flag, so
// this bounds how long a stopped upload can still take.
constexpr long kCleanupTimeoutMs = 5000;

// Commands to the server, freed when the object goes away.
class CommandList {
  public:
    CommandList() = default;
    ~CommandList() { curl_slist_free_all(list_); }
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    void Add(const std::string& command) {
        // A failed append returns null and leaves the old list intact, so the old pointer is kept
        // and still freed. The text is copied, which lets callers pass temporary strings.
        if (curl_slist* longer = curl_slist_append(list_, command.c_str())) {
            list_ = longer;
        }
    }
    curl_slist* Get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

// unique_ptr calls this for non-null pointers only, so a failed fopen is never passed to fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A path in an sftp command: quoted, with its quotes and backslashes escaped.
std::string SftpArgument(const std::string& path) {
    // For example, the path /a/my "b".jpg becomes "/a/my \"b\".jpg", which libcurl reads as one
    // argument despite the space.
    std::string quoted = "\"";
    for (const char letter : path) {
        if (letter == '"' || letter == '\\') {
            quoted += '\\';
        }
        quoted += letter;
    }
    return quoted + "\"";
}

// Claims to have taken everything, because libcurl treats a smaller count as a write error.
// Without a write function libcurl would print the data to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which Run
// reports as kStopped. The flag is null for the clean-up request, which therefore runs on after a
// stop.
int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancelled = static_cast<const std::atomic<bool>*>(data);
    return cancelled != nullptr && cancelled->load() ? 1 : 0;
}

std::size_t ReadFromFile(char* buffer, std::size_t size, std::size_t count, void* data) {
    auto* file = static_cast<std::FILE*>(data);
    const std::size_t got = std::fread(buffer, size, count, file);
    // A short count alone may just be the end of the file; ferror tells a real read error apart
    // from it.
    if (got < count && std::ferror(file)) {
        return CURL_READFUNC_ABORT;
    }
    return got;
}

// Compares what the server sends with the local file, byte for byte.
struct Comparison {
    // Not owned: Compare keeps the file open during the transfer. Its read position moves along
    // with the server's stream, so the chunks need no offset.
    std::FILE* local = nullptr;
    bool differs = false;
    std::vector<char> buffer;
};

// Reads as many local bytes as the chunk holds and compares them. A server file longer than the
// local one shows up here as a short read. Returning 0 for a non-empty chunk makes libcurl stop
// the download at the first difference, so the rest is not fetched.
std::size_t CompareWithFile(char* data, std::size_t size, std::size_t count, void* state) {
    auto* comparison = static_cast<Comparison*>(state);
    const std::size_t length = size * count;
    comparison->buffer.resize(length);
    if (std::fread(comparison->buffer.data(), 1, length, comparison->local) != length ||
        std::memcmp(comparison->buffer.data(), data, length) != 0) {
        comparison->differs = true;
        return 0;
    }
    return length;
}

// The key type as written in a known-hosts line. Null means there is no name to write, and
// OnHostKey then rejects the key without asking.
const char* KeyTypeName(curl_khtype type) {
    switch (type) {
        case CURLKHTYPE_RSA:
            return "ssh-rsa";
        case CURLKHTYPE_DSS:
            return "ssh-dss";
        case CURLKHTYPE_ECDSA:
            return "ecdsa-sha2-nistp256";
        case CURLKHTYPE_ED25519:
            return "ssh-ed25519";
        default:
            return nullptr;
    }
}

}  // namespace

// Called by libcurl while an SSH connection is set up, with the result of the known-hosts lookup.
// It leaves its reason in the KeyCheck, because libcurl's result code alone cannot tell an unknown
// key from a changed one.
int CPictureUpload::OnHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                              void* data) {
    auto* check = static_cast<KeyCheck*>(data);
    switch (match) {
        case CURLKHMATCH_OK:
            return CURLKHSTAT_FINE;
        case CURLKHMATCH_MISMATCH:
            check->verdict = UploadFailure::kHostKeyChanged;
            return CURLKHSTAT_REJECT;
        default:
            break;
    }
    const char* type = KeyTypeName(found->keytype);
    // Set before the checks below so that each rejection carries it; it is cleared only once the
    // key has been accepted.
    check->verdict = UploadFailure::kHostKeyUnknown;
    if (type == nullptr || found->len == 0 || !check->login->accept_unknown_key) {
        return CURLKHSTAT_REJECT;
    }
    // The key is raw bytes that may contain zeros, so the length must be passed. A length of 0
    // would mean base64 text instead, and that case was rejected above.
    const std::string key(found->key, found->len);
    if (!check->login->accept_unknown_key(type, key)) {
        return CURLKHSTAT_REJECT;
    }
    // Written by us as one appended line: the library would rewrite the operator's whole file.
    AddKnownHost(check->login->known_hosts_file, check->login->host, check->login->port, type, key);
    check->verdict = UploadFailure::kNone;
    return CURLKHSTAT_FINE;
}

namespace {

// What an FTP server's reply to a file it did not store says. 421 closes the control connection
// and 425 and 426 tell of a broken data connection: those are lost connections, not the
// server's own refusal.
std::optional<UploadFailure> FtpRefusalOf(long response_code) {
    if (response_code == 452 || response_code == 552) {
        return UploadFailure::kDiskFull;
    }
    if (response_code >= 400 && response_code < 600 && response_code != 421 &&
        response_code != 425 && response_code != 426) {
        return UploadFailure::kWriteFailed;
    }
    return std::nullopt;
}

}  // namespace

UploadFailure UploadFailureOf(CURLcode code, long response_code, bool sftp) {
    switch (code) {
        case CURLE_OK:
            return UploadFailure::kNone;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return UploadFailure::kUnreachable;
        case CURLE_LOGIN_DENIED:
            return UploadFailure::kLoginRefused;
        case CURLE_PEER_FAILED_VERIFICATION:
            return sftp ? UploadFailure::kHostKeyChanged : UploadFailure::kCertificate;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return UploadFailure::kCertificate;
        case CURLE_REMOTE_DISK_FULL:
            return UploadFailure::kDiskFull;
        case CURLE_UPLOAD_FAILED:
            // FTP, the upload refused before its data: 452 and 552 say there is no room, 451 that
            // the server could not begin the file; 550 and 553 that the name may not be written.
            if (response_code == 452 || response_code == 552) {
                return UploadFailure::kDiskFull;
            }
            return response_code == 451 ? UploadFailure::kWriteFailed : UploadFailure::kNoFolder;
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return UploadFailure::kNoFolder;
        case CURLE_QUOTE_ERROR:
            return UploadFailure::kRenameRefused;
        case CURLE_READ_ERROR:
            return UploadFailure::kLocalUnreadable;
        case CURLE_PARTIAL_FILE:
            // FTP: after the data, the server's final reply was not "complete" (451 "Failure
            // writing to local file", 452 "No space left on device"). The link is fine: only a
            // reply that tells of a broken connection, or none at all, is a lost connection.
            if (!sftp) {
                if (const std::optional<UploadFailure> refusal = FtpRefusalOf(response_code)) {
                    return *refusal;
                }
            }
            return UploadFailure::kConnectionLost;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSH:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_WEIRD_SERVER_REPLY:
            return UploadFailure::kConnectionLost;
        default:
            return UploadFailure::kOther;
    }
}

// The place is held by reference and the login by pointer, so both must outlive this object. The
// other arguments are kept as copies.
CPictureUpload::CPictureUpload(const CUploadPlace& place, const CSshLogin* ssh,
                               std::filesystem::path local_file, std::string encoded_path,
                               bool overwrite, const CHttpLimits& limits)
    : place_(place),
      ssh_(ssh),
      local_file_(std::move(local_file)),
      encoded_path_(std::move(encoded_path)),
      overwrite_(overwrite),
      limits_(limits) {
    // "/a/b%20c.jpg" gives the folder "/a/", the name "b c.jpg" and the temporary path
    // "/a/.venlora-upload-b%20c.jpg". URLs need the encoded forms, while FTP commands carry the
    // decoded name.
    const std::size_t slash = encoded_path_.rfind('/');
    folder_path_ = encoded_path_.substr(0, slash + 1);
    const std::string encoded_name = encoded_path_.substr(slash + 1);
    name_ = DecodeUrlPath(encoded_name);
    temporary_path_ = folder_path_ + TemporaryName(encoded_name);
}

// The prefix has no character that needs encoding, so it can go before an encoded or a decoded
// name alike. Send relies on this: it uploads to the encoded form and renames from the decoded
// one.
std::string CPictureUpload::TemporaryName(const std::string& name) {
    return ".venlora-upload-" + name;
}

// Sets what all requests share; the caller adds its own options afterwards, since the reset would
// drop any set before. The handle keeps the pointers to error_buffer and cancelled, so both must
// stay alive until the transfer has ended.
void CPictureUpload::Prepare(CURL* handle, const std::string& url,
                             const std::atomic<bool>* cancelled, char* error_buffer) const {
    // Clears the options but keeps open connections, so the next request can use the same login.
    curl_easy_reset(handle);
    error_buffer[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "sftp,ftp");
    // Keeps libcurl from using signals for its time-outs, which would not work reliably with
    // transfers on several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits_.low_speed_bytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits_.low_speed_seconds);
    // What the server says about a file (FTP's size and date lines) is not wanted anywhere.
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
    // Progress reporting is off by default, and OnProgress would then never be called to notice a
    // stop.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, cancelled);
    if (place_.Kind() == CUploadPlace::Protocol::kSftp && ssh_ != nullptr) {
        // An account named in the place wins over the user from the SSH login.
        const std::string& user = place_.Account().empty() ? ssh_->user : place_.Account();
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
        if (!place_.Password().empty()) {
            curl_easy_setopt(handle, CURLOPT_PASSWORD, place_.Password().c_str());
            curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES,
                             static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        } else {
            curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES,
                             static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
            if (!ssh_->key_file.empty()) {
                curl_easy_setopt(handle, CURLOPT_SSH_PRIVATE_KEYFILE, ssh_->key_file.c_str());
                // The public half is computed from the private key.
                curl_easy_setopt(handle, CURLOPT_SSH_PUBLIC_KEYFILE, "");
            }
        }
        curl_easy_setopt(handle, CURLOPT_SSH_KNOWNHOSTS, ssh_->known_hosts_file.c_str());
        curl_easy_setopt(handle, CURLOPT_SSH_KEYFUNCTION, OnHostKey);
        // The callback writes its verdict here even though this method is const, hence the mutable
        // field. On a reused connection it is not called, and the verdict stays as Run set it.
        curl_easy_setopt(handle, CURLOPT_SSH_KEYDATA, &key_check_);
    } else {
        if (!place_.Account().empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, place_.Account().c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, place_.Password().c_str());
        }
        if (place_.Kind() == CUploadPlace::Protocol::kFtps) {
            // TLS is negotiated on an ordinary ftp connection, as only the sftp and ftp schemes
            // are allowed above. With CURLUSESSL_ALL the request fails rather than going on
            // unencrypted if the server offers no TLS.
            curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            if (!place_.TlsCaFile().empty()) {
                curl_easy_setopt(handle, CURLOPT_CAINFO, place_.TlsCaFile().c_str());
            }
        }
    }
}

// With an SSH login, host and port come from it and not from the place. OnHostKey stores an
// accepted key under the same pair, so the next connection finds it.
std::string CPictureUpload::HostUrl(const std::string& encoded_path) const {
    if (place_.Kind() == CUploadPlace::Protocol::kSftp && ssh_ != nullptr) {
        return place_.Url(encoded_path, ssh_->host, ssh_->port);
    }
    return place_.Url(encoded_path);
}

// Must run before the handle is used again, because the response code belongs to the last
// transfer.
CPictureUpload::Result CPictureUpload::Failed(CURLcode code, CURL* handle,
                                              const char* error_buffer) const {
    long response = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
    Result result;
    result.outcome = UploadOutcome::kFailed;
    const bool sftp = place_.Kind() == CUploadPlace::Protocol::kSftp;
    result.failure = sftp && key_check_.verdict != UploadFailure::kNone
                         ? key_check_.verdict
                         : UploadFailureOf(code, response, sftp);
    result.detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return result;
}

// Works in two requests: the size first, then the content only if the size does not settle it. The
// result is filled in only when kFailed is returned.
CPictureUpload::Presence CPictureUpload::Compare(CURL* handle, const std::atomic<bool>& cancelled,
                                                 Result& result) const {
    char error_buffer[CURL_ERROR_SIZE];
    Prepare(handle, HostUrl(encoded_path_), &cancelled, error_buffer);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    CURLcode code = curl_easy_perform(handle);
    // No such file, or (FTP) no such folder to change into: nothing of that name yet.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_REMOTE_ACCESS_DENIED) {
        return Presence::kMissing;
    }
    if (code != CURLE_OK) {
        result = Failed(code, handle, error_buffer);
        return Presence::kFailed;
    }
    curl_off_t remote_size = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &remote_size);
    std::error_code error;
    const auto local_size = static_cast<curl_off_t>(std::filesystem::file_size(local_file_, error));
    // A size of -1 means the server did not tell it, and the bytes must decide. With 1000 bytes
    // there and 1200 here, the files differ and nothing is downloaded.
    if (remote_size >= 0 && remote_size != local_size) {
        return Presence::kDifferent;
    }
    FileHandle local(std::fopen(local_file_.c_str(), "rb"));
    if (!local) {
        result = Result{UploadOutcome::kFailed, UploadFailure::kLocalUnreadable, {}};
        return Presence::kFailed;
    }
    Comparison comparison{local.get(), false, {}};
    // Preparing again also removes the NOBODY option, which would otherwise suppress the content.
    Prepare(handle, HostUrl(encoded_path_), &cancelled, error_buffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CompareWithFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &comparison);
    code = curl_easy_perform(handle);
    // Checked before the code, since stopping at a difference makes libcurl report a write error
    // that is no failure here. Once the transfer succeeds, the server's bytes match the start of
    // the local file, and one more read shows whether that file ends there too.
    if (comparison.differs) {
        return Presence::kDifferent;
    }
    if (code != CURLE_OK) {
        result = Failed(code, handle, error_buffer);
        return Presence::kFailed;
    }
    // The server's file may be shorter than the local one.
    return std::fgetc(local.get()) == EOF ? Presence::kSame : Presence::kDifferent;
}

// Uploads and renames in a single request. The file and the command list are not copied by
// libcurl, so both live until curl_easy_perform returns.
CURLcode CPictureUpload::Send(CURL* handle, const std::atomic<bool>& cancelled,
                              char* error_buffer) const {
    FileHandle local(std::fopen(local_file_.c_str(), "rb"));
    if (!local) {
        return CURLE_READ_ERROR;
    }
    std::error_code error;
    const auto size = static_cast<curl_off_t>(std::filesystem::file_size(local_file_, error));
    Prepare(handle, HostUrl(temporary_path_), &cancelled, error_buffer);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(handle, CURLOPT_READDATA, local.get());
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, size);
    // On FTP, RETRY enters the folder again even if creating it failed, which helps when another
    // connection has just made it.
    curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    // Lets accounts other than the owner read the file and enter new folders. libcurl applies
    // these modes for SFTP, not for FTP.
    curl_easy_setopt(handle, CURLOPT_NEW_FILE_PERMS, 0644L);
    curl_easy_setopt(handle, CURLOPT_NEW_DIRECTORY_PERMS, 0755L);
    // The complete file takes its name; a "*" command may fail (there was no file to replace).
    CommandList rename;
    if (place_.Kind() == CUploadPlace::Protocol::kSftp) {
        const std::string final_path = place_.ServerPath(encoded_path_);
        if (overwrite_) {
            // Removed before the rename because many SFTP servers refuse to rename onto an
            // existing name.
            rename.Add("*rm " + SftpArgument(final_path));
        }
        rename.Add("rename " + SftpArgument(place_.ServerPath(temporary_path_)) + " " +
                   SftpArgument(final_path));
    } else {
        // After the upload the connection is in the file's folder.
        if (overwrite_) {
            rename.Add("*DELE " + name_);
        }
        // FTP renames with a pair of commands that must follow each other directly, so nothing may
        // be added between them.
        rename.Add("RNFR " + TemporaryName(name_));
        rename.Add("RNTO " + name_);
    }
    // These commands are sent only if the transfer succeeded, so an incomplete file does not get
    // the final name.
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, rename.Get());
    return curl_easy_perform(handle);
}

bool CPictureUpload::RemoveTemporary(CURL* handle) const {
    char error_buffer[CURL_ERROR_SIZE];
    Prepare(handle, HostUrl(temporary_path_), nullptr, error_buffer);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kCleanupTimeoutMs);
    // A connection of its own: the one of the transfer may still carry that transfer's replies,
    // and the FTP path below is taken from the login folder, where a new connection starts.
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    CommandList remove;
    const std::string path = place_.ServerPath(temporary_path_);
    remove.Add(place_.Kind() == CUploadPlace::Protocol::kSftp ? "*rm " + SftpArgument(path)
                                                              : "*DELE " + path);
    curl_easy_setopt(handle, CURLOPT_QUOTE, remove.Get());
    // Whatever became of the file, the server answered on a new connection.
    switch (curl_easy_perform(handle)) {
        case CURLE_OK:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_QUOTE_ERROR:
            return true;
        default:
            return false;
    }
}

CPictureUpload::Result CPictureUpload::Run(CURL* handle, const std::atomic<bool>& cancelled) {
    key_check_ = KeyCheck{ssh_, UploadFailure::kNone};
    // A line break would end an FTP command early and start another.
    if (name_.empty() || name_.find_first_of("\r\n") != std::string::npos ||
        encoded_path_.find("%0A") != std::string::npos ||
        encoded_path_.find("%0D") != std::string::npos) {
        return Result{UploadOutcome::kFailed, UploadFailure::kBadName, {}};
    }
    // Refused before anything is sent: the transfer would resolve such a segment on the server,
    // making folders and writing the file outside the root, while the rename and the removal
    // of the temporary file name the path as it stands.
    if (!StaysBelowUploadRoot(encoded_path_)) {
        return Result{UploadOutcome::kFailed, UploadFailure::kOutsideRoot, {}};
    }
    {
        FileHandle local(std::fopen(local_file_.c_str(), "rb"));
        if (!local) {
            return Result{UploadOutcome::kFailed, UploadFailure::kLocalUnreadable,
                          std::strerror(errno)};
        }
    }
    Result result;
    switch (Compare(handle, cancelled, result)) {
        case Presence::kFailed:
            return cancelled ? Result{UploadOutcome::kStopped, UploadFailure::kNone, {}} : result;
        case Presence::kSame:
            return Result{UploadOutcome::kSame, UploadFailure::kNone, {}};
        case Presence::kDifferent:
            if (!overwrite_) {
                return Result{UploadOutcome::kDifferentExists, UploadFailure::kNone, {}};
            }
            break;
        case Presence::kMissing:
            break;
    }
    if (cancelled) {
        return Result{UploadOutcome::kStopped, UploadFailure::kNone, {}};
    }
    char error_buffer[CURL_ERROR_SIZE];
    const CURLcode code = Send(handle, cancelled, error_buffer);
    if (code == CURLE_OK) {
        return Result{UploadOutcome::kUploaded, UploadFailure::kNone, {}};
    }
    result = code == CURLE_ABORTED_BY_CALLBACK
                 ? Result{UploadOutcome::kStopped, UploadFailure::kNone, {}}
                 : Failed(code, handle, error_buffer);
    // Nothing is left behind where the server still lets us in.
    if (result.failure != UploadFailure::kLoginRefused &&
        result.failure != UploadFailure::kUnreachable &&
        result.failure != UploadFailure::kHostKeyChanged &&
        result.failure != UploadFailure::kHostKeyUnknown &&
        result.failure != UploadFailure::kCertificate) {
        const bool answered = RemoveTemporary(handle);
        // An sftp write that the server refused (OpenSSH's sftp-server tells a full disk only as
        // "Failure") ends the transfer with the same code as a broken link, and the library
        // gives no more. The link had just carried the comparison; a server that answers at once
        // on a new one was not lost: it could not write the file.
        if (place_.Kind() == CUploadPlace::Protocol::kSftp && code == CURLE_SSH &&
            result.failure == UploadFailure::kConnectionLost && answered) {
            result.failure = UploadFailure::kWriteFailed;
        }
    }
    return result;
}
