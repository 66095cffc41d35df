// FlexContainer<T>: the ID-indexed container of model objects. Its objects form a circular
// doubly-linked list that runs through the objects themselves (Link<T>), with an end marker kept
// inside the container; they are found by ID through a dense array while the IDs stay within
// about twice the population, else through a hash map; iterators survive insertions and
// removals and are recycled; every change is announced through signals; the contents are saved
// as an array of object records under "Contents".
//
// T derives from ThingID (or has its id(uint64) and getID()) and from Link<T>, has a class-wide
// type_ and answers convertToType(T::type_) with its T part. FlexContainer itself writes each
// element as a two-field record ("Type", "Object") so that the elements may be of several types;
// createFromType makes the element of a type code. Container<T> (container.h) writes plain
// object records.
//
// Changes come from one thread at a time; only acquire() and release() of iterators may run on
// several threads at once (they hold the container's thingLock_).
#pragma once

#include "utility/interface/icontainer.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/signal.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kelvor {

// The record type of one element of a container of mixed object types.
struct DummyFlexStorage {};

// The ID index of a container: entry id - 1 of the dense array, or the hash map, holds the
// object with that ID. Neither exists until it is first needed.
template <typename T>
class IDLookup {
public:
    std::uint64_t nextID() const noexcept { return nextID_; }
    void nextID(std::uint64_t n) noexcept { nextID_ = n; }

    // The object under id, or null; the array answers for the IDs it covers, the map for the
    // others.
    T* lookup(std::uint64_t id) const noexcept
    {
        if (array_ && id - 1 < array_->size())
            return (*array_)[id - 1];
        if (map_) {
            auto it = map_->find(id);
            if (it != map_->end())
                return it->second;
        }
        return nullptr;
    }

    // Registers obj under id (not 0), count being the number of objects before it: in the
    // array when it covers id, else in the map when there is one, else in the array (made or
    // extended) while id < 2 * count + 2, else in a new map. Then the next ID passes id.
    void assign(T* obj, std::uint64_t id, std::uint64_t count)
    {
        if (array_ && id <= array_->size())
            (*array_)[id - 1] = obj;
        else if (map_)
            (*map_)[id] = obj;
        else if (id < 2 * count + 2) {
            if (!array_)
                array_ = std::make_unique<std::vector<T*>>();
            array_->resize(id, nullptr);
            (*array_)[id - 1] = obj;
        } else {
            map_ = std::make_unique<std::unordered_map<std::uint64_t, T*>>();
            (*map_)[id] = obj;
        }
        nextID_ = std::max(nextID_, id + 1);
    }

    // Clears the entry of obj under id.
    void remove(T* obj, std::uint64_t id) noexcept
    {
        if (array_ && id - 1 < array_->size()) {
            if ((*array_)[id - 1] == obj)
                (*array_)[id - 1] = nullptr;
        } else if (map_) {
            auto it = map_->find(id);
            if (it != map_->end() && it->second == obj)
                map_->erase(it);
        }
    }

    // Frees both indexes; IDs start again from 1.
    void clear() noexcept
    {
        array_.reset();
        map_.reset();
        nextID_ = 1;
    }

    bool hasArray() const noexcept { return array_ != nullptr; }
    std::uint64_t arraySize() const noexcept { return array_ ? array_->size() : 0; }
    bool hasMap() const noexcept { return map_ != nullptr; }
    std::uint64_t mapSize() const noexcept { return map_ ? map_->size() : 0; }

private:
    std::uint64_t nextID_ = 1;
    std::unique_ptr<std::vector<T*>> array_;
    std::unique_ptr<std::unordered_map<std::uint64_t, T*>> map_;
};

template <typename T>
class FlexContainer : public Thing, public IContainer {
public:
    // A save filter: true rejects the object.
    using Filter = std::function<bool(Archive2&, const T*)>;

