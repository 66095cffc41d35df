// poly::vector: objects of different classes with one base class, each built in place in one
// contiguous block. The block starts with one descriptor per slot (where the element lies, its
// class's size and alignment, and the one function that copies it); the elements follow the
// descriptor area in descriptor order. Once added, an element is handled only through its base.
#pragma once

#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace poly {

// Selects the element class of a construction operation.
template <class T> struct type_tag {
};

namespace vector_impl {

using size_type = std::uint64_t;

// Size arithmetic of the block; any overflow means the block cannot be had.
inline size_type checkedAdd(size_type a, size_type b)
{
    size_type r;
    if (__builtin_add_overflow(a, b, &r))
        throw std::bad_alloc();
    return r;
}

inline size_type checkedMul(size_type a, size_type b)
{
    size_type r;
    if (__builtin_mul_overflow(a, b, &r))
        throw std::bad_alloc();
    return r;
}

// The smallest multiple of m not below x: x + m - 1 - ((x + m - 1) mod m). Unchecked, for
// addresses inside a block (which cannot wrap); checkedNext for sizes.
constexpr size_type next(size_type x, size_type m) { return x + m - 1 - ((x + m - 1) % m); }

inline size_type checkedNext(size_type x, size_type m)
{
    const size_type y = checkedAdd(x, m - 1);
    return y - y % m;
}

inline size_type address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

inline void* pointer(size_type a)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a));
}

// Holds the block: raw bytes from the byte allocator, returned with their size.
template <class ByteAllocator> class allocator_base : private ByteAllocator {
public:
    using byte_allocator = ByteAllocator;
    using byte_traits = std::allocator_traits<ByteAllocator>;

    allocator_base() noexcept = default;
    explicit allocator_base(const ByteAllocator& a) noexcept : ByteAllocator(a) {}

    const ByteAllocator& byteAllocator() const noexcept { return *this; }

protected:
    void allocateBlock(size_type bytes)
    {
        ByteAllocator& a = *this;
        auto* p = byte_traits::allocate(a, static_cast<std::size_t>(bytes));
        _storage = static_cast<void*>(p);
        _end_storage = static_cast<void*>(p + bytes);
    }

    void deallocateBlock() noexcept
    {
        if (!_storage)
            return;
        ByteAllocator& a = *this;
        using byte = typename byte_traits::value_type;
        byte_traits::deallocate(a, static_cast<byte*>(_storage),
                                static_cast<std::size_t>(blockSize()));
        _storage = nullptr;
        _end_storage = nullptr;
    }

    size_type blockSize() const noexcept { return address(_end_storage) - address(_storage); }

    void swapBlock(allocator_base& other) noexcept
    {
        std::swap(_storage, other._storage);
        std::swap(_end_storage, other._end_storage);
    }

    void* _storage = nullptr;
    void* _end_storage = nullptr;
};

// Whether a cloning policy moves by itself (a member move); without one a move is a clone.
template <class Policy, class Allocator, class Interface, class = void>
struct has_move : std::false_type {
};

template <class Policy, class Allocator, class Interface>
struct has_move<Policy, Allocator, Interface,
                std::void_t<decltype(std::declval<const Policy&>().move(
                    std::declval<const Allocator&>(), std::declval<const Interface*>(),
                    std::declval<void*>()))>> : std::true_type {
};

template <class Policy, class Allocator, class Interface> struct cloning_policy_traits {
    using has_move_t = has_move<Policy, Allocator, Interface>;

    static Interface* clone(const Policy& p, const Allocator& a, const Interface* source,
                            void* destination)
    {
        return p.clone(a, source, destination);
    }

    static Interface* move(const Policy& p, const Allocator& a, const Interface* source,
                           void* destination)
    {
        if constexpr (has_move_t::value)
            return p.move(a, source, destination);
        else
            return p.clone(a, source, destination);
    }
};

} // namespace vector_impl

// Copies through one function per element class. The function ignores the operation: a move is
// a copy, and the vector destroys the source afterwards. With Interface_Is_NoExcept_Movable a
// move that throws ends the program.
template <class Interface, class Allocator, bool Interface_Is_NoExcept_Movable>
struct delegate_cloning_policy {
    enum Operation : std::uint32_t { Clone = 0, Move = 1 };
    using clone_function = Interface* (*)(const Allocator&, const Interface*, void*, Operation);

