// The handles behind scripting values that share data. SharedDataPointer (lists, maps,
// matrices, structures) counts its holders; a write into data held by more than one copies it
// first. SafeCountPointer (arrays, memory blocks) is a link in a circular list anchored in the
// data: every value sees every write, and the data goes with its last link. Every deletion of
// such data goes through executeWithStack.
#pragma once

#include "base/src/spinlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace kelvor {
class Archive2;
}

namespace tavi {

using kelvor::Archive2;

// Runs f. A call made on a thread while another call runs there is queued and run when that
// one returns, so that deleting deeply nested data (a list of lists of ...) runs as a loop, not
// as a recursion as deep as the nesting. Every queued function runs even when one throws; the
// first exception then passes on.
void executeWithStack(std::function<void()> f);

// The base of data shared by lists, maps, matrices and structures (T: the data class). A new
// object has no holders; each handle that takes it counts one.
template <typename T>
class SharedData {
public:
    SharedData() noexcept = default;
    // A copy has no holders of its own.
    SharedData(const SharedData&) noexcept {}
    SharedData& operator=(const SharedData&) = delete;
    virtual ~SharedData() {}

    virtual T* getT() = 0;
    virtual const T* getT() const = 0;
    virtual void save(Archive2& a) const = 0;
    virtual void restore(Archive2& a) = 0;
    virtual void remap(Archive2& a) = 0;

    std::atomic<int> ref_{0}; // the number of handles sharing the data
};

// A counted handle to shared data of class T (derived from SharedData<T>).
template <typename T>
class SharedDataPointer {
public:
    SharedDataPointer() noexcept = default;
    explicit SharedDataPointer(T* p) noexcept : d_(p)
    {
        if (p)
            p->ref_.fetch_add(1, std::memory_order_relaxed);
    }
    // Shares the data; the new handle's identity is 0.
    SharedDataPointer(const SharedDataPointer& other) noexcept : d_(other.d_)
    {
        if (d_)
            d_->ref_.fetch_add(1, std::memory_order_relaxed);
    }
    // Takes the other handle's place (and identity); the other holds nothing.
    SharedDataPointer(SharedDataPointer&& other) noexcept : id_(other.id_), d_(other.d_)
    {
        other.d_ = nullptr;
        other.id_ = 0;
    }
    ~SharedDataPointer() { release(d_); }

    // Shares p (null: holds nothing); the identity is kept.
    SharedDataPointer& operator=(T* p) noexcept
    {
        if (p == d_)
            return *this;
        if (p)
            p->ref_.fetch_add(1, std::memory_order_relaxed);
        T* old = d_;
        d_ = p;
        release(old);
        return *this;
    }
    SharedDataPointer& operator=(const SharedDataPointer& other) noexcept
    {
        return *this = other.d_;
    }
    SharedDataPointer& operator=(SharedDataPointer&& other) noexcept
    {
        if (this != &other) {
            T* old = d_;
            d_ = other.d_;
            other.d_ = nullptr;
            release(old);
        }
        return *this;
    }

    T* data() const noexcept { return d_; }
    T* operator->() const noexcept { return d_; }
    T& operator*() const noexcept { return *d_; }
    explicit operator bool() const noexcept { return d_ != nullptr; }
    // True when this handle is the data's only holder (or holds nothing).
    bool isUnshared() const noexcept
    {
        return !d_ || d_->ref_.load(std::memory_order_acquire) == 1;
    }

    // Deletes d through its virtual destructor by way of executeWithStack (null: nothing).
    static void deleteHelper(T* d) noexcept
    {
        if (d)
            executeWithStack([d] { delete d; });
    }

    std::uint64_t id_ = 0; // identity of the handle for saving and restoring shared data

private:
    static void release(T* d) noexcept
    {
        if (d && d->ref_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            deleteHelper(d);
    }

    T* d_ = nullptr;
};

template <typename T>
class SafeCountData;

// One link of the circular list of handles to array or memory data.
template <typename T>
struct SafeCountLink {
    SafeCountLink* prev_ = nullptr;
    SafeCountLink* next_ = nullptr;
    T* data_ = nullptr;
    std::uint64_t id_ = 0;
};

// The base of array and memory data (T: the data class): its identity, the anchor of the list
// of handles and the lock that guards that list. Each datum is registered under its identity
// while it lives, for the runtime's save, restore and lookup by ID.
template <typename T>
class SafeCountData {
public:
    struct StaticData {
        std::atomic<std::uint64_t> nextID_{1};
        std::mutex lock_;
        std::unordered_map<std::uint64_t, SafeCountData*> idMap_;
    };

