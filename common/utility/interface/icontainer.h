// IContainer: the interface of an ID-indexed container of model objects, with its added,
// removed and destruction signals and an iteration protocol for callers that hold only the
// interface (acquire an iterator, test atEnd, get, increment, release).
#pragma once

#include "shared/src/signal.h"

#include "utility/interface/ithing.h"

#include <cstdint>

namespace kelvor {

class IContainer {
public:
    static constexpr TType type_ = 1372452077;

    using ThingSignal = shared::Signal<const IThing*, const IContainer*>;

    // An iterator handed out by acquire(); opaque to the caller.
    class IOpaqueIterator {
    protected:
        IOpaqueIterator() = default;
        ~IOpaqueIterator() = default;
    };

    // Emitted after an object entered (null: the whole contents changed), before an object
    // leaves (null: all objects leave), and when the container is destroyed.
    ThingSignal thingAdded;
    ThingSignal thingRemoved;
    ThingSignal aboutToDestroy;

    virtual IThing* getIThing() = 0;
    virtual const IThing* getIThing() const = 0;
    virtual IContainer* getIContainer() = 0;
    virtual const IContainer* getIContainer() const = 0;
    virtual bool getValueBased() const = 0;
    virtual bool isPartitioned() const = 0;
    virtual std::uint64_t getSize() const = 0;
    virtual std::uint64_t getNumberHidden() const = 0;
    virtual std::uint64_t getNumberSelected() const = 0;
    virtual std::uint64_t getNextID() const = 0;
    // The next ID becomes the larger of itself and n; it is never lowered.
    virtual void setNextID(std::uint64_t n) = 0;
    // Takes the object out with an announcement; the caller owns what is returned (null for a
    // null object or one of another type).
    virtual IThing* remove(IThing* t) = 0;
    virtual void erase(IThing* t) = 0;
    // Puts the object in last, under id (0: its own ID, else the next free one).
    virtual IThing* add(IThing* t, std::uint64_t id = 0) = 0;
    virtual void clear() = 0;
    virtual IThing* findWithID(std::uint64_t id) = 0;
    virtual const IThing* findWithID(std::uint64_t id) const = 0;
    virtual std::uint64_t getInstance(std::uint64_t id) const = 0;
    // The first object whose name equals name, ignoring case.
    virtual IThing* findWithName(const IString& name) = 0;
    virtual const IThing* findWithName(const IString& name) const = 0;
    virtual const ThingSignal& getAddedSignal() const = 0;
    virtual const ThingSignal& getRemovedSignal() const = 0;
    virtual const ThingSignal& getDestroySignal() const = 0;
    // Iteration. Several threads may each hold iterators over one container.
    virtual IOpaqueIterator* acquire() const = 0;
    virtual void release(IOpaqueIterator* it) const = 0;
    virtual bool atEnd(const IOpaqueIterator* it) const = 0;
    // The current object; null after it was removed.
    virtual IThing* get(IOpaqueIterator* it) = 0;
    virtual const IThing* get(const IOpaqueIterator* it) const = 0;
    virtual bool increment(IOpaqueIterator* it) const = 0;
    virtual bool copy(const IOpaqueIterator* from, IOpaqueIterator* to) const = 0;
    // Takes the object out without any announcement; the caller owns what is returned.
    virtual IThing* doSilentRemove(IThing* t) = 0;

protected:
    IContainer() = default;
    IContainer(const IContainer&) = delete;
    IContainer& operator=(const IContainer&) = delete;
    // Not deleted through the interface: containers are Things and die through their IThing.
    ~IContainer() = default;
};

} // namespace kelvor
