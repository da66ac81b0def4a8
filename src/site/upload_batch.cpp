/*
 * Sends a list of pictures from one background thread that starts in the constructor and is joined
 * in the destructor. The loop prepares, uploads and reports one item at a time, reusing a single
 * curl handle. A failure that concerns the server rather than the picture is remembered and handed
 * to the remaining items without trying them. The atomic cancel flag is what other threads use to
 * stop the loop, the preparer, the upload and the wait for a host key answer.
 */
#include "site/upload_batch.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "site/curl_handle.h"
#include "site/ssh_host_config.h"

namespace {

// Cancel only sets a flag and wakes nobody, so this is about how long it can go unnoticed while an
// answer is awaited.
constexpr auto kAnswerPoll = std::chrono::milliseconds(100);

// Failures that every further picture would meet too.
bool EndsTheBatch(UploadFailure failure) {
    switch (failure) {
        case UploadFailure::kUnreachable:
        case UploadFailure::kLoginRefused:
        case UploadFailure::kHostKeyUnknown:
        case UploadFailure::kHostKeyChanged:
        case UploadFailure::kCertificate:
            return true;
        default:
            return false;
    }
}

// The operator's answer about a host key, given from another thread.
struct PendingAnswer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<bool> answer;
};

}  // namespace

CUploadBatch::CUploadBatch(CUploadPlace place, std::vector<Item> items, Listener listener,
                           Preparer preparer, const CHttpLimits& limits)
    : place_(std::move(place)),
      items_(std::move(items)),
      listener_(std::move(listener)),
      preparer_(std::move(preparer)),
      limits_(limits) {
    // Started in the body, not in the initializer list, so that every member Run reads is already
    // built.
    thread_ = std::thread([this] { Run(); });
}

CUploadBatch::~CUploadBatch() {
    // The thread uses the members through this, so it must have ended before they go. The batch
    // must not be destroyed from inside a listener call: that would make the thread join itself.
    Cancel();
    thread_.join();
}

void CUploadBatch::Cancel() {
    cancelled_ = true;
}

CSshLogin CUploadBatch::SshLogin() {
    CSshLogin login;
    login.host = place_.Host();
    // These values stand only when ssh cannot be run. Otherwise the configuration replaces them,
    // and may turn an alias into the real host name and port.
    login.port = place_.Port() != 0 ? place_.Port() : 22;
    if (const std::optional<CSshHostConfig> config =
            CSshHostConfig::Read(place_.Host(), place_.Port())) {
        login.host = config->host_name;
        login.port = config->port;
        login.user = config->user;
        if (!config->identity_files.empty()) {
            login.key_file = config->identity_files.front();
        }
        login.known_hosts_file = config->known_hosts_files.front();
    }
    if (login.known_hosts_file.empty()) {
        const char* home = std::getenv("HOME");
        login.known_hosts_file = std::string(home != nullptr ? home : ".") + "/.ssh/known_hosts";
    }
    if (login.user.empty()) {
        const char* user = std::getenv("USER");
        login.user = user != nullptr ? user : "";
    }
    return login;
}

bool CUploadBatch::AskHostKey(const CSshLogin& login, const std::string& key_type,
                              const std::string& key) {
    if (!listener_.ask_host_key || cancelled_) {
        return false;
    }
    const std::string fingerprint = SshKeyFingerprint(key_type, key).value_or(key_type);
    // Shared with the answer callback, which may outlive this call when Cancel ends the wait
    // first; a late answer then still has an object to write to.
    auto pending = std::make_shared<PendingAnswer>();
    listener_.ask_host_key(login.host, login.port, fingerprint, [pending](bool accept) {
        {
            std::lock_guard lock(pending->mutex);
            // The first answer counts; later ones change nothing.
            if (!pending->answer) {
                pending->answer = accept;
            }
        }
        pending->given.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    // The answer is checked under the lock before each wait, so one given before the wait began,
    // even from within ask_host_key itself, is not missed.
    while (!pending->answer) {
        if (cancelled_) {
            return false;
        }
        pending->given.wait_for(lock, kAnswerPoll);
    }
    return *pending->answer;
}

void CUploadBatch::Send(const Item& item, CURL* handle, const CSshLogin* ssh, Result& result) {
    // Without a preparer the local file itself goes up.
    Prepared prepared{item.local_file, {}, false};
    if (preparer_) {
        prepared = preparer_(item.local_file, cancelled_);
        result.changes = prepared.changes;
    }
    // Checked again because preparing can take long and may have been cut short; cancelling
    // outranks a failed preparation.
    if (cancelled_) {
        result.upload.outcome = UploadOutcome::kStopped;
    } else if (prepared.failed) {
        result.upload.failure = UploadFailure::kNotPrepared;
    } else {
        CPictureUpload upload(place_, ssh, prepared.file, item.encoded_path, item.overwrite,
                              limits_);
        result.upload = upload.Run(handle, cancelled_);
    }
    // Also reached after a stop or a failure, so a prepared file never stays behind. The
    // comparison protects the operator's own picture from being deleted. The error code keeps a
    // failed removal from throwing, which would end the program on this thread.
    if (!prepared.file.empty() && prepared.file != item.local_file) {
        std::error_code error;
        std::filesystem::remove(prepared.file, error);
    }
}

void CUploadBatch::Run() {
    CCurlHandle handle;
    std::optional<CSshLogin> ssh;
    if (place_.Kind() == CUploadPlace::Protocol::kSftp) {
        ssh = SshLogin();
        // The callback holds a pointer into ssh, so ssh must not be reassigned or reset while
        // uploads run.
        ssh->accept_unknown_key = [this, login = &*ssh](const std::string& key_type,
                                                        const std::string& key) {
            return AskHostKey(*login, key_type, key);
        };
    }
    std::optional<CPictureUpload::Result> ending;
    for (std::size_t index = 0; index < items_.size() && !cancelled_; ++index) {
        Result result{index, {}, {}};
        // If item 2 of 5 meets a refused login, items 3 to 5 get the same result here, without a
        // connection, and each is still reported.
        if (ending) {
            result.upload = *ending;
        } else if (!handle) {
            result.upload.failure = UploadFailure::kOther;
        } else {
            // Only an sftp place has SSH settings; the others pass a null pointer.
            Send(items_[index], handle.Get(), ssh ? &*ssh : nullptr, result);
            if (result.upload.outcome == UploadOutcome::kFailed &&
                EndsTheBatch(result.upload.failure)) {
                ending = result.upload;
            }
        }
        if (listener_.finished) {
            listener_.finished(result);
        }
    }
    if (!cancelled_ && listener_.all_finished) {
        listener_.all_finished();
    }
}
