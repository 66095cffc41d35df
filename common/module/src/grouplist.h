// The group list: the group slots and the groups of the model, by name and by index. A model
// object belongs to at most one group per slot (ThingData keeps its memberships); the list
// only gives slots and groups their identities, so that memberships can be stored as pointers
// and compared cheaply. It also answers the slot and group lookups of the scripting group
// intrinsics (GroupLookup).
//
// Rules:
// - Slot 0 is "Default". An identity that names no slot means the default slot when a
//   membership is set or read, and any slot when one is tested or removed (ThingData).
// - Names are matched without regard to case; a slot or group keeps the spelling it was first
//   given. Names may not be empty.
// - Slots and groups are numbered from 0 in the order they are created. At most
//   IThing::maxGroupSlot_ (128) slots exist; groups are unlimited.
// - Slots and groups are not removed while objects live: objects hold plain pointers to them.
//   reset() starts the list again once every object is gone (a model reset); the slots and
//   groups it drops stay allocated, so that a pointer some object still held stays valid.
// - For groupsFromTypeSlot the list records which groups the objects of each type were put
//   into in each slot (ThingData reports every membership it takes on); reset() forgets it.
// - Every operation may be called from several threads at once.
#pragma once

#include "module/src/librarymodule.h"

#include "kernel/interface/igrouplist.h"

#include "utility/interface/igroupid.h"
#include "utility/interface/ithing.h"

#include "base/src/istring.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace kelvorxd {

class Slot final : public kelvor::ISlot {
public:
    Slot(IString name, std::uint32_t index) : name_(std::move(name)), index_(index) {}
    IString getName() const override { return name_; }
    std::uint32_t getIndex() const override { return index_; }
    const IString& name() const noexcept { return name_; }
    std::uint32_t index() const noexcept { return index_; }

private:
    const IString name_;
    const std::uint32_t index_;
};

class Group final : public kelvor::IGroup {
public:
    // The code under which an object that stands for a group answers convertToType.
    static constexpr TType type_ = 1322076880;

    Group(IString name, std::uint32_t index) : name_(std::move(name)), index_(index) {}
    IString getName() const override { return name_; }
    std::uint32_t getIndex() const override { return index_; }
    const IString& name() const noexcept { return name_; }
    std::uint32_t index() const noexcept { return index_; }

private:
    const IString name_;
    const std::uint32_t index_;
};

class GroupList final : public GroupLookup, public kelvor::IGroupList {
public:
    // slotIndex_ of an identity that names no slot, and of one that names its slot by name.
    static constexpr std::uint32_t noSlot_ = kelvor::ISlotID::noSlot_;
    static constexpr std::uint32_t namedSlot_ = LibraryModule::namedSlot_;
    static constexpr std::uint32_t maxSlots_ = kelvor::IThing::maxGroupSlot_;
    static constexpr const char* defaultSlotName_ = "Default";

    // The model's group list. It exists while the library is loaded and is installed as the
    // group lookup of the scripting intrinsics (GroupLookup::global_). global_ is defined in
    // the library, not inline, so that every module that links it sees the one pointer.
    static GroupList& instance();
    static GroupList* global_;

    // A list of its own, holding only the default slot (the model's list is instance()).
    GroupList();
    ~GroupList() override;
    GroupList(const GroupList&) = delete;
    GroupList& operator=(const GroupList&) = delete;

    // Slots.
    const Slot* defaultSlot() const noexcept { return default_; }
    // The slot of that name or index; null when there is none.
    const Slot* findSlot(const IString& name) const;
    const Slot* slot(std::uint32_t index) const;
    // The slot of that name, created when there is none. An empty name, or a new name when
    // maxSlots_ slots exist, raises Exception.
    const Slot* addSlot(const IString& name);
    std::uint32_t slotCount() const;
    IStringList getAllSlotNames() const override;

    // Groups.
    const Group* findGroup(const IString& name) const;
    const Group* group(std::uint32_t index) const;
    // The group of that name, created when there is none; an empty name raises Exception.
    const Group* addGroup(const IString& name);
    std::uint32_t groupCount() const;
    IStringList getAllGroupNames() const override;

    // Records that an object of that type (its getType) is in group in the slot of that
    // index. The first report of a (type, slot, group) takes the list's lock exclusively,
    // later ones only shared.
    void noteUse(TType type, std::uint32_t slot, const Group* group);
    // Back to a new list: the default slot alone, no groups, no recorded uses. Only once no
    // object holds a membership (the model reset calls it after every object is gone).
    void reset();

    // True when the identity names no slot: no slot object, no index below namedSlot_ and no
    // slot name.
    static bool isAnySlot(const kelvor::ISlotID& id) noexcept;
    // The slot an identity names: its slot object (one of this list's, or one of the same
    // name), else its index (below namedSlot_), else its name; the default slot when it names
    // none. lookupSlot gives null for a slot that does not exist; resolveSlot creates a named
    // slot and raises Exception for an index that names no slot.
    const Slot* lookupSlot(const kelvor::ISlotID& id) const;
    const Slot* resolveSlot(const kelvor::ISlotID& id);
    // The group an identity names: its group object (one of this list's, or one of the same
    // name), else its group name. lookupGroup gives null when there is no such group, or the
    // identity names none; resolveGroup creates a named group and raises Exception when the
    // identity names no group.
    const Group* lookupGroup(const kelvor::IGroupID& id) const;
    const Group* resolveGroup(const kelvor::IGroupID& id);

    // GroupLookup. getSlot: no argument gives no slot; an integer the slot of that index
    // (Exception when there is none); any other value its text as a slot name (no slot when
    // the text is empty), with slot_ set when the slot exists. The flag is not used.
    // getGroup: the group of that index; Exception when there is none. asGroup: the group an
    // object stands for (its convertToType(Group::type_)), or null.
    kelvor::ISlotID getSlot(const tavi::Parameter* slot, std::uint32_t thread,
                            bool flag) const override;
    const kelvor::IGroup* getGroup(std::int64_t index, std::uint32_t thread) const override;
    const kelvor::IGroup* asGroup(const kelvor::IThing* thing) const override;

    // IGroupList. getGroup is lookupGroup; getSlot is lookupSlot, except that an identity that
    // names no slot answers null. The thread is not used.
    const kelvor::IGroup* getGroup(const kelvor::IGroupID& id, std::uint32_t thread) const override;
    const kelvor::ISlot* getSlot(const kelvor::ISlotID& id, std::uint32_t thread) const override;
    IStringList groupsFromTypeSlot(TType type, const IString& slot) const override;
    TType getGeneralType() const override { return Group::type_; }

private:
    template <typename T> struct Table {
        std::vector<std::unique_ptr<T>> items_;
        std::unordered_map<std::string, std::uint32_t> byName_; // lower-case name -> index
    };
    template <typename T> const T* find(const Table<T>& table, const IString& name) const;
    template <typename T> const T* at(const Table<T>& table, std::uint32_t index) const;
    template <typename T>
    const T* add(Table<T>& table, const IString& name, std::uint32_t limit, const char* what);

    mutable std::shared_mutex lock_; // guards both tables, the uses and the retired items
    Table<Slot> slots_;
    Table<Group> groups_;
    // (type << 32 | slot index) -> the indices of the groups used there, ascending.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> used_;
    // The slots and groups that reset() dropped.
    std::vector<std::unique_ptr<Slot>> retiredSlots_;
    std::vector<std::unique_ptr<Group>> retiredGroups_;
    const Slot* default_ = nullptr;
};

} // namespace kelvorxd
