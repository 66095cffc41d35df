// kelvor::SlotPool: distinct aligned blocks, freed blocks used again, a run given back with its
// last block, and the lock under blocks made and freed on several threads.
#include "utility/src/slotpool.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

using kelvor::SlotPool;

TEST(SlotPool, BlocksAreDistinctAlignedAndRunsGoBackWithTheirLastBlock)
{
    struct Case {
        std::size_t size, align;
    };
    for (const Case c : {Case{104, 8}, Case{1, 1}, Case{24, 16}, Case{200, 8}}) {
        SCOPED_TRACE(c.size);
        SlotPool pool(c.size, c.align);
        const std::size_t perRun = pool.blocksPerRun();
        ASSERT_GT(perRun, 0u);
        std::vector<char*> blocks;
        for (std::size_t i = 0; i < 2 * perRun + 1; ++i) {
            auto* b = static_cast<char*>(pool.allocate());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % c.align, 0u);
            std::memset(b, int(i & 0xFF), c.size);
            blocks.push_back(b);
        }
        EXPECT_EQ(pool.runs(), 3u);
        EXPECT_EQ(pool.blocks(), 2 * perRun + 1);
        // No two blocks overlap, and every block kept what was written into it.
        std::vector<char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i)
            EXPECT_GE(std::size_t(sorted[i] - sorted[i - 1]), c.size);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i][c.size - 1], char(i & 0xFF));

        // A freed block is the next one made; the run stays while it holds another block.
        pool.release(blocks[5]);
#if defined(__SANITIZE_ADDRESS__)
        // Under the address sanitizer a released block is poisoned until it is handed out.
        EXPECT_TRUE(__asan_address_is_poisoned(blocks[5] + c.size - 1));
        EXPECT_FALSE(__asan_address_is_poisoned(blocks[6]));
#endif
        EXPECT_EQ(pool.allocate(), blocks[5]);
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_FALSE(__asan_address_is_poisoned(blocks[5] + c.size - 1));
#endif
        // Emptying the first run gives it back; the others stay.
        for (std::size_t i = 0; i < perRun; ++i)
            pool.release(blocks[i]);
        EXPECT_EQ(pool.runs(), 2u);
        pool.release(nullptr);
        for (std::size_t i = perRun; i < blocks.size(); ++i)
            pool.release(blocks[i]);
        EXPECT_EQ(pool.runs(), 0u);
        EXPECT_EQ(pool.blocks(), 0u);
        // The pool works again after it was empty.
        void* again = pool.allocate();
        EXPECT_EQ(pool.runs(), 1u);
        pool.release(again);
        EXPECT_EQ(pool.runs(), 0u);
    }
}

TEST(SlotPool, BlocksMadeAndFreedOnSeveralThreads)
{
    SlotPool pool(48, 8);
    constexpr int threads = 4;
    constexpr int steps = 20000;
    // Each thread keeps a set of its blocks, stamped with its number, and frees at random;
    // half of what a thread made is freed by the next thread.
    std::vector<std::vector<void*>> handedOn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &handedOn, t] {
            std::mt19937 random(unsigned(t + 1));
            std::vector<void*> mine;
            for (int s = 0; s < steps; ++s) {
                if (mine.empty() || random() % 3 != 0) {
                    void* b = pool.allocate();
                    std::memset(b, t + 1, 48);
                    mine.push_back(b);
                } else {
                    const std::size_t at = random() % mine.size();
                    EXPECT_EQ(static_cast<char*>(mine[at])[47], char(t + 1));
                    pool.release(mine[at]);
                    mine[at] = mine.back();
                    mine.pop_back();
                }
            }
            for (std::size_t i = 0; i < mine.size(); i += 2)
                handedOn[std::size_t(t)].push_back(mine[i]);
            for (std::size_t i = 1; i < mine.size(); i += 2)
                pool.release(mine[i]);
        });
    }
    for (std::thread& w : workers)
        w.join();
    std::set<void*> distinct;
    std::size_t kept = 0;
    for (const auto& blocks : handedOn) {
        kept += blocks.size();
        distinct.insert(blocks.begin(), blocks.end());
    }
    EXPECT_EQ(distinct.size(), kept);
    EXPECT_EQ(pool.blocks(), kept);
    workers.clear();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &handedOn, t] {
            for (void* b : handedOn[std::size_t((t + 1) % threads)])
                pool.release(b);
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(pool.blocks(), 0u);
    EXPECT_EQ(pool.runs(), 0u);
}
