/*
 * Holds one atomic count for memos of every type; raising it makes their values stale.
 */
#include "data/session_memo.h"

#include <atomic>

namespace {

// Starts above the 0 a new memo holds.
std::atomic<std::uint64_t> generation{1};

}  // namespace

void ForgetSessionMemos() {
    generation.fetch_add(1);
}

std::uint64_t SessionMemoGeneration() {
    return generation.load();
}
