// Parallel loops over a stand-in list of numbered items: the block hand-out, errors, busy
// records and concurrent loops, independent of the real object containers.
#include "shared/src/multiwrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kelvor {
namespace {

// Exercises the division of a list into blocks and their hand-out to threads, using items that
// know their own position and count their visits. A test sets the worker count, appends items and
// calls traced(), which clears the visits, runs one loop and returns a Trace of which block ran on
// which thread. traceBlock() does the checking inside the loop, comparing each item's index with
// the range its block number stands for. Later tests leave the Trace aside and drive the wrapper
// directly, for errors, a busy record, nested loops and the other call forms.
struct Item {
    std::uint64_t index = 0;
    std::atomic<int> visits{0};
};

// The shape of Container<T> that MultiWrapper relies on, over a std::list.
class IndexList {
public:
    using iterator = std::list<Item>::iterator;
    using const_iterator = std::list<Item>::const_iterator;

    virtual ~IndexList() = default;
    static bool isMapped() { return mapped.load(); }
    // One flag for the whole process, not one per list, so the fixture sets it back to true after
    // each test.
    static inline std::atomic<bool> mapped{true};

    std::uint64_t size() const { return items_.size(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    void append(std::uint64_t n)
    {
        for (std::uint64_t i = 0; i < n; ++i) {
            items_.emplace_back();
            // The index is the position in the list and carries on over several appends. It is set
            // before added() is called, so the hook sees a finished item.
            items_.back().index = items_.size() - 1;
            added(&items_.back());
        }
    }
    void resetVisits()
    {
        for (Item& item : items_)
            item.visits = 0;
    }
    // The number of items not visited exactly once.
    std::uint64_t wrongVisits() const
    {
        // Counts missed items as well as those visited more than once.
        std::uint64_t wrong = 0;
        for (const Item& item : items_)
            wrong += item.visits != 1;
        return wrong;
    }

    virtual void clear() { items_.clear(); }
    virtual void added(Item*) {}
    virtual void removed(Item*) {}

private:
    std::list<Item> items_;
};

using Wrapper = MultiWrapper<Item, IndexList>;
using It = Wrapper::iterator;

// A loop's record of what ran where.
struct Trace {
    // The extra entry takes block numbers that are out of range, so a wrong number is recorded
    // instead of writing past the vector.
    explicit Trace(std::uint64_t blocks) : perBlock(blocks + 1) {}
    std::vector<std::atomic<int>> perBlock; // the last entry counts blocks out of range
    std::atomic<int> wrongThread{0};        // thread 0 off the caller, or a worker on it
    std::atomic<int> wrongRange{0};         // a block not starting where its index says
    std::set<std::uint32_t> threads;
    // Guards threads and order, which are plain containers; the counters are atomic and need no
    // lock.
    std::mutex lock;
    // Taken at construction, so a Trace must be created on the thread that will start the loop.
    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::uint32_t> order; // block order on thread 0
};

// Counts visits and checks each block against the division.
void traceBlock(Wrapper& w, It& begin, It& end, std::uint32_t thread, std::uint32_t block, Trace* t)
{
    const std::uint64_t n = t->perBlock.size() - 1;
    t->perBlock[block < n ? block : n] += 1;
    if ((thread == 0) != (std::this_thread::get_id() == t->caller))
        t->wrongThread += 1;
    // With blocks of 1000, block 2 must hold the indexes 2000 to 2999: expected starts at 2000 and
    // has to arrive at 3000.
    std::uint64_t expected = w.startingIndexOfBlock(block);
    const std::uint64_t stop = w.startingIndexOfBlock(block + 1);
    for (It it = begin; it != end; ++it, ++expected) {
        if (it->index != expected)
            t->wrongRange += 1;
        it->visits += 1;
    }
    // Catches a block that ends too early or too late even when the items it did visit were the
    // right ones.
    if (expected != stop)
        t->wrongRange += 1;
    // Locked only after the items are done, so the blocks can overlap while they do their work.
    std::lock_guard<std::mutex> guard(t->lock);
    t->threads.insert(thread);
    if (thread == 0)
        t->order.push_back(block);
}

class MultiWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ThreadPool::threadCount(); }
    void TearDown() override
    {
        ThreadPool::setThreadCount(saved_);
        IndexList::mapped = true;
    }
    // The pool's thread count includes the caller, so n workers need n + 1.
    static void workers(std::uint32_t n) { ThreadPool::setThreadCount(n + 1); }

