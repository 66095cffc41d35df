// Model objects for the runtime's tests: Item (with groups by slot name and extra values) in
// ItemList, and Other, an object of another class.
#pragma once

#include "tavi/src/parameter.h"

#include "utility/src/flexcontainer.h"
#include "utility/src/link.h"
#include "utility/src/thing.h"

#include <map>
#include <vector>

namespace taviTest {

// Stands in for a model object whose group and extra-value calls can be checked afterwards. The
// add, remove and membership calls pass through note(), which records their argument and the lock
// state before the group map is touched. The record holds just the latest such call, so a test
// must read it before making another.
class Item : public kelvor::ThingID, public kelvor::Link<Item> {
public:
    static constexpr TType type_ = 424242;

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Item"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return this;
        return ThingID::convertToType(type);
    }

    // Groups: one group name per slot name. Each operation notes the identity it was given
    // and whether the object lock was held meanwhile.
    bool addGroup(const kelvor::IGroupID& g) override
    {
        note(g);
        // A group given by object is stored under a fixed marker, not its name; a second add to
        // the same slot replaces the first.
        groups_[g.slotName_] = g.group_ ? IString("<object>") : g.groupName_;
        return true;
    }
    bool removeGroup(const kelvor::IGroupID& g) override
    {
        note(g);
        auto it = groups_.find(g.slotName_);
        // A slot holding a different group is left untouched and reported as false.
        if (it == groups_.end() || it->second != g.groupName_)
            return false;
        groups_.erase(it);
        return true;
    }
    std::uint32_t isInGroup(const kelvor::FArray<kelvor::IGroupID, 32>& list, std::uint32_t first,
                            bool) const override
    {
        // Just the entry at first is tested; later entries and the all flag play no part.
        const kelvor::IGroupID& g = list[first];
        const_cast<Item*>(this)->note(g);
        auto it = groups_.find(g.slotName_);
        return it != groups_.end() && it->second == g.groupName_ ? 1 : 0;
    }
    IString getGroupName(const kelvor::ISlotID& slot) const override
    {
        // Reads without note(), so last_ and lockHeld_ keep the preceding operation's values.
        auto it = groups_.find(slot.slotName_);
        return it == groups_.end() ? IString() : it->second;
    }

    std::uint32_t getExtraSize() const override { return std::uint32_t(extras_.size()); }
    const tavi::IParameter* getExtra(std::uint32_t i) const override
    {
        return i < extras_.size() ? &extras_[i] : nullptr;
    }
    void setExtra(std::uint32_t i, const tavi::IParameter& v) override
    {
        // Growing fills any gap with default parameters: index 2 on an empty list gives size 3. It
        // may also move the elements, invalidating pointers from getExtra.
        if (i >= extras_.size())
            extras_.resize(i + 1);
        extras_[i].copy(v);
    }

    void note(const kelvor::IGroupID& g)
    {
        last_ = g;
        // A failed try_lock means the lock is already held; a successful one must be undone at
        // once, or the next Lock on this object would spin forever.
        lockHeld_ = !thingLock_.try_lock();
        if (!lockHeld_)
            thingLock_.unlock();
    }

    std::map<IString, IString> groups_;
    std::vector<tavi::Parameter> extras_;
    kelvor::IGroupID last_;
    bool lockHeld_ = false;
};

class ItemList : public kelvor::FlexContainer<Item> {
public:
    // The requested type is ignored: the result is an Item for every code.
    Item* createFromType(const TType&) override { return new Item; }
};

class Other : public kelvor::ThingID {
public:
    // Differs from Item's code, so a request for 424242 falls through to ThingID.
    static constexpr TType type_ = 434343;
    TType getType() const override { return type_; }
    IString getTypeName() const override { return "Other"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return this;
        return ThingID::convertToType(type);
    }
};

} // namespace taviTest
