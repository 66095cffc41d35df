// Model objects for the object base and container tests: Item (a named object with a value, a
// hidden flag and a reference to another Item that is saved by handle) and Other, a second
// type derived from it, for containers of mixed types.
#pragma once

#include "utility/src/container.h"
#include "utility/src/ctptr.h"
#include "utility/src/flexcontainer.h"
#include "utility/src/thing.h"

#include "utility/tests/restoreprotocol.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kelvor::test {

class Item : public ThingID, public Link<Item> {
public:
    // Must differ from the code of Other, since MixedList::createFromType chooses the class by it.
    static constexpr TType type_ = 1900000001;
    // Counts living objects. Others are included, because their constructors and destructor run
    // through those of Item.
    static inline int alive = 0;

    Item() { ++alive; }
    explicit Item(IString name, int value = 0) : name_(std::move(name)), value_(value) { ++alive; }
    ~Item() override { --alive; }

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Item"; }
    // The result is untyped, so each class answers for its own code with its own address and
    // passes other codes up to its base. With two base classes, the cast matters.
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const Item*>(this);
        return ThingID::convertToType(type);
    }
    IString getName() const override { return name_; }
    bool getHidden() const override { return hidden_; }
    // Returns true only when the flag really changed.
    bool setHidden(bool b) override
    {
        if (hidden_ == b)
            return false;
        hidden_ = b;
        return true;
    }
    // Keeps a plain pointer back to the container and does not own it.
    void setContainer(IContainer* c) override { container_ = c; }
    IContainer* getContainer() override { return container_; }
    const IContainer* getContainer() const override { return container_; }

    void save(Archive2& a) const override
    {
        ThingID::save(a);
        a.save("Name", QString(name_));
        a.save("Value", value_);
        // A pointer means nothing in another run, so the partner is written as its handle number
        // for this archive thread, with 0 for no partner.
        a.save("Partner", partner_ ? partner_->getRemapHandle(a.thread()).val_ : std::uint64_t(0));
    }
    bool restore(Archive2& a, std::uint64_t label) override
    {
        // The base class sees each label first. True means that the label was taken, false that
        // nobody here knows it.
        if (ThingID::restore(a, label))
            return true;
        switch (label) {
        case Label("Name").encode_: {
            QString n;
            a.restore(n);
            name_ = n;
            return true;
        }
        case Label("Value").encode_:
            return a.restore(value_);
        case Label("Partner").encode_: {
            std::uint64_t h = 0;
            a.restore(h);
            // The partner may not have been restored yet, so just its number is kept here; remap
            // turns it into a pointer later.
            partner_.setHandle(Handle(h));
            return true;
        }
        default:
            return false;
        }
    }
    // Must run after the objects have been restored and registered under their handles, since it
    // looks the partner up by the number that restore kept.
    void remap(Archive2& a) override
    {
        ThingID::remap(a);
        partner_.set(Thing::remapHandle<Item>(a, partner_.getHandle()));
    }

    IString name_;
    int value_ = 0;
    bool hidden_ = false;
    CTPtr<Item> partner_;
    IContainer* container_ = nullptr;
};

class Other : public Item {
public:
    static constexpr TType type_ = 1900000002;
    using Item::Item;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Other"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const Other*>(this);
        return Item::convertToType(type);
    }
    // Writes the fields of Item first and then its own, so a record of Other holds everything that
    // Item::restore understands.
    void save(Archive2& a) const override
    {
        Item::save(a);
        a.save("Extra", extra_);
    }
    bool restore(Archive2& a, std::uint64_t label) override
    {
        if (Item::restore(a, label))
            return true;
        if (label == Label("Extra").encode_)
            return a.restore(extra_);
        return false;
    }

    double extra_ = 0.0;
};

// A container of mixed Items and Others.
class MixedList : public FlexContainer<Item> {
public:
    // Makes the exact class for the code, so an Other comes back as an Other and not as a bare
    // Item. An unknown code gives null.
    Item* createFromType(const TType& type) override
    {
        if (type == Item::type_)
            return new Item;
        if (type == Other::type_)
            return new Other;
        return nullptr;
    }
};

using ItemList = Container<Item>;

// Saves a top-level object into bytes and restores it, with the model-restore protocol around
// it: handles cleared, unmapped while restoring and remapping, mapped again at the end.
template <typename T>
std::string saveObject(const T& object, Archive2::Mode mode = Archive2::Binary)
{
    // Restarts the handle numbers at 1, so the bytes do not depend on what was saved before.
    Thing::clearAllHandles();
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
    a.init();
    a.saveObj("List", object);
    a.cleanup();
    return buffer.data();
}

// The object must already exist and is filled in place. The label "List" must match the one that
// saveObject writes.
template <typename T>
void restoreObject(const std::string& bytes, T& object,
                   const std::function<void()>& beforeRemap = nullptr)
{
    restoreWithRemap(bytes, "List", object, beforeRemap);
}

} // namespace kelvor::test
