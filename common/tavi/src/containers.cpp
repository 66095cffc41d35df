// The containers that scripting values hold: lists, maps, matrices and structures (shared
// data, copied on write), arrays and memory blocks (shared by reference), iterators, and the
// queue of deferred actions.
#include "tavi/src/parameter.h"

#include "tavi/src/deferred.h"

#include "shared/src/archivetexts.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace tavi {

// ---- executeWithStack ----

namespace {

thread_local bool stackActive = false;
thread_local std::deque<std::function<void()>> stackQueue;

} // namespace

void executeWithStack(std::function<void()> f)
{
    if (stackActive) {
        stackQueue.push_back(std::move(f));
        return;
    }
    stackActive = true;
    std::exception_ptr first;
    auto run = [&first](std::function<void()>& g) {
        try {
            g();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    run(f);
    while (!stackQueue.empty()) {
        std::function<void()> g = std::move(stackQueue.front());
        stackQueue.pop_front();
        run(g);
    }
    stackActive = false;
    if (first)
        std::rethrow_exception(first);
}

template <>
SafeCountData<ArrayBase>::StaticData& SafeCountData<ArrayBase>::staticData_ =
    *new SafeCountData<ArrayBase>::StaticData;
template <>
SafeCountData<MemoryBase>::StaticData& SafeCountData<MemoryBase>::staticData_ =
    *new SafeCountData<MemoryBase>::StaticData;

// ---- List ----

const Parameter& List::at(std::uint64_t i) const
{
    if (i >= size())
        throw Exception("Index {} is outside the list of {} elements.", i + 1, size());
    return d_->elements_[i];
}

void List::detach()
{
    if (!d_) {
        d_ = new ListBase();
        d_->holdNone();
    } else if (!d_.isUnshared()) {
        d_ = new ListBase(*d_);
    }
}

namespace {

// Ends the elements of e: those in [from, to) release what they hold, the others (plain
// values) are not visited; the block goes back whole and e is left empty.
void releaseElements(ElementVector& e, std::uint64_t from, std::uint64_t to) noexcept
{
    Parameter* p = e.data();
    if (!p)
        return;
    const std::size_t capacity = e.capacity();
    kelvor::SpareTexts* const spare = from < to ? kelvor::SpareTexts::collecting() : nullptr;
    if (spare) [[unlikely]] {
        // A restore replaces the model: its texts' blocks go to the texts it reads.
        for (std::uint64_t i = from; i < to; ++i) {
            if (p[i].type() == ParameterType::String)
                spare->keep(const_cast<IString&>(p[i].asString())); // p[i] is ours to end
            p[i].dest();
        }
    } else {
        for (std::uint64_t i = from; i < to; ++i)
            p[i].dest();
    }
    // The vector forgets its block without ending the elements again: a fresh empty vector
    // takes its place (a vector's end has no effect but ending its elements and freeing the
    // block, both done here).
    ::new (static_cast<void*>(&e)) ElementVector();
    e.get_allocator().deallocate(p, capacity);
}

// Moves the elements into a block twice the size. Numbers and booleans are written straight
// into the new element (the vector's own growth moves every element through the out-of-line
// move constructor, a general assignment checks both types); the old block is given back
// without visiting its plain elements. Leaves the elements as they were when there is no
// memory.
void growElements(ListBase& d)
{
    ElementVector& e = d.elements_;
    const std::size_t cap = e.capacity();
    // From a block of a huge page on, four times the size: a mapped block's pages are faulted
    // in only as the list reaches them, so the room costs address space, and a list built one
    // element at a time is moved a third as often.
    const std::size_t factor = cap * sizeof(Parameter) >= storage::mapUnit ? 4 : 2;
    ElementVector bigger;
    bigger.reserve(cap >= e.max_size() / factor ? e.max_size()
                                                : std::max<std::size_t>(4, factor * cap));
    for (Parameter& x : e) {
        switch (x.type()) {
        case ParameterType::Int:
            bigger.emplace_back(x.asInt());
            break;
        case ParameterType::Double:
            bigger.emplace_back(x.asDouble());
            break;
        case ParameterType::Bool:
            bigger.emplace_back(x.asBool());
            break;
        default:
            bigger.emplace_back() = std::move(x);
            break;
        }
    }
    e.swap(bigger);
    releaseElements(bigger, d.heldFrom(), d.heldTo());
}

} // namespace

ListBase::~ListBase()
{
    releaseElements(elements_, heldFrom(), heldTo());
}

namespace {

// The first and one past the last of the n positions whose type (typeAt(i)) is not plain.
template <typename TypeAt>
std::pair<std::uint64_t, std::uint64_t> heldRange(std::uint64_t n, TypeAt typeAt) noexcept
{
    std::uint64_t from = 0;
    while (from < n && Parameter::isPlain(typeAt(from)))
        ++from;
    if (from == n)
        return {~std::uint64_t(0), 0};
    std::uint64_t to = n;
    while (Parameter::isPlain(typeAt(to - 1)))
        --to;
    return {from, to};
}

} // namespace

void ListBase::findHeld() noexcept
{
    std::tie(heldFrom_, heldTo_) =
        heldRange(elements_.size(), [this](std::uint64_t i) { return elements_[i].type(); });
}

void ListBase::findHeld(const std::uint32_t* types) noexcept
{
    std::tie(heldFrom_, heldTo_) = heldRange(elements_.size(), [types](std::uint64_t i) {
        return static_cast<ParameterType>(types[i]);
    });
}

Parameter& List::pushPlain()
{
    detach();
    ListBase& d = *d_;
    if (d.elements_.size() == d.elements_.capacity())
        growElements(d);
    return d.elements_.emplace_back();
}

Parameter& List::push()
{
    Parameter& e = pushPlain();
    d_->mayHold(d_->elements_.size() - 1);
    return e;
}

Parameter& List::pushFront()
{
    detach();
    ListBase& d = *d_;
    auto& e = d.elements_;
    e.emplace(e.begin());
    // Every element moved one place on; the new first one may hold anything.
    if (d.heldTo_ != ListBase::noHeld)
        ++d.heldTo_;
    d.heldFrom_ = 0;
    return e.front();
}

void List::append(const Parameter& value)
{
    Parameter copy(value); // value may live in this list
    push() = std::move(copy);
}

void indexOutOfRange(std::int64_t index, std::uint64_t size, const char* what)
{
    throw Exception("Index {} is out of range: the {} has {} elements.", index, what, size);
}

Parameter& listElementForWrite(List& list, std::int64_t index, bool append)
{
    const std::uint64_t n = list.size();
    if (index >= 1 && static_cast<std::uint64_t>(index) <= n)
        return list.getForSet(index - 1);
    if (append && static_cast<std::uint64_t>(index) == n + 1)
        return list.push();
    indexOutOfRange(index, n, "list");
}

Parameter& listElementForPlainWrite(List& list, std::int64_t index)
{
    const std::uint64_t n = list.size();
    if (index >= 1 && static_cast<std::uint64_t>(index) <= n) {
        list.detach();
        return list.d_->elements_[static_cast<std::uint64_t>(index - 1)];
    }
    if (static_cast<std::uint64_t>(index) == n + 1)
        return list.pushPlain();
    indexOutOfRange(index, n, "list");
}

// ---- Map ----

namespace {

// The normal form of a map key: integers (doubles with an integer value among them),
// non-integer doubles, booleans and texts (a view of the key's own text).
struct MapKey {
    enum Kind : std::uint8_t { Bool, Int, Double, Text };
    Kind kind_ = Int;
    std::int64_t i_ = 0;
    double d_ = 0.0;
    std::string_view s_;

    bool operator==(const MapKey& o) const noexcept
    {
        if (kind_ != o.kind_)
            return false;
        switch (kind_) {
        case Double: return d_ == o.d_;
        case Text: return s_ == o.s_;
        default: return i_ == o.i_;
        }
    }
};

// A well-mixed 64-bit hash (the finaliser of splitmix64), so that keys in any pattern spread
// over a power-of-two table.
std::uint64_t mix(std::uint64_t x) noexcept
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The hash of a text. Up to 16 bytes (most keys) from loads that cover it, which with the
// length determine the text; longer ones by the library's hash.
std::uint64_t textHash(std::string_view s) noexcept
{
    const char* p = s.data();
    const std::size_t n = s.size();
    const std::uint64_t len = std::uint64_t(n) * 0x9e3779b97f4a7c15ull;
    if (n > 16)
        return mix(std::hash<std::string_view>()(s) ^ len);
    if (n > 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        return mix(a ^ mix(b ^ len));
    }
    std::uint64_t a = 0;
    if (n >= 4) {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = std::uint64_t(x) | std::uint64_t(y) << 32;
    } else if (n > 0) {
        a = std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
            std::uint64_t(std::uint8_t(p[n - 1])) << 16;
    }
    return mix(a ^ len);
}

std::uint64_t hashOf(const MapKey& k) noexcept
{
    switch (k.kind_) {
    case MapKey::Double: return mix(std::hash<double>()(k.d_) ^ 0x9e3779b9u);
    case MapKey::Text: return textHash(k.s_);
    case MapKey::Bool: return mix(std::uint64_t(k.i_) ^ 0x7f4a7c15u);
    default: return mix(std::uint64_t(k.i_));
    }
}

// The normal form of p, which must outlive it; a key of another type raises Exception.
MapKey mapKey(const Parameter& p)
{
    MapKey k;
    switch (p.type()) {
    case ParameterType::Bool:
        k.kind_ = MapKey::Bool;
        k.i_ = p.asBool() ? 1 : 0;
        return k;
    case ParameterType::Int: k.i_ = p.asInt(); return k;
    case ParameterType::Double: {
        const double d = p.asDouble();
        if (std::isnan(d))
            throw Exception("A map key cannot be NaN.");
        if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            k.i_ = static_cast<std::int64_t>(d);
            return k;
        }
        k.kind_ = MapKey::Double;
        k.d_ = d;
        return k;
    }
    case ParameterType::String:
        k.kind_ = MapKey::Text;
        k.s_ = p.asString();
        return k;
    case ParameterType::Reference:
        if (p.asReference().target_)
            return mapKey(*p.asReference().target_);
        break;
    default: break;
    }
    throw Exception("A map key must be a boolean, a number or a string, not a {}.", p.typeName());
}

} // namespace

// The index from keys to entries: open addressing with linear probing over a power-of-two
// table at most half full. A slot is one word: an entry's position + 1 in its low bits (0: a
// free slot) and the top bits of the key's hash above them (the low bits of the hash place it),
// so that a probe reads the entry's key only when those agree. Maps of fewer than 2^24 entries
// take four bytes a slot (an index of 10^5 keys fits a core's cache), larger ones eight. The
// keys themselves are read from the entries, so the index copies none and makes no allocation
// per entry (its table comes from tavi::storage, like the entries).
struct MapBase::KeyIndex {
    template <typename W>
    using Table = std::vector<W, storage::ElementAllocator<W>>;
    // Entries a map may hold (their positions + 1 fit the wide slots).
    static constexpr std::uint64_t maxEntries = 0xfffffffeull;
    // Entries the narrow slots hold.
    static constexpr std::uint64_t maxNarrow = (std::uint64_t(1) << 24) - 1;

    Table<std::uint32_t> narrow_; // in use while wide_ is empty
    Table<std::uint64_t> wide_;

    template <typename W>
    static constexpr int entryBits = sizeof(W) == 4 ? 24 : 32;
    template <typename W>
    static constexpr W entryMask = (W(1) << entryBits<W>) - 1;
    // The top bits of the hash, in the place they take in a slot.
    template <typename W>
    static W tagOf(std::uint64_t h) noexcept
    {
        constexpr int tagBits = int(sizeof(W)) * 8 - entryBits<W>;
        return W(h >> (64 - tagBits)) << entryBits<W>;
    }

    template <typename W>
    static std::int64_t find(const Table<W>& t, const MapBase& map, const MapKey& k,
                             std::uint64_t h)
    {
        if (t.empty())
            return -1;
        const std::uint64_t mask = t.size() - 1;
        const W tag = tagOf<W>(h);
        for (std::uint64_t i = h & mask;; i = (i + 1) & mask) {
            const W w = t[i];
            if (w == 0)
                return -1;
            const W entry = w & entryMask<W>;
            if ((w & ~entryMask<W>) == tag && mapKey(map.entries_[entry - 1].first) == k)
                return static_cast<std::int64_t>(entry - 1);
        }
    }
    template <typename W>
    static void place(Table<W>& t, std::uint64_t h, std::uint64_t entry) noexcept
    {
        const std::uint64_t mask = t.size() - 1;
        std::uint64_t i = h & mask;
        while (t[i] != 0)
            i = (i + 1) & mask;
        t[i] = tagOf<W>(h) | W(entry);
    }
    template <typename W>
    static void rebuild(Table<W>& t, std::uint64_t size, const MapBase& map)
    {
        Table<W> fresh(size, W(0));
        fresh.swap(t);
        for (std::uint64_t j = 0; j < map.entries_.size(); ++j)
            place(t, hashOf(mapKey(map.entries_[j].first)), j + 1);
    }

    std::uint64_t slots() const noexcept { return wide_.empty() ? narrow_.size() : wide_.size(); }

    // The position of the entry whose key is k (hash h), or -1.
    std::int64_t find(const MapBase& map, const MapKey& k, std::uint64_t h) const
    {
        return wide_.empty() ? find(narrow_, map, k, h) : find(wide_, map, k, h);
    }
    void place(std::uint64_t h, std::uint64_t entry) noexcept
    {
        if (wide_.empty())
            place(narrow_, h, entry);
        else
            place(wide_, h, entry);
    }
    // Makes room for `count` entries (may throw std::bad_alloc, and std::length_error beyond
    // maxEntries; the index is then unchanged). The slots keep only part of each hash: a
    // larger table hashes the keys of the entries again.
    void reserve(const MapBase& map, std::uint64_t count)
    {
        if (count * 2 <= slots())
            return;
        if (count > maxEntries)
            throw std::length_error("The map cannot hold more entries.");
        std::uint64_t size = 8;
        while (size < count * 2)
            size *= 2;
        if (count <= maxNarrow) {
            rebuild(narrow_, size, map);
        } else {
            rebuild(wide_, size, map);
            Table<std::uint32_t>().swap(narrow_);
        }
    }
    // Places every entry again in the same table (after entries moved).
    template <typename W>
    static void replace(Table<W>& t, const MapBase& map) noexcept
    {
        std::fill(t.begin(), t.end(), W(0));
        for (std::uint64_t j = 0; j < map.entries_.size(); ++j)
            place(t, hashOf(mapKey(map.entries_[j].first)), j + 1);
    }
    void reindex(const MapBase& map) noexcept
    {
        if (wide_.empty())
            replace(narrow_, map);
        else
            replace(wide_, map);
    }
};

MapBase::MapBase() : index_(std::make_unique<KeyIndex>()) {}

MapBase::MapBase(const MapBase& other)
    : SharedData<MapBase>(other), entries_(other.entries_),
      index_(std::make_unique<KeyIndex>(*other.index_))
{
}

MapBase::~MapBase() = default;

std::int64_t MapBase::findEntry(const Parameter& key) const
{
    const MapKey k = mapKey(key);
    return index_->find(*this, k, hashOf(k));
}

Parameter& MapBase::addEntry(const Parameter& key, const Parameter& value)
{
    const std::uint64_t h = hashOf(mapKey(key));
    index_->reserve(*this, entries_.size() + 1);
    entries_.emplace_back(key, value);
    index_->place(h, entries_.size());
    return entries_.back().second;
}

void MapBase::removeEntry(std::uint64_t i)
{
    // The entries after i move down one place: the index is made again (as the position of
    // every later entry changes anyway).
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    index_->reindex(*this);
}

std::vector<Parameter> Map::keys() const
{
    std::vector<Parameter> out;
    if (d_) {
        out.reserve(d_->entries_.size());
        for (const auto& e : d_->entries_)
            out.push_back(e.first);
    }
    return out;
}

const Parameter* Map::find(const Parameter& key) const
{
    if (!d_) {
        (void)mapKey(key); // a key of another type is an error even in an empty map
        return nullptr;
    }
    const std::int64_t i = d_->findEntry(key);
    return i < 0 ? nullptr : &d_->entries_[static_cast<std::uint64_t>(i)].second;
}

void Map::detach()
{
    if (!d_)
        d_ = new MapBase();
    else if (!d_.isUnshared())
        d_ = new MapBase(*d_);
}

namespace {

// Whether p is one of the keys or values of d, which adding an entry may move.
bool inEntries(const MapBase* d, const Parameter& p) noexcept
{
    if (!d || d->entries_.empty())
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(&p);
    const auto first = reinterpret_cast<std::uintptr_t>(d->entries_.data());
    const auto end = reinterpret_cast<std::uintptr_t>(d->entries_.data() + d->entries_.size());
    return at >= first && at < end;
}

} // namespace

Parameter& Map::set(const Parameter& key, const Parameter& value, bool create)
{
    if (inEntries(d_.data(), key) || inEntries(d_.data(), value)) {
        const Parameter k(key);
        const Parameter v(value);
        return set(k, v, create);
    }
    detach();
    const std::int64_t i = d_->findEntry(key);
    if (i >= 0) {
        const auto at = static_cast<std::uint64_t>(i);
        d_->entries_[at].second = value;
        return d_->entries_[at].second;
    }
    if (!create)
        throw Exception("Key {} is not in the map.", key.toString());
    return d_->addEntry(key, value);
}

Parameter& Map::getForSet(const Parameter& key)
{
    if (inEntries(d_.data(), key)) {
        const Parameter k(key);
        return getForSet(k);
    }
    detach();
    const std::int64_t i = d_->findEntry(key);
    if (i >= 0)
        return d_->entries_[static_cast<std::uint64_t>(i)].second;
    return d_->addEntry(key, Parameter());
}

bool Map::remove(const Parameter& key)
{
    if (!d_ || d_->findEntry(key) < 0)
        return false;
    const Parameter k(key);
    detach();
    d_->removeEntry(static_cast<std::uint64_t>(d_->findEntry(k)));
    return true;
}

// ---- Matrix ----

Matrix::Matrix(std::uint64_t rows, std::uint64_t cols) : d_(new MatrixBase(kelvor::Mat(rows, cols)))
{
}

Matrix::Matrix(const kelvor::Mat& m) : d_(new MatrixBase(m)) {}

double Matrix::at(std::uint64_t r, std::uint64_t c) const
{
    if (r >= rows() || c >= cols())
        throw Exception("Element ({},{}) is outside the {} by {} matrix.", r + 1, c + 1, rows(),
                        cols());
    return d_->m_(r, c);
}

void Matrix::set(std::uint64_t r, std::uint64_t c, double v)
{
    if (r >= rows() || c >= cols())
        throw Exception("Element ({},{}) is outside the {} by {} matrix.", r + 1, c + 1, rows(),
                        cols());
    detach();
    d_->m_(r, c) = v;
}

kelvor::Mat Matrix::toMat() const
{
    return d_ ? d_->m_ : kelvor::Mat();
}

void Matrix::detach()
{
    if (!d_)
        d_ = new MatrixBase();
    else if (!d_.isUnshared())
        d_ = new MatrixBase(*d_);
}

// ---- Struct ----

StructBase::StructBase(std::shared_ptr<const StructureType> type)
    : type_(std::move(type)), values_(type_ ? type_->members_.size() : 0)
{
}

Struct::Struct(std::shared_ptr<const StructureType> type) : d_(new StructBase(std::move(type))) {}

const Parameter& Struct::member(std::uint64_t i) const
{
    if (i >= size())
        throw Exception("Member {} is outside the structure of {} members.", i + 1, size());
    return d_->values_[i];
}

Parameter& Struct::memberForSet(std::uint64_t i)
{
    if (i >= size())
        throw Exception("Member {} is outside the structure of {} members.", i + 1, size());
    detach();
    return d_->values_[i];
}

std::int64_t Struct::find(const IString& name) const
{
    const StructureType* t = type();
    if (!t)
        return -1;
    for (std::size_t i = 0; i < t->members_.size(); ++i)
        if (t->members_[i].compare(name, IString::Insensitive) == 0)
            return static_cast<std::int64_t>(i);
    return -1;
}

void Struct::detach()
{
    if (d_ && !d_.isUnshared())
        d_ = new StructBase(*d_);
}

// ---- Array ----

namespace {

std::uint64_t elementCount(const ArrayIndex& dims)
{
    if (dims.empty())
        throw Exception("An array needs at least one dimension.");
    std::uint64_t n = 1;
    for (std::uint64_t d : dims) {
        if (d == 0)
            throw Exception("An array dimension must be at least 1.");
        if (n > std::numeric_limits<std::uint64_t>::max() / d)
            throw Exception("The array is too large.");
        n *= d;
    }
    return n;
}

} // namespace

ArrayBase::ArrayBase(const ArrayIndex& dims) : elements_(elementCount(dims))
{
    dims_.assign(dims.begin(), dims.end());
}

std::uint64_t ArrayBase::getIndex(const ArrayIndex& index) const
{
    if (index.size() != dims_.size())
        throw Exception("An array of {} dimensions was given {} indices.", dims_.size(),
                        index.size());
    std::uint64_t offset = 0;
    for (std::size_t k = 0; k < dims_.size(); ++k) {
        if (index[k] >= dims_[k])
            throw Exception("Index {} is outside dimension {} of size {}.", index[k] + 1, k + 1,
                            dims_[k]);
        offset = offset * dims_[k] + index[k];
    }
    return offset;
}

Array::Array(const ArrayIndex& dims) : d(new ArrayBase(dims)) {}

const Parameter& Array::get(const ArrayIndex& index) const
{
    const ArrayBase* a = d.data();
    if (!a)
        throw std::out_of_range("Attempt to access null array.");
    std::uint64_t offset = 0;
    {
        std::lock_guard<SpinLock> guard(a->indexLock_);
        offset = a->getIndex(index);
    }
    return a->elements_[offset];
}

Parameter& Array::getForSet(const ArrayIndex& index)
{
    ArrayBase* a = d.data();
    if (!a)
        throw std::out_of_range("Attempt to access null array.");
    std::uint64_t offset = 0;
    {
        std::lock_guard<SpinLock> guard(a->indexLock_);
        offset = a->getIndex(index);
    }
    return a->elements_[offset];
}

// ---- Memory ----

Memory::Memory(std::uint64_t size) : d(new MemoryBase(size)) {}

void Memory::add(std::int64_t delta)
{
    if (delta > 0) {
        const std::uint64_t n = size();
        const std::uint64_t step = static_cast<std::uint64_t>(delta);
        if (!d.data() || offset_ >= n || step >= n - offset_)
            throw Exception("Attempt to move memory reference out of range.");
        offset_ += step;
    } else if (delta < 0) {
        const std::uint64_t step = static_cast<std::uint64_t>(-(delta + 1)) + 1;
        if (offset_ < step)
            throw Exception("Attempt to move memory reference out of range.");
        offset_ -= step;
    }
}

const Parameter& Memory::get(std::uint64_t i) const
{
    if (!d.data() || i >= size() || offset_ + i >= size())
        throw Exception("Attempt to access memory out of range.");
    return d.data()->elements_[offset_ + i];
}

Parameter& Memory::getForSet(std::uint64_t i)
{
    if (!d.data() || i >= size() || offset_ + i >= size())
        throw Exception("Attempt to access memory out of range.");
    return d.data()->elements_[offset_ + i];
}

const Parameter& Memory::entry(std::uint64_t i) const
{
    if (!d.data() || i >= size())
        throw Exception("Attempt to access memory out of range.");
    return d.data()->elements_[i];
}

// ---- Iterator ----

struct IteratorData {
    Parameter target_;
};

Iterator::Iterator(const Parameter& target) : d_(std::make_shared<IteratorData>())
{
    d_->target_ = target;
}

const Parameter* Iterator::target() const noexcept
{
    return d_ ? &d_->target_ : nullptr;
}

void Iterator::filter(const List& in, List* out) const
{
    if (!out)
        return;
    const Parameter* target = this->target();
    if (!target)
        return;
    if (target->is(ParameterType::Pointer)) {
        const kelvor::Thing* list = target->asPointer().get();
        const ThingOps* ops = thingOps();
        if (!list || !ops)
            return;
        for (const Parameter& p : in) {
            if (!p.is(ParameterType::Pointer) || p.asPointer().isNull())
                continue;
            if (ops->holds(list, p.asPointer().get()))
                out->append(p);
        }
        return;
    }
    throw Exception("Cannot filter by a {}.", target->typeName());
}

// ---- DeferredBlock ----

void DeferredBlock::add(std::vector<Parameter> values, Action action)
{
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.emplace_back(std::move(values), std::move(action));
}

void DeferredBlock::run()
{
    std::vector<std::pair<std::vector<Parameter>, Action>> queue;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        queue.swap(queue_);
    }
    for (auto& [values, action] : queue)
        if (action)
            action(values);
}

std::size_t DeferredBlock::size() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return queue_.size();
}

} // namespace tavi
