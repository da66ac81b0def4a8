/*
 * Counts nested wait scopes and tells a listener when the count leaves or returns to zero.
 */
#include "data/busy_scope.h"

namespace {

struct BusyState {
    int depth = 0;
    std::function<void(bool)> listener;
};

// The state has no lock, so counting threads must not use it concurrently.
BusyState& State() {
    static BusyState state;
    return state;
}

thread_local bool ignored_thread = false;

}  // namespace

CBusyScope::CBusyScope() {
    if (ignored_thread) {
        return;
    }
    BusyState& state = State();
    if (state.depth++ == 0 && state.listener) {
        state.listener(true);
    }
}

CBusyScope::~CBusyScope() {
    if (ignored_thread) {
        return;
    }
    BusyState& state = State();
    if (--state.depth == 0 && state.listener) {
        state.listener(false);
    }
}

void CBusyScope::SetListener(std::function<void(bool busy)> listener) {
    State().listener = std::move(listener);
}

bool CBusyScope::Busy() {
    return State().depth > 0;
}

// Call it with no scope open on the thread: a counted scope's destructor would then skip its
// decrement.
void CBusyScope::IgnoreThisThread() {
    ignored_thread = true;
}
