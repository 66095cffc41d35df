// The non-inline half of ThingData: group memberships through the group list, extra values,
// and the archive items (docs/thingdata-archive.md).
#include "module/src/thingdata.h"

#include "tavi/src/taviarchive.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <QtCore/QString>

#include <algorithm>
#include <utility>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::IGroupID;
using kelvor::ISlotID;
using kelvor::Label;
using tavi::Parameter;
using tavi::ParameterType;

// ---- GroupObject ----

const Group* GroupObject::get(std::uint32_t slot) const noexcept
{
    // Entries are kept in ascending slot order, so the scan can stop at the first larger slot:
    // with slots 1, 4 and 9 held, a search for 3 ends at 4. A null result means the slot holds no
    // group.
    for (const Entry& e : entries_) {
        if (e.slot_ == slot)
            return e.group_;
        if (e.slot_ > slot)
            break;
    }
    return nullptr;
}

// Holds at most one group per slot: a group set in an occupied slot replaces the one there.
// Returns true only when something changed, which addGroup uses to decide whether to report
// anything. The group must not be null, since getGroupInfo and save read its name unchecked.
bool GroupObject::set(std::uint32_t slot, const Group* group)
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), slot,
                               [](const Entry& e, std::uint32_t s) { return e.slot_ < s; });
    if (it != entries_.end() && it->slot_ == slot) {
        if (it->group_ == group)
            return false;
        it->group_ = group;
        return true;
    }
    // The iterator from lower_bound is the first entry with a larger slot, or the end, so
    // inserting there keeps the ascending order that get and the binary search above depend on.
    entries_.insert(it, Entry{slot, group});
    return true;
}

// Erasing one entry leaves the rest in slot order. False means the slot held nothing.
bool GroupObject::remove(std::uint32_t slot) noexcept
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->slot_ == slot) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

// The order is by slot, not by group, so a search for a group has to look at the entries one by
// one; a group may sit in several slots.
bool GroupObject::contains(const kelvor::IGroup* group) const noexcept
{
    for (const Entry& e : entries_)
        if (e.group_ == group)
            return true;
    return false;
}

// ---- ThingData: groups ----

namespace {

ISlotID slotIdentity(const Slot* s, std::uint32_t thread = 0)
{
    return ISlotID(s, s->index(), s->name(), thread);
}

// The slot a resolved identity names (noSlot_: any slot), for the fast tests.
std::uint32_t fastSlot(const ISlotID& id) noexcept
{
    // A resolved slot pointer takes precedence over the index stored in the identity.
    if (id.slot_)
        return id.slot_->getIndex();
    return id.slotIndex_;
}

} // namespace

// Gives the parts for writing, installing them on first use. Callers that only read go through
// parts(), and those that may have nothing to write test madeParts() first, so that an object
// without groups or extras is not given parts for nothing.
ThingData::Parts& ThingData::writeParts()
{
    if (Parts* p = madeParts())
        return *p;
    // Go on with the pointer installExtension returns, not with the new object directly, because
    // what it returns is what the object has installed.
    return *static_cast<Parts*>(kelvor::thingcore::installExtension(ThingID::d(), new Parts));
}

// Sets the membership named by id, replacing the group the slot held before. If the slot already
// holds that group the result is false, and neither the group list nor groupHasChanged hears of
// it.
bool ThingData::addGroup(const IGroupID& id)
{
    GroupList& list = GroupList::instance();
    const Slot* s = list.resolveSlot(id);
    const Group* g = list.resolveGroup(id);
    if (!writeParts().group_.set(s->index(), g))
        return false;
    // The use is recorded before the change is announced, so code run by groupHasChanged finds the
    // list up to date.
    list.noteUse(getType(), s->index(), g);
    groupHasChanged(slotIdentity(s, id.thread_));
    return true;
}

