// The pool itself: worker counts, starting and waiting, errors carried to the caller, and how
// claims hand out pools.
#include "threadpool/include/threadpool.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvor {
namespace {

// Sets a thread count for one test and puts the old one back.
class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ThreadPool::threadCount();
        ThreadPool::setThreadCount(4);
    }
    void TearDown() override { ThreadPool::setThreadCount(saved_); }

private:
    std::uint32_t saved_ = 0;
};

// Runs a function as a ThreadObject.
class FunctionObject : public ThreadObject {
public:
    explicit FunctionObject(std::function<void(std::uint32_t)> f) : f_(std::move(f)) {}
    void run(std::uint32_t thread) override { f_(thread); }

private:
    std::function<void(std::uint32_t)> f_;
};

// Claims a pool for a scope.
struct Claim {
    Claim() : pool(ThreadPool::claimPool()) {}
    ~Claim() { ThreadPool::returnPool(pool); }
    ThreadPool& pool;
};

TEST_F(ThreadPoolTest, ThreadCountGivesOneWorkerFewer)
{
    std::vector<unsigned> announced;
    shared::Signal<unsigned>& signal = ThreadPool::numThreadSignal_;
    signal.connect(nullptr, [&](unsigned n) { announced.push_back(n); });

    struct Case {
        std::uint32_t count, workers;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{2, 1}, Case{5, 4}}) {
        ThreadPool::setThreadCount(c.count);
        EXPECT_EQ(ThreadPool::threadCount(), c.count);
        Claim claim;
        EXPECT_EQ(claim.pool.getNumberOfThreads(), c.workers) << "count " << c.count;
        EXPECT_EQ(claim.pool.threads_.size(), c.workers);
    }
    signal.disconnect(nullptr);
    // Setting the same count again announces nothing; the fixture's 4 was the start.
    EXPECT_EQ(announced, (std::vector<unsigned>{0, 1, 2, 5}));
    EXPECT_GE(ThreadPool::numberOfProcessors(), 1u);
}

TEST_F(ThreadPoolTest, EachWorkerRunsItsObjectOnceOnItsOwnThread)
{
    Claim claim;
    ThreadPool& pool = claim.pool;
    ASSERT_EQ(pool.getNumberOfThreads(), 3u);

    std::mutex lock;
    std::multimap<std::uint32_t, std::thread::id> runs;
    FunctionObject object([&](std::uint32_t thread) {
        std::lock_guard<std::mutex> guard(lock);
        runs.emplace(thread, std::this_thread::get_id());
    });
    for (int round = 0; round < 3; ++round) {
        runs.clear();
        for (ThreadService* service : pool.threads_)
            service->setObject(&object);
        pool.startAll();
        EXPECT_TRUE(pool.waitTillAllDone(0xFFFFFFFF));
        pool.checkForErrors();

        std::set<std::thread::id> ids;
        for (std::uint32_t index = 1; index <= 3; ++index) {
            ASSERT_EQ(runs.count(index), 1u) << "thread index " << index;
            ids.insert(runs.find(index)->second);
        }
        EXPECT_EQ(runs.size(), 3u);
        EXPECT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    }

    // A worker forgets its object once it ran it, and one without an object sits out.
    runs.clear();
    pool.threads_[1]->setObject(&object);
    pool.startAll();
    pool.waitTillAllDone(0xFFFFFFFF);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.count(2), 1u);
    runs.clear();
    pool.startAll();
    pool.waitTillAllDone(0xFFFFFFFF);
    EXPECT_TRUE(runs.empty());
}

TEST_F(ThreadPoolTest, WorkerErrorIsRaisedInTheCallerWithItsType)
{
    Claim claim;
    ThreadPool& pool = claim.pool;
    FunctionObject object([](std::uint32_t thread) {
        if (thread == 2)
            throw Exception("Worker {} failed.", thread);
        if (thread == 3)
            throw std::runtime_error("later worker");
    });
    for (ThreadService* service : pool.threads_)
        service->setObject(&object);
    pool.startAll();
    pool.waitTillAllDone(0xFFFFFFFF);
    try {
        pool.checkForErrors();
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Worker 2 failed.");
    }
    // Raised once: the errors are gone, and the next start is clean.
    EXPECT_NO_THROW(pool.checkForErrors());
    FunctionObject fine([](std::uint32_t) {});
    for (ThreadService* service : pool.threads_)
        service->setObject(&fine);
    pool.startAll();
    pool.waitTillAllDone(0xFFFFFFFF);
    EXPECT_NO_THROW(pool.checkForErrors());

    // QuitException keeps its type across the threads.
    FunctionObject quit([](std::uint32_t) { throw QuitException(); });
    pool.threads_[0]->setObject(&quit);
    pool.startAll();
    pool.waitTillAllDone(0xFFFFFFFF);
    EXPECT_THROW(pool.checkForErrors(), QuitException);
}

