// The counting global allocation functions behind AllocationCount.
#include "matlawutil/host/allocations.h"

#include <cstdlib>
#include <new>

namespace {

// Replaces the global allocation operators with versions over malloc and aligned_alloc that count
// calls while the calling thread has a scope open. AllocationCount opens and closes the scopes and
// reports the growth of the thread's counter, which is never reset.
thread_local std::size_t allocated = 0;
thread_local int scopes = 0;

void* allocate(std::size_t size)
{
    if (scopes > 0)
        ++allocated;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    if (scopes > 0)
        ++allocated;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    // Size 40 at alignment 32 asks for 64 bytes; size 0 rounds to 0 and takes one alignment unit
    // instead.
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
// free releases blocks from both malloc and aligned_alloc, so every form of delete can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace models::test {

AllocationCount::AllocationCount() noexcept : start_(allocated)
{
    // A depth, not a flag: when an inner scope ends, the outer one goes on counting.
    ++scopes;
}

AllocationCount::~AllocationCount()
{
    --scopes;
}

std::size_t AllocationCount::allocations() const noexcept
{
    return allocated - start_;
}

} // namespace models::test
