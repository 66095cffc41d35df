#include "kernel/src/rangeelementextra.h"

#include "shared/src/archive.h"
#include "tavi/interface/iparameter.h"

#include <cfloat>
#include <memory>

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
    if (first.startsWith(keyword + QLatin1Char(' ')))
        out << first.mid(keyword.size() + 1);
    out << list;
    return out;
}

// The extra value of the object in that 0-based slot, or null.
const tavi::IParameter* extraOf(const kelvor::IThing* thing, int index)
{
    if (!thing || index < 0 || uint32_t(index) >= thing->getExtraSize())
        return nullptr;
    return thing->getExtra(uint32_t(index));
}

int readSlot(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    return parse.toInt(mark, 1, 2147483647) - 1;
}

} // namespace

RangeElementExtra::RangeElementExtra(kelvor::IProgram* program) : RangeElementReal(program)
{
    forwardToChanged(indexChanged);
}

const void* RangeElementExtra::convertToType(TType type) const
{
    if (type == RangeElementExtra::type_)
        return this;
    if (type == IRangeElementExtra::type_)
        return static_cast<const IRangeElementExtra*>(this);
    return RangeElementReal::convertToType(type);
}

void RangeElementExtra::copy(const IRangeElement* other)
{
    RangeElementReal::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementExtra*>(other))
        index_ = o->index_;
}

void RangeElementExtra::setIndex(int i)
{
    if (i < 2)
        i = 1;
    if (i - 1 == index_)
        return;
    index_ = i - 1;
    indexChanged(i);
}

void RangeElementExtra::print(kelvor::TextStream& out) const
{
    RangeElementReal::print(out);
    out << " at index " << index_ + 1;
}

bool RangeElementExtra::isIn(const DVect&, const kelvor::IThing* thing) const
{
    return isIn(thing);
}

bool RangeElementExtra::isIn(const kelvor::IThing* thing) const
{
    return isIn(extraOf(thing, index_));
}

bool RangeElementExtra::isIn(const tavi::IParameter* value) const
{
    if (!value || !value->getIsNumber())
        return false;
    return RangeElementReal::isIn(value->getDouble(-DBL_MAX, DBL_MAX));
}

RangeElement* RangeElementExtra::parse(const kelvor::IParse& parse,
                                       kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("extra", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    std::unique_ptr<RangeElementExtra> e(static_cast<RangeElementExtra*>(clone()));
    e->index_ = readSlot(parse, mark);
    const double a = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
    double b = 0.0;
    if (parse.isKeyword("tolerance", nullptr, mark) == kelvor::IParse::rcOK)
        e->setTolerance(a, parse.toDouble(mark, -DBL_MAX, DBL_MAX));
    else if (parse.isDouble(&b, mark, -DBL_MAX, DBL_MAX) == kelvor::IParse::rcOK)
        e->setRange(a, b);
    else
        e->setTolerance(a, a == 0.0 ? relativeTolerance : a * relativeTolerance);
    return e.release();
}

QStringList RangeElementExtra::getCommandSwitches() const
{
    return withSlot(RangeElementReal::getCommandSwitches(), getKeyword(), index_ + 1);
}

void RangeElementExtra::save(kelvor::Archive2& a) const
{
    RangeElementReal::save(a);
    a.save("Index", index_);
}

bool RangeElementExtra::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElementReal::restore(a, label))
        return true;
    if (label == kelvor::Label("Index").encode_)
        return a.restore(index_);
    return false;
}

RangeElementExtraList::RangeElementExtraList(kelvor::IProgram* program)
    : RangeElementUIntPtrList(program)
{
    forwardToChanged(indexChanged);
}

const void* RangeElementExtraList::convertToType(TType type) const
{
    if (type == RangeElementExtraList::type_)
        return this;
    if (type == IRangeElementExtra::type_)
        return static_cast<const IRangeElementExtra*>(this);
    return RangeElementUIntPtrList::convertToType(type);
}

void RangeElementExtraList::copy(const IRangeElement* other)
{
    RangeElementUIntPtrList::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementExtraList*>(other))
        index_ = o->index_;
}

void RangeElementExtraList::setIndex(int i)
{
    if (i < 2)
        i = 1;
    if (i - 1 == index_)
        return;
    index_ = i - 1;
    indexChanged(i);
}

void RangeElementExtraList::print(kelvor::TextStream& out) const
{
    RangeElementUIntPtrList::print(out);
    out << " at index " << index_ + 1;
}

bool RangeElementExtraList::isIn(const DVect&, const kelvor::IThing* thing) const
{
    return isIn(thing);
}

bool RangeElementExtraList::isIn(const kelvor::IThing* thing) const
{
    return isIn(extraOf(thing, index_));
}

bool RangeElementExtraList::isIn(const tavi::IParameter* value) const
{
    if (!value || !value->getIsNumber())
        return false;
    const int64_t v = value->getInt(INT64_MIN, INT64_MAX);
    return v >= 0 && isInUPtr(uint64_t(v));
}

RangeElement* RangeElementExtraList::parse(const kelvor::IParse& parse,
                                           kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("extra-list", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    std::unique_ptr<RangeElementExtraList> e(static_cast<RangeElementExtraList*>(clone()));
    e->index_ = readSlot(parse, mark);
    e->parseRest(parse, mark);
    return e.release();
}

QStringList RangeElementExtraList::getCommandSwitches() const
{
    return withSlot(RangeElementUIntPtrList::getCommandSwitches(), getKeyword(), index_ + 1);
}

void RangeElementExtraList::save(kelvor::Archive2& a) const
{
    RangeElementUIntPtrList::save(a);
    a.save("Index", index_);
}

bool RangeElementExtraList::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElementUIntPtrList::restore(a, label))
        return true;
    if (label == kelvor::Label("Index").encode_)
        return a.restore(index_);
    return false;
}

} // namespace kelvorxd