    clone_function cf = nullptr;

    Interface* clone(const Allocator& a, const Interface* source, void* destination) const
    {
        return cf(a, source, destination, Clone);
    }

    Interface* move(const Allocator& a, const Interface* source, void* destination) const
        noexcept(Interface_Is_NoExcept_Movable)
    {
        return cf(a, source, destination, Move);
    }

    // Copy-constructs a T at destination from source seen as T.
    template <class T>
    static Interface* clone_func(const Allocator&, const Interface* source, void* destination,
                                 Operation)
    {
        return ::new (destination) T(*static_cast<const T*>(source));
    }
};

template <class CloningPolicy> struct CloningPolicyHolder : CloningPolicy {
};

// One descriptor: the clone function (from the policy), the element's storage address and base
// pointer, and its class's size and alignment. All zero in a cleared slot.
template <class CloningPolicy, class AllocatorTraits>
struct vector_elem_ptr : CloningPolicyHolder<CloningPolicy> {
    using interface_type = typename AllocatorTraits::value_type;
    using size_descr_t = std::pair<std::uint64_t, std::uint64_t>;

    std::pair<void*, interface_type*> ptr{nullptr, nullptr};
    size_descr_t sf{0, 0};

    std::uint64_t size() const noexcept { return sf.first; }
    std::uint64_t align() const noexcept { return sf.second; }
    void* storage() const noexcept { return ptr.first; }
    interface_type* get() const noexcept { return ptr.second; }
};

// Steps descriptor by descriptor; dereferences to the element as its base.
template <class Elem, bool Const> class vector_iterator {
public:
    using elem_type = std::conditional_t<Const, const Elem, Elem>;
    using interface_type = typename Elem::interface_type;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = interface_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const interface_type&, interface_type&>;
    using pointer = std::conditional_t<Const, const interface_type*, interface_type*>;

    vector_iterator() noexcept = default;
    explicit vector_iterator(elem_type* e) noexcept : curr(e) {}
    template <bool C = Const, std::enable_if_t<C, int> = 0>
    vector_iterator(const vector_iterator<Elem, false>& other) noexcept : curr(other.get())
    {
    }

    reference operator*() const noexcept { return *curr->ptr.second; }
    pointer operator->() const noexcept { return curr->ptr.second; }
    reference operator[](difference_type n) const noexcept { return *curr[n].ptr.second; }
    elem_type* get() const noexcept { return curr; }

    vector_iterator& operator++() noexcept
    {
        ++curr;
        return *this;
    }
    vector_iterator& operator--() noexcept
    {
        --curr;
        return *this;
    }
    vector_iterator operator++(int) noexcept
    {
        vector_iterator t = *this;
        ++curr;
        return t;
    }
    vector_iterator operator--(int) noexcept
    {
        vector_iterator t = *this;
        --curr;
        return t;
    }
    vector_iterator& operator+=(difference_type n) noexcept
    {
        curr += n;
        return *this;
    }
    vector_iterator& operator-=(difference_type n) noexcept
    {
        curr -= n;
        return *this;
    }
    friend vector_iterator operator+(vector_iterator i, difference_type n) noexcept
    {
        return i += n;
    }
    friend vector_iterator operator+(difference_type n, vector_iterator i) noexcept
    {
        return i += n;
    }
    friend vector_iterator operator-(vector_iterator i, difference_type n) noexcept
    {
        return i -= n;
    }
    template <bool C>
    difference_type operator-(const vector_iterator<Elem, C>& other) const noexcept
    {
        return curr - other.get();
    }
    template <bool C> bool operator==(const vector_iterator<Elem, C>& other) const noexcept
    {
        return curr == other.get();
    }
    template <bool C>
    std::strong_ordering operator<=>(const vector_iterator<Elem, C>& other) const noexcept
    {
        return std::compare_three_way()(static_cast<const Elem*>(curr),
                                        static_cast<const Elem*>(other.get()));
    }

    elem_type* curr = nullptr;
};

// The vector. Growth, insert, erase and the block sizes follow fixed rules (see the members);
// callers must pass valid positions (asserted, not tested at run time otherwise). Not
// thread-safe: one vector is used from one thread at a time.
template <class IF, class Allocator = std::allocator<IF>,
          class CloningPolicy = delegate_cloning_policy<IF, Allocator, true>>
