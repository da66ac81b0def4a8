#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Drops every value kept by a CSessionMemo: the session ended or its server changed.
void ForgetSessionMemos();
// How many times the memos were dropped; a value kept under an older count is stale.
std::uint64_t SessionMemoGeneration();
// Waits, through the statement waiter (the window answers meanwhile, and the operator may give it
// up), until arrived holds; woken by changed. False when the operator gave it up.
bool WaitForArrival(std::mutex& mutex, std::condition_variable& changed,
                    const std::function<bool()>& arrived);

// A value read from the database once per session (a short list a drop-down or a column shows)
// and kept until the session ends or its server changes. A read that failed is tried again by
// the next Load.
//
// The value may be read ahead, beside the session (CSessionPrefetch): Expect says it is on its
// way, Deliver brings it. A Load meanwhile waits for it instead of reading it a second time, and
// reads it itself only when that read failed.
template <typename T>
class CSessionMemo {
  public:
    // The kept value, else what read gives (kept when it gave one); nothing when read failed (or
    // the operator gave up waiting for the value on its way).
    std::optional<T> Load(const std::function<std::optional<T>()>& read) {
        const std::uint64_t generation = SessionMemoGeneration();
        {
            std::unique_lock lock(mutex_);
            if (value_ && generation_ == generation) {
                return value_;
            }
            if (expected_ == generation) {
                lock.unlock();
                if (!WaitForArrival(mutex_, changed_, [this, generation] {
                        return expected_ != generation || SessionMemoGeneration() != generation;
                    })) {
                    return std::nullopt;
                }
                lock.lock();
                if (value_ && generation_ == generation) {
                    return value_;
                }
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

    // A read of the value for this session is under way.
    void Expect() {
        const std::lock_guard lock(mutex_);
        expected_ = SessionMemoGeneration();
    }
    // What that read gave (nothing: it failed), for the session it began in; a value kept since
    // stays. Whoever waits for it goes on.
    void Deliver(std::uint64_t generation, std::optional<T> value) {
        {
            const std::lock_guard lock(mutex_);
            if (value && generation == SessionMemoGeneration() &&
                !(value_ && generation_ == generation)) {
                value_ = std::move(value);
                generation_ = generation;
            }
            if (expected_ == generation) {
                expected_ = 0;
            }
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> value_;
    std::uint64_t generation_ = 0;
    // The session whose value is on its way (0: none).
    std::uint64_t expected_ = 0;
};
