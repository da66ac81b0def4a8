/*
 * Fetches a list of pictures with one thread that drives all the transfers through a single multi
 * handle, and finisher threads that turn each ended transfer into a path. The finishing_ queue,
 * guarded by mutex_ and signalled by finishing_changed_, joins the two sides. Results reach the
 * listener on these threads, possibly several at once and in order of completion, so the index
 * tells which address each belongs to. The destructor cancels what is left and waits for all the
 * threads.
 */
#include "site/download_batch.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "site/cached_download.h"
#include "site/download_cache.h"

namespace {

constexpr int kPollMs = 1000;

// One picture on its way: its place in the list and its transfer.
struct Transfer {
    std::size_t index;
    std::unique_ptr<CCachedDownload> download;
};

// The pictures of one web server: those waiting for a free place and those running.
struct Server {
    std::deque<Transfer> waiting;
    // Keyed by handle because libcurl's messages name a transfer only by its easy handle.
    std::map<CURL*, Transfer> running;
    bool unreachable = false;
};

}  // namespace

// A transfer that ended, with its result code, waiting to be moved into the cache.
struct CDownloadBatch::Finishing {
    std::size_t index;
    std::unique_ptr<CCachedDownload> download;
    CURLcode code;
};

CDownloadBatch::CDownloadBatch(std::vector<std::u16string> addresses, Listener listener,
                               const CHttpLimits& limits)
    : addresses_(std::move(addresses)),
      listener_(std::move(listener)),
      limits_(limits),
      cache_folder_(DownloadCacheDirectory()) {
    // A handle first makes sure the library is started before the multi handle is made.
    CCurlHandle starter;
    multi_ = curl_multi_init();
    for (int finisher = 0; finisher < kFinishers; ++finisher) {
        finishers_.emplace_back([this] { RunFinisher(); });
    }
    // Started after multi_ is set, since the thread uses it without a lock.
    transfers_ = std::thread([this] { RunTransfers(); });
}

CDownloadBatch::~CDownloadBatch() {
    Cancel();
    // The multi handle may be cleaned up only after this thread has ended, as the thread takes its
    // remaining handles out of it on the way out.
    transfers_.join();
    for (std::thread& finisher : finishers_) {
        finisher.join();
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
    }
}

void CDownloadBatch::Cancel() {
    // Set before the queue is cleared: Finish tests the flag under the same mutex, so a transfer
    // is either queued in time to be cleared or not queued at all.
    cancelled_ = true;
    if (multi_ != nullptr) {
        curl_multi_wakeup(multi_);
    }
    {
        std::lock_guard lock(mutex_);
        finishing_.clear();
    }
    finishing_changed_.notify_all();
}

void CDownloadBatch::Report(std::size_t index, std::u16string path) {
    // A listener call already under way when Cancel runs still completes; only later ones are held
    // back.
    if (!cancelled_) {
        listener_(Result{index, std::move(path)});
    }
}

void CDownloadBatch::Finish(std::unique_ptr<Finishing> finishing) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return;
        }
        finishing_.push_back(std::move(finishing));
    }
    finishing_changed_.notify_one();
}

void CDownloadBatch::RunFinisher() {
    for (;;) {
        std::unique_ptr<Finishing> finishing;
        {
            std::unique_lock lock(mutex_);
            finishing_changed_.wait(
                lock, [this] { return !finishing_.empty() || transfers_ended_ || cancelled_; });
            // The end of the transfers alone does not stop a finisher: it goes on until the queue
            // is empty, whereas a cancel stops it at once.
            if (finishing_.empty() || cancelled_) {
                return;
            }
            finishing = std::move(finishing_.front());
            finishing_.pop_front();
        }
        // Done with the mutex released, so the finishers can work side by side and the transfer
        // thread can go on queueing.
        Report(finishing->index, finishing->download->Finish(finishing->code));
    }
}

