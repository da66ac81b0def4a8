#pragma once

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "site/http_limits.h"

// Fetches many pictures into the download cache at once (each as DownloadToCache does, cached
// copies included) on threads of its own, so that nobody waits for them: one runs the transfers
// (libcurl's multi interface), and kFinishers move complete pictures into the cache (writing a
// file safely to disk takes time that must not hold up the transfers). At most kPerServer
// transfers go to one web server at a time. Once a server could not be connected (name lookup,
// refusal, connect time-out), its pictures that have not connected yet fail at once instead of
// each waiting out the connect time-out again.
//
// Each picture's result is handed to the listener at most once, on one of the batch's threads, in
// about the order the transfers end; without Cancel every picture is reported. Cancel stops the
// transfers still running and their pictures are not reported (a result being handed over at that
// moment may still arrive). The destructor cancels and waits for the threads: no listener call
// happens after it.
class CDownloadBatch {
  public:
    static constexpr int kPerServer = 8;
    static constexpr int kFinishers = 2;

    struct Result {
        // The picture's place in the address list.
        std::size_t index = 0;
        // The cached file; empty when the picture could not be fetched.
        std::u16string path;
    };
    using Listener = std::function<void(const Result&)>;

    // Starts fetching at once. The limits of every transfer and the cache folder are read now.
    CDownloadBatch(std::vector<std::u16string> addresses, Listener listener,
                   const CHttpLimits& limits = CHttpLimits::Current());
    ~CDownloadBatch();
    CDownloadBatch(const CDownloadBatch&) = delete;
    CDownloadBatch& operator=(const CDownloadBatch&) = delete;

    // Asks the thread to stop; returns at once. May be called from any thread.
    void Cancel();

  private:
    struct Finishing;

    void RunTransfers();
    void RunFinisher();
    void Report(std::size_t index, std::u16string path);
    // Hands a transfer that ended to the finishers.
    void Finish(std::unique_ptr<Finishing> finishing);

    std::vector<std::u16string> addresses_;
    Listener listener_;
    CHttpLimits limits_;
    std::filesystem::path cache_folder_;
    CURLM* multi_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable finishing_changed_;
    std::deque<std::unique_ptr<Finishing>> finishing_;
    bool transfers_ended_ = false;
    std::thread transfers_;
    std::vector<std::thread> finishers_;
};