    // Steps along the list; end() is the end marker and must not be dereferenced.
    template <typename P>
    class basic_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::remove_const_t<P>;
        using difference_type = std::ptrdiff_t;
        using pointer = P*;
        using reference = P&;

        basic_iterator() noexcept = default;
        explicit basic_iterator(P* p) noexcept : p_(p) {}
        template <typename Q, typename = std::enable_if_t<std::is_convertible_v<Q*, P*>>>
        basic_iterator(const basic_iterator<Q>& other) noexcept : p_(other.get())
        {
        }

        P& operator*() const noexcept { return *p_; }
        P* operator->() const noexcept { return p_; }
        P* get() const noexcept { return p_; }
        basic_iterator& operator++() noexcept
        {
            p_ = link(const_cast<value_type*>(p_))->linkNext();
            return *this;
        }
        basic_iterator operator++(int) noexcept
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }
        basic_iterator& operator--() noexcept
        {
            p_ = link(const_cast<value_type*>(p_))->linkPrev();
            return *this;
        }
        basic_iterator operator--(int) noexcept
        {
            basic_iterator old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) noexcept
        {
            return a.p_ == b.p_;
        }
        friend bool operator!=(const basic_iterator& a, const basic_iterator& b) noexcept
        {
            return a.p_ != b.p_;
        }

    private:
        P* p_ = nullptr;
    };
    using iterator = basic_iterator<T>;
    using const_iterator = basic_iterator<const T>;

    // Emitted after an object entered and before an object leaves (null: all of them).
    shared::Signal<const T*> valueAdded;
    shared::Signal<const T*> valueRemoved;

    FlexContainer() : end_(reinterpret_cast<T*>(buffer))
    {
        Link<T>* marker = ::new (static_cast<void*>(link(end_))) Link<T>();
        marker->linkNext() = end_;
        marker->linkPrev() = end_;
        marker->ok() = false;
        inUse_.nextIt_ = &inUse_;
        inUse_.prevIt_ = &inUse_;
    }
    FlexContainer(const FlexContainer&) = delete;
    FlexContainer& operator=(const FlexContainer&) = delete;

    // Deletes every object (with one announcement), then announces its own end.
    ~FlexContainer() override
    {
        clear();
        aboutToDestroy(static_cast<const IThing*>(this), static_cast<const IContainer*>(this));
        freeIterators(available_);
        available_ = nullptr;
        for (OpaqueIterator* it = inUse_.nextIt_; it != &inUse_;) {
            OpaqueIterator* next = it->nextIt_;
            delete it;
            it = next;
        }
        link(end_)->~Link<T>();
    }

    // IThing.
    const IThing* getIThing() const override { return this; }
    IThing* getIThing() override { return this; }
    // The element type's code.
    TType getType() const override { return T::type_; }
    IString getTypeName() const override
    {
        return IString("List Of ") + IString(thingcore::cleanupTypename(typeid(T).name()));
    }
    const void* convertToType(const TType& type) const override
    {
        if (type == IThing::type_)
            return static_cast<const IThing*>(this);
        if (type == Thing::type_)
            return static_cast<const Thing*>(this);
        if (type == IContainer::type_)
            return static_cast<const IContainer*>(this);
        return nullptr;
    }

    // IContainer.
    IContainer* getIContainer() override { return this; }
    const IContainer* getIContainer() const override { return this; }
    bool getValueBased() const override { return false; }
    bool isPartitioned() const override { return false; }
    std::uint64_t getSize() const override { return number_; }
    std::uint64_t getNumberHidden() const override
    {
        std::uint64_t n = 0;
        for (const T& t : *this)
            n += t.getHidden() ? 1 : 0;
        return n;
    }
    std::uint64_t getNumberSelected() const override
    {
        std::uint64_t n = 0;
        for (const T& t : *this)
            n += t.getSelected() ? 1 : 0;
        return n;
    }
    std::uint64_t getNextID() const override { return ids_.nextID(); }
    void setNextID(std::uint64_t n) override { ids_.nextID(std::max(ids_.nextID(), n)); }
    IThing* remove(IThing* t) override { return remove(toT(t)); }
    void erase(IThing* t) override { erase(toT(t)); }
    // A null object, or one that is not a T, gives null and changes nothing.
    IThing* add(IThing* t, std::uint64_t id = 0) override
    {
        T* obj = toT(t);
        return obj ? push_back(obj, id) : nullptr;
    }
    // Deletes every object: one announcement (while mapped and not empty) before any object is
    // deleted; IDs start again from 1.
    void clear() override
    {
        if (number_ && isMapped())
            removed(nullptr);
        else
            invalidateIterators();
        ids_.clear();
        T* p = link(end_)->linkNext();
        while (p != end_) {
            T* next = link(p)->linkNext();
            link(p)->linkNext() = nullptr;
            link(p)->linkPrev() = nullptr;
            delete p;
            p = next;
        }
        link(end_)->linkNext() = end_;
        link(end_)->linkPrev() = end_;
        number_ = 0;
    }
    // Null while unmapped or for ID 0.
    T* findWithID(std::uint64_t id) override
    {
        return (isMapped() && id) ? ids_.lookup(id) : nullptr;
    }
    const T* findWithID(std::uint64_t id) const override
    {
        return (isMapped() && id) ? ids_.lookup(id) : nullptr;
    }
    std::uint64_t getInstance(std::uint64_t) const override { return 0; }
    // Null while unmapped; else the first object, in list order, whose name equals name
    // ignoring case.
    T* findWithName(const IString& name) override
    {
        return const_cast<T*>(std::as_const(*this).findWithName(name));
    }
    const T* findWithName(const IString& name) const override
    {
        if (!isMapped())
            return nullptr;
        for (const T& t : *this) {
            if (IString::compare(t.getName(), name, IString::Insensitive) == 0)
                return &t;
        }
        return nullptr;
    }
    const ThingSignal& getAddedSignal() const override { return thingAdded; }
    const ThingSignal& getRemovedSignal() const override { return thingRemoved; }
    const ThingSignal& getDestroySignal() const override { return aboutToDestroy; }

    // Iteration protocol: a new iterator stands on the first object (at the end while
    // unmapped); it survives the removal of its object (get gives null, increment moves on) and
    // visits an object added right after it.
    IOpaqueIterator* acquire() const override
    {
        OpaqueIterator* it = nullptr;
        {
            IThing::Lock lock(this);
            it = available_;
            if (it)
                available_ = it->nextIt_;
            else
                it = new OpaqueIterator;
            it->prevIt_ = inUse_.prevIt_;
            it->nextIt_ = &inUse_;
            inUse_.prevIt_->nextIt_ = it;
            inUse_.prevIt_ = it;
        }
        if (isMapped()) {
            it->thing_ = link(end_)->linkNext();
            it->nextThing_ = link(it->thing_)->linkNext();
        } else {
            it->thing_ = end_;
            it->nextThing_ = nullptr;
        }
        return it;
    }
    void release(IOpaqueIterator* i) const override
    {
        OpaqueIterator* it = opaque(i);
        if (!it)
            return;
        it->thing_ = nullptr;
        it->nextThing_ = nullptr;
        IThing::Lock lock(this);
        it->prevIt_->nextIt_ = it->nextIt_;
        it->nextIt_->prevIt_ = it->prevIt_;
        it->prevIt_ = nullptr;
        it->nextIt_ = available_;
        available_ = it;
    }
    bool atEnd(const IOpaqueIterator* i) const override
    {
        const OpaqueIterator* it = opaque(i);
        if (!isMapped() || !it->nextThing_)
            return true;
        return it->thing_ == end_;
    }
    // The current object; null after it was removed (and at the end marker).
    T* get(IOpaqueIterator* i) override { return current(opaque(i)); }
    const T* get(const IOpaqueIterator* i) const override { return current(opaque(i)); }
    bool increment(IOpaqueIterator* i) const override
    {
        OpaqueIterator* it = opaque(i);
        if (!it->nextThing_)
            return false;
        it->thing_ = it->nextThing_;
        it->nextThing_ = link(it->thing_)->linkNext();
        return true;
    }
    bool copy(const IOpaqueIterator* from, IOpaqueIterator* to) const override
    {
        opaque(to)->thing_ = opaque(from)->thing_;
        opaque(to)->nextThing_ = opaque(from)->nextThing_;
        return true;
    }
    IThing* doSilentRemove(IThing* t) override { return silentRemove(toT(t)); }

    // Makes a new empty object of the type code for restore.
    virtual T* createFromType(const TType& type) = 0;

    // Insertion, with the announcement. id 0 takes the object's own ID, or the next free one
    // when that is 0 too; a taken ID throws "ID number %1 is already in use." and leaves the
    // object with the caller. A null object gives null.
    T* push_front(T* obj, std::uint64_t id = 0) { return insert(front(), obj, id); }
    T* push_back(T* obj, std::uint64_t id = 0) { return insert(nullptr, obj, id); }
    // Inserts before pos (null: last).
    T* insert(T* pos, T* obj, std::uint64_t id = 0)
    {
        if (!obj)
            return nullptr;
        privateInsert(pos, obj, id);
        added(obj);
        return obj;
    }

    // The announcements; derived containers that keep their own bookkeeping extend them.
    virtual void added(T* obj)
    {
        {
            IThing::Lock lock(this);
            for (OpaqueIterator* it = inUse_.nextIt_; it != &inUse_; it = it->nextIt_) {
                if (!obj)
                    it->thing_ = it->nextThing_ = nullptr;
                else if (it->thing_ && it->thing_ == link(obj)->linkPrev())
                    it->nextThing_ = obj;
            }
        }
        thingAdded(thingOf(obj), static_cast<const IContainer*>(this));
        valueAdded(obj);
    }
    virtual void removed(T* obj)
    {
        iteratorsRemoving(obj);
        thingRemoved(thingOf(obj), static_cast<const IContainer*>(this));
        valueRemoved(obj);
    }

    // True when a save filter rejects obj.
    bool filter(Archive2& a, const T* obj) const
    {
        for (const Filter& f : filters_) {
            if (f && f(a, obj))
                return true;
        }
        return false;
    }
    // Adds a save filter; the handle removes it again.
    std::uint32_t addFilter(Filter f)
    {
        filters_.push_back(std::move(f));
        return static_cast<std::uint32_t>(filters_.size() - 1);
    }
    // Leaves an empty entry in place; false when the handle names no filter.
    bool removeFilter(std::uint32_t handle)
    {
        if (handle >= filters_.size() || !filters_[handle])
            return false;
        filters_[handle] = nullptr;
        return true;
    }

    // The object base data, then "Contents": an array of one record per object that no filter
    // rejects.
    void save(Archive2& a) const override
    {
        Thing::save(a);
        a.saveLabel("Contents");
        std::uint64_t count = number_;
        if (!filters_.empty()) {
            count = 0;
            for (const T& t : *this)
                count += filter(a, &t) ? 0 : 1;
        }
        std::uint64_t written = 0;
        {
            Archive2::ArraySave array(a, count, Archive2::Type::Object, Archive2::Auto);
            for (const T& t : *this) {
                if (filter(a, &t))
                    continue;
                saveObject(a, &t);
                ++written;
            }
        }
        if (written != count)
            throw Exception("Array Save format error: indicated {} objects but actually saved {}.",
                            count, written);
    }
    // "Contents" clears the container and reads the records back.
    bool restore(Archive2& a, std::uint64_t label) override
    {
        if (Thing::restore(a, label))
            return true;
        if (label != Label("Contents").encode_)
            return false;
        clear();
        a.startArrayRestore();
        while (a.checkArray())
            restoreObject(a);
        return true;
    }
    // Remaps every object, then announces once that the whole contents changed.
    void remap(Archive2& a) override
    {
        Thing::remap(a);
        for (T& t : *this)
            remapObject(a, &t);
        added(nullptr);
    }

    // One element record: "Type" (the object's type code), then "Object" (its own record).
    virtual void saveObject(Archive2& a, const T* obj) const
    {
        a.saveObjFunc(
            Label(),
            [obj](Archive2& ar) {
                ar.save("Type", static_cast<std::uint32_t>(obj->getType()));
                ar.saveObj("Object", *obj);
            },
            typeid(DummyFlexStorage));
    }
    // Reads one element record and inserts the object last under its saved ID.
    virtual void restoreObject(Archive2& a)
    {
        int field = 0;
        TType type = 0;
        a.restoreObjFunc([this, &field, &type](Archive2& ar, std::uint64_t label) -> bool {
            if (label == Archive2::start_)
                return false;
            if (field == 0) {
                if (label != Label("Type").encode_)
                    throw Exception("Type must be first field of flex container archive object.");
                ar.restore(type);
                field = 1;
                return true;
            }
            if (field == 1) {
                if (label != Label("Object").encode_)
                    throw Exception(
                        "Object must be second field of flex container archive object.");
                std::unique_ptr<T> obj(createFromType(type));
                if (!obj)
                    ar.skipValue();
                else {
                    ar.restoreObj(*obj);
                    privateInsert(nullptr, obj.get(), 0);
                    obj.release();
                }
                field = 2;
                return true;
            }
            if (label != Archive2::finish_)
                throw Exception("Only two fields in flex container archive object allowed.");
            return true;
        });
    }
    virtual void remapObject(Archive2& a, T* obj) { a.remapObj(*obj); }

    // Non-virtual members.
    std::uint64_t size() const noexcept { return number_; }
    bool empty() const noexcept { return number_ == 0; }
    // The first and last objects (the end marker when empty).
    T* front() noexcept { return link(end_)->linkNext(); }
    const T* front() const noexcept { return link(end_)->linkNext(); }
    T* back() noexcept { return link(end_)->linkPrev(); }
    const T* back() const noexcept { return link(end_)->linkPrev(); }
    // The first object while mapped, else null (also when empty).
    T* first() noexcept { return (isMapped() && number_) ? front() : nullptr; }
    const T* first() const noexcept { return (isMapped() && number_) ? front() : nullptr; }
    iterator begin() noexcept { return iterator(front()); }
    iterator end() noexcept { return iterator(end_); }
    const_iterator begin() const noexcept { return const_iterator(front()); }
    const_iterator end() const noexcept { return const_iterator(end_); }
    // Deletes the last (first) object.
    void pop_back()
    {
        if (number_)
            erase(back());
    }
    void pop_front()
    {
        if (number_)
            erase(front());
    }
    // Lookup by ID whatever the mapped flag says (for remap code).
    T* findWithIDDuringRemap(std::uint64_t id) noexcept { return id ? ids_.lookup(id) : nullptr; }
    const T* findWithIDDuringRemap(std::uint64_t id) const noexcept
    {
        return id ? ids_.lookup(id) : nullptr;
    }
    const IDLookup<T>& idLookup() const noexcept { return ids_; }

    // Takes obj out with the announcement; the caller owns it. Null (nothing happens) for null
    // or an object that is not in this container.
    T* remove(T* obj)
    {
        const std::uint64_t id = idIn(obj);
        if (!id)
            return nullptr;
        removed(obj);
        temporaryRemove(obj);
        ids_.remove(obj, id);
        return obj;
    }
    void erase(T* obj) { delete remove(obj); }
    // Takes obj out without announcement (iterators standing on it still move on).
    T* silentRemove(T* obj)
    {
        const std::uint64_t id = idIn(obj);
        if (!id)
            return nullptr;
        iteratorsRemoving(obj);
        temporaryRemove(obj);
        ids_.remove(obj, id);
        return obj;
    }
    // Unlinks obj; the ID index keeps its entry.
    void temporaryRemove(T* obj) noexcept
    {
        Link<T>* l = link(obj);
        link(l->linkPrev())->linkNext() = l->linkNext();
        link(l->linkNext())->linkPrev() = l->linkPrev();
        l->linkNext() = nullptr;
        l->linkPrev() = nullptr;
        --number_;
    }
    // Links obj before pos (null: last) and tells it its container; the ID index is untouched.
    void temporaryInsert(T* pos, T* obj)
    {
        T* at = pos ? pos : end_;
        Link<T>* l = link(obj);
        assert(!l->linkNext() && !l->linkPrev() && "object already linked into a list");
        l->linkNext() = at;
        l->linkPrev() = link(at)->linkPrev();
        link(l->linkPrev())->linkNext() = obj;
        link(at)->linkPrev() = obj;
        ++number_;
        obj->setContainer(static_cast<IContainer*>(this));
    }
    // Chooses, checks and registers the ID, then links obj before pos.
    void privateInsert(T* pos, T* obj, std::uint64_t id)
    {
        if (id == 0)
            id = obj->getID();
        if (id == 0)
            id = ids_.nextID();
        else if (ids_.lookup(id))
            throw Exception(IString("ID number %1 is already in use."), id);
        obj->id(id);
        ids_.assign(obj, id, number_);
        temporaryInsert(pos, obj);
    }

