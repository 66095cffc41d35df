// Poll: the cheap interrupt check that long operations carry. The poll service raises the
// flag of every registered Poll at a fixed cadence while checks clear them (an idle process's
// flags stay raised and the raiser sleeps); until then a check costs two byte reads.
// When the flag is raised, the check runs the full interrupt check of the poll service, which
// may throw to end the running command.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvor {

namespace pollservice {
// The service's registry of flags (werk). Raising sets a flag to true with a relaxed store.
void registerFlag(std::atomic<bool>* flag);
// After it returns, the service no longer touches the flag.
void removeFlag(std::atomic<bool>* flag) noexcept;
// The full interrupt check: calls the interrupt hook installed by the kernel input, which may
// throw the interrupt or quit exception. With suppressException set, nothing is thrown.
void privateInterruptCheck(bool suppressException);
// A check cleared its flag: the raiser resumes if it slept for want of checks.
void checked() noexcept;
} // namespace pollservice

class Poll {
public:
    // A new Poll has its flag raised, so its first check always runs the full check. An active
    // Poll is registered with the poll service from construction to destruction.
    explicit Poll(bool active = true) : active_(active)
    {
        if (active_)
            pollservice::registerFlag(&flag_);
    }
    ~Poll()
    {
        if (active_)
            pollservice::removeFlag(&flag_);
    }
    Poll(const Poll&) = delete;
    Poll& operator=(const Poll&) = delete;

    // The check: nothing unless active and the flag is raised; then the full check, after which
    // the flag is cleared. When the full check throws, the flag stays raised, so the next check
    // runs it again.
    void operator()(bool suppressException = false, bool skipTimingTest = false)
    {
        (void)skipTimingTest;
        if (!active_)
            return;
        if (!flag_.load(std::memory_order_relaxed))
            return;
        pollservice::privateInterruptCheck(suppressException);
        flag_.store(false); // ordered before checked() reads whether the raiser sleeps
        pollservice::checked();
    }
    void interruptCheck(bool skipTimingCheck = false) { (*this)(false, skipTimingCheck); }
    // The full check whether or not the flag is raised, as the first check of a new Poll; the
    // flag is then cleared (it stays as it was when the check throws).
    void checkNow(bool suppressException = false)
    {
        if (!active_)
            return;
        pollservice::privateInterruptCheck(suppressException);
        flag_.store(false);
        pollservice::checked();
    }

    bool active() const { return active_; }
    // Whether a full check is due.
    bool raised() const { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{true};
    bool active_;
};

} // namespace kelvor