// Uses the lookup calls, where addGroup uses the resolve calls: a group or slot that is not found
// simply means there is nothing to remove. With a definite slot the group must be the one held
// there; with any slot it is taken out of every slot that holds it.
bool ThingData::removeGroup(const IGroupID& id)
{
    const GroupList& list = GroupList::instance();
    const Group* g = list.lookupGroup(id);
    if (!g)
        return false;
    Parts* own = madeParts();
    if (!own)
        return false;
    GroupObject& groups = own->group_;
    if (!GroupList::isAnySlot(id)) {
        const Slot* s = list.lookupSlot(id);
        if (!s || groups.get(s->index()) != g)
            return false;
        groups.remove(s->index());
        groupHasChanged(slotIdentity(s, id.thread_));
        return true;
    }
    // The slots are gathered first because remove erases from the very entries being walked. For a
    // group in slots 2 and 5 the loop below removes 2 and announces it, then does the same for 5,
    // so the first announcement is made while slot 5 still holds the group.
    std::vector<std::uint32_t> removed;
    for (const GroupObject::Entry& e : groups.entries())
        if (e.group_ == g)
            removed.push_back(e.slot_);
    for (std::uint32_t slot : removed) {
        groups.remove(slot);
        if (const Slot* s = list.slot(slot))
            groupHasChanged(slotIdentity(s, id.thread_));
    }
    return !removed.empty();
}

// Looks the identities up once and leaves the test to isInGroupFast. An identity whose group is
// not found stays in the list with a null group, which counts as not being a member: it fails an
// "all" test and is passed over in an "any" test.
std::uint32_t ThingData::isInGroup(const kelvor::FArray<IGroupID, 32>& groups, std::uint32_t first,
                                   bool all) const
{
    const GroupList& list = GroupList::instance();
    kelvor::FArray<IGroupID, 32> resolved;
    for (std::uint32_t i = first; i < groups.size(); ++i) {
        const IGroupID& id = groups[i];
        IGroupID r;
        r.group_ = list.lookupGroup(id);
        if (!GroupList::isAnySlot(id)) {
            const Slot* s = list.lookupSlot(id);
            // A slot that does not exist holds no group: leave the identity without a group.
            if (!s)
                r.group_ = nullptr;
            else
                r.slot_ = s;
        }
        // An identity is pushed for each input, even an unresolvable one, so that positions in
        // resolved match those in groups, shifted by first.
        resolved.push_back(r);
    }
    // The resolved list starts at groups[first], so an "any" result must be shifted back. With
    // first = 2 and a match on groups[3], the fast test finds it at resolved[1] and answers 2;
    // adding 2 gives 4, the position counted from 1. An "all" result is only 1 or 0 and is not
    // shifted.
    const std::uint32_t result = isInGroupFast(resolved, 0, all);
    return (result && !all) ? result + first : result;
}

// Does no lookup by name, so the identities must already be resolved. With all set the answer is 1
// or 0; otherwise it is the position, counted from 1 and from the start of groups, of the first
// match, or 0 for none.
std::uint32_t ThingData::isInGroupFast(const kelvor::FArray<IGroupID, 32>& groups,
                                       std::uint32_t first, bool all) const
{
    // An empty range answers 0 even with all set; without this test the last line would answer 1.
    if (first >= groups.size())
        return 0;
    for (std::uint32_t i = first; i < groups.size(); ++i) {
        const IGroupID& id = groups[i];
        bool in = false;
        if (id.group_) {
            const std::uint32_t slot = fastSlot(id);
            // Without a slot index, only an identity with neither slot pointer nor slot name means
            // any slot. One that still carries a name was never resolved and counts as no match,
            // rather than being widened to all slots.
            if (slot == GroupList::noSlot_ || slot == GroupList::namedSlot_)
                in = !id.slot_ && id.slotName_.empty() && parts().group_.contains(id.group_);
            else
                in = parts().group_.get(slot) == id.group_;
        }
        if (all && !in)
            return 0;
        if (!all && in)
            return i + 1;
    }
    return all ? 1 : 0;
}

