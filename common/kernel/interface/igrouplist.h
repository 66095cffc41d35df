// IGroupList: the model's group slots and groups as the program and the scripting intrinsics
// read them. Slots and groups are numbered from 0 in the order they were made; names are
// matched without regard to case. Groups are not model objects, so the list has no container
// part: it answers lookups by identity, the names of all slots and groups, and which groups
// the objects of one type have used in one slot.
#pragma once

#include "utility/interface/igroupid.h"

#include "base/src/istring.h"

#include <cstdint>

// The class-wide type code of an object class (as in ithing.h, which is per dimension).
using TType = std::uint32_t;

namespace kelvor {

// A group slot as the rest of the system sees it.
class ISlot {
public:
    virtual ~ISlot() = default;
    virtual IString getName() const = 0;
    // The slot's number in the group list (from 0).
    virtual std::uint32_t getIndex() const = 0;
};

// A group as the rest of the system sees it.
class IGroup {
public:
    virtual ~IGroup() = default;
    virtual IString getName() const = 0;
    // The group's number in the group list (from 0).
    virtual std::uint32_t getIndex() const = 0;
};

class IGroupList {
public:
    // The group an identity names (its group object, else its group name; the slot part is not
    // consulted), or null when there is no such group. thread is the caller's script thread;
    // the list guards itself whatever it is.
    virtual const IGroup* getGroup(const IGroupID& id, std::uint32_t thread) const = 0;
    // The slot an identity names (its object, index or name), or null when it names none or
    // there is no such slot.
    virtual const ISlot* getSlot(const ISlotID& id, std::uint32_t thread) const = 0;
    // Every name, in index order.
    virtual IStringList getAllGroupNames() const = 0;
    virtual IStringList getAllSlotNames() const = 0;
    // The names of the groups, in index order, that objects of that type (their getType) have
    // been put into in the slot of that name (the default slot for an empty name) since the
    // model was last reset; empty for a slot that does not exist.
    virtual IStringList groupsFromTypeSlot(TType type, const IString& slot) const = 0;
    // The type code of the list's members (the groups).
    virtual TType getGeneralType() const = 0;

protected:
    ~IGroupList() = default;
};

} // namespace kelvor
