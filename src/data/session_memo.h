#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Drops every value kept by a CSessionMemo: the session ended or its server changed.
void ForgetSessionMemos();
// How many times the memos were dropped; a value kept under an older count is stale.
std::uint64_t SessionMemoGeneration();

// A value read from the database once per session (a short list a drop-down or a column shows)
// and kept until the session ends or its server changes. A read that failed is tried again by
// the next Load.
template <typename T>
class CSessionMemo {
  public:
    // The kept value, else what read gives (kept when it gave one); nothing when read failed.
    std::optional<T> Load(const std::function<std::optional<T>()>& read) {
        const std::uint64_t generation = SessionMemoGeneration();
        {
            const std::lock_guard lock(mutex_);
            if (value_ && generation_ == generation) {
                return value_;
            }
        }
        std::optional<T> value = read();
        if (value) {
            const std::lock_guard lock(mutex_);
            // A read that began in the session before is not kept for the one after.
            if (generation == SessionMemoGeneration()) {
                value_ = value;
                generation_ = generation;
            }
        }
        return value;
    }
    // Changes the kept value in place, when this session has one.
    void Update(const std::function<void(T&)>& change) {
        const std::lock_guard lock(mutex_);
        if (value_ && generation_ == SessionMemoGeneration()) {
            change(*value_);
        }
    }
    void Forget() {
        const std::lock_guard lock(mutex_);
        value_.reset();
    }

  private:
    std::mutex mutex_;
    std::optional<T> value_;
    std::uint64_t generation_ = 0;
};