class vector : private vector_impl::allocator_base<
                   typename std::allocator_traits<Allocator>::template rebind_alloc<std::byte>> {
    using base = vector_impl::allocator_base<
        typename std::allocator_traits<Allocator>::template rebind_alloc<std::byte>>;
    using policy_traits = vector_impl::cloning_policy_traits<CloningPolicy, Allocator, IF>;

    template <class T> static constexpr bool is_element = std::is_base_of_v<IF, T>;

public:
    using value_type = IF;
    using allocator_type = Allocator;
    using byte_allocator = typename base::byte_allocator;
    using size_type = std::uint64_t;
    using difference_type = std::ptrdiff_t;
    using reference = IF&;
    using const_reference = const IF&;
    using elem_ptr = vector_elem_ptr<CloningPolicy, std::allocator_traits<Allocator>>;
    using iterator = vector_iterator<elem_ptr, false>;
    using const_iterator = vector_iterator<elem_ptr, true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr size_type default_alignement = 8;
    static constexpr size_type default_avg_size = 32;

    vector() noexcept = default;
    explicit vector(const byte_allocator& a) noexcept : base(a) {}

    // A copy holds clones of the elements, packed, with capacity equal to the element count.
    vector(const vector& other) : base(other.byteAllocator())
    {
        if (other.empty())
            return;
        vector fresh(other.byteAllocator());
        const size_type m = other._align_max;
        size_type bytes = m;
        for (const elem_ptr* e = other.slots(); e != other._free_elem; ++e)
            bytes = vector_impl::checkedAdd(bytes, vector_impl::checkedNext(e->size(), m));
        const size_type n = other.size();
        bytes = vector_impl::checkedAdd(bytes, vector_impl::checkedMul(n, sizeof(elem_ptr)));
        fresh.init_layout(checkedBlock(bytes), n, m);
        fresh.poly_uninitialized_copy(other.slots(), other._free_elem, true);
        swap(fresh);
    }

    vector(vector&& other) noexcept : base(other.byteAllocator()) { swap(other); }

    vector& operator=(const vector& other)
    {
        if (this != &other) {
            vector copy(other);
            swap(copy);
        }
        return *this;
    }

    vector& operator=(vector&& other) noexcept
    {
        if (this != &other) {
            vector gone(std::move(*this));
            swap(other);
        }
        return *this;
    }

    // Destroys the elements first to last and frees the block.
    ~vector() { tidy(); }

    // Appends a copy of obj. Without a free slot, with a class alignment above the maximum, or
    // without room behind the last element, the vector grows: the capacity doubles (1 from 0)
    // and the new block holds, besides the descriptors and the elements, one maximum alignment
    // and the spare slots times the average occupied size. Strong guarantee.
    template <class T>
    requires is_element<T>
    void push_back(const T& obj)
    {
        if (can_construct_new_elem(sizeof(T), alignof(T)))
            push_back_new_elem(type_tag<T>{}, obj);
        else
            push_back_new_elem_w_storage_increase(type_tag<T>{}, obj);
    }

    // Inserts a copy of obj before pos and designates it. Before the end the vector is always
    // rebuilt in a new block of capacity size() + 1; the vector is unchanged if a copy fails.
    template <class T>
    requires is_element<T> iterator insert(const_iterator pos, const T& obj)
    {
        const size_type index = static_cast<size_type>(pos - cbegin());
        assert(index <= size() && "insert position outside the vector");
        if (index == size()) {
            push_back(obj);
            return begin() + static_cast<difference_type>(size() - 1);
        }
        const size_type n = size();
        const auto [bytes, align] =
            calculate_storage_size(vector_impl::checkedAdd(n, 1), sizeof(T), alignof(T));
        vector fresh(this->byteAllocator());
        fresh.init_layout(bytes, n + 1, align);
        fresh.poly_uninitialized_copy(slots(), slots() + index, true);
        assert(fresh.can_construct_new_elem(sizeof(T), alignof(T)));
        fresh.push_back_new_elem(type_tag<T>{}, obj);
        fresh.poly_uninitialized_copy(slots() + index, _free_elem, false);
        swap(fresh);
        return begin() + static_cast<difference_type>(index);
    }

    // index -1 appends a copy of obj; any other index replaces the element there by a copy
    // (erase, then insert at the index, or push into the emptied vector). obj may be an element
    // of this vector.
    template <class T>
    requires is_element<T>
    void addToStorage(const T& obj, int index)
    {
        if (index == -1) {
            push_back(obj);
            return;
        }
        assert(index >= 0 && static_cast<size_type>(index) < size() && "index outside the vector");
        if (holds(&obj)) {
            // Erase would destroy or move obj before it is copied: copy it out first.
            const T copy(obj);
            replace(copy, static_cast<size_type>(index));
        } else {
            replace(obj, static_cast<size_type>(index));
        }
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    // Erasing the last elements frees nothing and moves nothing. Erasing before the end moves
    // each later element down into the gap while it fits; from the first that does not, the
    // elements keep their storage and only their descriptors move down. Never allocates.
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_type index = static_cast<size_type>(first - cbegin());
        const size_type count = static_cast<size_type>(last - first);
        assert(index + count <= size() && "erase range outside the vector");
        if (count == 0)
            return begin() + static_cast<difference_type>(index);
        if (index + count == size()) {
            clear_till_end(index);
        } else {
            for (size_type k = 0; k < count; ++k)
                erase_internal_range(index);
        }
        if (empty())
            _align_max = default_alignement;
        return begin() + static_cast<difference_type>(index);
    }

    void pop_back()
    {
        assert(!empty());
        erase(cend() - 1);
    }

    // Destroys every element first to last; keeps the block.
    void clear() noexcept
    {
        for (elem_ptr* e = slots(); e != _free_elem; ++e)
            destroy_elem(e);
        _free_elem = slots();
        _align_max = default_alignement;
    }

    void swap(vector& other) noexcept
    {
        this->swapBlock(other);
        std::swap(_free_elem, other._free_elem);
        std::swap(_begin_storage, other._begin_storage);
        std::swap(_align_max, other._align_max);
    }

    iterator begin() noexcept { return iterator(slots()); }
    iterator end() noexcept { return iterator(_free_elem); }
    const_iterator begin() const noexcept { return const_iterator(slots()); }
    const_iterator end() const noexcept { return const_iterator(_free_elem); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_type size() const noexcept { return static_cast<size_type>(_free_elem - slots()); }
    size_type capacity() const noexcept
    {
        return static_cast<size_type>(static_cast<const elem_ptr*>(_begin_storage) - slots());
    }
    bool empty() const noexcept { return _free_elem == slots(); }
    size_type max_size() const noexcept
    {
        return static_cast<size_type>(std::numeric_limits<std::int64_t>::max()) / sizeof(elem_ptr);
    }
    size_type max_align() const noexcept { return _align_max; }

    // (element count, bytes from the element area's start to the free position) and
    // (capacity, bytes of the element area).
    std::pair<size_type, size_type> sizes() const noexcept
    {
        return {size(),
                vector_impl::address(free_storage()) - vector_impl::address(_begin_storage)};
    }
    std::pair<size_type, size_type> capacities() const noexcept
    {
        return {capacity(),
                vector_impl::address(this->_end_storage) - vector_impl::address(_begin_storage)};
    }

    reference operator[](size_type i) noexcept { return *slots()[i].ptr.second; }
    const_reference operator[](size_type i) const noexcept { return *slots()[i].ptr.second; }
    reference at(size_type i)
    {
        if (i >= size())
            throw std::out_of_range("poly::vector index out of range");
        return (*this)[i];
    }
    const_reference at(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("poly::vector index out of range");
        return (*this)[i];
    }
    reference front() noexcept { return (*this)[0]; }
    const_reference front() const noexcept { return (*this)[0]; }
    reference back() noexcept { return (*this)[size() - 1]; }
    const_reference back() const noexcept { return (*this)[size() - 1]; }

    // (start of the block and of the descriptor area, start of the element area).
    std::pair<void*, void*> data() const noexcept { return {this->_storage, _begin_storage}; }
    allocator_type get_allocator() const noexcept { return allocator_type(this->byteAllocator()); }

private:
    elem_ptr* slots() noexcept { return static_cast<elem_ptr*>(this->_storage); }
    const elem_ptr* slots() const noexcept { return static_cast<const elem_ptr*>(this->_storage); }

    bool holds(const void* p) const noexcept
    {
        const auto a = vector_impl::address(p);
        return this->_storage && a >= vector_impl::address(_begin_storage) &&
               a < vector_impl::address(this->_end_storage);
    }

    static size_type checkedBlock(size_type bytes)
    {
        if (bytes > static_cast<size_type>(std::numeric_limits<std::int64_t>::max()))
            throw std::bad_alloc();
        return bytes;
    }

    size_type occupied_storage(const elem_ptr& e, size_type m) const noexcept
    {
        return vector_impl::next(e.size(), m);
    }

    // Behind the last element (not raised to any alignment), or the element area's start.
    void* free_storage() const noexcept
    {
        if (empty())
            return _begin_storage;
        const elem_ptr& last = _free_elem[-1];
        return static_cast<std::byte*>(last.ptr.first) + last.size();
    }

    void* next_aligned_storage(void* p) const noexcept
    {
        return vector_impl::pointer(vector_impl::next(vector_impl::address(p), _align_max));
    }

    bool can_construct_new_elem(size_type s, size_type a) const noexcept
    {
        if (_free_elem == _begin_storage || a > _align_max)
            return false;
        const size_type place = vector_impl::address(next_aligned_storage(free_storage()));
        const size_type end = vector_impl::address(this->_end_storage);
        return place <= end && s <= end - place;
    }

    // Copy-constructs a T at the next aligned place behind the last element and fills the slot
    // at _free_elem. The caller has checked the room.
    template <class T> void push_back_new_elem(type_tag<T>, const T& obj)
    {
        void* place = next_aligned_storage(free_storage());
        IF* object = ::new (place) T(obj);
        elem_ptr& slot = *_free_elem;
        slot.cf = &CloningPolicy::template clone_func<T>;
        slot.ptr = {place, object};
        slot.sf = {sizeof(T), alignof(T)};
        ++_free_elem;
    }

    template <class T> void push_back_new_elem_w_storage_increase(type_tag<T> tag, const T& obj)
    {
        const size_type c = capacity();
        const size_type grown = c == 0 ? 1 : vector_impl::checkedMul(c, 2);
        const auto [bytes, align] = calculate_storage_size(grown, sizeof(T), alignof(T));
        vector fresh(this->byteAllocator());
        fresh.init_layout(bytes, grown, align);
        fresh.poly_uninitialized_move(slots(), _free_elem);
        fresh.push_back_new_elem(tag, obj);
        swap(fresh);
        // fresh now holds the old block: its elements are destroyed and the block freed here.
    }

    // Block size B and new maximum alignment M' for capacity c and an added class (s, a):
    //   M' = max(M, a), r = next(s, M'), U = M' + sum of next(size, M') over the elements,
    //   v = r for no elements, else (U + r + n) / (n + 1), spare = c - n (0 when negative),
    //   B = U + r + c descriptors + spare * v.
    std::pair<size_type, size_type> calculate_storage_size(size_type c, size_type s,
                                                           size_type a) const
    {
        using namespace vector_impl;
        const size_type m = a > _align_max ? a : _align_max;
        const size_type r = checkedNext(s, m);
        size_type u = m;
        for (const elem_ptr* e = slots(); e != _free_elem; ++e)
            u = checkedAdd(u, checkedNext(e->size(), m));
        const size_type n = size();
        const size_type v = n == 0 ? r : checkedAdd(checkedAdd(u, r), n) / (n + 1);
        const size_type spare = c >= n ? c - n : 0;
        size_type bytes = checkedAdd(u, r);
        bytes = checkedAdd(bytes, checkedMul(c, sizeof(elem_ptr)));
        bytes = checkedAdd(bytes, checkedMul(spare, v));
        return {checkedBlock(bytes), m};
    }

    // On an empty vector without a block: a block of `bytes` with `c` cleared slots.
    void init_layout(size_type bytes, size_type c, size_type align)
    {
        assert(!this->_storage);
        this->allocateBlock(bytes);
        elem_ptr* const first = static_cast<elem_ptr*>(this->_storage);
        for (size_type i = 0; i < c; ++i)
            ::new (static_cast<void*>(first + i)) elem_ptr{};
        _free_elem = first;
        _begin_storage = first + c;
        _align_max = align;
    }

    // Builds moved copies of [first, last) behind the elements of this vector; the sources stay
    // intact for their owner to destroy. Moves never fail.
    void poly_uninitialized_move(const elem_ptr* first, const elem_ptr* last) noexcept
    {
        const Allocator alloc(this->byteAllocator());
        for (const elem_ptr* e = first; e != last; ++e) {
            void* place = next_aligned_storage(free_storage());
            IF* object = policy_traits::move(*e, alloc, e->ptr.second, place);
            elem_ptr& slot = *_free_elem;
            slot.cf = e->cf;
            slot.sf = e->sf;
            slot.ptr = {place, object};
            ++_free_elem;
        }
    }

    // Builds clones of [first, last) behind the elements of this vector. When a clone throws
    // and unwindInReverse is set, the clones this call made are destroyed last to first before
    // the exception passes on; otherwise they stay for the vector's own destruction.
    void poly_uninitialized_copy(const elem_ptr* first, const elem_ptr* last, bool unwindInReverse)
    {
        const Allocator alloc(this->byteAllocator());
        elem_ptr* const start = _free_elem;
        try {
            for (const elem_ptr* e = first; e != last; ++e) {
                void* place = next_aligned_storage(free_storage());
                IF* object = policy_traits::clone(*e, alloc, e->ptr.second, place);
                elem_ptr& slot = *_free_elem;
                slot.cf = e->cf;
                slot.sf = e->sf;
                slot.ptr = {place, object};
                ++_free_elem;
            }
        } catch (...) {
            if (unwindInReverse) {
                while (_free_elem != start)
                    destroy_elem(--_free_elem);
            }
            throw;
        }
    }

    template <class T> void replace(const T& obj, size_type index)
    {
        erase(cbegin() + static_cast<difference_type>(index));
        if (empty())
            push_back(obj);
        else
            insert(cbegin() + static_cast<difference_type>(index), obj);
    }

    // Destroys the element in place through its virtual destructor and clears the slot.
    static void destroy_elem(elem_ptr* e) noexcept
    {
        e->ptr.second->~IF();
        *e = elem_ptr{};
    }

    void clear_till_end(size_type index) noexcept
    {
        elem_ptr* const first = slots() + index;
        for (elem_ptr* e = first; e != _free_elem; ++e)
            destroy_elem(e);
        _free_elem = first;
    }

    // Erases the element at index, which is not the last one.
    void erase_internal_range(size_type index) noexcept
    {
        using namespace vector_impl;
        elem_ptr* const s = slots();
        const size_type n = size();
        size_type gapStart = address(s[index].ptr.first);
        size_type gapEnd = address(s[index + 1].ptr.first);
        destroy_elem(s + index);

        const Allocator alloc(this->byteAllocator());
        size_type cleared = index; // the cleared slot moves up as the descriptors move down
        size_type i = index + 1;
        for (; i < n; ++i) {
            elem_ptr& e = s[i];
            if (occupied_storage(e, _align_max) > gapEnd - gapStart)
                break;
            const size_type oldPlace = address(e.ptr.first);
            void* place = pointer(gapStart);
            IF* object = policy_traits::move(e, alloc, e.ptr.second, place);
            e.ptr.second->~IF();
            elem_ptr& to = s[cleared];
            to.cf = e.cf;
            to.sf = e.sf;
            to.ptr = {place, object};
            e = elem_ptr{};
            cleared = i;
            gapStart = next(gapStart + to.size(), _align_max);
            gapEnd = next(oldPlace + to.size(), _align_max);
        }
        for (; i < n; ++i) {
            std::swap(s[cleared], s[i]);
            cleared = i;
        }
        _free_elem = s + cleared;
    }

    // Destroys the elements, frees the block and returns to the empty state.
    void tidy() noexcept
    {
        if (!this->_storage)
            return;
        clear();
        for (elem_ptr* e = slots(); e != _begin_storage; ++e)
            *e = elem_ptr{};
        _free_elem = nullptr;
        _begin_storage = nullptr;
        this->deallocateBlock();
    }

    elem_ptr* _free_elem = nullptr;
    void* _begin_storage = nullptr;
    std::uint64_t _align_max = default_alignement;
};

} // namespace poly
