#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "site/http_limits.h"

// Fetches many pictures into the download cache at once (each as DownloadToCache does, cached
// copies included) on a thread of its own, so that nobody waits for them. At most kPerServer
// transfers go to one web server at a time. Once a server could not be connected (name lookup,
// refusal, connect time-out), its pictures that have not connected yet fail at once instead of each
// waiting out the connect time-out again.
//
// Each picture's result is handed to the listener at most once, on the batch's thread, in the
// order the transfers end; without Cancel every picture is reported. Cancel stops the transfers
// still running and their pictures are not reported (one result being handed over at that moment
// may still arrive). The destructor cancels and waits for the thread: no listener call happens
// after it.
class CDownloadBatch {
  public:
    static constexpr int kPerServer = 8;

    struct Result {
        // The picture's place in the address list.
        std::size_t index = 0;
        // The cached file; empty when the picture could not be fetched.
        std::u16string path;
    };
    using Listener = std::function<void(const Result&)>;

    // Starts fetching at once. The limits are those of every transfer, read now.
    CDownloadBatch(std::vector<std::u16string> addresses, Listener listener,
                   const CHttpLimits& limits = CHttpLimits::Current());
    ~CDownloadBatch();
    CDownloadBatch(const CDownloadBatch&) = delete;
    CDownloadBatch& operator=(const CDownloadBatch&) = delete;

    // Asks the thread to stop; returns at once. May be called from any thread.
    void Cancel();

  private:
    void Run();

    std::vector<std::u16string> addresses_;
    Listener listener_;
    CHttpLimits limits_;
    CURLM* multi_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};
