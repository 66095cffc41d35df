/*
 * Selects objects by membership in a named group, optionally within a named slot. A prototype
 * reads the "group" keyword and returns a new element holding the names, and the membership test
 * hands them to the object itself. Names changed through the setters raise signals, while parsing
 * and restoring fill the fields silently. Saving, restoring, printing and the command switches
 * each combine the base class part with the two names.
 */
#include "plugshape/include/rangeelementgroup.h"

#include "module/src/grouplist.h"
#include "module/src/parse.h"
#include "shared/src/archive.h"

#include <memory>

namespace kelvorxd {

RangeElementGroup::RangeElementGroup(kelvor::IProgram* program) : RangeElement(program)
{
    // The two name setters raise only their own signals and do not call changed() themselves, so
    // the link to the general notice is made here.
    forwardToChanged(groupChanged, slotChanged);
}

const void* RangeElementGroup::convertToType(TType type) const
{
    if (type == RangeElementGroup::type_)
        return this;
    return RangeElement::convertToType(type);
}

void RangeElementGroup::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    // An element of another kind passes on just its shared qualifiers; the names here then stay as
    // they are.
    if (const auto* o = dynamic_cast<const RangeElementGroup*>(other)) {
        setGroupName(o->group_);
        setSlotName(o->slot_);
    }
}

void RangeElementGroup::setGroupName(const QString& name)
{
    if (name == group_)
        return;
    group_ = name;
    groupChanged(group_);
}

void RangeElementGroup::setSlotName(const QString& name)
{
    if (name == slot_)
        return;
    slot_ = name;
    slotChanged(slot_);
}

void RangeElementGroup::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << group_;
    if (!slot_.isEmpty())
        out << " slot " << slot_;
}

bool RangeElementGroup::isIn(const DVect&, const kelvor::IThing* thing) const
{
    // A bare point has no group, and an empty name matches nothing. Range inverts the answer of a
    // negated element, so with "not" both cases count as inside.
    if (!thing || group_.isEmpty())
        return false;
    kelvor::ISlotID slot;
    if (!slot_.isEmpty())
        slot.slotName_ = IString(slot_);
    kelvor::FArray<kelvor::IGroupID, 32> groups;
    groups.push_back(kelvor::IGroupID(slot, IString(group_)));
    return thing->isInGroup(groups, 0, false) != 0;
}

RangeElement* RangeElementGroup::parse(const kelvor::IParse& parse,
                                       kelvor::IParse::IMark* mark) const
{
    // Null without reading anything lets RangeList offer the same word to the next prototype.
    if (parse.isKeyword("group", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementGroup>(getIProgram());
    e->group_ = parse.toString(mark);
    // The slot is optional and is looked for directly after the group name: "group g1 slot s1"
    // sets both, "group g1" leaves the slot empty.
    if (parse.isKeyword("slot", nullptr, mark) == kelvor::IParse::rcOK)
        e->slot_ = parse.toString(mark);
    return e.release();
}

QStringList RangeElementGroup::getCommandSwitches() const
{
    // As the parser reads it back as one name: quoted (and escaped) only where it must be.
    const auto word = [](const QString& s) { return QString(Parse::convertToDelimited(IString(s))); };
    QStringList list;
    if (slot_.isEmpty())
        list << QStringLiteral("group %1").arg(word(group_));
    else
        list << QStringLiteral("group %1 slot %2").arg(word(group_), word(slot_));
    // The shared qualifiers come last because RangeList::parse applies them to the element read
    // before them.
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementGroup::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Group", group_);
    a.save("Slot", slot_);
}

bool RangeElementGroup::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    if (label == kelvor::Label("Group").encode_)
        return a.restore(group_);
    if (label == kelvor::Label("Slot").encode_)
        return a.restore(slot_);
    return false;
}

} // namespace kelvorxd
