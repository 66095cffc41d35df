// The poll service: the registry of Poll flags, the raiser thread that raises them every
// 25 ms while they are checked, and the full interrupt check through the hook the kernel input
// installs.
#include "utility/src/pollservice.h"

#include "utility/src/poll.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvor::pollservice {

namespace {

struct Service {
    std::mutex mutex; // flags, the thread's state
    std::vector<std::atomic<bool>*> flags;
    std::condition_variable wake;
    std::thread raiser;
    bool enabled = true;
    bool stopping = false;
    // Set when a tick found every flag still raised (nobody checked since the last one): the
    // raiser then sleeps until a check clears a flag (checked()), so an idle process has no
    // wake-ups. The flags stay raised meanwhile, so the next check runs the full check at once.
    std::atomic<bool> idle{false};

    // The hook is read at every full check without a lock. A hook that is replaced is kept
    // (a check on another thread may still be running it); hooks are set a few times a run.
    std::mutex hookMutex;
    std::atomic<const InterruptHook*> hook{nullptr};
    std::vector<std::unique_ptr<const InterruptHook>> hooks;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (idle) {
                wake.wait(lock, [this] { return stopping || !idle; });
                continue;
            }
            wake.wait_for(lock, cadence, [this] { return stopping; });
            if (stopping)
                break;
            bool taken = false;
            for (std::atomic<bool>* f : flags)
                taken |= !f->exchange(true);
            if (taken)
                continue;
            idle = true;
            // A check that cleared its flag before it could see `idle` woke nobody: look again
            // (with checked(), both sides store before they load, in one sequential order).
            for (std::atomic<bool>* f : flags) {
                if (!f->load()) {
                    idle = false;
                    break;
                }
            }
        }
    }

    void resume()
    {
        if (!idle)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            idle = false;
        }
        wake.notify_all();
    }

    // Called with mutex held.
    void startLocked()
    {
        if (enabled && !raiser.joinable() && !flags.empty()) {
            stopping = false;
            idle = false;
            raiser = std::thread([this] { run(); });
        }
    }

    void stop()
    {
        std::thread t;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            t = std::move(raiser);
        }
        wake.notify_all();
        if (t.joinable())
            t.join();
        std::lock_guard<std::mutex> lock(mutex);
        stopping = false;
    }
};

// Never destroyed, so a Poll that outlives static destruction can still leave the registry.
Service& service()
{
    static Service* s = new Service;
    return *s;
}

// Stops the raiser thread when the library is unloaded or the process ends.
struct RaiserStopper {
    ~RaiserStopper() { service().stop(); }
} raiserStopper;

} // namespace

void registerFlag(std::atomic<bool>* flag)
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.flags.push_back(flag);
    s.startLocked();
}

void removeFlag(std::atomic<bool>* flag) noexcept
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Polls live on the stack, so the newest is usually the one leaving.
    const auto it = std::find(s.flags.rbegin(), s.flags.rend(), flag);
    if (it != s.flags.rend())
        s.flags.erase(std::next(it).base());
}

void checked() noexcept
{
    service().resume();
}

bool raiserIdle()
{
    return service().idle;
}

void privateInterruptCheck(bool suppressException)
{
    const InterruptHook* hook = service().hook.load(std::memory_order_acquire);
    if (!hook)
        return;
    if (!suppressException) {
        (*hook)(false);
        return;
    }
    try {
        (*hook)(true);
    } catch (...) {
    }
}

void setInterruptHook(InterruptHook hook)
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.hookMutex);
    const InterruptHook* p = nullptr;
    if (hook) {
        s.hooks.push_back(std::make_unique<const InterruptHook>(std::move(hook)));
        p = s.hooks.back().get();
    }
    s.hook.store(p, std::memory_order_release);
}

void setRaiserEnabled(bool on)
{
    Service& s = service();
    if (!on) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.enabled = false;
        }
        s.stop();
        return;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.enabled = true;
    s.startLocked();
}

bool raiserEnabled()
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.enabled;
}

void raiseAll()
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (std::atomic<bool>* f : s.flags)
        f->store(true, std::memory_order_relaxed);
}

std::size_t registeredCount()
{
    Service& s = service();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.flags.size();
}

} // namespace kelvor::pollservice
