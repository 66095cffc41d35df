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
    std::unique_lock<std::mutex> lock(pool_.mutex_);
    for (;;) {
        pool_.wake_.wait(lock, [this] { return go_ || pool_.stop_; });
        if (!go_)
            return; // stopped while idle
        ThreadObject* object = object_;
        object_ = nullptr;
        lock.unlock();
        std::exception_ptr error;
        try {
            object->run(index_);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        go_ = false;
        if (--pool_.running_ == 0)
            pool_.done_.notify_all();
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
        stop_ = true;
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
    {
        std::lock_guard<std::mutex> guard(pool.mutex_);
        for (ThreadService* service : pool.threads_) {
            service->object_ = nullptr;
            service->error_ = nullptr;
        }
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
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (running_ != 0)
            throw std::logic_error("ThreadPool::startAll: the workers of the last start still run");
        for (ThreadService* service : threads_) {
            if (service->object_ == nullptr)
                continue;
            service->go_ = true;
            ++running_;
        }
        if (running_ == 0)
            return;
    }
    wake_.notify_all();
}

bool ThreadPool::waitTillAllDone(std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto finished = [this] { return running_ == 0; };
    if (timeoutMs == 0xFFFFFFFF) {
        done_.wait(lock, finished);
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
}

void ThreadPool::checkForErrors()
{
    std::exception_ptr first;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (ThreadService* service : threads_) {
            if (service->go_)
                continue; // still running: its error, if any, is not known yet
            if (!first)
                first = service->error_;
            service->error_ = nullptr;
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace kelvor
