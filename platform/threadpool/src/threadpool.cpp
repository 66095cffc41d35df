// The worker threads of parallel loops and the process-wide registry of idle pools.
#include "threadpool/include/threadpool.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace kelvor {

namespace {

// Claims held by this thread, and whether it is a worker of some pool: either makes the
// next claim a nested one.
thread_local std::uint32_t claimsHeld = 0;
thread_local bool onWorker = false;

// How long a worker waits for the next start, and the caller for the workers, by spinning
// before it blocks. Loops of one cycle follow each other within microseconds; a blocked thread
// takes tens of microseconds to wake.
constexpr auto spinLimit = std::chrono::microseconds(50);

inline void cpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until done() is true or spinLimit has passed; true when done() became true. After the
// first microseconds it yields between rounds, so that on a machine with more runnable threads
// than processors the spinning thread does not keep the ones it waits for from running.
template <typename Done>
bool spinUntil(Done done)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            cpuRelax();
        }
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent >= spinLimit)
            return done();
        if (spent >= spinLimit / 25)
            std::this_thread::yield();
    }
}

} // namespace

shared::Signal<unsigned> ThreadPool::numThreadSignal_;

// Idle pools waiting for reuse. Pools made before the last deleteAll(), or for another
// thread count, are freed instead of being kept.
struct ThreadPool::Registry {
    std::mutex mutex;
    std::vector<ThreadPool*> parallel; // idle pools with workers for the current count
    std::vector<ThreadPool*> serial;   // idle pools for nested claims (no workers)
    std::uint32_t threadCount = numberOfProcessors();
    std::uint64_t epoch = 1;

    ~Registry() { freeAll(); }

    // Takes every idle pool out under the lock and frees them outside it: stopping a pool
    // joins its threads.
    void freeAll() noexcept
    {
        std::vector<ThreadPool*> idle;
        {
            std::lock_guard<std::mutex> guard(mutex);
            ++epoch;
            idle.swap(parallel);
            idle.insert(idle.end(), serial.begin(), serial.end());
            serial.clear();
        }
        for (ThreadPool* pool : idle)
            delete pool;
    }

    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }

    static std::uint32_t workersFor(std::uint32_t count) noexcept
    {
        return count <= 1 ? 0 : std::min(count - 1, maxWorkers);
    }
};

ThreadService::ThreadService(ThreadPool& pool, std::uint32_t index) : pool_(pool), index_(index)
{
    thread_ = std::thread([this] { work(); });
}

ThreadService::~ThreadService()
{
    if (thread_.joinable())
        thread_.join();
}

void ThreadService::work()
{
    onWorker = true;
    ThreadPool& pool = pool_;
    const auto news = [&] {
        return pool.start_.load(std::memory_order_acquire) != seen_ ||
               pool.stop_.load(std::memory_order_acquire);
    };
    for (;;) {
        if (!spinUntil(news)) {
            std::unique_lock<std::mutex> lock(pool.mutex_);
            // Counted before the start is checked again: a start that comes later sees the
            // sleeper and notifies (both sides use sequentially consistent atomics).
            pool.sleepers_.fetch_add(1);
            pool.wake_.wait(lock, [&] {
                return pool.start_.load() != seen_ || pool.stop_.load();
            });
            pool.sleepers_.fetch_sub(1);
        }
        const std::uint64_t start = pool.start_.load(std::memory_order_acquire);
        if (start == seen_)
            return; // stopped while idle
        seen_ = start;
        int stage = started;
        if (!stage_.compare_exchange_strong(stage, running, std::memory_order_acq_rel))
            continue; // no object for this start, or withdrawn by the caller
        ThreadObject* object = object_;
        object_ = nullptr;
        std::exception_ptr error;
        try {
            object->run(index_);
        } catch (...) {
            error = std::current_exception();
        }
        // Moved, not copied: the worker keeps no reference to the error once it is published,
        // so the caller alone releases it (a late release here raced with the caller's use).
        error_ = std::move(error);
        stage_.store(idle, std::memory_order_release);
        if (pool.running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The caller may be blocked in waitTillAllDone.
            std::lock_guard<std::mutex> guard(pool.mutex_);
            pool.done_.notify_all();
        }
    }
}

