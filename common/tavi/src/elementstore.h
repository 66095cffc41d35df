// Storage for the element vectors of lists and maps. Small blocks come from the ordinary heap.
// Large ones (above the heap's own mapping threshold) are mapped, those of 2 MB and more in
// whole 2 MB units asked to be backed by huge pages, so that filling a fresh block takes a
// fault per 2 MB instead of one per 4 kB page. Large blocks given back are kept, within limits,
// and handed out again (their tail cut to the size asked for): a script that builds big lists
// again and again, or one list through its growth steps, does not fault its memory in anew
// every time.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace tavi::storage {

// Blocks of at least this many bytes are mapped (and kept): the heap's default threshold for
// mapping a block of its own.
constexpr std::size_t largeBlock = std::size_t(128) << 10;
// Blocks of at least this many bytes are mapped in whole units of this size (a huge page).
constexpr std::size_t mapUnit = std::size_t(2) << 20;
// The page size that smaller mapped blocks are rounded to.
constexpr std::size_t pageUnit = std::size_t(4) << 10;
// Kept blocks: at most this many, of at most this many bytes together. The count leaves room
// for the lists of a whole model that a restore replaces, so that the restored lists take
// their memory over instead of faulting in fresh pages.
constexpr std::size_t keptBlocks = 512;
constexpr std::size_t keptBytes = std::size_t(256) << 20;

// A block of at least bytes bytes, aligned for any element; std::bad_alloc when there is no
// memory. A block of mapUnit bytes and more is aligned to mapUnit.
void* allocate(std::size_t bytes);
// Gives back a block of allocate(bytes).
void deallocate(void* p, std::size_t bytes) noexcept;

// The large blocks kept for reuse and their bytes (for tests).
std::size_t keptCount() noexcept;
std::size_t keptSize() noexcept;
// Unmaps every kept block.
void releaseKept() noexcept;

// The allocator of element vectors (std::vector<T, ElementAllocator<T>>).
template <typename T>
struct ElementAllocator {
    using value_type = T;

    ElementAllocator() noexcept = default;
    template <typename U>
    ElementAllocator(const ElementAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(storage::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { storage::deallocate(p, n * sizeof(T)); }
    // An element that can release what it holds (a scripting value: dest()) only does that:
    // its storage goes back with the block, and the destructor would add a virtual dispatch
    // and a store into every element of memory about to be freed.
    template <typename U>
    void destroy(U* p) noexcept
    {
        if constexpr (requires { p->dest(); })
            p->dest();
        else
            p->~U();
    }

    template <typename U>
    bool operator==(const ElementAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tavi::storage
