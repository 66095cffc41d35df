// CTPtr<T>: a pointer to a model object in one 64-bit word, which holds the object's saved
// handle instead of the pointer between a restore and the remap pass that resolves it.
//
// T may be incomplete where a CTPtr<T> is declared. The handle operations need T::Handle (the
// model object base's 64-bit handle). The pointer operations are meaningful only while the
// word holds a pointer: restore code stores a handle with setHandle(), and the remap pass reads
// it with getHandle() and stores the object it names with set().
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace kelvor {

template <typename T>
class CTPtr {
public:
    CTPtr() noexcept : ptr_(nullptr) {}
    CTPtr(const T* p) noexcept : ptr_(p) {}
    CTPtr(const CTPtr&) noexcept = default;
    CTPtr& operator=(const CTPtr&) noexcept = default;
    CTPtr& operator=(const T* p) noexcept
    {
        ptr_ = p;
        return *this;
    }

    void reset() noexcept { ptr_ = nullptr; }
    void set(const T* p) noexcept { ptr_ = p; }
    const T* data() const noexcept { return ptr_; }
    const T* get() const noexcept { return ptr_; }
    operator const T*() const noexcept { return ptr_; }
    bool operator!() const noexcept { return ptr_ == nullptr; }
    const T* operator->() const noexcept { return ptr_; }
    const T& operator*() const noexcept { return *ptr_; }

    // The saved handle, kept in the word until remap replaces it by the object it names.
    template <typename U = T>
    void setHandle(const typename U::Handle& h) noexcept
    {
        checkHandle<typename U::Handle>();
        handle_ = std::bit_cast<std::uint64_t>(h);
    }
    template <typename U = T>
    typename U::Handle getHandle() const noexcept
    {
        checkHandle<typename U::Handle>();
        return std::bit_cast<typename U::Handle>(handle_);
    }

private:
    template <typename H>
    static constexpr void checkHandle() noexcept
    {
        static_assert(sizeof(H) == sizeof(std::uint64_t) && std::is_trivially_copyable_v<H>,
                      "a handle must be one trivially copyable 64-bit word");
    }

    union {
        const T* ptr_;
        std::uint64_t handle_;
    };
};

static_assert(sizeof(CTPtr<int>) == 8);

} // namespace kelvor
