#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A piece of blocking work on a thread of its own, set up for the database client library. The
// starter may wait for it, be told when it ends, or leave it: threads still running when the
// program ends are waited for then.
class CBackgroundJob {
  public:
    static std::shared_ptr<CBackgroundJob> Start(std::function<void()> work);

    bool Done() const;
    // Waits at most the time; true when the work has ended.
    bool WaitFor(int milliseconds) const;
    // Called once, on the job's thread, when the work ends; false (and never called) when it has
    // already ended. An empty function stops telling: after that returns, it is never called.
    bool SetOnDone(std::function<void()> on_done);

    // Waits for every job still running (program end, tests).
    static void WaitForAll();

  private:
    CBackgroundJob() = default;
    void Finish();

    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool done_ = false;
    std::function<void()> on_done_;
};