// A null slot means any slot; a null group is never a member.
bool ThingData::isInGroupFast(const kelvor::IGroup* group, const kelvor::ISlot* slot) const
{
    if (!group)
        return false;
    if (!slot)
        return parts().group_.contains(group);
    return parts().group_.get(slot->getIndex()) == group;
}

// Null stands both for a slot that is not found and for a slot that holds no group.
const kelvor::IGroup* ThingData::getGroup(const ISlotID& slot) const
{
    const Slot* s = GroupList::instance().lookupSlot(slot);
    return s ? parts().group_.get(s->index()) : nullptr;
}

IString ThingData::getGroupName(const ISlotID& slot) const
{
    const kelvor::IGroup* g = getGroup(slot);
    // The downcast holds because getGroup hands out only what GroupObject stores, and that is
    // always a Group.
    return g ? static_cast<const Group*>(g)->name() : IString();
}

void ThingData::getGroupInfo(GroupInfo* info) const
{
    if (!info)
        return;
    info->clear();
    const GroupList& list = GroupList::instance();
    for (const GroupObject::Entry& e : parts().group_.entries()) {
        const Slot* s = list.slot(e.slot_);
        // A slot the list no longer finds still gets its row, with an empty slot name, so the rows
        // match the memberships one for one.
        info->emplace_back(s ? s->name() : IString(), e.group_->name());
    }
}

// The count is returned whether or not out is given, so a caller can pass null just to count. Old
// contents of out are dropped.
std::uint32_t ThingData::getGroupList(kelvor::FArray<IGroupID, 32>* out) const
{
    const GroupObject& groups = parts().group_;
    if (out) {
        out->clear();
        const GroupList& list = GroupList::instance();
        for (const GroupObject::Entry& e : groups.entries()) {
            const Slot* s = list.slot(e.slot_);
            // When the list does not find the slot, the identity still carries the bare index, so
            // the membership is not lost to the caller.
            out->push_back(IGroupID(s ? slotIdentity(s) : ISlotID(nullptr, e.slot_), e.group_));
        }
    }
    return static_cast<std::uint32_t>(groups.size());
}

// Makes this object's memberships equal to those of other, including removing the ones other
// lacks. The new set is built completely before the old one is touched, and groupHasChanged is
// called only for slots that really differ.
void ThingData::copyGroups(const kelvor::IThing* other)
{
    if (!other || other == this)
        return;
    GroupObject next;
    // Another ThingData can be read directly. Any other kind of object is asked for its
    // identities, which are then resolved through the group list to the Slot and Group objects
    // used here.
    if (const void* p = other->convertToType(type_)) {
        next = static_cast<const ThingData*>(p)->parts().group_;
    } else {
        GroupList& list = GroupList::instance();
        kelvor::FArray<IGroupID, 32> ids;
        other->getGroupList(&ids);
        for (const IGroupID& id : ids)
            next.set(list.resolveSlot(id)->index(), list.resolveGroup(id));
    }
    // Nothing to take over and nothing to clear: return without installing parts.
    if (next.empty() && !madeParts())
        return;
    GroupObject& groups = writeParts().group_;
    GroupObject previous = std::move(groups);
    groups = std::move(next);
    // Every slot in which the membership differs, once, in slot order.
    std::vector<std::uint32_t> changed;
    // This pass finds slots that were lost or replaced, the next one slots that were gained or
    // replaced. From {0: A, 1: B} to {0: A, 1: C, 2: D} the first pass adds 1 and the second adds
    // 1 and 2.
    for (const GroupObject::Entry& e : previous.entries())
        if (groups.get(e.slot_) != e.group_)
            changed.push_back(e.slot_);
    for (const GroupObject::Entry& e : groups.entries())
        if (previous.get(e.slot_) != e.group_)
            changed.push_back(e.slot_);
    // A replaced slot was found by both passes. Sorting brings the duplicates together, as
    // std::unique needs: 1, 1, 2 becomes 1, 2.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    noteGroupUses();
    const GroupList& list = GroupList::instance();
    for (std::uint32_t slot : changed)
        if (const Slot* s = list.slot(slot))
            groupHasChanged(slotIdentity(s));
}