ThreadPool::ThreadPool(std::uint32_t workers, std::uint64_t epoch)
    : epoch_(epoch), serial_(workers == 0)
{
    threads_.reserve(workers);
    for (std::uint32_t i = 0; i < workers; ++i) {
        // A worker the system refuses to start is left out: fewer workers, same results.
        try {
            threads_.push_back(new ThreadService(*this, i + 1));
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

ThreadPool::~ThreadPool()
{
    waitTillAllDone(0xFFFFFFFF);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    for (ThreadService* service : threads_)
        delete service;
}

ThreadPool& ThreadPool::claimPool()
{
    Registry& registry = Registry::instance();
    const bool nested = onWorker || claimsHeld > 0;
    std::uint32_t workers = 0;
    std::uint64_t epoch = 0;
    {
        std::lock_guard<std::mutex> guard(registry.mutex);
        std::vector<ThreadPool*>& idle = nested ? registry.serial : registry.parallel;
        if (!idle.empty()) {
            ThreadPool* pool = idle.back();
            idle.pop_back();
            ++claimsHeld;
            return *pool;
        }
        workers = nested ? 0 : Registry::workersFor(registry.threadCount);
        epoch = registry.epoch;
    }
    // Threads are started outside the registry's lock.
    auto* pool = new ThreadPool(workers, epoch);
    ++claimsHeld;
    return *pool;
}

void ThreadPool::returnPool(ThreadPool& pool) noexcept
{
    if (claimsHeld > 0)
        --claimsHeld;
    pool.waitTillAllDone(0xFFFFFFFF);
    for (ThreadService* service : pool.threads_) {
        service->object_ = nullptr;
        service->error_ = nullptr;
    }
    Registry& registry = Registry::instance();
    {
        std::lock_guard<std::mutex> guard(registry.mutex);
        const bool current = pool.epoch_ == registry.epoch &&
                             (pool.serial_ || pool.getNumberOfThreads() ==
                                                  Registry::workersFor(registry.threadCount));
        if (current) {
            try {
                (pool.serial_ ? registry.serial : registry.parallel).push_back(&pool);
                return;
            } catch (const std::bad_alloc&) {
                // not kept: freed below
            }
        }
    }
    delete &pool;
}

void ThreadPool::deleteAll() noexcept
{
    Registry::instance().freeAll();
}

void ThreadPool::setThreadCount(std::uint32_t count)
{
    Registry& registry = Registry::instance();
    std::vector<ThreadPool*> stale;
    {
        std::lock_guard<std::mutex> guard(registry.mutex);
        if (registry.threadCount == count)
            return;
        registry.threadCount = count;
        stale.swap(registry.parallel);
    }
    for (ThreadPool* pool : stale)
        delete pool;
    numThreadSignal_(count);
}

std::uint32_t ThreadPool::threadCount() noexcept
{
    Registry& registry = Registry::instance();
    std::lock_guard<std::mutex> guard(registry.mutex);
    return registry.threadCount;
}

std::uint32_t ThreadPool::numberOfProcessors() noexcept
{
#if defined(__linux__)
    // The processors this process may use (a container or a task set may grant fewer than
    // the machine has).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<std::uint32_t>(n);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void ThreadPool::startAll()
{
    if (running_.load(std::memory_order_acquire) != 0)
        throw std::logic_error("ThreadPool::startAll: the workers of the last start still run");
    std::uint32_t started = 0;
    for (ThreadService* service : threads_)
        started += service->object_ != nullptr ? 1 : 0;
    if (started == 0)
        return;
    // The count comes first: a worker still on its way from an earlier start may take up its
    // object as soon as its stage says started, before start_ moves, and then counts down.
    running_.store(started, std::memory_order_relaxed);
    for (ThreadService* service : threads_) {
        if (service->object_ != nullptr)
            service->stage_.store(ThreadService::started, std::memory_order_release);
    }
    start_.fetch_add(1);
    if (sleepers_.load() != 0) {
        { std::lock_guard<std::mutex> guard(mutex_); }
        wake_.notify_all();
    }
}

void ThreadPool::withdrawUnstarted() noexcept
{
    for (ThreadService* service : threads_) {
        int stage = ThreadService::started;
        if (!service->stage_.compare_exchange_strong(stage, ThreadService::idle,
                                                     std::memory_order_acq_rel))
            continue;
        service->object_ = nullptr;
        service->error_ = nullptr;
        running_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

bool ThreadPool::waitTillAllDone(std::uint32_t timeoutMs)
{
    auto finished = [this] { return running_.load(std::memory_order_acquire) == 0; };
    if (finished() || (timeoutMs != 0 && spinUntil(finished)))
        return true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs == 0xFFFFFFFF) {
        done_.wait(lock, finished);
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
}

void ThreadPool::checkForErrors()
{
    std::exception_ptr first;
    for (ThreadService* service : threads_) {
        if (service->stage_.load(std::memory_order_acquire) != ThreadService::idle)
            continue; // still running: its error, if any, is not known yet
        if (!first)
            first = service->error_;
        service->error_ = nullptr;
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace kelvor
