// ListOwn<T*>: a QList of pointers that owns what it points to and deletes it (through the
// virtual destructor) when it is cleared, destroyed or drops an element.
#pragma once

#include <QtCore/QList>

namespace kelvor {

template <typename T>
class ListOwn;

template <typename T>
class ListOwn<T*> : public QList<T*> {
public:
    using Base = QList<T*>;
    using iterator = typename Base::iterator;

    ListOwn() = default;
    // Owned objects cannot be shared, and a copy of a polymorphic object through T* would
    // slice it: the list moves but does not copy.
    ListOwn(const ListOwn&) = delete;
    ListOwn& operator=(const ListOwn&) = delete;
    ListOwn(ListOwn&& other) noexcept : Base(std::move(static_cast<Base&>(other))) {}
    ListOwn& operator=(ListOwn&& other) noexcept
    {
        if (this != &other) {
            clear();
            Base::swap(other);
        }
        return *this;
    }
    ~ListOwn() { clear(); }

    // Takes ownership of p.
    void push_back(T* p) { Base::push_back(p); }
    // Deletes every non-null element, in list order, then empties the list.
    void clear()
    {
        for (T* p : static_cast<const Base&>(*this))
            delete p;
        Base::clear();
    }
    // Dropped elements are deleted.
    iterator erase(iterator pos)
    {
        delete *pos;
        return Base::erase(pos);
    }
    iterator erase(iterator first, iterator last)
    {
        for (iterator it = first; it != last; ++it)
            delete *it;
        return Base::erase(first, last);
    }
    void pop_back()
    {
        delete Base::back();
        Base::pop_back();
    }
};

} // namespace kelvor