// Records the present memberships with the group list under this object's type. Needed wherever
// group_ is replaced as a whole, as in copyGroups and restore, because that bypasses addGroup.
void ThingData::noteGroupUses() const
{
    const GroupObject& groups = parts().group_;
    if (groups.empty())
        return;
    GroupList& list = GroupList::instance();
    const TType type = getType();
    for (const GroupObject::Entry& e : groups.entries())
        list.noteUse(type, e.slot_, e.group_);
}

// ---- ThingData: extra values ----

void ThingData::setExtra(std::uint32_t index, const tavi::IParameter& value)
{
    // The index counts from 0 but the message counts from 1. It is widened before the addition so
    // that the largest 32-bit index is reported as 4294967296 instead of wrapping to 0.
    if (index >= kelvor::IThing::maxExtraIndex_)
        throw Exception("Extra index {} is out of range (1 to {}).", std::uint64_t(index) + 1,
                        kelvor::IThing::maxExtraIndex_);
    // Copied first: value may be one of this object's own extra values, which the resize
    // below would move.
    Parameter copy;
    copy.copy(value);
    // Called after the range check and before anything is altered, so the old value is still in
    // place at this moment.
    extraWillChange(index);
    TaviExtra& extra = writeParts().extra_;
    // Setting beyond the end fills the gap with default values: with 2 values held, setting index
    // 5 grows the list to 6 and leaves 2 to 4 at their default.
    if (index >= extra.size())
        extra.resize(std::size_t(index) + 1);
    extra[index] = std::move(copy);
}

// Adds what this object lacks and overwrites nothing: a slot that already holds a group keeps it,
// and an extra value is taken only from indexes past the end of this object's own list.
void ThingData::mergeData(const ThingData& other)
{
    if (&other == this)
        return;
    GroupList& list = GroupList::instance();
    for (const GroupObject::Entry& e : other.parts().group_.entries()) {
        if (parts().group_.get(e.slot_))
            continue;
        writeParts().group_.set(e.slot_, e.group_);
        list.noteUse(getType(), e.slot_, e.group_);
        if (const Slot* s = list.slot(e.slot_))
            groupHasChanged(slotIdentity(s));
    }
    const TaviExtra& theirs = other.parts().extra_;
    // Starting at the own size makes each push_back land at index i. With 3 own values and 5 of
    // theirs, indexes 3 and 4 are copied; a default value at an own index counts as present and
    // stays.
    for (std::size_t i = parts().extra_.size(); i < theirs.size(); ++i) {
        extraWillChange(static_cast<std::uint32_t>(i));
        writeParts().extra_.push_back(theirs[i]);
    }
}

// ---- archive ----

