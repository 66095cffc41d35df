// SpinLock: a one-byte lock for the few instructions of a list edit (signal receivers, model
// objects, containers). lock() busy-waits on an atomic exchange, with no pause, yield or sleep.
#pragma once

#include <atomic>

class SpinLock {
public:
    SpinLock() noexcept = default;
    // A copy or a moved-to lock is a new, free lock: the state of a lock is never copied.
    SpinLock(const SpinLock&) noexcept {}
    SpinLock(SpinLock&&) noexcept {}

    // Exchanges true into the byte until the value exchanged out is false.
    void lock() noexcept
    {
        while (get().exchange(true)) {
        }
    }
    // One exchange: true when the lock was free and is now taken.
    bool try_lock() noexcept { return !get().exchange(true); }
    void unlock() noexcept { get().exchange(false); }

private:
    SpinLock& operator=(const SpinLock&) noexcept { return *this; }

    std::atomic<bool>& get() noexcept { return buffer; }

    std::atomic<bool> buffer{false};
};

static_assert(sizeof(SpinLock) == 1, "SpinLock must stay one byte");
static_assert(std::atomic<bool>::is_always_lock_free, "SpinLock needs a lock-free atomic byte");
