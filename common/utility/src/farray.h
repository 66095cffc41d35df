// FArray<T, S>: an array that keeps its first S elements inside the object and moves to heap
// storage only when it grows past them (signal snapshots, lists of objects and groups).
//
// Storage is the inline buffer while the capacity is S or less, raw heap memory otherwise;
// elements are constructed and destroyed one by one. Growth: from c = max(capacity, 8), repeat
// c += min(c, 1000000) until c holds what is needed (32 -> 64 -> 128 ... 1048576 -> 2048576 ...).
// Moves never throw, so arrays of arrays (and of records holding one) can grow.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace kelvor {

template <typename T, std::uint64_t S>
class FArray {
    static_assert(S > 0, "FArray needs at least one inline element");

public:
    using size_type = std::uint64_t;
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_type stackSize = S;

    FArray() noexcept : begin_(stack_), end_(stack_), allocated_(S), size_(0) {}
    FArray(size_type n, const T& value) : FArray()
    {
        checkAllocated(n);
        for (size_type i = 0; i < n; ++i)
            emplace_back(value);
    }
    FArray(std::initializer_list<T> list) : FArray()
    {
        checkAllocated(list.size());
        for (const T& v : list)
            emplace_back(v);
    }
    FArray(const FArray& other) : FArray() { copyFrom(other); }
    // Heap storage is handed over; inline elements are moved one by one. The source is left
    // empty, on its inline buffer.
    FArray(FArray&& other) noexcept : FArray() { takeFrom(other); }
    template <std::uint64_t S2>
    FArray(const FArray<T, S2>& other) : FArray()
    {
        copyFrom(other);
    }
    FArray& operator=(const FArray& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    FArray& operator=(FArray&& other) noexcept
    {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    template <std::uint64_t S2>
    FArray& operator=(const FArray<T, S2>& other)
    {
        clear();
        copyFrom(other);
        return *this;
    }
    ~FArray() { reset(); }

    size_type size() const noexcept { return size_; }
    size_type allocated() const noexcept { return allocated_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return begin_; }
    const T* data() const noexcept { return begin_; }

    // No bounds checks.
    T& at(size_type i) noexcept { return begin_[i]; }
    const T& at(size_type i) const noexcept { return begin_[i]; }
    T& operator[](size_type i) noexcept { return begin_[i]; }
    const T& operator[](size_type i) const noexcept { return begin_[i]; }
    T& front() noexcept { return *begin_; }
    const T& front() const noexcept { return *begin_; }
    T& back() noexcept { return *(end_ - 1); }
    const T& back() const noexcept { return *(end_ - 1); }

    // A copy of the element at index, or of fallback when index is not below size()
    // (a negative index also gives the fallback).
    template <typename I>
        requires std::is_integral_v<I>
    T value(I index, const T& fallback) const
    {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0)
                return fallback;
        }
        return static_cast<size_type>(index) < size_ ? begin_[index] : fallback;
    }

    iterator begin() noexcept { return begin_; }
    iterator end() noexcept { return end_; }
    const_iterator begin() const noexcept { return begin_; }
    const_iterator end() const noexcept { return end_; }
    const_iterator constBegin() const noexcept { return begin_; }
    const_iterator constEnd() const noexcept { return end_; }

    // The first element equal to value, or end().
    iterator find(const T& value) noexcept { return std::find(begin_, end_, value); }
    const_iterator find(const T& value) const noexcept { return std::find(begin_, end_, value); }

    // value may be an element of this array: when the array grows, the new element is made
    // before the old ones move.
    void push_back(const T& value) { emplace_back(value); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (size_ + 1 > allocated_)
            return growAndEmplace(std::forward<Args>(args)...);
        T* p = ::new (static_cast<void*>(end_)) T(std::forward<Args>(args)...);
        ++end_;
        ++size_;
        return *p;
    }
    // Appends n elements, each constructed from args; returns the first of them (or end()).
    template <typename... Args>
    iterator emplace_n_back(size_type n, const Args&... args)
    {
        if (n == 0)
            return end_;
        if (n > std::numeric_limits<size_type>::max() - size_)
            throw std::bad_array_new_length();
        if constexpr (sizeof...(Args) == 1) {
            if (size_ + n > allocated_) {
                T tmp(args...); // args may refer to an element of this array
                checkAllocated(size_ + n);
                return appendCopies(n, tmp);
            }
        }
        checkAllocated(size_ + n);
        size_type first = size_;
        for (size_type i = 0; i < n; ++i)
            emplace_back(args...);
        return begin_ + first;
    }
    void pop_back() noexcept
    {
        --end_;
        --size_;
        end_->~T();
    }
    // Shrinking destroys the last elements; growing appends value-initialised ones (or copies
    // of value).
    void resize(size_type n)
    {
        if (n <= size_)
            clip(n);
        else
            emplace_n_back(n - size_);
    }
    void resize(size_type n, const T& value)
    {
        if (n <= size_)
            clip(n);
        else
            emplace_n_back(n - size_, value);
    }
    // Keeps the first n elements (nothing happens when there are no more than n).
    void clip(size_type n) noexcept
    {
        while (size_ > n)
            pop_back();
    }

