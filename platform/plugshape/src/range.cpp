/*
 * Decides whether an object or a point belongs to a set described by an ordered list of elements
 * and a few flags. A query checks the hidden and selection flags first, then asks the elements in
 * turn and joins their answers with "and", or with "or" when the union flag is on. The list owns
 * its elements: they arrive by pointer or as clones made during a copy or a restore, and they
 * leave through destroy().
 */
#include "plugshape/include/range.h"

#include "plugshape/include/rangeelementregistry.h"

#include "shared/src/archive.h"

namespace kelvorxd {

Range::~Range()
{
    clearElements();
}

const void* Range::convertToType(const TType& type) const
{
    if (type == Range::type_)
        return this;
    return ThingID::convertToType(type);
}

const IRangeElement* Range::getElement(uint32_t index) const
{
    return index < elements_.size() ? elements_[index] : nullptr;
}

RangeElement* Range::getElement(uint32_t index)
{
    return index < elements_.size() ? elements_[index] : nullptr;
}

bool Range::isIn(const kelvor::IThing* thing) const
{
    // A null object is in no range, not even an empty one. The overload below does accept null: it
    // skips the flags and passes the null on to the elements with the position.
    if (!thing)
        return false;
    return isIn(thing->getLocation(), thing);
}

bool Range::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    if (thing) {
        if (!useHidden_ && thing->getHidden())
            return false;
        if (deselected_ && thing->getSelected())
            return false;
        if (selected_ && !thing->getSelected())
            return false;
    }
    // Without elements the flags alone decide, in union mode too. This return also keeps
    // elements_.end() - 1 below valid.
    if (elements_.empty())
        return true;
    // The last element's answer is returned as it is, not branched on: for the common range
    // of one element the caller then gets a value, not a mispredicted jump, whichever way the
    // objects fall.
    const auto last = elements_.end() - 1;
    for (auto it = elements_.begin();; ++it) {
        const RangeElement* e = *it;
        // The comparison inverts the answer of a negated element: true from an element marked
        // "not" gives true != true, which is false.
        const bool pass = e->isIn(pos, thing) != e->isNot();
        if (it == last)
            return pass;
        // With union on, one true settles the result; with it off, one false does. For the answers
        // true, false, true the loop stops at the second element and returns false without union,
        // and stops at the first and returns true with it.
        if (pass == union_)
            return union_;
    }
}

bool Range::isThreadSafe() const
{
    for (const RangeElement* e : elements_) {
        if (!e->isThreadSafe())
            return false;
    }
    return true;
}

bool Range::getIsTavi() const
{
    for (const RangeElement* e : elements_) {
        if (e->getIsTavi())
            return true;
    }
    return false;
}

QStringList Range::getCommandSwitches() const
{
    QStringList list;
    for (const RangeElement* e : elements_)
        list << e->getCommandSwitches();
    if (union_)
        list << QStringLiteral("union");
    if (useHidden_)
        list << QStringLiteral("usehidden");
    if (selected_)
        list << QStringLiteral("selected");
    return list;
}

// Takes over the element, which is destroyed later by removeElement or clearElements, so the
// caller must not keep ownership. Null is ignored, so the other loops can use the pointers
// unchecked.
void Range::addElement(RangeElement* element)
{
    if (element)
        elements_.push_back(element);
}

void Range::removeElement(uint32_t index)
{
    if (index >= elements_.size())
        return;
    // The pointer leaves the list before the element is destroyed, so the list does not hold a
    // dangling pointer while destroy() runs.
    RangeElement* e = elements_[index];
    elements_.erase(elements_.begin() + index);
    e->destroy();
}

void Range::clearElements()
{
    for (RangeElement* e : elements_)
        e->destroy();
    elements_.clear();
}

void Range::setUnion(bool on)
{
    if (union_ == on)
        return;
    union_ = on;
    unionChanged(on);
}

// Replaces the elements and flags but leaves name_ as it is, which RangeList::add relies on when
// it fills a range that already has its name.
void Range::copy(const Range& other)
{
    if (&other == this)
        return;
    std::vector<RangeElement*> copies;
    copies.reserve(other.elements_.size());
    for (const RangeElement* e : other.elements_) {
        RangeElement* c = e->clone();
        if (!c)
            continue;
        c->copy(e);
        copies.push_back(c);
    }
    // The old elements go only after the full set of clones exists, so an exception while cloning
    // leaves this range unchanged.
    clearElements();
    elements_ = std::move(copies);
    setUnion(other.union_);
    useHidden_ = other.useHidden_;
    deselected_ = other.deselected_;
    selected_ = other.selected_;
}

bool Range::recursionCheck(const QString& name) const
{
    for (const RangeElement* e : elements_) {
        if (e->recursionCheck(name))
            return true;
    }
    return false;
}

void Range::print(kelvor::TextStream& out, int indent) const
{
    const std::string pad(size_t(indent > 0 ? indent : 0), ' ');
    for (const RangeElement* e : elements_) {
        out << pad;
        e->print(out);
        out << "\n";
    }
}

void Range::save(kelvor::Archive2& a) const
{
    ThingID::save(a);
    a.save("Name", name_);
    a.save("Union", union_);
    a.save("UseHidden", useHidden_);
    a.save("Deselected", deselected_);
    a.save("Selected", selected_);
    for (const RangeElement* e : elements_) {
        // The type must precede its element, because restore uses it to choose the prototype that
        // the element is cloned from.
        a.save("Type", uint32_t(e->getType()));
        a.saveObj("Element", *e);
    }
}

bool Range::restore(kelvor::Archive2& a, uint64_t label)
{
    if (ThingID::restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    // Emptying the list at the start keeps a restore into a filled range from appending to the old
    // elements.
    case kelvor::Archive2::start_:
        clearElements();
        pendingType_ = 0;
        return false;
    case Label("Name").encode_:
        return a.restore(name_);
    case Label("Union").encode_:
        return a.restore(union_);
    case Label("UseHidden").encode_:
        return a.restore(useHidden_);
    case Label("Deselected").encode_:
        return a.restore(deselected_);
    case Label("Selected").encode_:
        return a.restore(selected_);
    case Label("Type").encode_: {
        uint32_t type = 0;
        a.restore(type);
        pendingType_ = type;
        return true;
    }
    case Label("Element").encode_: {
        const RangeElementRegistry* registry = RangeElementRegistry::global_;
        const RangeElement* prototype = registry ? registry->findWithType(pendingType_) : nullptr;
        // The type serves one element and is then reset, so it cannot carry over to a later one.
        pendingType_ = 0;
        RangeElement* e = prototype ? prototype->clone() : nullptr;
        if (!e)
            return false; // an element of a kind this engine does not have: skipped
        // The new element is not in elements_ yet, so nothing else would free it if reading its
        // contents throws.
        try {
            a.restoreObj(*e);
        } catch (...) {
            e->destroy();
            throw;
        }
        elements_.push_back(e);
        return true;
    }
    default:
        return false;
    }
}

void Range::remap(kelvor::Archive2& a)
{
    ThingID::remap(a);
    for (RangeElement* e : elements_)
        a.remapObj(*e);
}

} // namespace kelvorxd