    SafeCountData() : id_(staticData_.nextID_.fetch_add(1))
    {
        base_.prev_ = &base_;
        base_.next_ = &base_;
        std::lock_guard<std::mutex> guard(staticData_.lock_);
        staticData_.idMap_[id_] = this;
    }
    SafeCountData(const SafeCountData&) = delete;
    SafeCountData& operator=(const SafeCountData&) = delete;
    virtual ~SafeCountData()
    {
        std::lock_guard<std::mutex> guard(staticData_.lock_);
        staticData_.idMap_.erase(id_);
    }

    virtual void save(Archive2& a) const = 0;
    virtual void restore(Archive2& a) = 0;
    virtual void remap(Archive2& a) = 0;

    // The living datum registered under id, or null.
    static T* lookup(std::uint64_t id)
    {
        std::lock_guard<std::mutex> guard(staticData_.lock_);
        auto it = staticData_.idMap_.find(id);
        return it == staticData_.idMap_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The number of handles linked to the data.
    std::uint64_t handles() const
    {
        std::lock_guard<SpinLock> guard(lock_);
        std::uint64_t n = 0;
        for (const SafeCountLink<T>* l = base_.next_; l != &base_; l = l->next_)
            ++n;
        return n;
    }

    std::uint64_t id_;
    SafeCountLink<T> base_; // anchor (its data_ stays null): the list is empty when
                            // base_.next_ is &base_
    mutable SpinLock lock_; // guards the list of handles

    // Defined once, in the runtime library, and never destroyed (data may outlive static
    // destruction).
    static StaticData& staticData_;
};

// A linked handle to array or memory data. Copies link themselves to the same data.
template <typename T>
class SafeCountPointer : public SafeCountLink<T> {
public:
    SafeCountPointer() noexcept = default;
    explicit SafeCountPointer(T* d) noexcept { attach(d); }
    SafeCountPointer(const SafeCountPointer& other) noexcept : SafeCountLink<T>()
    {
        attach(other.data_);
    }
    SafeCountPointer& operator=(const SafeCountPointer& other) noexcept
    {
        if (other.data_ != this->data_) {
            T* d = other.data_;
            // Link to the new data before leaving the old, so that other stays alive even when
            // it lives inside the old data.
            SafeCountPointer keep(d);
            release();
            attach(d);
        }
        return *this;
    }
    ~SafeCountPointer() { release(); }

    T* data() const noexcept { return this->data_; }
    explicit operator bool() const noexcept { return this->data_ != nullptr; }

    // Unlinks the handle; the last handle to go deletes the data (deleteInBackground).
    void release() noexcept
    {
        T* d = this->data_;
        if (!d)
            return;
        this->id_ = 0;
        bool empty = false;
        {
            SafeCountData<T>& base = *d;
            std::lock_guard<SpinLock> guard(base.lock_);
            this->next_->prev_ = this->prev_;
            this->prev_->next_ = this->next_;
            this->next_ = nullptr;
            this->prev_ = nullptr;
            empty = base.base_.next_ == &base.base_;
        }
        this->data_ = nullptr;
        if (empty)
            deleteInBackground(d);
    }

    // Deletes d through its virtual destructor by way of executeWithStack.
    static void deleteInBackground(T* d) noexcept
    {
        if (d)
            executeWithStack([d] { delete d; });
    }

private:
    void attach(T* d) noexcept
    {
        this->data_ = d;
        if (!d)
            return;
        SafeCountData<T>& base = *d;
        std::lock_guard<SpinLock> guard(base.lock_);
        this->prev_ = &base.base_;
        this->next_ = base.base_.next_;
        base.base_.next_->prev_ = this;
        base.base_.next_ = this;
    }
};

} // namespace tavi