    // Runs one traced loop over w.
    static std::unique_ptr<Trace> traced(Wrapper& w, bool multi, int maxIndex = 0)
    {
        // A block holds at least one item, so there are never more blocks than items and size() +
        // 1 entries are enough. The Trace lives on the heap because its mutex and atomics cannot
        // be moved.
        auto t = std::make_unique<Trace>(w.size() + 1);
        w.resetVisits();
        w.multiLoopData([&w](It& b, It& e, std::uint32_t thread, std::uint32_t block,
                             Trace* trace) { traceBlock(w, b, e, thread, block, trace); },
                        t.get(), multi, maxIndex);
        return t;
    }
    static std::uint64_t blocksRunOnce(const Trace& t, std::uint64_t blocks)
    {
        std::uint64_t once = 0;
        for (std::uint64_t k = 0; k < blocks; ++k)
            once += t.perBlock[k] == 1;
        return once;
    }

private:
    std::uint32_t saved_ = 0;
};

TEST_F(MultiWrapperTest, EveryBlockRunsOnceAndThreadZeroIsTheCaller)
{
    for (std::uint32_t w : {0u, 1u, 3u, 7u}) {
        for (std::uint64_t size : {1u, 7u, 1000u, 1001u, 25000u}) {
            workers(w);
            Wrapper list;
            list.append(size);
            auto t = traced(list, true);
            const std::uint64_t blocks = list.getNumberOfBlocks(0);
            // One entry for the start of each block, plus one for the end of the list.
            ASSERT_EQ(list.breakList().size(), blocks + 1);
            SCOPED_TRACE(testing::Message() << w << " workers, " << size << " items");
            EXPECT_EQ(blocksRunOnce(*t, blocks), blocks);
            EXPECT_EQ(t->perBlock.back(), 0);
            // Only blocks of the division ran: the rest of perBlock stayed zero.
            for (std::uint64_t k = blocks; k < t->perBlock.size() - 1; ++k)
                ASSERT_EQ(t->perBlock[k], 0);
            EXPECT_EQ(list.wrongVisits(), 0u);
            EXPECT_EQ(t->wrongRange, 0);
            EXPECT_EQ(t->wrongThread, 0);
            // The set is sorted, so its last element is the highest thread number used; w workers
            // are numbered 1 to w.
            EXPECT_LE(*t->threads.rbegin(), w);
        }
    }
}

TEST_F(MultiWrapperTest, WithoutWorkersOrMultiEverythingRunsOnTheCallerInOrder)
{
    for (std::uint32_t w : {0u, 3u}) {
        for (bool multi : {false, true}) {
            // With workers and multi both in play the block order may vary, so that combination is
            // left out here.
            if (w > 0 && multi)
                continue;
            workers(w);
            Wrapper list;
            list.append(5500);
            auto t = traced(list, multi);
            // In both settings 5500 items make 6 blocks, five of 1000 and one of 500.
            const std::uint64_t blocks = list.getNumberOfBlocks(0);
            std::vector<std::uint32_t> inOrder(blocks);
            for (std::uint32_t k = 0; k < blocks; ++k)
                inOrder[k] = k;
            EXPECT_EQ(t->order, inOrder);
            EXPECT_EQ(t->threads, std::set<std::uint32_t>{0});
            EXPECT_EQ(list.wrongVisits(), 0u);
            EXPECT_EQ(t->wrongThread, 0);
        }
    }
}

// A list too short for the workers to pay for their start runs on the caller, in order, even
// with workers and multi true.
TEST_F(MultiWrapperTest, ShortListsRunOnTheCallerAlone)
{
    workers(7);
    // The second size is the longest list that still runs serially.
    for (std::uint64_t size : {std::uint64_t(1001), Wrapper::serialBelow_ - 1}) {
        SCOPED_TRACE(size);
        Wrapper list;
        list.append(size);
        auto t = traced(list, true);
        const std::uint64_t blocks = list.getNumberOfBlocks(0);
        // With a single block the order check below would prove nothing.
        ASSERT_GT(blocks, 1u);
        std::vector<std::uint32_t> inOrder(blocks);
        for (std::uint32_t k = 0; k < blocks; ++k)
            inOrder[k] = k;
        EXPECT_EQ(t->order, inOrder);
        EXPECT_EQ(t->threads, std::set<std::uint32_t>{0});
        EXPECT_EQ(list.wrongVisits(), 0u);
    }
}

TEST_F(MultiWrapperTest, EmptyOrUnmappedListRunsNothing)
{
    workers(3);
    Wrapper list;
    int calls = 0;
    // A plain int is enough for calls: the first loops must not run a block at all, and the last
    // one passes multi as false and stays on the caller.
    auto count = [&](It&, It&, std::uint32_t, std::uint32_t, int*) { ++calls; };
    list.multiLoopData(count, &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(list.breakList().empty());

    list.append(3000);
    IndexList::mapped = false;
    list.multiLoopData(count, &calls);
    list.multiLoop([&](It&, It&, std::uint32_t, std::uint32_t) { ++calls; });
    EXPECT_EQ(calls, 0);
    IndexList::mapped = true;
    list.multiLoopData(count, &calls, false);
    // The division depends on the thread count even when the loop runs serially: 3000 / 4 gives
    // blocks of 750.
    EXPECT_EQ(calls, 4); // 3000 objects over 4 threads
}

TEST_F(MultiWrapperTest, DivisionFollowsTheThreadsAndTheTarget)
{
    // blocks is the size of the whole division, run is how many of them the loop executes. For 10
    // items, target 3 and maxIndex 2, the division has 4 blocks of 3, 3, 3 and 1, but only the
    // first two run.
    struct Case {
        std::uint32_t workers;
        std::uint64_t size, target;
        int maxIndex;
        std::uint64_t blockSize, blocks, run;
    };
    // Up to the target, a block holds a share of the list per thread; a positive maxIndex
    // runs that many blocks of exactly the target size.
    const Case cases[] = {
        {3, 10, 1000, 0, 3, 4, 4},
        {3, 4000, 1000, 0, 1000, 4, 4},
        {3, 1001, 1000, 0, 251, 4, 4},
        {3, 100000, 1000, 0, 1000, 100, 100},
        {0, 2500, 1000, 0, 1000, 3, 3},
        {7, 3, 1000, 0, 1, 3, 3},
        {3, 10, 3, 2, 3, 4, 2},
        {3, 10, 1000, 5, 1000, 1, 1},
        {3, 25000, 1000, 40, 1000, 25, 25},
        {1, 10, 0, 0, 1, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.size << " items, target "
                                        << c.target << ", maxIndex " << c.maxIndex);
        workers(c.workers);
        Wrapper list;
        list.append(c.size);
        // Set before the loop, which divides the list by the target in force. A target of 0 acts
        // as 1, as the last case shows.
        list.setTargetBlockSize(c.target);
        auto t = traced(list, true, c.maxIndex);
        EXPECT_EQ(list.blockSize(), c.blockSize);
        EXPECT_EQ(list.getNumberOfBlocks(0), c.blocks);
        EXPECT_EQ(list.getNumberOfBlocks(c.maxIndex), c.run);
        EXPECT_EQ(blocksRunOnce(*t, c.run), c.run);
        // The sum takes in the out-of-range entry, so a surplus or repeated block cannot go
        // unnoticed.
        std::uint64_t ran = 0;
        for (const auto& n : t->perBlock)
            ran += n;
        EXPECT_EQ(ran, c.run);
        EXPECT_EQ(t->wrongRange, 0);
    }
}

TEST_F(MultiWrapperTest, ChangingTheListDropsTheDivision)
{
    workers(3);
    Wrapper list;
    list.append(2000);
    traced(list, true);
    EXPECT_TRUE(list.divisionValid());
    list.append(1500);
    // Dropping the old division matters: its blocks end at item 2000 and would leave the 1500 new
    // ones unvisited.
    EXPECT_FALSE(list.divisionValid());
    traced(list, true);
    EXPECT_EQ(list.wrongVisits(), 0u);
    EXPECT_EQ(list.startingIndexOfBlock(list.getNumberOfBlocks(0)), 3500u);
    list.clear();
    EXPECT_FALSE(list.divisionValid());
    EXPECT_TRUE(list.breakList().empty());
}

// What a failing loop leaves behind: the error, and no block still running or starting later.
struct Failing {
    // active counts blocks between entry and exit, late counts those that start after the caller
    // has caught the error. workerIn tells thread 0 that a worker has taken a block.
    std::atomic<int> active{0};
    std::atomic<int> late{0};
    std::atomic<bool> caught{false};
    std::atomic<bool> workerIn{false};
};

// Holds thread 0 in its first block until a worker has taken one (at most a second).
void waitForWorker(const Failing& f)
{
    // The time limit keeps the test from hanging if no worker ever gets a block.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!f.workerIn && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

TEST_F(MultiWrapperTest, ErrorReachesTheCallerAfterTheWorkersStopped)
{
    workers(3);
    Wrapper list;
    list.append(20000);
    enum class Who { caller, worker, callerSerial };
    for (Who who : {Who::caller, Who::worker, Who::callerSerial}) {
        // Lives for one round only, so a block still running after the loop has returned would use
        // a destroyed object.
        Failing f;
        auto body = [&](It& b, It& e, std::uint32_t thread, std::uint32_t, Failing* s) {
            if (s->caught)
                s->late += 1;
            s->active += 1;
            if (thread != 0)
                s->workerIn = true;
            for (It it = b; it != e; ++it)
                it->visits += 1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // In the parallel cases thread 0 first makes sure a worker is under way.
            if (thread == 0 && who != Who::callerSerial)
                waitForWorker(*s);
            // In the worker case this is true on threads other than 0, in the two caller cases on
            // thread 0 alone.
            const bool fail = (who == Who::worker) == (thread != 0);
            // Lowered before the throw, so a failing block does not stay counted as active.
            s->active -= 1;
            // Any worker reports 1, which keeps the expected text the same whichever worker fails
            // first.
            if (fail)
                throw Exception("Block failed on thread {}.", thread == 0 ? 0 : 1);
        };
        try {
            list.multiLoopData(body, &f, who != Who::callerSerial);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            f.caught = true;
            EXPECT_EQ(f.active, 0);
            EXPECT_STREQ(e.what(), who == Who::worker ? "Block failed on thread 1."
                                                      : "Block failed on thread 0.");
        }
        // Gives a stray block time to start and be counted before late is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(f.late, 0);
        // The next loop on the same wrapper runs normally.
        traced(list, true);
        EXPECT_EQ(list.wrongVisits(), 0u);
    }
}

TEST_F(MultiWrapperTest, BusyRecordIsAnInternalError)
{
    workers(2);
    Wrapper list;
    list.append(3000);
    // Pool and record are claimed by hand so that the blocks can be given the very record that is
    // already in use.
    ThreadPool& pool = ThreadPool::claimPool();
    Wrapper::PerPoolData* d = list.claimPool();
    std::atomic<int> errors{0};
    std::atomic<int> blocks{0};
    d->func_ = [&](It&, It&, std::uint32_t, std::uint32_t) {
        blocks += 1;
        // The outer loop occupies its own pool, so the inner attempt claims another and only the
        // record can be the cause of the refusal.
        ThreadPool& inner = ThreadPool::claimPool();
        try {
            // Must throw before running func_; otherwise blocks would rise above 3.
            list.multiLoopImplementation(&Wrapper::helperMethod, true, 0, inner, d);
        } catch (const Exception& e) {
            if (std::string(e.what()) == "Internal error!  Multiloop already in use!")
                errors += 1;
        }
        // Placed after the catch, so the pool goes back whether or not the loop threw.
        ThreadPool::returnPool(inner);
    };
    list.multiLoopImplementation(&Wrapper::helperMethod, true, 0, pool, d);
    // Every block met the busy record, and the outer loop went on undisturbed.
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(errors, 3);
    EXPECT_FALSE(d->inUse_);
    list.returnPool(d);
    ThreadPool::returnPool(pool);
    traced(list, true);
    EXPECT_EQ(list.wrongVisits(), 0u);
}

TEST_F(MultiWrapperTest, LoopsOnTwoThreadsAndNestedLoopsShareOneWrapper)
{
    workers(3);
    Wrapper list;
    list.append(12000);
    // Each loop counts into its own array.
    auto loop = [&list](std::vector<std::atomic<int>>& seen) {
        // Counting in seen rather than in the items' own visits keeps two loops over the same
        // items apart.
        list.multiLoopData(
            [](It& b, It& e, std::uint32_t, std::uint32_t, std::vector<std::atomic<int>>* s) {
                for (It it = b; it != e; ++it)
                    (*s)[it->index] += 1;
            },
            &seen);
    };
    auto once = [](const std::vector<std::atomic<int>>& seen) {
        std::uint64_t n = 0;
        for (const auto& v : seen)
            n += v == 1;
        return n;
    };
    for (int round = 0; round < 5; ++round) {
        std::vector<std::atomic<int>> a(12000), b(12000);
        std::thread other([&] { loop(b); });
        loop(a);
        // The other thread writes to b, so it must be joined before b is read or goes out of
        // scope.
        other.join();
        EXPECT_EQ(once(a), 12000u);
        EXPECT_EQ(once(b), 12000u);
    }

    // A loop inside a block runs in full on that thread.
    std::vector<std::vector<std::atomic<int>>> inner(12);
    // Atomics cannot be copied, so each row is built in place and moved in.
    for (auto& v : inner)
        v = std::vector<std::atomic<int>>(12000);
    std::atomic<int> wrongInner{0};
    list.multiLoopData(
        [&](It&, It&, std::uint32_t, std::uint32_t block, int*) {
            const auto self = std::this_thread::get_id();
            list.multiLoopData(
                [&](It& b, It& e, std::uint32_t thread, std::uint32_t, int*) {
                    // Thread numbers belong to the loop: the inner one must report 0 even when its
                    // outer block runs on a worker.
                    if (thread != 0 || std::this_thread::get_id() != self)
                        wrongInner += 1;
                    for (It it = b; it != e; ++it)
                        inner[block][it->index] += 1;
                },
                static_cast<int*>(nullptr));
        },
        static_cast<int*>(nullptr));
    ASSERT_EQ(list.getNumberOfBlocks(0), 12u);
    for (const auto& v : inner)
        EXPECT_EQ(once(v), 12000u);
    EXPECT_EQ(wrongInner, 0);
}

TEST_F(MultiWrapperTest, FunctionFormsAndConstLoops)
{
    workers(3);
    Wrapper list;
    list.append(4321);
    std::atomic<std::uint64_t> sum{0};
    list.multiLoop([&](It& b, It& e, std::uint32_t, std::uint32_t) {
        for (It it = b; it != e; ++it)
            sum += it->index;
    });
    // The indexes 0 to 4320 add up to 9333360, so a skipped block or a repeated one with a nonzero
    // index changes the sum.
    EXPECT_EQ(sum, 4321u * 4320u / 2);

    sum = 0;
    const Wrapper& view = list;
    // On a const wrapper the blocks arrive as const iterators.
    view.multiLoopConst(
        [&](Wrapper::const_iterator& b, Wrapper::const_iterator& e, std::uint32_t, std::uint32_t) {
            for (auto it = b; it != e; ++it)
                sum += it->index;
        });
    EXPECT_EQ(sum, 4321u * 4320u / 2);

    // A plain function and a const data pointer.
    struct Plain {
        static void count(It& b, It& e, std::uint32_t, std::uint32_t, const int* add)
        {
            for (It it = b; it != e; ++it)
                it->visits += *add;
        }
    };
    list.resetVisits();
    // Each visit adds this 1, so the visit counts end up correct only if the pointer reaches the
    // function intact.
    const int one = 1;
    list.multiLoopData(Plain::count, &one);
    EXPECT_EQ(list.wrongVisits(), 0u);
}

} // namespace
} // namespace kelvor
