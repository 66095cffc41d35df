/*
 * Selects by a list of distinct integers that can be switched on and off one by one. The entries
 * keep their given order, a parallel list holds their states, and a third, sorted list holds the
 * values now switched on. Lookups use that sorted list alone, so code that changes entries or
 * states has to call rebuild() before it announces the change or returns.
 */
#include "plugshape/include/rangeelementuintptrlist.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <algorithm>

namespace kelvorxd {

RangeElementUIntPtrList::RangeElementUIntPtrList(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(entryAdded, entryStateChanged);
}

const void* RangeElementUIntPtrList::convertToType(TType type) const
{
    if (type == RangeElementUIntPtrList::type_)
        return this;
    if (type == IRangeElementUIntPtrList::type_)
        return static_cast<const IRangeElementUIntPtrList*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementUIntPtrList::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementUIntPtrList*>(other);
    if (!o || (o->entries_ == entries_ && o->states_ == states_))
        return;
    entries_ = o->entries_;
    states_ = o->states_;
    rebuild();
    // The whole list was replaced, and the two specific signals describe a single entry, so the
    // general notice is raised directly.
    changed();
}

bool RangeElementUIntPtrList::getEntryState(uint32_t index) const
{
    return index < states_.size() && states_[index] != 0;
}

// A value already listed is refused even when it is switched off, and its state is left alone;
// setEntryState turns it back on. New entries start switched on.
bool RangeElementUIntPtrList::addEntry(uint64_t value)
{
    if (std::find(entries_.begin(), entries_.end(), value) != entries_.end())
        return false;
    entries_.push_back(value);
    states_.push_back(1);
    rebuild();
    entryAdded(value);
    return true;
}

void RangeElementUIntPtrList::setEntryState(uint32_t index, bool on)
{
    // An index past the end, or a state that is already set, changes nothing and raises no signal.
    if (index >= states_.size() || (states_[index] != 0) == on)
        return;
    states_[index] = on ? 1 : 0;
    rebuild();
    entryStateChanged(index, on);
}

bool RangeElementUIntPtrList::isInUPtr(uint64_t v) const
{
    // The binary search is correct only while active_ is sorted, which rebuild() ensures.
    return std::binary_search(active_.begin(), active_.end(), v);
}

void RangeElementUIntPtrList::parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    // One number is required and more are read until something else follows. Repeats are dropped:
    // "7 3 7" gives the entries 7, 3 and the active values 3, 7.
    std::vector<uint64_t> values{parse.toULong(mark, getMin(), getMax())};
    uint64_t v = 0;
    while (parse.isULong(&v, mark, getMin(), getMax()) == kelvor::IParse::rcOK) {
        if (std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(v);
    }
    entries_ = std::move(values);
    states_.assign(entries_.size(), 1);
    rebuild();
}

void RangeElementUIntPtrList::rebuild()
{
    active_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        // The size check guards against a state list shorter than the entries; an entry without a
        // state counts as off.
        if (i < states_.size() && states_[i])
            active_.push_back(entries_[i]);
    }
    std::sort(active_.begin(), active_.end());
}

void RangeElementUIntPtrList::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "values";
    for (size_t i = 0; i < entries_.size(); ++i) {
        out << " " << entries_[i];
        // Printing shows switched-off entries with a mark, whereas the command switches below
        // leave them out.
        if (!getEntryState(uint32_t(i)))
            out << " (off)";
    }
}

QStringList RangeElementUIntPtrList::getCommandSwitches() const
{
    QString text = getKeyword();
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (getEntryState(uint32_t(i)))
            text += QStringLiteral(" %1").arg(entries_[i]);
    }
    QStringList list{text};
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementUIntPtrList::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Entries", entries_);
    a.save("States", states_);
}

bool RangeElementUIntPtrList::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Entries").encode_:
        a.restore(entries_);
        // Entries without a state are filled in as on. The entries must be restored before the
        // states, as save writes them, because the states are cut or padded to the number of
        // entries present.
        states_.resize(entries_.size(), 1);
        rebuild();
        return true;
    case Label("States").encode_:
        a.restore(states_);
        states_.resize(entries_.size(), 1);
        rebuild();
        return true;
    default:
        return false;
    }
}

} // namespace kelvorxd