// Withdrawing right after a start races the workers: every object then runs at most once,
// none runs after the wait, and the pool is ready for the next start. Starts follow each other
// closely, as a cycle's loops do, so workers are met spinning and sleeping.
TEST_F(ThreadPoolTest, WithdrawnObjectsNeverRunAndStartsFollowClosely)
{
    Claim claim;
    ThreadPool& pool = claim.pool;
    ASSERT_EQ(pool.getNumberOfThreads(), 3u);
    std::atomic<int> runs[3] = {};
    std::vector<FunctionObject> objects;
    for (int i = 0; i < 3; ++i)
        objects.emplace_back([&runs, i](std::uint32_t) { runs[i] += 1; });
    for (int round = 0; round < 2000; ++round) {
        int before[3];
        for (int i = 0; i < 3; ++i) {
            before[i] = runs[i];
            pool.threads_[size_t(i)]->setObject(&objects[size_t(i)]);
        }
        pool.startAll();
        const bool withdraw = round % 2 == 0;
        if (withdraw)
            pool.withdrawUnstarted();
        ASSERT_TRUE(pool.waitTillAllDone(0xFFFFFFFF));
        pool.checkForErrors();
        for (int i = 0; i < 3; ++i) {
            const int ran = runs[i] - before[i];
            ASSERT_TRUE(withdraw ? ran <= 1 : ran == 1) << round << " worker " << i;
            ASSERT_EQ(pool.threads_[size_t(i)]->object(), nullptr);
        }
        if (round % 500 == 499)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // workers go to sleep
    }
    const int total = runs[0] + runs[1] + runs[2];
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(runs[0] + runs[1] + runs[2], total) << "a withdrawn object ran late";
}

TEST_F(ThreadPoolTest, WaitTimesOutWhileAWorkerRuns)
{
    Claim claim;
    ThreadPool& pool = claim.pool;
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    FunctionObject object([&](std::uint32_t) {
        started = true;
        while (!release)
            std::this_thread::yield();
    });
    pool.threads_[0]->setObject(&object);
    pool.startAll();
    while (!started)
        std::this_thread::yield();
    EXPECT_FALSE(pool.waitTillAllDone(5));
    EXPECT_THROW(pool.startAll(), std::logic_error);
    release = true;
    EXPECT_TRUE(pool.waitTillAllDone(0xFFFFFFFF));
    EXPECT_NO_THROW(pool.checkForErrors());
}

TEST_F(ThreadPoolTest, ClaimsOnTwoThreadsGetTheirOwnWorkers)
{
    Claim first;
    std::atomic<ThreadPool*> other{nullptr};
    std::uint32_t otherWorkers = 0;
    std::thread t([&] {
        Claim second;
        other = &second.pool;
        otherWorkers = second.pool.getNumberOfThreads();
    });
    t.join();
    EXPECT_NE(other.load(), &first.pool);
    EXPECT_EQ(first.pool.getNumberOfThreads(), 3u);
    EXPECT_EQ(otherWorkers, 3u);
}

TEST_F(ThreadPoolTest, NestedClaimsGetNoWorkers)
{
    Claim outer;
    ASSERT_EQ(outer.pool.getNumberOfThreads(), 3u);
    {
        Claim inner;
        EXPECT_EQ(inner.pool.getNumberOfThreads(), 0u);
    }
    std::atomic<std::uint32_t> onWorker{99};
    FunctionObject object([&](std::uint32_t) {
        Claim inner;
        onWorker = inner.pool.getNumberOfThreads();
    });
    outer.pool.threads_[0]->setObject(&object);
    outer.pool.startAll();
    outer.pool.waitTillAllDone(0xFFFFFFFF);
    outer.pool.checkForErrors();
    EXPECT_EQ(onWorker.load(), 0u);
}

TEST_F(ThreadPoolTest, PoolsAreReusedAndDeleteAllFreesThem)
{
    ThreadPool* first = nullptr;
    {
        Claim claim;
        first = &claim.pool;
    }
    {
        Claim claim;
        EXPECT_EQ(&claim.pool, first);
        // A pool claimed during deleteAll() is freed when it comes back, not reused.
        ThreadPool::deleteAll();
    }
    Claim claim;
    EXPECT_EQ(claim.pool.getNumberOfThreads(), 3u);
    FunctionObject object([](std::uint32_t) {});
    claim.pool.threads_[2]->setObject(&object);
    claim.pool.startAll();
    EXPECT_TRUE(claim.pool.waitTillAllDone(0xFFFFFFFF));
}

} // namespace
} // namespace kelvor
