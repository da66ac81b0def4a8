/*
 * Hands blocking work to one process-wide runner, or runs it directly when none is set. A
 * cancelled outcome leaves a notice that stays until TakeCancelNotice clears it.
 */
#include "data/statement_waiter.h"

#include <atomic>

namespace {

struct WaiterState {
    CStatementWaiter::Runner runner;
    std::atomic<bool> cancel_notice{false};
};

WaiterState& State() {
    static WaiterState state;
    return state;
}

// Waits under way on this thread: the interface thread's are what Busy tells.
thread_local int depth = 0;

}  // namespace

CStatementWaiter::Outcome CStatementWaiter::Run(const Request& request) {
    WaiterState& state = State();
    // Busy is not raised on this path, as depth counts only the calls that go through a runner.
    if (!state.runner) {
        request.work();
        return Outcome::kDone;
    }
    ++depth;
    const Outcome outcome = state.runner(request);
    --depth;
    if (outcome == Outcome::kCancelled) {
        state.cancel_notice = true;
    }
    return outcome;
}

void CStatementWaiter::SetRunner(Runner runner) {
    State().runner = std::move(runner);
}

bool CStatementWaiter::Busy() {
    return depth > 0;
}

bool CStatementWaiter::TakeCancelNotice() {
    // Reading and clearing are one atomic step, so two callers cannot both take the same notice.
    return State().cancel_notice.exchange(false);
}

bool CStatementWaiter::CancelNoticePending() {
    return State().cancel_notice;
}

void CStatementWaiter::NoteCancel() {
    State().cancel_notice = true;
}
