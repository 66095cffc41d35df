// MappedBuffer: a run of bytes that only grows at its end, in an anonymous mapping of its own.
// It grows in large steps by remapping (the kernel moves the pages, nothing is copied), and a
// buffer of 2 MB and more asks for transparent huge pages, so a store fed millions of small
// appends meets few page faults and no copies. What it holds stays where it is only until the
// next append: keep offsets, not pointers.
#pragma once

#include <cstddef>
#include <utility>

namespace kelvor {

class MappedBuffer {
public:
    MappedBuffer() noexcept = default;
    ~MappedBuffer();
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    char* data() noexcept { return data_; }
    const char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }

    // Adds `bytes` bytes at the end, first padding the size to a multiple of `align` (a power of
    // two), and returns where they start; their contents are left to the caller. Throws
    // std::bad_alloc when memory runs out, the buffer then unchanged.
    char* append(std::size_t bytes, std::size_t align = 1)
    {
        // Most appends fit the mapping as it is.
        const std::size_t start = (size_ + align - 1) & ~(align - 1);
        if (start >= size_ && start <= capacity_ && bytes <= capacity_ - start) {
            size_ = start + bytes;
            return data_ + start;
        }
        return grow(bytes, align);
    }
    // Drops the bytes from `size` on (nothing when `size` is not below the size).
    void truncate(std::size_t size) noexcept;
    // Empties the buffer and gives its memory back.
    void clear() noexcept;
    void swap(MappedBuffer& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    // append when the mapping must grow first.
    char* grow(std::size_t bytes, std::size_t align);
    void reserve(std::size_t bytes);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace kelvor