protected:
    alignas(T) unsigned char buffer[sizeof(T)];
    T* end_;
    std::uint64_t number_ = 0;

private:
    struct OpaqueIterator : IContainer::IOpaqueIterator {
        OpaqueIterator* nextIt_ = nullptr;
        OpaqueIterator* prevIt_ = nullptr;
        T* thing_ = nullptr;
        T* nextThing_ = nullptr;
    };

    static Link<T>* link(T* p) noexcept { return static_cast<Link<T>*>(p); }
    static OpaqueIterator* opaque(IOpaqueIterator* it) noexcept
    {
        return static_cast<OpaqueIterator*>(it);
    }
    static const OpaqueIterator* opaque(const IOpaqueIterator* it) noexcept
    {
        return static_cast<const OpaqueIterator*>(it);
    }
    static const IThing* thingOf(const T* obj) noexcept
    {
        return obj ? static_cast<const IThing*>(obj) : nullptr;
    }
    static void freeIterators(OpaqueIterator* it) noexcept
    {
        while (it) {
            OpaqueIterator* next = it->nextIt_;
            delete it;
            it = next;
        }
    }

    T* current(const OpaqueIterator* it) const noexcept
    {
        return it->thing_ == end_ ? nullptr : it->thing_;
    }
    // t as a T, or null.
    static T* toT(IThing* t) { return t ? static_cast<T*>(t->convertToTypeNC(T::type_)) : nullptr; }
    // obj's ID when obj is in this container, else 0.
    std::uint64_t idIn(const T* obj) const noexcept
    {
        const std::uint64_t id = obj ? obj->getID() : 0;
        return (id && ids_.lookup(id) == obj) ? id : 0;
    }
    // Keeps the iterators valid when obj (null: every object) is about to leave.
    void iteratorsRemoving(T* obj) noexcept
    {
        IThing::Lock lock(this);
        for (OpaqueIterator* it = inUse_.nextIt_; it != &inUse_; it = it->nextIt_) {
            if (!obj) {
                it->thing_ = it->nextThing_ = nullptr;
                continue;
            }
            if (it->thing_ == obj)
                it->thing_ = nullptr;
            if (it->nextThing_ == obj)
                it->nextThing_ = link(obj)->linkNext();
        }
    }
    void invalidateIterators() noexcept { iteratorsRemoving(nullptr); }

    IDLookup<T> ids_;
    std::vector<Filter> filters_;
    mutable OpaqueIterator inUse_;
    mutable OpaqueIterator* available_ = nullptr;
};

} // namespace kelvor
