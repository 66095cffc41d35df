// Storage for element vectors (see elementstore.h).
#include "tavi/src/elementstore.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace tavi::storage {

namespace {

struct Block {
    void* p_;
    std::size_t bytes_;
};

// The kept blocks. A plain object that is never destroyed: lists held by static objects may
// give their blocks back after the end of main.
struct Kept {
    std::mutex lock_;
    Block blocks_[keptBlocks];
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

Kept& kept()
{
    static Kept* k = new Kept;
    return *k;
}

// The size of the mapping of a block of `bytes`; a kept block cut to it goes back at it.
std::size_t mappedSize(std::size_t bytes) noexcept
{
    const std::size_t unit = bytes >= mapUnit ? mapUnit : pageUnit;
    return (bytes + unit - 1) / unit * unit;
}

// A fresh mapping of `bytes` (a mappedSize). One of mapUnit and more is aligned to mapUnit
// (mapped one unit larger, then the unaligned head and the rest of the tail cut) and asked to
// be backed by huge pages.
void* mapBlock(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - mapUnit)
        throw std::bad_alloc();
    if (bytes < mapUnit) {
        void* m =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        return m;
    }
    const std::size_t span = bytes + mapUnit;
    void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t aligned = (start + mapUnit - 1) & ~std::uintptr_t(mapUnit - 1);
    if (aligned > start)
        ::munmap(m, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    if (start + span > end)
        ::munmap(reinterpret_cast<void*>(end), start + span - end);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a request: without huge pages the block works the same, in small pages.
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

// A kept block for `bytes` (a mappedSize): the smallest one large enough, its tail beyond
// `bytes` unmapped
// (so that it goes back later at exactly the size it is then asked for); null when none fits.
// A block more than twice the size is left for a larger request.
void* takeKept(std::size_t bytes) noexcept
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> guard(k.lock_);
    std::size_t best = k.count_;
    for (std::size_t i = 0; i < k.count_; ++i) {
        const std::size_t b = k.blocks_[i].bytes_;
        if (b >= bytes && b / 2 <= bytes && (best == k.count_ || b < k.blocks_[best].bytes_))
            best = i;
    }
    if (best == k.count_)
        return nullptr;
    const Block block = k.blocks_[best];
    k.blocks_[best] = k.blocks_[--k.count_];
    k.bytes_ -= block.bytes_;
    if (block.bytes_ > bytes)
        ::munmap(static_cast<char*>(block.p_) + bytes, block.bytes_ - bytes);
    return block.p_;
}

// Keeps the block when there is room; false when it should be unmapped.
bool keep(void* p, std::size_t bytes) noexcept
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> guard(k.lock_);
    if (k.count_ == keptBlocks || k.bytes_ + bytes > keptBytes)
        return false;
    k.blocks_[k.count_++] = Block{p, bytes};
    k.bytes_ += bytes;
    return true;
}

} // namespace

// Under the address sanitizer every block comes from the heap, where the sanitizer sees it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool mapLarge = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool mapLarge = false;
#else
constexpr bool mapLarge = true;
#endif
#else
constexpr bool mapLarge = true;
#endif

void* allocate(std::size_t bytes)
{
    if (!mapLarge || bytes < largeBlock)
        return ::operator new(bytes == 0 ? 1 : bytes);
    const std::size_t size = mappedSize(bytes);
    if (void* p = takeKept(size))
        return p;
    return mapBlock(size);
}

void deallocate(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (!mapLarge || bytes < largeBlock) {
        ::operator delete(p);
        return;
    }
    const std::size_t size = mappedSize(bytes);
    if (!keep(p, size))
        ::munmap(p, size);
}

std::size_t keptCount() noexcept
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> guard(k.lock_);
    return k.count_;
}

std::size_t keptSize() noexcept
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> guard(k.lock_);
    return k.bytes_;
}

void releaseKept() noexcept
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> guard(k.lock_);
    for (std::size_t i = 0; i < k.count_; ++i)
        ::munmap(k.blocks_[i].p_, k.blocks_[i].bytes_);
    k.count_ = 0;
    k.bytes_ = 0;
}

} // namespace tavi::storage