namespace {

// These labels must remain compile-time constants, since restore uses their encode_ values as case
// labels, and no two used in the same switch may encode alike.
constexpr Label groupsLabel("Groups");
constexpr Label extrasLabel("Extras");
constexpr Label hideLabel("Hide");
constexpr Label selectLabel("Select");
constexpr Label orderLabel("Order");
constexpr Label slotLabel("Slot");
constexpr Label groupLabel("Group");
constexpr Label typeLabel("Type");
constexpr Label valueLabel("Value");
constexpr Label keyLabel("Key");
constexpr Label rowsLabel("Rows");
constexpr Label colsLabel("Cols");

// A history as one word: bits 0 to 11 the values of the twelve positions, bits 12 to 15 the
// current position.
std::uint32_t historyWord(const kelvor::UndoableBool& b) noexcept
{
    // With positions 0 and 2 true and position 2 current, the word is 5 + (2 << 12) = 8197. It is
    // 0 only when all positions are false and the first is current.
    return b.bits() | (b.index() << kelvor::UndoableBool::boolBits_);
}

kelvor::UndoableBool historyFromWord(std::uint32_t word)
{
    constexpr std::uint32_t positions = kelvor::UndoableBool::boolBits_;
    const std::uint32_t index = word >> positions;
    // The bits above the values could name a position that does not exist; a word of 12 << 12 or
    // more is refused before any history is built.
    if (index >= positions)
        throw Exception("The archive holds a hidden or selected history with position {}.", index);
    // Write every position from the first on, then step back to the saved one.
    kelvor::UndoableBool b;
    for (std::uint32_t i = 0; i < positions; ++i) {
        if (i > 0)
            b.advance();
        b.set((word >> i) & 1u);
    }
    // The loop above ends on position 11. For the word 8197 the index is 2, so nine undo steps
    // lead from 11 back to 2.
    for (std::uint32_t i = positions - 1; i > index; --i)
        b.undo();
    return b;
}

// Which extra values the archive carries.
bool archivable(ParameterType t) noexcept
{
    // Consulted on both sides: save refuses a value of any other type, and restoreValue refuses
    // any other type code. A type added here also needs a way through saveValue, restoreValue and,
    // if it can contain pointers, remapValue.
    switch (t) {
    case ParameterType::Bool:
    case ParameterType::Int:
    case ParameterType::Double:
    case ParameterType::String:
    case ParameterType::Vect2:
    case ParameterType::Vect3:
    case ParameterType::Tensor:
    case ParameterType::Pointer:
    case ParameterType::List:
    case ParameterType::Map:
    case ParameterType::Matrix:
        return true;
    default:
        return false;
    }
}

// The first value within v (v itself, or an element of a list or a map) that the archive
// cannot carry, or null.
const Parameter* firstUnarchivable(const Parameter& v)
{
    if (!archivable(v.type()))
        return &v;
    if (v.is(ParameterType::List)) {
        for (const Parameter& e : v.asList())
            if (const Parameter* bad = firstUnarchivable(e))
                return bad;
    } else if (v.is(ParameterType::Map)) {
        const tavi::Map& m = v.asMap();
        for (std::uint64_t i = 0; i < m.size(); ++i) {
            if (const Parameter* bad = firstUnarchivable(m.keyAt(i)))
                return bad;
            if (const Parameter* bad = firstUnarchivable(m.valueAt(i)))
                return bad;
        }
    }
    return nullptr;
}

// One value as an object block: "Type" (the value's type code), then its contents.
void saveValue(Archive2& a, const Label& label, const Parameter& v)
{
    a.saveObjFunc(
        label,
        [&v](Archive2& ar) {
            // The type goes first because restoreValue needs it to read the contents. The number
            // is the enumerator's own value, so renumbering ParameterType would change the meaning
            // of archives already written.
            ar.save(typeLabel, static_cast<std::uint32_t>(v.type()));
            switch (v.type()) {
            case ParameterType::Pointer: {
                const kelvor::Thing* t = v.asPointer().get();
                // A null pointer is written as handle 0 rather than left out, since restoreValue
                // requires every block to have a value.
                ar.save(valueLabel, t ? t->getRemapHandle(ar.thread()).val_ : std::uint64_t(0));
                break;
            }
            case ParameterType::List: {
                const tavi::List& l = v.asList();
                ar.saveLabel(valueLabel);
                Archive2::ArraySave array(ar, l.size(), Archive2::Type::Object, Archive2::Auto);
                for (const Parameter& e : l)
                    saveValue(ar, Label(), e);
                break;
            }
            case ParameterType::Map: {
                const tavi::Map& m = v.asMap();
                ar.saveLabel(valueLabel);
                Archive2::ArraySave array(ar, m.size(), Archive2::Type::Object, Archive2::Auto);
                for (std::uint64_t i = 0; i < m.size(); ++i) {
                    ar.saveObjFunc(
                        Label(),
                        [&m, i](Archive2& e) {
                            saveValue(e, keyLabel, m.keyAt(i));
                            saveValue(e, valueLabel, m.valueAt(i));
                        },
                        typeid(tavi::Map));
                }
                break;
            }
            case ParameterType::Matrix: {
                const tavi::Matrix& m = v.asMatrix();
                // The elements are laid out row by row: in a matrix of 2 rows and 3 columns,
                // element (1, 2) lands at 1 * 3 + 2 = 5. restoreValue reads them with the same
                // formula.
                std::vector<double> values;
                values.reserve(m.rows() * m.cols());
                for (std::uint64_t r = 0; r < m.rows(); ++r)
                    for (std::uint64_t c = 0; c < m.cols(); ++c)
                        values.push_back(m.at(r, c));
                // Both sizes precede the values because restoreValue checks and builds the matrix
                // as soon as it meets the value label.
                ar.save(rowsLabel, m.rows());
                ar.save(colsLabel, m.cols());
                ar.save(valueLabel, values);
                break;
            }
            default:
                // Other types are refused before the save began (firstUnarchivable).
                tavi::taviarchive::savePlainValue(ar, valueLabel, v);
                break;
            }
        },
        typeid(Parameter));
}

// The argument completes the sentence, so it must begin with a verb: "has no value".
[[noreturn]] void badValue(const char* what)
{
    throw Exception("An extra value in the archive {}.", what);
}

// Reads one value block into out. The handles of pointer values are appended to handles in
// the order they are read; the pointers themselves stay null until the remap pass.
void restoreValue(Archive2& a, Parameter& out, std::vector<std::uint64_t>& handles)
{
    bool typed = false;
    bool valued = false;
    std::uint32_t type = 0;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    a.restoreObjFunc([&](Archive2& ar, std::uint64_t label) -> bool {
        if (label == typeLabel.encode_) {
            ar.restore(type);
            // Checked before the number is used as a ParameterType in the switch below.
            if (!archivable(static_cast<ParameterType>(type)))
                throw Exception("An extra value in the archive has the type code {}, which "
                                "cannot be restored.",
                                type);
            typed = true;
            return true;
        }
        if (label == rowsLabel.encode_)
            return ar.restore(rows);
        if (label == colsLabel.encode_)
            return ar.restore(cols);
        if (label != valueLabel.encode_)
            return false;
        if (!typed)
            badValue("has no type before its value");
        switch (static_cast<ParameterType>(type)) {
        case ParameterType::Pointer: {
            std::uint64_t h = 0;
            ar.restore(h);
            // The null is assigned as a Thing pointer so that the value has the pointer type;
            // remapValue recognises by that type where a handle belongs. Handle 0 is recorded too,
            // which keeps handles and pointer values in step.
            out = static_cast<const kelvor::Thing*>(nullptr);
            handles.push_back(h);
            break;
        }
        case ParameterType::List: {
            tavi::List l;
            ar.startArrayRestore();
            while (ar.checkArray())
                restoreValue(ar, l.push(), handles);
            out = l;
            break;
        }
        case ParameterType::Map: {
            tavi::Map m;
            ar.startArrayRestore();
            while (ar.checkArray()) {
                Parameter key;
                Parameter value;
                bool keyed = false;
                ar.restoreObjFunc([&](Archive2& e, std::uint64_t l) -> bool {
                    if (l == keyLabel.encode_) {
                        restoreValue(e, key, handles);
                        keyed = true;
                        return true;
                    }
                    if (l == valueLabel.encode_) {
                        restoreValue(e, value, handles);
                        return true;
                    }
                    return false;
                });
                // A repeated key would drop a value (and with it the order of the pointers).
                if (!keyed || m.find(key))
                    badValue("holds a map entry without a key of its own");
                m.set(key, value, true);
            }
            out = Parameter(m);
            break;
        }
        case ParameterType::Matrix: {
            std::vector<double> values;
            ar.restore(values);
            const bool empty = rows == 0 || cols == 0;
            // Testing for an empty matrix first keeps the division away from zero rows. Dividing
            // instead of multiplying avoids overflow: 2^32 rows by 2^32 columns would wrap to 0
            // and match an empty list. For 2 by 3, six values pass (6 % 2 = 0, 6 / 2 = 3), seven
            // fail the remainder and eight the quotient.
            if (empty ? !values.empty()
                      : (values.size() % rows != 0 || values.size() / rows != cols))
                badValue("holds a matrix whose size does not match its values");
            if (empty) {
                out = Parameter(tavi::Matrix());
                break;
            }
            tavi::Matrix mat(rows, cols);
            for (std::uint64_t r = 0; r < rows; ++r)
                for (std::uint64_t c = 0; c < cols; ++c)
                    mat.set(r, c, values[r * cols + c]);
            out = Parameter(mat);
            break;
        }
        default:
            tavi::taviarchive::restorePlainValue(ar, static_cast<ParameterType>(type), out);
            break;
        }
        valued = true;
        return true;
    });
    // Catches a block that ended without a value label, such as one holding only a type.
    if (!valued)
        badValue("has no value");
}

// Gives the pointer values within v, in the order restoreValue read them, the objects the
// handles name.
void remapValue(Archive2& a, Parameter& v, const std::vector<std::uint64_t>& handles,
                std::size_t& next)
{
    switch (v.type()) {
    case ParameterType::Pointer:
        // The counter next is shared by the whole walk over an object's extra values. For a
        // pointer followed by the list [5, pointer], the first pointer takes handles[0], the 5
        // takes none, and the pointer in the list takes handles[1].
        if (next < handles.size()) {
            kelvor::Thing* t =
                kelvor::Thing::remapHandle<kelvor::Thing>(a, kelvor::Thing::Handle(handles[next]));
            v = static_cast<const kelvor::Thing*>(t);
        }
        ++next;
        break;
    case ParameterType::List: {
        tavi::List& l = v.asList();
        for (std::uint64_t i = 0; i < l.size(); ++i)
            remapValue(a, l.getForSet(static_cast<std::int64_t>(i)), handles, next);
        break;
    }
    case ParameterType::Map: {
        tavi::Map& m = v.asMap();
        for (std::uint64_t i = 0; i < m.size(); ++i) {
            // The key is copied so that the lookup for writing does not work with a reference into
            // the map it may alter.
            const Parameter key = m.keyAt(i);
            remapValue(a, m.getForSet(key), handles, next);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// Groups, extras, histories and order are written only when they hold something, so a label absent
// from the archive means the empty or zero state.
void ThingData::save(Archive2& a) const
{
    const Parts* p = &parts();
    // Refuse before anything of the object is written.
    for (std::size_t i = 0; i < p->extra_.size(); ++i) {
        if (const Parameter* bad = firstUnarchivable(p->extra_[i]))
            throw Exception("Extra value {} of {} {} holds a value of type {}, which cannot be "
                            "saved.",
                            i + 1, getTypeName(), getID(), bad->typeName());
    }
    ThingID::save(a);
    if (!p->group_.empty()) {
        const GroupList& list = GroupList::instance();
        a.saveLabel(groupsLabel);
        Archive2::ArraySave array(a, p->group_.size(), Archive2::Type::Object, Archive2::Auto);
        for (const GroupObject::Entry& e : p->group_.entries()) {
            const Slot* s = list.slot(e.slot_);
            a.saveObjFunc(
                Label(),
                [s, &e](Archive2& ar) {
                    // Names are written, not indexes, because restore finds or adds slots and
                    // groups by name and their indexes may differ there. An empty slot name is
                    // read back as the default slot.
                    ar.save(slotLabel, QString(s ? s->name() : IString()));
                    ar.save(groupLabel, QString(e.group_->name()));
                },
                typeid(GroupObject));
        }
    }
    if (!p->extra_.empty()) {
        a.saveLabel(extrasLabel);
        Archive2::ArraySave array(a, p->extra_.size(), Archive2::Type::Object, Archive2::Auto);
        for (const Parameter& v : p->extra_)
            saveValue(a, Label(), v);
    }
    if (const std::uint32_t w = historyWord(state_.hide_))
        a.save(hideLabel, w);
    if (const std::uint32_t w = historyWord(state_.select_))
        a.save(selectLabel, w);
    if (p->containerOrder_)
        a.save(orderLabel, p->containerOrder_);
}

// Handles one labelled item per call, offering it to ThingID first. False means the label is not
// known here either.
bool ThingData::restore(Archive2& a, std::uint64_t label)
{
    if (ThingID::restore(a, label))
        return true;
    switch (label) {
    case groupsLabel.encode_: {
        GroupList& list = GroupList::instance();
        // Memberships are gathered in a local object, so an exception midway leaves those of this
        // object as they were. If a slot occurs twice, the later group wins. groupHasChanged is
        // not called for restored memberships.
        GroupObject groups;
        a.startArrayRestore();
        while (a.checkArray()) {
            QString slot;
            QString group;
            a.restoreObjFunc([&](Archive2& ar, std::uint64_t l) -> bool {
                if (l == slotLabel.encode_)
                    return ar.restore(slot);
                if (l == groupLabel.encode_)
                    return ar.restore(group);
                return false;
            });
            if (group.isEmpty())
                throw Exception("A group membership in the archive names no group.");
            const Slot* s = slot.isEmpty() ? list.defaultSlot() : list.addSlot(IString(slot));
            groups.set(s->index(), list.addGroup(IString(group)));
        }
        if (!groups.empty() || madeParts())
            writeParts().group_ = std::move(groups);
        noteGroupUses();
        return true;
    }
    case extrasLabel.encode_: {
        TaviExtra extra;
        auto handles = std::make_unique<std::vector<std::uint64_t>>();
        a.startArrayRestore();
        while (a.checkArray()) {
            if (extra.size() >= kelvor::IThing::maxExtraIndex_)
                throw Exception("The archive holds more than {} extra values for one object.",
                                kelvor::IThing::maxExtraIndex_);
            restoreValue(a, extra.emplace_back(), *handles);
        }
        // The parts are touched only after the whole array has been read. Values and handles are
        // replaced together because remap matches them by order; the extra values must not be
        // rearranged in between.
        Parts& p = writeParts();
        p.extra_ = std::move(extra);
        // Null when no pointer was read, which lets remap return at once.
        p.pendingPointers_ = handles->empty() ? nullptr : std::move(handles);
        return true;
    }
    case hideLabel.encode_:
    case selectLabel.encode_: {
        std::uint32_t w = 0;
        a.restore(w);
        (label == hideLabel.encode_ ? state_.hide_ : state_.select_) = historyFromWord(w);
        return true;
    }
    case orderLabel.encode_:
        return a.restore(writeParts().containerOrder_);
    default:
        return false;
    }
}

// Completes the restore by filling in the pointer values that were left null until the objects
// could be found by handle.
void ThingData::remap(Archive2& a)
{
    ThingID::remap(a);
    Parts* p = madeParts();
    if (!p || !p->pendingPointers_)
        return;
    // Moving the handles out clears pendingPointers_, so a second call does no further work on the
    // values, and the list is freed when this call ends.
    const std::unique_ptr<std::vector<std::uint64_t>> handles = std::move(p->pendingPointers_);
    std::size_t next = 0;
    for (Parameter& v : p->extra_)
        remapValue(a, v, *handles, next);
}

} // namespace kelvorxd
