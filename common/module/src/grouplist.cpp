// The group list: slot and group tables, identity resolution, and the lookups of the
// scripting group intrinsics.
#include "module/src/grouplist.h"

#include "base/src/baseexception.h"

#include <algorithm>
#include <mutex>

namespace kelvorxd {

namespace {
// Lower-case form used as the key of the name tables, so "Rock" and "rock" are one entry; the item
// keeps the spelling it was first added with.
std::string keyOf(const IString& name)
{
    return name.toLower();
}
} // namespace

GroupList* GroupList::global_ = nullptr;

// The list is made on the first call. Its wrapper publishes both global pointers once the list is
// built and withdraws them before the list is destroyed, since a destructor's body runs before its
// members go.
GroupList& GroupList::instance()
{
    static struct Installed {
        GroupList list;
        Installed()
        {
            global_ = &list;
            GroupLookup::global_.store(&list);
        }
        ~Installed()
        {
            GroupLookup::global_.store(nullptr);
            global_ = nullptr;
        }
    } installed;
    return installed.list;
}

// The model's list exists from the moment the library is loaded, so the scripting group
// lookups behave the same before and after the first group operation.
namespace {
// The constant exists only for the call to instance(); the comma expression gives it a value to
// hold.
const bool modelListMade = (GroupList::instance(), true);
}

GroupList::GroupList()
{
    // The first entry of an empty table, so the default slot has index 0; reset depends on that.
    default_ = add(slots_, defaultSlotName_, maxSlots_, "group slot");
}

GroupList::~GroupList() = default;

// The pointer stays usable after the lock is released: items are held through unique_ptr, so
// growth of the vector does not move them, and reset retires them instead of deleting them.
template <typename T> const T* GroupList::find(const Table<T>& table, const IString& name) const
{
    std::shared_lock guard(lock_);
    auto it = table.byName_.find(keyOf(name));
    return it == table.byName_.end() ? nullptr : table.items_[it->second].get();
}

template <typename T> const T* GroupList::at(const Table<T>& table, std::uint32_t index) const
{
    std::shared_lock guard(lock_);
    return index < table.items_.size() ? table.items_[index].get() : nullptr;
}

// Returns the existing item when the name is known, otherwise appends a new one. The exclusive
// lock covers both the search and the insertion, so two threads adding the same name receive the
// same object.
template <typename T>
const T* GroupList::add(Table<T>& table, const IString& name, std::uint32_t limit, const char* what)
{
    if (name.isEmpty())
        throw Exception("A {} name may not be empty.", what);
    const std::string key = keyOf(name);
    std::unique_lock guard(lock_);
    auto it = table.byName_.find(key);
    if (it != table.byName_.end())
        return table.items_[it->second].get();
    // Checked after the search, so names that already exist still resolve when the table is full.
    if (table.items_.size() >= limit)
        throw Exception("Cannot create the {} {}: at most {} {}s may exist.", what, name, limit,
                        what);
    // An item's index is its position in items_; lookups by index rely on this.
    const auto index = static_cast<std::uint32_t>(table.items_.size());
    table.items_.push_back(std::make_unique<T>(name, index));
    table.byName_.emplace(key, index);
    return table.items_.back().get();
}

const Slot* GroupList::findSlot(const IString& name) const
{
    return find(slots_, name);
}

const Slot* GroupList::slot(std::uint32_t index) const
{
    return at(slots_, index);
}

const Slot* GroupList::addSlot(const IString& name)
{
    return add(slots_, name, maxSlots_, "group slot");
}

std::uint32_t GroupList::slotCount() const
{
    std::shared_lock guard(lock_);
    return static_cast<std::uint32_t>(slots_.items_.size());
}

IStringList GroupList::getAllSlotNames() const
{
    std::shared_lock guard(lock_);
    IStringList names;
    for (const auto& s : slots_.items_)
        names.push_back(s->name());
    return names;
}

const Group* GroupList::findGroup(const IString& name) const
{
    return find(groups_, name);
}

const Group* GroupList::group(std::uint32_t index) const
{
    return at(groups_, index);
}

const Group* GroupList::addGroup(const IString& name)
{
    // With this limit the highest possible index is 0xFFFFFFFE, which fits the range test in
    // getGroup.
    return add(groups_, name, 0xFFFFFFFFu, "group");
}

std::uint32_t GroupList::groupCount() const
{
    std::shared_lock guard(lock_);
    return static_cast<std::uint32_t>(groups_.items_.size());
}

IStringList GroupList::getAllGroupNames() const
{
    std::shared_lock guard(lock_);
    IStringList names;
    for (const auto& g : groups_.items_)
        names.push_back(g->name());
    return names;
}

namespace {
// How an identity names its slot.
enum class SlotBy { Object, Index, Name, None };

// Decides which field of an identity counts: an object first, then a real index, then a name. An
// index below namedSlot_ wins even when a name is also given, and an empty name counts as none.
SlotBy slotBy(const kelvor::ISlotID& id) noexcept
{
    if (id.slot_)
        return SlotBy::Object;
    if (id.slotIndex_ < GroupList::namedSlot_)
        return SlotBy::Index;
    if (!id.slotName_.empty() &&
        (id.slotIndex_ == GroupList::namedSlot_ || id.slotIndex_ == GroupList::noSlot_))
        return SlotBy::Name;
    return SlotBy::None;
}
} // namespace

bool GroupList::isAnySlot(const kelvor::ISlotID& id) noexcept
{
    return slotBy(id) == SlotBy::None;
}

const Slot* GroupList::lookupSlot(const kelvor::ISlotID& id) const
{
    switch (slotBy(id)) {
    case SlotBy::Object: {
        const Slot* s = slot(id.slot_->getIndex());
        // A slot from before a reset may share its index with a newer, different slot, so the
        // pointers are compared. If they differ, the name decides, and the result is null when no
        // slot has it.
        return s == id.slot_ ? s : findSlot(id.slot_->getName());
    }
    case SlotBy::Index:
        return slot(id.slotIndex_);
    case SlotBy::Name:
        return findSlot(id.slotName_);
    case SlotBy::None:
        break;
    }
    // An identity that names no slot means the default slot here; callers that need to tell "any
    // slot" apart must ask isAnySlot first.
    return default_;
}

// Follows the same choice as lookupSlot, but creates a missing slot where a name is available. A
// bare index gives no name to create one from, so an unknown index throws.
const Slot* GroupList::resolveSlot(const kelvor::ISlotID& id)
{
    switch (slotBy(id)) {
    case SlotBy::Object: {
        const Slot* s = slot(id.slot_->getIndex());
        return s == id.slot_ ? s : addSlot(id.slot_->getName());
    }
    case SlotBy::Index:
        if (const Slot* s = slot(id.slotIndex_))
            return s;
        throw Exception("There is no group slot with index {}.", id.slotIndex_);
    case SlotBy::Name:
        return addSlot(id.slotName_);
    case SlotBy::None:
        break;
    }
    return default_;
}

const Group* GroupList::lookupGroup(const kelvor::IGroupID& id) const
{
    if (id.group_) {
        const Group* g = group(id.group_->getIndex());
        return g == id.group_ ? g : findGroup(id.group_->getName());
    }
    return id.groupName_.isEmpty() ? nullptr : findGroup(id.groupName_);
}

const Group* GroupList::resolveGroup(const kelvor::IGroupID& id)
{
    if (id.group_) {
        const Group* g = group(id.group_->getIndex());
        return g == id.group_ ? g : addGroup(id.group_->getName());
    }
    // Groups have no counterpart to the default slot, so an empty identity is an error here, while
    // lookupGroup returns null for it.
    if (id.groupName_.isEmpty())
        throw Exception("No group is named.");
    return addGroup(id.groupName_);
}

// Turns a script argument into a slot identity without creating a slot. No argument or an empty
// text gives an identity that isAnySlot accepts; an integer must be the index of an existing slot.
kelvor::ISlotID GroupList::getSlot(const tavi::Parameter* p, std::uint32_t thread, bool) const
{
    if (!p)
        return kelvor::ISlotID(nullptr, noSlot_, IString(), thread);
    if (p->is(tavi::ParameterType::Int)) {
        const std::int64_t index = p->asInt();
        // The range is tested before narrowing to 32 bits; otherwise 4294967296 would become 0 and
        // select the default slot.
        const Slot* s = (index >= 0 && index < std::int64_t(namedSlot_))
                            ? slot(static_cast<std::uint32_t>(index))
                            : nullptr;
        if (!s)
            throw Exception("There is no group slot with index {}.", index);
        return kelvor::ISlotID(s, s->index(), s->name(), thread);
    }
    const IString name = p->toString();
    if (name.isEmpty())
        return kelvor::ISlotID(nullptr, noSlot_, IString(), thread);
    // The slot pointer may be null for an unknown name. The name travels along with namedSlot_, so
    // resolveSlot can still create the slot later.
    return kelvor::ISlotID(findSlot(name), namedSlot_, name, thread);
}

const kelvor::IGroup* GroupList::getGroup(std::int64_t index, std::uint32_t) const
{
    // As for slots, the test comes before the cast, so 4294967296 is refused instead of turning
    // into group 0.
    const Group* g = (index >= 0 && index < std::int64_t(0xFFFFFFFFu))
                         ? group(static_cast<std::uint32_t>(index))
                         : nullptr;
    if (!g)
        throw Exception("There is no group with index {}.", index);
    return g;
}

const kelvor::IGroup* GroupList::asGroup(const kelvor::IThing* thing) const
{
    if (!thing)
        return nullptr;
    return static_cast<const Group*>(thing->convertToType(Group::type_));
}

// ---- uses by type and slot, reset ----

namespace {
std::uint64_t useKey(TType type, std::uint32_t slot) noexcept
{
    // The slot fills the low 32 bits and the type sits above them, so type 3 with slot 2 gives
    // 12884901890.
    return (std::uint64_t(type) << 32) | slot;
}
} // namespace

void GroupList::noteUse(TType type, std::uint32_t slot, const Group* group)
{
    if (!group)
        return;
    const std::uint64_t key = useKey(type, slot);
    const std::uint32_t index = group->index();
    {
        // Repeated uses are the cheap case: they are found under the shared lock, so threads
        // noting known groups do not wait for each other. The block ends before the exclusive lock
        // is taken, because holding both on one thread would deadlock.
        std::shared_lock guard(lock_);
        auto it = used_.find(key);
        if (it != used_.end() && std::binary_search(it->second.begin(), it->second.end(), index))
            return;
    }
    std::unique_lock guard(lock_);
    std::vector<std::uint32_t>& groups = used_[key];
    // Searched again because another thread may have added the index between the two locks.
    // Inserting at the lower bound keeps the list sorted and free of duplicates, as the binary
    // search needs: 3 added to {1, 4} gives {1, 3, 4}.
    auto at = std::lower_bound(groups.begin(), groups.end(), index);
    if (at == groups.end() || *at != index)
        groups.insert(at, index);
}

IStringList GroupList::groupsFromTypeSlot(TType type, const IString& slot) const
{
    // Done before the lock below, since findSlot takes the same lock itself. An empty text means
    // the default slot; an unknown slot gives an empty list.
    const Slot* s = slot.isEmpty() ? default_ : findSlot(slot);
    IStringList names;
    if (!s)
        return names;
    std::shared_lock guard(lock_);
    auto it = used_.find(useKey(type, s->index()));
    if (it == used_.end())
        return names;
    // Names come out in order of group index, not in order of use.
    for (std::uint32_t index : it->second)
        if (index < groups_.items_.size())
            names.push_back(groups_.items_[index]->name());
    return names;
}

void GroupList::reset()
{
    std::unique_lock guard(lock_);
    // Starts at 1 so that the default slot stays and default_ remains valid. The other slots, and
    // all groups, move to the retired lists, because identities elsewhere may still point to them
    // and have their index and name read.
    for (std::size_t i = 1; i < slots_.items_.size(); ++i)
        retiredSlots_.push_back(std::move(slots_.items_[i]));
    slots_.items_.resize(1);
    slots_.byName_.clear();
    slots_.byName_.emplace(keyOf(default_->name()), 0u);
    for (auto& g : groups_.items_)
        retiredGroups_.push_back(std::move(g));
    groups_.items_.clear();
    groups_.byName_.clear();
    // Indices start again after a reset, so old entries would credit new groups with uses they
    // never had.
    used_.clear();
}

const kelvor::IGroup* GroupList::getGroup(const kelvor::IGroupID& id, std::uint32_t) const
{
    return lookupGroup(id);
}

const kelvor::ISlot* GroupList::getSlot(const kelvor::ISlotID& id, std::uint32_t) const
{
    // lookupSlot would give the default slot for an identity that names none; here that case is
    // reported as null.
    return isAnySlot(id) ? nullptr : lookupSlot(id);
}

} // namespace kelvorxd
