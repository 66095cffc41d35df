// IThing: the common interface of every user-visible model object (labels, ranges, tables,
// user-defined data, histories, traces). Its geometry uses the build's DVect and DExtent, so
// code that includes it is compiled per dimension.
#pragma once

#include "utility/interface/igroupid.h"
#include "utility/interface/thinghandle.h"
#include "utility/src/farray.h"

#include "base/src/extent.h"
#include "base/src/istring.h"
#include "base/src/spinlock.h"
#include "base/src/vect.h"

#include <cstdint>
#include <utility>
#include <vector>

class Orientation3;

// The class-wide type code of an object class (getType, convertToType).
using TType = std::uint32_t;

namespace tavi {
class IParameter;
}

namespace kelvor {

class Archive2;
class IContainer;

class IThing {
public:
    static constexpr TType type_ = 1283545689;
    // Group slots and extra values per object (extra values are numbered 1..128 in scripts).
    static constexpr std::uint32_t maxGroupSlot_ = 128;
    static constexpr std::uint32_t maxExtraIndex_ = 128;

    // The number that names an object in a save file (getRemapHandle, Thing::lookupHandle).
    using Handle = thingcore::Handle;
    // Slot name and group name of each membership, in order (getGroupInfo).
    using GroupInfo = std::vector<std::pair<IString, IString>>;

    // Holds an object's thingLock_ for its lifetime.
    class Lock {
    public:
        explicit Lock(const IThing* thing) noexcept : lock_(thing->thingLock_) { lock_.lock(); }
        explicit Lock(const IThing& thing) noexcept : lock_(thing.thingLock_) { lock_.lock(); }
        ~Lock() { lock_.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SpinLock& lock_;
    };

    IThing() noexcept = default;
    IThing(const IThing&) noexcept {}
    IThing& operator=(const IThing&) noexcept { return *this; }

    virtual ~IThing() = default;
    virtual const IThing* getIThing() const = 0;
    virtual IThing* getIThing() = 0;
    virtual TType getType() const = 0;
    virtual IString getTypeName() const = 0;
    virtual TType getGeneralType() const = 0;
    // The base or interface part of the object that the code names, or null.
    virtual const void* convertToType(const TType& type) const = 0;
    virtual void* convertToTypeNC(const TType& type) = 0;
    virtual std::uint64_t getID() const = 0;
    virtual std::uint64_t getCollectionID() const = 0;
    virtual bool getIsSet() const = 0;
    virtual const IThing* getSet() const = 0;
    virtual void getAssociatedThings(const TType& type, FArray<const IThing*, 32>& list) const = 0;
    virtual void resetAssociatedThings(FArray<const IThing*, 32>& list) const = 0;
    virtual IString getName() const = 0;
    virtual DVect getLocation() const = 0;
    virtual DExtent getExtent() const = 0;
    virtual DVect getClosest(const DVect& point) const = 0;
    virtual DVect getNormal() const = 0;
    virtual DVect getDisplacementThing() const = 0;
    virtual DVect getVelocityThing() const = 0;
    virtual double getVolume() const = 0;
    // Tolerances in radians: x for the normal (and dip), y for the dip direction.
    virtual bool isWithinOrientation(const Orientation3& orientation, const DVect2& tol) const = 0;
    virtual bool isOnSurface() const = 0;
    virtual const IContainer* getContainer() const = 0;
    virtual IContainer* getContainer() = 0;
    virtual std::uint64_t getContainerOrder() const = 0;
    virtual bool addGroup(const IGroupID& group) = 0;
    virtual bool removeGroup(const IGroupID& group) = 0;
    // Non-zero when the object is in the listed groups (the object class fixes the meaning of
    // first and all).
    virtual std::uint32_t isInGroup(const FArray<IGroupID, 32>& groups, std::uint32_t first,
                                    bool all) const = 0;
    virtual const IGroup* getGroup(const ISlotID& slot) const = 0;
    virtual IString getGroupName(const ISlotID& slot) const = 0;
    virtual void getGroupInfo(GroupInfo* list) const = 0;
    // Fills list (when given) with the memberships; returns their number.
    virtual std::uint32_t getGroupList(FArray<IGroupID, 32>* list) const = 0;
    virtual void copyGroups(const IThing* other) = 0;
    virtual void clearGroup() = 0;
    // Extra values, 0-based (index = script slot - 1).
    virtual std::uint32_t getExtraSize() const = 0;
    virtual const tavi::IParameter* getExtra(std::uint32_t index) const = 0;
    virtual void setExtra(std::uint32_t index, const tavi::IParameter& value) = 0;
    virtual void clearExtra() = 0;
    virtual bool getHidden() const = 0;
    virtual bool setHidden(bool hidden) = 0;
    virtual bool getSelected() const = 0;
    virtual bool setSelected(bool selected) = 0;
    virtual void save(Archive2& a) const = 0;
    virtual bool restore(Archive2& a, std::uint64_t label) = 0;
    virtual void remap(Archive2& a) = 0;
    // The handle under which the object is saved in an archive of the given thread.
    virtual Handle getRemapHandle(std::uint32_t thread = 0) const = 0;
    virtual void destroy() = 0;

    // Guards the object's groups and extra values while scripts run on several threads, and a
    // container's list of iterators.
    mutable SpinLock thingLock_;
};

} // namespace kelvor
