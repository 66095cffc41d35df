// Link<T>: the two links that every object kept in a container carries, so that the
// container's circular list runs through the objects themselves. The container's end marker is
// a Link whose ok() is false; getLinkNext() and getLinkPrev() step off the ends as null.
#pragma once

namespace kelvor {

template <typename T>
class Link {
public:
    // Not yet in a container: no links, and a real object (not an end marker).
    Link() noexcept = default;
    // Not virtual: objects are deleted as themselves, never through their links, and a table
    // pointer of its own would cost every object a word.
    ~Link() = default;

    T*& linkNext() noexcept { return linkNext_; }
    const T* linkNext() const noexcept { return linkNext_; }
    T*& linkPrev() noexcept { return linkPrev_; }
    const T* linkPrev() const noexcept { return linkPrev_; }
    bool& ok() noexcept { return linkOk_; }
    bool ok() const noexcept { return linkOk_; }

    // The next object, or null after the last one (in place of the end marker).
    T* getLinkNext() noexcept { return real(linkNext_); }
    const T* getLinkNext() const noexcept { return real(linkNext_); }
    // The previous object, or null before the first one.
    T* getLinkPrev() noexcept { return real(linkPrev_); }
    const T* getLinkPrev() const noexcept { return real(linkPrev_); }

private:
    static T* real(T* p) noexcept
    {
        return (p == nullptr || static_cast<const Link*>(p)->linkOk_) ? p : nullptr;
    }

    T* linkNext_ = nullptr;
    T* linkPrev_ = nullptr;
    bool linkOk_ = true;
};

} // namespace kelvor
