/*
 * Queues file writes and removals and carries them out on one background thread, which the first
 * request starts. Put records the newest request for a path in pending_ and its turn in order_;
 * Run takes the front path, drops the lock for the disk work, then locks again to report when it
 * is idle. mutex_ guards the state they share.
 */
#include "data/draft_writer.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "data/draft_folder.h"

namespace {

class Worker {
  public:
    // Run returns only once order_ is empty, so requests still queued at program end are carried
    // out before the join returns.
    ~Worker() {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Empty text: remove the file.
    void Put(const std::filesystem::path& file, std::optional<std::string> text) {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            // A path already waiting keeps its turn and only its text changes: A, B, A runs the
            // newer A, then B. So order_ holds each key of pending_ once, which Run relies on for
            // its lookup.
            const auto [place, added] = pending_.insert_or_assign(file, std::move(text));
            if (added) {
                order_.push_back(file);
            }
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Run(); });
            }
        }
        wake_.notify_all();
    }

    void WaitUntilIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return order_.empty() && !busy_; });
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
            if (order_.empty()) {
                return;
            }
            const std::filesystem::path file = order_.front();
            order_.pop_front();
            const auto found = pending_.find(file);
            std::optional<std::string> text = std::move(found->second);
            // Erased before unlocking, so a request for this file made during the disk work is
            // queued anew.
            pending_.erase(found);
            // Covers the time when the path has left the queue but its disk work is not done;
            // without it WaitUntilIdle could return too early.
            busy_ = true;
            lock.unlock();
            if (text) {
                CDraftFolder::WriteFile(file, *text);
            } else {
                CDraftFolder::RemoveFile(file);
            }
            lock.lock();
            busy_ = false;
            if (order_.empty()) {
                idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::filesystem::path, std::optional<std::string>> pending_;
    std::deque<std::filesystem::path> order_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

void CDraftWriter::Write(const std::filesystem::path& file, std::string text) {
    TheWorker().Put(file, std::move(text));
}

void CDraftWriter::Remove(const std::filesystem::path& file) {
    TheWorker().Put(file, std::nullopt);
}

void CDraftWriter::WaitUntilIdle() {
    TheWorker().WaitUntilIdle();
}
