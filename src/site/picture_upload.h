#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "site/http_limits.h"
#include "site/upload_place.h"

// Why a picture did not reach the site. A new cause goes at the end: the album editor takes the
// text of each from strings 4110 on, in this order (up to kWriteFailed; kNotPrepared's is 5305).
enum class UploadFailure {
    kNone,
    kLocalUnreadable,  // the local file cannot be read
    kBadName,          // the name holds characters the server's commands cannot carry
    kUnreachable,      // no connection to the server (name, refusal, time-out)
    kLoginRefused,     // the account, password or key was refused
    kHostKeyUnknown,   // the SSH host key is not known and the operator did not accept it
    kHostKeyChanged,   // the SSH host key differs from the known one
    kCertificate,      // the TLS certificate or TLS itself was refused
    kNoFolder,         // the folder does not exist and cannot be made, or may not be written
    kDiskFull,         // the server has no room left
    kConnectionLost,   // the connection broke during the transfer
    kRenameRefused,    // the complete file could not take its final name
    kOther,            // any other failure of the transfer
    kOutsideRoot,      // a folder or the name would lead out of the upload root
    kWriteFailed,      // the server took the data but could not write the file
    kNotPrepared,      // the picture was to be turned or scaled, or its private metadata removed,
                       // and could not be (it does not decode, or the copy could not be written)
};

// What became of one picture.
enum class UploadOutcome {
    kUploaded,         // written under its name
    kSame,             // the site already has the same file: nothing written
    kDifferentExists,  // the site has another file of that name: left alone (not overwriting)
    kFailed,
    kStopped,  // stopped by the operator: nothing under its name was changed
};

// The SSH side of an sftp place, set up once for a batch: where to log in, with which keys, and
// how an unknown host key is decided.
struct CSshLogin {
    std::string host;
    int port = 22;
    std::string user;
    std::string key_file;
    std::string known_hosts_file;
    // Asked (on the transfer's thread) about a host key that is not in the known-hosts file; true
    // to accept it, which adds it to the file.
    std::function<bool(const std::string& key_type, const std::string& key)> accept_unknown_key;
};

// One local picture put into its place on the site, on a transfer handle that the caller owns
// and may reuse (its connection stays open for the next picture):
// 1. The file of that name on the site is compared with the local one: the same size and the same
//    bytes mean the same file (skipped); another size or other bytes mean a different one, which
//    is left alone unless overwrite is set. No file there: go on.
// 2. The picture is written under a temporary name in the same folder (folders made as needed),
//    and renamed to its name once complete: the site never serves half a picture, and a stopped
//    or failed transfer leaves nothing under the name. The temporary file is removed after a
//    failure, when the server still lets us.
class CPictureUpload {
  public:
    struct Result {
        UploadOutcome outcome = UploadOutcome::kFailed;
        UploadFailure failure = UploadFailure::kNone;
        // The library's own words about the failure (for a details line); empty otherwise.
        std::string detail;
    };

    // encoded_path: the picture's percent-encoded path below the place's root, beginning with "/".
    CPictureUpload(const CUploadPlace& place, const CSshLogin* ssh,
                   std::filesystem::path local_file, std::string encoded_path, bool overwrite,
                   const CHttpLimits& limits = CHttpLimits::Current());

    // Runs the steps; cancelled stops them at the next chance (outcome kStopped).
    Result Run(CURL* handle, const std::atomic<bool>& cancelled);

    // The temporary name of a file while it is written.
    static std::string TemporaryName(const std::string& name);

  private:
    enum class Presence { kMissing, kSame, kDifferent, kFailed };

    // How the host key was judged on the last connection.
    struct KeyCheck {
        const CSshLogin* login = nullptr;
        UploadFailure verdict = UploadFailure::kNone;
    };

    static int OnHostKey(CURL* handle, const curl_khkey* known, const curl_khkey* found,
                         curl_khmatch match, void* data);
    std::string HostUrl(const std::string& encoded_path) const;
    void Prepare(CURL* handle, const std::string& url, const std::atomic<bool>* cancelled,
                 char* error_buffer) const;
    Presence Compare(CURL* handle, const std::atomic<bool>& cancelled, Result& result) const;
    CURLcode Send(CURL* handle, const std::atomic<bool>& cancelled, char* error_buffer) const;
    // True when the server answered (the file removed, or not there).
    bool RemoveTemporary(CURL* handle) const;
    Result Failed(CURLcode code, CURL* handle, const char* error_buffer) const;

    const CUploadPlace& place_;
    const CSshLogin* ssh_;
    std::filesystem::path local_file_;
    std::string encoded_path_;
    bool overwrite_;
    CHttpLimits limits_;
    std::string folder_path_;     // encoded, with the trailing "/"
    std::string name_;            // decoded
    std::string temporary_path_;  // encoded
    mutable KeyCheck key_check_;
};

// The failure that a transfer's result code (and the server's last reply code) stands for.
UploadFailure UploadFailureOf(CURLcode code, long response_code, bool sftp);
