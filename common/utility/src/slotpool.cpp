#include "utility/src/slotpool.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <new>

#include <sanitizer/asan_interface.h>

namespace kelvor {

// A run's header sits at its start; its blocks follow. Blocks are carved from the end of the
// carved part until the run is full; freed ones form a list through their first bytes.
struct SlotPool::Run {
    std::uint32_t live = 0;   // blocks handed out
    std::uint32_t carved = 0; // blocks ever carved
    void* free = nullptr;     // the freed blocks
    Run* prev = nullptr;      // the list of runs with room
    Run* next = nullptr;
};

namespace {
std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}
} // namespace

SlotPool::SlotPool(std::size_t size, std::size_t align)
    : slot_(roundUp(std::max(size, sizeof(void*)), std::max(align, alignof(void*)))),
      offset_(roundUp(sizeof(Run), std::max(align, alignof(void*)))),
      perRun_((runBytes_ - offset_) / slot_)
{
    assert(align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && (align & (align - 1)) == 0);
    assert(perRun_ > 0);
}

SlotPool::~SlotPool()
{
    for (auto& [address, run] : runs_) {
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(run) + offset_, runBytes_ - offset_);
        run->~Run();
        ::operator delete(static_cast<void*>(run));
    }
}

bool SlotPool::hasRoom(const Run* run) const noexcept
{
    return run->free || run->carved < perRun_;
}

void SlotPool::list(Run* run) noexcept
{
    run->prev = nullptr;
    run->next = withRoom_;
    if (withRoom_)
        withRoom_->prev = run;
    withRoom_ = run;
}

void SlotPool::unlist(Run* run) noexcept
{
    if (run->prev)
        run->prev->next = run->next;
    else
        withRoom_ = run->next;
    if (run->next)
        run->next->prev = run->prev;
    run->prev = run->next = nullptr;
}

void* SlotPool::allocate()
{
    const std::lock_guard lock(mutex_);
    Run* run = withRoom_;
    if (!run) {
        void* bytes = ::operator new(runBytes_);
        run = new (bytes) Run;
        // Under the address sanitizer a block is poisoned while it is not handed out, so that
        // a use after delete is caught as with the heap's own blocks.
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(bytes) + offset_, runBytes_ - offset_);
        try {
            runs_.emplace(reinterpret_cast<std::uintptr_t>(bytes), run);
        } catch (...) {
            ::operator delete(bytes);
            throw;
        }
        list(run);
    }
    void* block;
    if (run->free) {
        block = run->free;
        ASAN_UNPOISON_MEMORY_REGION(block, slot_);
        run->free = *static_cast<void**>(block);
    } else {
        block = reinterpret_cast<char*>(run) + offset_ + run->carved * slot_;
        ASAN_UNPOISON_MEMORY_REGION(block, slot_);
        ++run->carved;
    }
    ++run->live;
    ++blocks_;
    if (!hasRoom(run))
        unlist(run);
    return block;
}

void SlotPool::release(void* block) noexcept
{
    if (!block)
        return;
    const std::lock_guard lock(mutex_);
    // Blocks freed one after another mostly share a run: the last one found is looked at first.
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    Run* run = lastReleased_;
    if (!run || at < reinterpret_cast<std::uintptr_t>(run) ||
        at >= reinterpret_cast<std::uintptr_t>(run) + runBytes_) {
        auto it = runs_.upper_bound(at);
        assert(it != runs_.begin());
        run = std::prev(it)->second;
        assert(at < reinterpret_cast<std::uintptr_t>(run) + runBytes_);
        lastReleased_ = run;
    }
    --blocks_;
    const bool hadRoom = hasRoom(run);
    if (--run->live == 0) {
        // The last block of the run: the run goes back to the heap.
        if (hadRoom)
            unlist(run);
        runs_.erase(reinterpret_cast<std::uintptr_t>(run));
        lastReleased_ = nullptr;
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(run) + offset_, runBytes_ - offset_);
        run->~Run();
        ::operator delete(static_cast<void*>(run));
        return;
    }
    *static_cast<void**>(block) = run->free;
    run->free = block;
    ASAN_POISON_MEMORY_REGION(block, slot_);
    if (!hadRoom)
        list(run);
}

std::size_t SlotPool::blocks() const
{
    const std::lock_guard lock(mutex_);
    return blocks_;
}

std::size_t SlotPool::runs() const
{
    const std::lock_guard lock(mutex_);
    return runs_.size();
}

} // namespace kelvor
