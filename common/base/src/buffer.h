// Buffer: an owned, growable block of bytes (binary data, or text before it is decoded).
#pragma once

#include <cstddef>
#include <vector>

class Buffer {
public:
    Buffer() noexcept = default;
    // A copy of n bytes at data.
    Buffer(const char* data, size_t n) : bytes_(data, data + n) {}
    explicit Buffer(size_t n, char fill = 0) : bytes_(n, fill) {}

    const char* data() const noexcept { return bytes_.data(); }
    char* data() noexcept { return bytes_.data(); }
    size_t size() const noexcept { return bytes_.size(); }
    bool isEmpty() const noexcept { return bytes_.empty(); }
    char operator[](size_t i) const noexcept { return bytes_[i]; }
    char& operator[](size_t i) noexcept { return bytes_[i]; }

    void append(const char* data, size_t n) { bytes_.insert(bytes_.end(), data, data + n); }
    void append(char c) { bytes_.push_back(c); }
    void resize(size_t n, char fill = 0) { bytes_.resize(n, fill); }
    void clear() noexcept { bytes_.clear(); }

    friend bool operator==(const Buffer& a, const Buffer& b) noexcept
    {
        return a.bytes_ == b.bytes_;
    }
    friend bool operator!=(const Buffer& a, const Buffer& b) noexcept { return !(a == b); }

private:
    std::vector<char> bytes_;
};
