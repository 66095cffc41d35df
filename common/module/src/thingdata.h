// ThingData: the base of the model objects that users create and group (labels, user-defined
// data). Besides the ID it keeps the object's group memberships (at most one group per slot of
// the group list), its extra scripting values (indices 0 to 127, slots 1 to 128 in scripts),
// its hidden and selected states with their undo histories, the container order and the range
// mark of the hide and select passes. The histories and the mark live in the object (d()); the
// rest is made on first use, so an object without groups and extra values carries none of it.
//
// Locking: the operations on groups and extra values take no lock of their own. While scripts
// run on several threads the caller holds the object's thingLock_ around them (the scripting
// intrinsics do). The group list they consult guards itself.
#pragma once

#include "module/src/grouplist.h"

#include "tavi/src/parameter.h"

#include "utility/interface/igroupid.h"
#include "utility/src/farray.h"
#include "utility/src/thing.h"
#include "utility/src/undoablebool.h"

#include "base/src/istring.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvorxd {

// An object's group memberships: at most one group per slot, in ascending slot order.
class GroupObject {
public:
    struct Entry {
        std::uint32_t slot_; // index of the slot in the group list
        const Group* group_;
        bool operator==(const Entry&) const = default;
    };

    bool empty() const noexcept { return entries_.empty(); }
    std::size_t size() const noexcept { return entries_.size(); }
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    // The group in the slot of that index, or null.
    const Group* get(std::uint32_t slot) const noexcept;
    // Puts the object into group in that slot (replacing the one it had there); true when
    // that changed anything.
    bool set(std::uint32_t slot, const Group* group);
    // Takes the object out of the slot; true when it had a group there.
    bool remove(std::uint32_t slot) noexcept;
    // True when the object is in group in some slot.
    bool contains(const kelvor::IGroup* group) const noexcept;
    void clear() noexcept { entries_.clear(); }
    bool operator==(const GroupObject&) const = default;

private:
    std::vector<Entry> entries_;
};

// An object's extra values; index i is the script's extra slot i + 1.
using TaviExtra = std::vector<tavi::Parameter>;

class ThingData : public kelvor::ThingID {
public:
    static constexpr TType type_ = 1322076879;

    // The parts of the private data made on first use.
    struct Parts : kelvor::thingcore::Extension {
        GroupObject group_;
        TaviExtra extra_;
        std::uint64_t containerOrder_ = 0;
        // The handles of the pointer values among the extra values, in the order a restore
        // read them, until the remap pass turns them into pointers.
        std::unique_ptr<std::vector<std::uint64_t>> pendingPointers_;
    };

    // No ID, no groups, no extra values, neither hidden nor selected (every position of both
    // histories false, at position 0), container order 0, no mark.
    ThingData() noexcept = default;

    // The hidden and selected histories and the range mark.
    State* d() noexcept { return &state_; }
    const State* d() const noexcept { return &state_; }
    // The parts; while the object has made none, empty ones shared by all.
    const Parts& parts() const noexcept
    {
        const Parts* p = madeParts();
        return p ? *p : none();
    }
    // The parts, made now when the object has none.
    Parts& writeParts();

    // The range mark that the hide and select passes write and read.
    bool rangeMark() const noexcept { return state_.mark_; }
    void rangeMark(bool mark) noexcept { state_.mark_ = mark; }
    void containerOrder(std::uint64_t order)
    {
        if (order || madeParts())
            writeParts().containerOrder_ = order;
    }

    TType getType() const override { return type_; }
    IString getTypeName() const override { return "ThingData"; }
    const void* convertToType(const TType& type) const override
    {
        if (type == type_)
            return static_cast<const ThingData*>(this);
        return ThingID::convertToType(type);
    }
    std::uint64_t getContainerOrder() const override { return parts().containerOrder_; }