void CDownloadBatch::RunTransfers() {
    auto report = [this](std::size_t index, std::u16string path) {
        Report(index, std::move(path));
    };
    // Whatever happens, the finishers learn that no transfer will follow.
    struct Ended {
        CDownloadBatch* batch;
        ~Ended() {
            {
                // Changing the flag under the mutex keeps a finisher from testing it, missing the
                // notification and then sleeping for good.
                std::lock_guard lock(batch->mutex_);
                batch->transfers_ended_ = true;
            }
            batch->finishing_changed_.notify_all();
        }
    } ended{this};

    std::map<std::string, Server> servers;
    for (std::size_t index = 0; index < addresses_.size() && !cancelled_; ++index) {
        auto download =
            std::make_unique<CCachedDownload>(addresses_[index], limits_, cache_folder_);
        // Without a multi handle every address fails here, and the loop below has nothing to run.
        if (!download->IsReady() || multi_ == nullptr) {
            report(index, {});
            continue;
        }
        servers[download->Origin()].waiting.push_back(Transfer{index, std::move(download)});
    }
    // The pointers stay valid because map elements do not move and no server is added or removed
    // after this point.
    std::map<CURL*, Server*> server_of;

    auto start_waiting = [&] {
        for (auto& [origin, server] : servers) {
            while (!server.waiting.empty() &&
                   static_cast<int>(server.running.size()) < kPerServer) {
                Transfer transfer = std::move(server.waiting.front());
                server.waiting.pop_front();
                CURL* handle = transfer.download->Handle();
                // A cancelled transfer must not wait for a name lookup still under way.
                curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
                // A handle that cannot be added is reported as failed without taking up a place,
                // and the next waiting picture is tried.
                if (curl_multi_add_handle(multi_, handle) != CURLM_OK) {
                    report(transfer.index, {});
                    continue;
                }
                server_of[handle] = &server;
                server.running.emplace(handle, std::move(transfer));
            }
        }
    };
    auto stop = [&](Server& server, CURL* handle) {
        // Has to come before the erase below, which can destroy the download that goes with the
        // handle while the multi handle still refers to it.
        curl_multi_remove_handle(multi_, handle);
        server_of.erase(handle);
        server.running.erase(handle);
    };
    // Everything of a server that did not connect fails now: the waiting pictures, and the running
    // ones that have not connected either.
    auto give_up = [&](Server& server) {
        server.unreachable = true;
        for (Transfer& transfer : server.waiting) {
            report(transfer.index, {});
        }
        server.waiting.clear();
        // Gathered first because stop erases from the map that this loop walks through.
        std::vector<CURL*> unconnected;
        for (auto& [handle, transfer] : server.running) {
            curl_off_t connect_time = 0;
            curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connect_time);
            if (connect_time == 0) {
                unconnected.push_back(handle);
            }
        }
        for (CURL* handle : unconnected) {
            // Read before stop, which destroys the transfer that holds it.
            const std::size_t index = server.running.at(handle).index;
            stop(server, handle);
            report(index, {});
        }
    };

    start_waiting();
    while (!cancelled_ && !server_of.empty()) {
        int still_running = 0;
        curl_multi_perform(multi_, &still_running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // The handle and code are copied out now because the message does not outlive the
            // removal of its handle in stop.
            CURL* handle = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto found = server_of.find(handle);
            if (found == server_of.end()) {
                continue;
            }
            Server& server = *found->second;
            // Moved out of the map before stop erases the entry, so the download lives on for the
            // finisher.
            Transfer transfer = std::move(server.running.at(handle));
            stop(server, handle);
            // Asked while transfer still owns the download; the next statement gives it away.
            const bool never_connected = transfer.download->NeverConnected(code);
            Finish(std::make_unique<Finishing>(
                Finishing{transfer.index, std::move(transfer.download), code}));
            if (never_connected && !server.unreachable) {
                give_up(server);
            }
        }
        if (cancelled_) {
            break;
        }
        start_waiting();
        // With nothing left to run, the poll would only wait out its full 1000 ms.
        if (server_of.empty()) {
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    }
    // After a cancel, transfers can still be attached; they are detached before the return
    // destroys servers and the downloads in it.
    for (auto& [handle, server] : server_of) {
        curl_multi_remove_handle(multi_, handle);
    }
}