    // Inserts value before position index (index == size() appends); returns the new element.
    iterator insert(size_type index, const T& value)
    {
        if (index >= size_) {
            emplace_back(value);
            return end_ - 1;
        }
        T tmp(value); // value may be an element of this array
        emplace_back(std::move(back()));
        std::move_backward(begin_ + index, end_ - 2, end_ - 1);
        begin_[index] = std::move(tmp);
        return begin_ + index;
    }
    iterator insert(const_iterator pos, const T& value)
    {
        return insert(static_cast<size_type>(pos - begin_), value);
    }
    // Sets the element at index, first appending value-initialised elements up to it.
    void put(size_type index, const T& value)
    {
        if (index < size_) {
            begin_[index] = value;
            return;
        }
        T tmp(value);
        resize(index);
        emplace_back(std::move(tmp));
    }
    // Removes the element at index (nothing when index is past the end), keeping the order.
    void remove(size_type index)
    {
        if (index >= size_)
            return;
        std::move(begin_ + index + 1, end_, begin_ + index);
        pop_back();
    }
    // Removes every element equal to value, keeping the order of the others; returns how many.
    size_type removeAll(const T& value)
    {
        T tmp(value); // value may be an element of this array
        T* last = std::remove(begin_, end_, tmp);
        size_type n = static_cast<size_type>(end_ - last);
        clip(size_ - n);
        return n;
    }

    // Destroys every element; the storage and its capacity stay.
    void clear() noexcept { clip(0); }
    // Destroys every element, frees heap storage and returns to the inline buffer.
    void reset() noexcept
    {
        clear();
        if (begin_ != stack_)
            release(begin_);
        begin_ = end_ = stack_;
        allocated_ = S;
    }

    // Makes room for n elements by the growth rule; nothing when n fits already.
    void checkAllocated(size_type n)
    {
        if (n > allocated_)
            changeAllocated(grownCapacity(n));
    }
    // Moves the elements, in order, to new storage of capacity c (the inline buffer when
    // c <= S); c must not be below size().
    void changeAllocated(size_type c)
    {
        T* fresh = c <= S ? stack_ : acquire(c);
        if (fresh != begin_)
            moveAll(fresh);
        allocated_ = c;
    }

private:
    template <typename, std::uint64_t>
    friend class FArray;

    size_type grownCapacity(size_type n) const noexcept
    {
        return grownCapacityFrom(std::max(allocated_, size_type(8)), n);
    }
    static size_type grownCapacityFrom(size_type c, size_type n) noexcept
    {
        while (c < n) {
            size_type step = std::min(c, size_type(1000000));
            if (c > std::numeric_limits<size_type>::max() - step)
                return std::numeric_limits<size_type>::max();
            c += step;
        }
        return c;
    }

    static T* acquire(size_type c)
    {
        if (c > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return static_cast<T*>(::operator new(c * sizeof(T), std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(::operator new(c * sizeof(T)));
    }
    static void release(T* p) noexcept
    {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(static_cast<void*>(p), std::align_val_t(alignof(T)));
        else
            ::operator delete(static_cast<void*>(p));
    }

    // Moves every element to fresh storage, destroying the old ones; frees old heap storage.
    void moveAll(T* fresh) noexcept
    {
        T* out = fresh;
        for (T* p = begin_; p != end_; ++p, ++out) {
            ::new (static_cast<void*>(out)) T(std::move(*p));
            p->~T();
        }
        if (begin_ != stack_)
            release(begin_);
        begin_ = fresh;
        end_ = fresh + size_;
    }

    // The growth path of emplace_back: the new element is constructed in the new storage
    // first, so that its arguments may refer to elements that are about to move.
    template <typename... Args>
    T& growAndEmplace(Args&&... args)
    {
        size_type c = grownCapacity(size_ + 1);
        T* fresh = c <= S ? stack_ : acquire(c);
        if (fresh == begin_) { // only when the capacity was below S
            allocated_ = c;
            return emplace_back(std::forward<Args>(args)...);
        }
        T* p;
        try {
            p = ::new (static_cast<void*>(fresh + size_)) T(std::forward<Args>(args)...);
        } catch (...) {
            if (fresh != stack_)
                release(fresh);
            throw;
        }
        moveAll(fresh);
        allocated_ = c;
        ++end_;
        ++size_;
        return *p;
    }

    iterator appendCopies(size_type n, const T& value)
    {
        size_type first = size_;
        for (size_type i = 0; i < n; ++i)
            emplace_back(value);
        return begin_ + first;
    }

    // This array is empty and inline.
    void takeFrom(FArray& other) noexcept
    {
        if (other.begin_ != other.stack_) {
            begin_ = other.begin_;
            end_ = other.end_;
            allocated_ = other.allocated_;
            size_ = other.size_;
            other.begin_ = other.end_ = other.stack_;
            other.allocated_ = S;
            other.size_ = 0;
            return;
        }
        for (T& v : other)
            emplace_back(std::move(v));
        other.clear();
    }

    template <std::uint64_t S2>
    void copyFrom(const FArray<T, S2>& other)
    {
        checkAllocated(other.size_);
        for (const T& v : other)
            emplace_back(v);
    }

    static_assert(std::is_nothrow_move_constructible_v<T>,
                  "FArray moves its elements when it grows and needs a non-throwing move");

    union {
        T stack_[S];
    };
    T* begin_;
    T* end_;
    size_type allocated_;
    size_type size_;
};

} // namespace kelvor
