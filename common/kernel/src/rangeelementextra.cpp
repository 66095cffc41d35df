/*
 * Lets a range element test the number an object holds in one of its script slots. The shared
 * template keeps the slot and adds it to parsing, copying, the switches and the record, while the
 * derived class judges the value. A test runs from isIn on the object through extraOf, which finds
 * the value or null, to the derived isIn on the parameter. The template bodies live here, so the
 * two instantiations at the end are what other sources link against.
 */
#include "kernel/src/rangeelementextra.h"

#include "shared/src/archive.h"
#include "tavi/interface/iparameter.h"

#include <cfloat>

namespace kelvorxd {

namespace {

// The base's switches with the slot as the entry after the keyword: the first entry
// "<keyword> <values>" becomes "<keyword>", "<slot>", "<values>".
QStringList withSlot(QStringList list, const QString& keyword, int slot)
{
    if (list.isEmpty())
        return list;
    QString first = list.takeFirst();
    QStringList out{keyword, QString::number(slot)};
    // Drops the keyword and its blank, since the keyword already stands as its own entry: "extra 1
    // 2" in slot 3 becomes "extra", "3", "1 2".
    if (first.startsWith(keyword + QLatin1Char(' ')))
        out << first.mid(keyword.size() + 1);
    out << list;
    return out;
}

// The extra value of the object in that 0-based slot, or null.
const tavi::IParameter* extraOf(const kelvor::IThing* thing, int index)
{
    // The sign is checked first, as a negative index would turn into a large unsigned slot.
    if (!thing || index < 0 || uint32_t(index) >= thing->getExtraSize())
        return nullptr;
    return thing->getExtra(uint32_t(index));
}

} // namespace

// ---- RangeElementExtraBase ----

template <typename Derived, typename Base>
RangeElementExtraBase<Derived, Base>::RangeElementExtraBase(kelvor::IProgram* program)
    : RangeElementValue<Derived, Base>(program)
{
    this->forwardToChanged(indexChanged);
}

template <typename Derived, typename Base>
const void* RangeElementExtraBase<Derived, Base>::convertToType(TType type) const
{
    if (type == IRangeElementExtra::type_)
        return static_cast<const IRangeElementExtra*>(this);
    return RangeElementValue<Derived, Base>::convertToType(type);
}

template <typename Derived, typename Base>
void RangeElementExtraBase<Derived, Base>::copy(const IRangeElement* other)
{
    Base::copy(other);
    // Matches only the same instantiation, so a list element does not take the slot of an interval
    // element. The slot is set directly, without indexChanged.
    if (const auto* o = dynamic_cast<const RangeElementExtraBase*>(other))
        index_ = o->index_;
}

template <typename Derived, typename Base> void RangeElementExtraBase<Derived, Base>::setIndex(int i)
{
    // Callers count slots from 1, and anything lower means slot 1: setIndex(0) leads to index_ 0,
    // setIndex(3) to index_ 2 and a signal with 3.
    if (i < 2)
        i = 1;
    if (i - 1 == index_)
        return;
    index_ = i - 1;
    indexChanged(i);
}

template <typename Derived, typename Base>
void RangeElementExtraBase<Derived, Base>::print(kelvor::TextStream& out) const
{
    Base::print(out);
    out << " at index " << index_ + 1;
}

template <typename Derived, typename Base>
bool RangeElementExtraBase<Derived, Base>::isIn(const DVect&, const kelvor::IThing* thing) const
{
    return isIn(thing);
}

template <typename Derived, typename Base>
bool RangeElementExtraBase<Derived, Base>::isIn(const kelvor::IThing* thing) const
{
    return static_cast<const Derived*>(this)->isIn(extraOf(thing, index_));
}

template <typename Derived, typename Base>
void RangeElementExtraBase<Derived, Base>::parseRest(const kelvor::IParse& parse,
                                                     kelvor::IParse::IMark* mark)
{
    index_ = parse.toInt(mark, 1, 2147483647) - 1;
    static_cast<Derived*>(this)->parseValues(parse, mark);
}

template <typename Derived, typename Base>
QStringList RangeElementExtraBase<Derived, Base>::getCommandSwitches() const
{
    return withSlot(Base::getCommandSwitches(), this->getKeyword(), index_ + 1);
}

template <typename Derived, typename Base>
void RangeElementExtraBase<Derived, Base>::save(kelvor::Archive2& a) const
{
    Base::save(a);
    a.save("Index", index_);
}

template <typename Derived, typename Base>
bool RangeElementExtraBase<Derived, Base>::restore(kelvor::Archive2& a, uint64_t label)
{
    if (Base::restore(a, label))
        return true;
    if (label == kelvor::Label("Index").encode_)
        return a.restore(index_);
    return false;
}

// ---- the two elements ----

bool RangeElementExtra::isIn(const tavi::IParameter* value) const
{
    if (!value || !value->getIsNumber())
        return false;
    return RangeElementReal::isIn(value->getDouble(-DBL_MAX, DBL_MAX));
}

void RangeElementExtra::parseValues(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    // Three forms follow the slot: "5 tolerance 0.5" calls setTolerance(5, 0.5), "5 8" calls
    // setRange(5, 8), and a lone 5 gets the tolerance 5 * relativeTolerance. A lone 0 takes
    // relativeTolerance itself, because the product would be a zero tolerance.
    const double a = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
    double b = 0.0;
    if (parse.isKeyword("tolerance", nullptr, mark) == kelvor::IParse::rcOK)
        setTolerance(a, parse.toDouble(mark, -DBL_MAX, DBL_MAX));
    else if (parse.isDouble(&b, mark, -DBL_MAX, DBL_MAX) == kelvor::IParse::rcOK)
        setRange(a, b);
    else
        setTolerance(a, a == 0.0 ? relativeTolerance : a * relativeTolerance);
}

bool RangeElementExtraList::isIn(const tavi::IParameter* value) const
{
    if (!value || !value->getIsNumber())
        return false;
    const int64_t v = value->getInt(INT64_MIN, INT64_MAX);
    // The sign test comes before the cast, which would turn -1 into the largest unsigned number.
    return v >= 0 && isInUPtr(uint64_t(v));
}

template class RangeElementExtraBase<RangeElementExtra, RangeElementReal>;
template class RangeElementExtraBase<RangeElementExtraList, RangeElementUIntPtrList>;

} // namespace kelvorxd
