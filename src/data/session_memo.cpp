/*
 * Dropping the session memos only raises a counter, which a memo compares with the count its value
 * was kept under; WaitForArrival goes through the statement waiter only when the value has not
 * arrived yet.
 */
#include "data/session_memo.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "data/statement_waiter.h"

namespace {

// Starts at 1 because a memo uses 0 for no session.
std::atomic<std::uint64_t> generation{1};

}  // namespace

void ForgetSessionMemos() {
    generation.fetch_add(1);
}

std::uint64_t SessionMemoGeneration() {
    return generation.load();
}

bool WaitForArrival(std::mutex& mutex, std::condition_variable& changed,
                    const std::function<bool()>& arrived) {
    {
        const std::lock_guard lock(mutex);
        if (arrived()) {
            return true;
        }
    }
    const auto given_up = std::make_shared<std::atomic<bool>>(false);
    CStatementWaiter::Request request;
    request.kind = CStatementWaiter::Kind::kRead;
    request.work = [&mutex, &changed, &arrived, given_up] {
        std::unique_lock lock(mutex);
        // A moment at a time: the flag is set without the lock.
        while (!arrived() && !given_up->load()) {
            // A notify that falls between the test and this wait is missed; the short wait keeps
            // that delay to about 50 ms.
            changed.wait_for(lock, std::chrono::milliseconds(50));
        }
    };
    request.cancel = [given_up, &changed] {
        given_up->store(true);
        changed.notify_all();
    };
    // The work also returns normally once given up, so the flag is asked as well.
    return CStatementWaiter::Run(request) == CStatementWaiter::Outcome::kDone && !given_up->load();
}
