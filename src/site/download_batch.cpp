#include "site/download_batch.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "site/cached_download.h"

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
    std::map<CURL*, Transfer> running;
    bool unreachable = false;
};

}  // namespace

CDownloadBatch::CDownloadBatch(std::vector<std::u16string> addresses, Listener listener,
                               const CHttpLimits& limits)
    : addresses_(std::move(addresses)), listener_(std::move(listener)), limits_(limits) {
    // A handle first makes sure the library is started before the multi handle is made.
    CCurlHandle starter;
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

CDownloadBatch::~CDownloadBatch() {
    Cancel();
    thread_.join();
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
    }
}

void CDownloadBatch::Cancel() {
    cancelled_ = true;
    if (multi_ != nullptr) {
        curl_multi_wakeup(multi_);
    }
}

void CDownloadBatch::Run() {
    auto report = [this](std::size_t index, std::u16string path) {
        if (!cancelled_) {
            listener_(Result{index, std::move(path)});
        }
    };

    std::map<std::string, Server> servers;
    for (std::size_t index = 0; index < addresses_.size() && !cancelled_; ++index) {
        auto download = std::make_unique<CCachedDownload>(addresses_[index], limits_);
        if (!download->IsReady() || multi_ == nullptr) {
            report(index, {});
            continue;
        }
        servers[download->Origin()].waiting.push_back(Transfer{index, std::move(download)});
    }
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
        std::vector<CURL*> unconnected;
        for (auto& [handle, transfer] : server.running) {
            curl_off_t connect_time = 0;
            curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connect_time);
            if (connect_time == 0) {
                unconnected.push_back(handle);
            }
        }
        for (CURL* handle : unconnected) {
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
            CURL* handle = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto found = server_of.find(handle);
            if (found == server_of.end()) {
                continue;
            }
            Server& server = *found->second;
            Transfer transfer = std::move(server.running.at(handle));
            stop(server, handle);
            const bool never_connected = transfer.download->NeverConnected(code);
            report(transfer.index, transfer.download->Finish(code));
            if (never_connected && !server.unreachable) {
                give_up(server);
            }
        }
        if (cancelled_) {
            break;
        }
        start_waiting();
        if (server_of.empty()) {
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    }
    for (auto& [handle, server] : server_of) {
        curl_multi_remove_handle(multi_, handle);
    }
}
