// The growing mapped buffer (see mappedbuffer.h).
#include "module/src/mappedbuffer.h"

#include <sys/mman.h>

#include <limits>
#include <new>

namespace kelvor {

namespace {

// Slow path and upkeep of the buffer: grow works out the padded end, reserve enlarges the mapping
// to hold it, and only then does the size move. Capacity is zero or 64 KiB doubled repeatedly, and
// clear unmaps exactly that length.
constexpr std::size_t firstMapping = std::size_t(64) << 10;
// From this size on a mapping asks for huge pages.
constexpr std::size_t hugeUnit = std::size_t(2) << 20;

void adviseHuge([[maybe_unused]] char* p, [[maybe_unused]] std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    // Only a request: without huge pages the buffer works the same, in small pages.
    if (bytes >= hugeUnit)
        ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
}

} // namespace

MappedBuffer::~MappedBuffer()
{
    clear();
}

void MappedBuffer::reserve(std::size_t bytes)
{
    if (bytes <= capacity_)
        return;
    std::size_t capacity = capacity_ ? capacity_ : firstMapping;
    while (capacity < bytes) {
        // Tested before doubling: a capacity wrapped to zero would keep this loop running forever.
        if (capacity > std::numeric_limits<std::size_t>::max() / 2)
            throw std::bad_alloc();
        capacity *= 2;
    }
    void* p = data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                    : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Stored only after success; a failed mremap leaves the old mapping, which the members still
    // describe.
    data_ = static_cast<char*>(p);
    capacity_ = capacity;
    adviseHuge(data_, capacity_);
}

char* MappedBuffer::grow(std::size_t bytes, std::size_t align)
{
    const std::size_t start = (size_ + align - 1) & ~(align - 1);
    // A start below size_ means the rounding wrapped. Size 65530, align 8 and 100 bytes give start
    // 65536, end 65636, so capacity 65536 doubles.
    if (start < size_ || bytes > std::numeric_limits<std::size_t>::max() - start)
        throw std::bad_alloc();
    reserve(start + bytes);
    size_ = start + bytes;
    return data_ + start;
}

void MappedBuffer::truncate(std::size_t size) noexcept
{
    // The mapping is kept for later appends.
    if (size < size_)
        size_ = size;
}

void MappedBuffer::clear() noexcept
{
    if (data_)
        ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

} // namespace kelvor
