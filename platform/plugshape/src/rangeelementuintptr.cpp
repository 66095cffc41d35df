/*
 * Selects by an inclusive span of unsigned integers, kept with the smaller end first. The base
 * class handles storage, parsing, text and archiving, and the two derived kinds add a keyword and
 * the number to take from an object. A prototype's parse() recognises its keyword, creates an
 * element and lets parseRest read the numbers. Parsing and restoring set the ends without a
 * signal; setRange raises one.
 */
#include "plugshape/include/rangeelementuintptr.h"

#include "shared/src/archive.h"

#include <algorithm>
#include <memory>

namespace kelvorxd {

RangeElementUIntPtr::RangeElementUIntPtr(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(rangeChanged);
}

const void* RangeElementUIntPtr::convertToType(TType type) const
{
    if (type == RangeElementUIntPtr::type_)
        return this;
    if (type == IRangeElementUIntPtr::type_)
        return static_cast<const IRangeElementUIntPtr*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementUIntPtr::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementUIntPtr*>(other))
        setRange(o->first_, o->second_);
}

void RangeElementUIntPtr::setRange(uint64_t a, uint64_t b)
{
    const uint64_t lo = std::min(a, b);
    const uint64_t hi = std::max(a, b);
    // The comparison follows the ordering, so setting 9 and 3 after 3 and 9 counts as no change
    // and raises no signal.
    if (lo == first_ && hi == second_)
        return;
    first_ = lo;
    second_ = hi;
    rangeChanged(first_, second_);
}

void RangeElementUIntPtr::parseRest(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    const uint64_t a = parse.toULong(mark, getMin(), getMax());
    // The second number is optional: "5" gives 5 to 5, and "9 3" gives 3 to 9.
    uint64_t b = a;
    // Setting b back to a means the result does not depend on what a failed read leaves in it.
    if (parse.isULong(&b, mark, getMin(), getMax()) != kelvor::IParse::rcOK)
        b = a;
    first_ = std::min(a, b);
    second_ = std::max(a, b);
}

void RangeElementUIntPtr::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "from " << first_ << " to " << second_;
}

QStringList RangeElementUIntPtr::getCommandSwitches() const
{
    QStringList list;
    // Equal ends are written as one number, which parseRest expands to the same span.
    if (first_ == second_)
        list << QStringLiteral("%1 %2").arg(getKeyword()).arg(first_);
    else
        list << QStringLiteral("%1 %2 %3").arg(getKeyword()).arg(first_).arg(second_);
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementUIntPtr::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("First", first_);
    a.save("Second", second_);
}

bool RangeElementUIntPtr::restore(kelvor::Archive2& a, uint64_t label)
{
    // The base class gets the label first, so a derived label must differ from the ones it uses.
    if (RangeElement::restore(a, label))
        return true;
    if (label == kelvor::Label("First").encode_)
        return a.restore(first_);
    if (label == kelvor::Label("Second").encode_)
        return a.restore(second_);
    return false;
}

const void* RangeElementID::convertToType(TType type) const
{
    if (type == RangeElementID::type_)
        return this;
    return RangeElementUIntPtr::convertToType(type);
}

bool RangeElementID::isIn(const DVect&, const kelvor::IThing* thing) const
{
    // The "id" keyword compares the collection ID, whereas "component-id" further down compares
    // getID(). A bare point has neither, so a null object is outside.
    return thing && isInUPtr(thing->getCollectionID());
}

RangeElement* RangeElementID::parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("id", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    // The new element shares this prototype's program. The smart pointer frees it if parseRest
    // throws, and release() passes it to the caller on success.
    auto e = std::make_unique<RangeElementID>(getIProgram());
    e->parseRest(parse, mark);
    return e.release();
}

const void* RangeElementCID::convertToType(TType type) const
{
    if (type == RangeElementCID::type_)
        return this;
    return RangeElementUIntPtr::convertToType(type);
}

bool RangeElementCID::isIn(const DVect&, const kelvor::IThing* thing) const
{
    // The same span test as for "id", applied to the object's own getID().
    return thing && isInUPtr(thing->getID());
}

RangeElement* RangeElementCID::parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("component-id", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementCID>(getIProgram());
    e->parseRest(parse, mark);
    return e.release();
}

} // namespace kelvorxd
