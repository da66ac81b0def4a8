/*
 * Runs work on separate threads and keeps each thread until it can be joined. Start hands the
 * thread to JobThreads, and Finish publishes the end to pollers, waiters and the callback under
 * the job's mutex.
 */
#include "data/background_job.h"

#include <mysql.h>

#include <chrono>
#include <thread>
#include <vector>

#include "data/busy_scope.h"

namespace {

// Every job's thread, joined once it has ended (at the next start, or at program end).
class JobThreads {
  public:
    ~JobThreads() { JoinAll(); }

    void Add(std::thread thread, std::shared_ptr<CBackgroundJob> job) {
        const std::lock_guard lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            // Done turns true at the very end of the thread's work, so this join waits briefly at
            // most.
            if (it->job->Done()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        threads_.push_back(Entry{std::move(thread), std::move(job)});
    }

    void JoinAll() {
        std::vector<Entry> threads;
        {
            // The list is taken out under the lock but joined outside it, so a running job can
            // still call Start without blocking on this mutex.
            const std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (Entry& entry : threads) {
            entry.thread.join();
        }
    }

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<CBackgroundJob> job;
    };
    std::mutex mutex_;
    std::vector<Entry> threads_;
};

JobThreads& Threads() {
    static JobThreads threads;
    return threads;
}

}  // namespace

std::shared_ptr<CBackgroundJob> CBackgroundJob::Start(std::function<void()> work) {
    // The client library is set up before a second thread uses it.
    mysql_library_init(0, nullptr, nullptr);
    std::shared_ptr<CBackgroundJob> job(new CBackgroundJob());
    // The captured pointer keeps the job alive even if the starter drops its own. An exception
    // leaving work would end the program, as in any std::thread.
    std::thread thread([job, work = std::move(work)] {
        mysql_thread_init();
        CBusyScope::IgnoreThisThread();
        work();
        // The client library's thread data is released before Finish, so whoever sees the job done
        // finds that step complete.
        mysql_thread_end();
        job->Finish();
    });
    Threads().Add(std::move(thread), job);
    return job;
}

void CBackgroundJob::Finish() {
    const std::lock_guard lock(mutex_);
    done_ = true;
    // Runs with the mutex held, so SetOnDone cannot return while the callback is running. The
    // callback must not call Done, WaitFor or SetOnDone on this job, as the mutex is not
    // recursive.
    if (on_done_) {
        on_done_();
    }
    ended_.notify_all();
}

bool CBackgroundJob::Done() const {
    const std::lock_guard lock(mutex_);
    return done_;
}

bool CBackgroundJob::WaitFor(int milliseconds) const {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done_; });
}

bool CBackgroundJob::SetOnDone(std::function<void()> on_done) {
    const std::lock_guard lock(mutex_);
    if (done_) {
        return false;
    }
    on_done_ = std::move(on_done);
    return true;
}

void CBackgroundJob::WaitForAll() {
    Threads().JoinAll();
}
