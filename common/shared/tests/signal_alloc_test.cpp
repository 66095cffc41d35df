// The heap traffic of an emission: none up to 32 connections (the inline snapshot), one
// block of the grown capacity above. Counts through a replaced global operator new.
#include "shared/src/signal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

thread_local bool counting = false;
thread_local std::vector<std::size_t>* sizes = nullptr;

void note(std::size_t n)
{
    if (counting && sizes) {
        counting = false; // the vector's own growth is not counted
        sizes->push_back(n);
        counting = true;
    }
}

} // namespace

void* operator new(std::size_t n)
{
    note(n);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The sizes of the blocks one emission over n connections takes.
std::vector<std::size_t> emissionAllocations(int n)
{
    shared::Signal<int> sig;
    shared::ConnectorBase owner;
    long calls = 0;
    for (int i = 0; i < n; ++i)
        sig.connect(&owner, [&calls](int) { ++calls; });
    std::vector<std::size_t> seen;
    seen.reserve(16);
    sizes = &seen;
    counting = true;
    sig(1);
    counting = false;
    sizes = nullptr;
    EXPECT_EQ(calls, n);
    return seen;
}

} // namespace

TEST(SignalAllocation, SnapshotIsInlineUpToThirtyTwo)
{
    using Sizes = std::vector<std::size_t>;
    const std::size_t slot = sizeof(void*);
    EXPECT_EQ(emissionAllocations(0), Sizes{});
    EXPECT_EQ(emissionAllocations(1), Sizes{});
    EXPECT_EQ(emissionAllocations(32), Sizes{});
    EXPECT_EQ(emissionAllocations(33), Sizes{64 * slot});
    EXPECT_EQ(emissionAllocations(65), Sizes{128 * slot});
}

TEST(SignalAllocation, SuppressedEmissionAllocatesNothing)
{
    shared::Signal<int> sig;
    shared::ConnectorBase owner;
    for (int i = 0; i < 40; ++i)
        sig.connect(&owner, [](int) { ADD_FAILURE() << "called while suppressed"; });
    sig.suppress(true);
    std::vector<std::size_t> seen;
    sizes = &seen;
    counting = true;
    sig(1);
    counting = false;
    sizes = nullptr;
    EXPECT_TRUE(seen.empty());
}
