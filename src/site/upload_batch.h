#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "site/http_limits.h"
#include "site/picture_changes.h"
#include "site/picture_upload.h"
#include "site/upload_place.h"

// Puts many local pictures onto the site (each as CPictureUpload does) one after another on a
// thread of its own, over one connection, so that nobody waits for them. Once the server cannot
// be reached or refuses the login (account, host key, certificate), the pictures not tried yet
// fail with the same cause at once instead of each trying again.
//
// For an sftp place the SSH settings come from the operator's OpenSSH configuration (`ssh -G`):
// host alias, port, user, key file and known-hosts file. A host key that is not known is put to
// the operator through the listener; the batch waits for the answer (or Cancel).
//
// A preparer, when given, makes the file that goes up in place of each local one (turned upright,
// scaled down, private metadata removed) on the batch's thread, just before its upload; a file it
// made is removed once sent. The local files themselves are never changed.
//
// Each picture's result is handed to the listener once, on the batch's thread, in list order.
// Cancel stops the picture being sent (nothing is left under its name) and the rest are not
// reported. The destructor cancels and waits for the thread: no listener call happens after it.
class CUploadBatch {
  public:
    struct Item {
        std::filesystem::path local_file;
        // The picture's percent-encoded path below the place's root, beginning with "/".
        std::string encoded_path;
        // Replace a different file of that name on the site.
        bool overwrite = false;
    };
    struct Result {
        std::size_t index = 0;
        CPictureUpload::Result upload;
        // What the preparer did to the picture that went up (or would have).
        CPictureChanges changes;
    };
    // The file to send in place of a local one.
    struct Prepared {
        // The local file itself when nothing was to be done, else a file the preparer made.
        std::filesystem::path file;
        CPictureChanges changes;
        // Something was to be done and could not be: nothing is sent (kNotPrepared).
        bool failed = false;
    };
    using Preparer = std::function<Prepared(const std::filesystem::path& local_file,
                                            const std::atomic<bool>& cancelled)>;
    struct Listener {
        std::function<void(const Result&)> finished;
        // After the last picture (not after Cancel).
        std::function<void()> all_finished;
        // An unknown SSH host key: the host, its port and the key's fingerprint; answer (callable
        // from any thread, once) accepts it with true.
        std::function<void(const std::string& host, int port, const std::string& fingerprint,
                           std::function<void(bool)> answer)>
            ask_host_key;
    };

    // Starts at once.
    CUploadBatch(CUploadPlace place, std::vector<Item> items, Listener listener,
                 Preparer preparer = {}, const CHttpLimits& limits = CHttpLimits::Current());
    ~CUploadBatch();
    CUploadBatch(const CUploadBatch&) = delete;
    CUploadBatch& operator=(const CUploadBatch&) = delete;

    // Asks the thread to stop; returns at once. May be called from any thread.
    void Cancel();

  private:
    void Run();
    CSshLogin SshLogin();
    bool AskHostKey(const CSshLogin& login, const std::string& key_type, const std::string& key);
    // Prepares and sends one picture.
    void Send(const Item& item, CURL* handle, const CSshLogin* ssh, Result& result);

    CUploadPlace place_;
    std::vector<Item> items_;
    Listener listener_;
    Preparer preparer_;
    CHttpLimits limits_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};