    // Groups. addGroup puts the object into the group the identity names, in the slot it
    // names (the default slot when none); a slot or group named but not yet in the group list
    // is created. It answers whether the membership changed (false when the object was in that
    // group there already) and raises Exception when the identity names no group or a slot
    // index that does not exist. After a change groupHasChanged(slot) is called.
    bool addGroup(const kelvor::IGroupID& group) override;
    // Takes the object out of the group the identity names: out of the slot it names, or out
    // of every slot when it names none. True when a membership was removed (then
    // groupHasChanged for each slot changed); false, with nothing changed, for a group or slot
    // that does not exist.
    bool removeGroup(const kelvor::IGroupID& group) override;
    // Tests the identities from index first on. With all false: the 1-based position in the
    // list of the first group the object is in, 0 when none. With all true: 1 when the object
    // is in every one of them (and there is at least one), else 0. An identity that names no
    // slot matches a membership in any slot; a group or slot that does not exist never matches.
    std::uint32_t isInGroup(const kelvor::FArray<kelvor::IGroupID, 32>& groups, std::uint32_t first,
                            bool all) const override;
    // The group in the slot named (the default slot when none), or null; getGroupName gives
    // its name, or the empty text.
    const kelvor::IGroup* getGroup(const kelvor::ISlotID& slot) const override;
    IString getGroupName(const kelvor::ISlotID& slot) const override;
    // (slot name, group name) of each membership, in slot order.
    void getGroupInfo(GroupInfo* list) const override;
    // One identity per membership (slot object, index and name; group object), in slot order.
    std::uint32_t getGroupList(kelvor::FArray<kelvor::IGroupID, 32>* list) const override;
    // Makes the object's memberships those of other (nothing for a null other); calls
    // groupHasChanged for each slot that changed.
    void copyGroups(const kelvor::IThing* other) override;
    // Takes the object out of every group, without calling groupHasChanged.
    void clearGroup() override
    {
        if (Parts* p = madeParts())
            p->group_.clear();
    }

    // Extra values.
    std::uint32_t getExtraSize() const override
    {
        return static_cast<std::uint32_t>(parts().extra_.size());
    }
    const tavi::IParameter* getExtra(std::uint32_t index) const override
    {
        const TaviExtra& e = parts().extra_;
        return index < e.size() ? &e[index] : nullptr;
    }
    // Stores a copy of value at index (0 to maxExtraIndex_ - 1; beyond raises Exception),
    // first calling extraWillChange(index). Indices below it without a value become the
    // integer 0.
    void setExtra(std::uint32_t index, const tavi::IParameter& value) override;
    void clearExtra() override
    {
        if (Parts* p = madeParts())
            p->extra_.clear();
    }

    // Hidden and selected states: a setter given the current value changes nothing and
    // answers false; otherwise it writes the value at the history's current position, calls
    // hideChanged (selectChanged) and answers true.
    bool getHidden() const override { return state_.hide_.value(); }
    bool setHidden(bool hidden) override
    {
        kelvor::UndoableBool& h = state_.hide_;
        if (h.value() == hidden)
            return false;
        h.set(hidden);
        hideChanged(hidden);
        return true;
    }
    bool getSelected() const override { return state_.select_.value(); }
    bool setSelected(bool selected) override
    {
        kelvor::UndoableBool& s = state_.select_;
        if (s.value() == selected)
            return false;
        s.set(selected);
        selectChanged(selected);
        return true;
    }

    // The ThingID items, then the memberships, extra values, histories and container order
    // (docs/thingdata-archive.md). Saving an extra value of a kind that cannot be archived
    // raises Exception. Restoring finds or creates the slots and groups by name and calls no
    // hook; pointers among the extra values are null until the remap pass.
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

    // Copies other's memberships, then replaces the extra values by a copy of other's; the
    // hidden and selected states stay. No hook is called.
    virtual void copyData(const ThingData& other)
    {
        if (&other == this || (!madeParts() && !other.madeParts()))
            return;
        Parts& p = writeParts();
        p.group_ = other.parts().group_;
        p.extra_ = other.parts().extra_;
        noteGroupUses();
    }
    // Adds other's memberships in the slots where this object has none, and other's extra
    // values at the indices where this object has none (beyond its own count), calling
    // groupHasChanged and extraWillChange for each.
    virtual void mergeData(const ThingData& other);
    // Hooks for object classes: a membership changed; an extra value is about to change; the
    // hidden or selected state changed.
    virtual void groupHasChanged(const kelvor::ISlotID&) {}
    virtual void extraWillChange(std::uint32_t) {}
    virtual void hideChanged(bool) {}
    virtual void selectChanged(bool) {}
    // Tells the group list the memberships this object holds, under its type.
    void noteGroupUses() const;
    // isInGroup for identities already resolved, with the same results: a group is named by
    // its object only, a slot by its object or its index (no slot: any slot). Names are not
    // looked up, so an identity that names a group or slot only by name never matches.
    virtual std::uint32_t isInGroupFast(const kelvor::FArray<kelvor::IGroupID, 32>& groups,
                                        std::uint32_t first, bool all) const;
    // True when the object is in group, in slot (null: in any slot).
    virtual bool isInGroupFast(const kelvor::IGroup* group, const kelvor::ISlot* slot) const;

private:
    // The parts, or null while the object has made none.
    const Parts* madeParts() const noexcept
    {
        return static_cast<const Parts*>(kelvor::thingcore::extension(ThingID::d()));
    }
    Parts* madeParts() noexcept
    {
        return static_cast<Parts*>(kelvor::thingcore::extension(ThingID::d()));
    }
    static const Parts& none() noexcept
    {
        static const Parts empty;
        return empty;
    }
};

} // namespace kelvorxd
