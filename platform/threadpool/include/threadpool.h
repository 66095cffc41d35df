// ThreadPool: the worker threads that run parallel loops. A loop claims a pool, gives each
// worker a ThreadObject, starts them all, runs its own share as thread 0, waits for the workers
// and then raises in its own thread the first error a worker met.
//
// Pools are process-wide and reused: claimPool() hands out an idle pool (making one when every
// pool is busy), so loops on different threads never share workers. A claim made inside a
// running loop (on a worker, or on a thread that already holds a pool) gets a pool without
// workers, so nested loops run on the thread that asks and never wait for busy workers.
//
// The thread count is the number of threads a loop runs on, the calling thread included; a
// pool has one worker fewer. It starts as the number of processors this process may run on;
// whoever keeps the user's setting (the program's "threads" setting) passes it to
// setThreadCount().
#pragma once

#include "shared/src/signal.h"
#include "shared/src/threadobject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvor {

class ThreadPool;

// One worker thread of a pool. Between two startAll() calls of its pool it spins for a short
// while (loops of a cycle follow each other closely, and waking a sleeping thread costs more
// than a short loop), then sleeps.
class ThreadService {
public:
    ThreadService(const ThreadService&) = delete;
    ThreadService& operator=(const ThreadService&) = delete;

    // The object whose run() this worker calls at the next startAll() of its pool; null: the
    // worker sits that start out. The worker forgets the object once it has run it. Only the
    // thread that holds the pool may call this, and not while the workers run.
    void setObject(ThreadObject* object) noexcept { object_ = object; }
    ThreadObject* object() const noexcept { return object_; }
    // The thread index this worker passes to run(): its position in the pool's threads_ + 1.
    std::uint32_t threadIndex() const noexcept { return index_; }

private:
    friend class ThreadPool;
    ThreadService(ThreadPool& pool, std::uint32_t index);
    ~ThreadService();
    void work();

    ThreadPool& pool_;
    const std::uint32_t index_;
    ThreadObject* object_ = nullptr;
    std::uint64_t seen_ = 0; // the pool's start_ this worker has answered
    // idle, started (its object waits for the worker) or running; a started worker is either
    // taken up by the worker or withdrawn by the caller, never both.
    enum Stage : int { idle = 0, started = 1, running = 2 };
    std::atomic<int> stage_{idle};
    std::exception_ptr error_; // what the last run() threw; read once the stage is idle
    std::thread thread_;
};

class ThreadPool {
public:
    // The largest number of workers a pool gets, whatever the thread count asks for.
    static constexpr std::uint32_t maxWorkers = 1023;

    // An idle pool for one loop, made when none is free. It has threadCount() - 1 workers, or
    // none when the claim is made inside a running loop (see above). A pool that cannot start
    // all its threads keeps those it started.
    static ThreadPool& claimPool();
    // Gives the pool back for reuse. Its workers must have finished (waitTillAllDone()); the
    // objects handed to them are forgotten, as are errors not yet raised.
    static void returnPool(ThreadPool& pool) noexcept;
    // Stops and frees every idle pool; a pool claimed now is freed when it is given back.
    static void deleteAll() noexcept;

    // Sets the thread count (0 and 1 both mean no workers); pools claimed from now on use it.
    // numThreadSignal_ then announces the new count when it differs from the old one.
    static void setThreadCount(std::uint32_t count);
    static std::uint32_t threadCount() noexcept;
    // The number of processors this process may run on (at least 1): the default thread count.
    static std::uint32_t numberOfProcessors() noexcept;
    // Emitted, with the new thread count, after setThreadCount() changed it.
    static shared::Signal<unsigned> numThreadSignal_;

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The number of workers, 0 when there are none. The caller of a loop is one thread more.
    std::uint32_t getNumberOfThreads() const noexcept
    {
        return static_cast<std::uint32_t>(threads_.size());
    }
    // Starts every worker that has an object on it. Throws std::logic_error when the workers
    // of the previous start have not all finished.
    void startAll();
    // Withdraws the objects of started workers that have not begun them yet: they will not run,
    // and those workers count as finished. For a loop whose caller knows that no work is left
    // (every block handed out), so that it need not wait for workers the system has not
    // scheduled yet.
    void withdrawUnstarted() noexcept;
    // True once every started worker has finished; waits at most timeoutMs milliseconds, and
    // with 0xFFFFFFFF as long as it takes.
    bool waitTillAllDone(std::uint32_t timeoutMs);
    // Raises again, in the calling thread, the error of the lowest-numbered worker that failed
    // since the last call, with its own type; the other workers' errors are dropped. Returns
    // normally when no worker failed. Call it after waitTillAllDone().
    void checkForErrors();

    // One service per worker; worker i passes thread index i + 1 to run().
    std::vector<ThreadService*> threads_;

private:
    friend class ThreadService;
    struct Registry;

    ThreadPool(std::uint32_t workers, std::uint64_t epoch);
    ~ThreadPool();

    // A start is published by raising start_; workers and the waiting caller spin on the
    // atomics first and block on the condition variables (under mutex_) only after
    // spinLimit_ without news. sleepers_ tells a start whether anyone needs a notification.
    std::mutex mutex_;
    std::condition_variable wake_;       // workers wait here for a start or the stop
    std::condition_variable done_;       // the caller waits here for the workers
    std::atomic<std::uint64_t> start_{0};
    std::atomic<std::uint32_t> running_{0}; // started workers not yet finished
    std::atomic<std::uint32_t> sleepers_{0};
    std::atomic<bool> stop_{false};
    const std::uint64_t epoch_; // the deleteAll() generation the pool was made in
    const bool serial_;         // made for nested claims: never gets workers
};

} // namespace kelvor
