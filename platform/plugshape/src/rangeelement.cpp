/*
 * Holds the qualifiers shared by the range elements (negation, extent, by and by-all) and the text
 * helpers for numbers and vectors. A setter that sees a real change stores it, raises its own
 * signal and then calls the general changed(). Copying goes through those setters, whereas
 * restoring writes the fields directly and raises no signal. The negation is merely stored here;
 * Range applies it when it combines the answers.
 */
#include "plugshape/include/rangeelement.h"

#include "module/src/globals.h"
#include "module/src/typeregistry.h"
#include "shared/src/archive.h"

#include <fmt/format.h>

namespace kelvorxd {

void RangeElement::copy(const IRangeElement* other)
{
    // The cast is unchecked, so the argument must be null or really a RangeElement. Derived
    // classes call this first and then test for their own type with dynamic_cast.
    const auto* o = static_cast<const RangeElement*>(other);
    if (!o)
        return;
    setNot(o->not_);
    setBy(o->by_);
    setByAll(o->byAll_);
    setExtent(o->extent_);
}

void RangeElement::setNot(bool on)
{
    if (not_ == on)
        return;
    not_ = on;
    notChanged(on);
    changed();
}

void RangeElement::setBy(const QString& by)
{
    if (by_ == by)
        return;
    by_ = by;
    // The id is looked up again from the new text. It stays 0 when there is no type registry or
    // the keyword is unknown, while by_ keeps the text as given.
    byType_ = 0;
    if (const TypeRegistry* types = TypeRegistry::global_) {
        if (const TypeRegistry::Type* t = types->findKeyword(by))
            byType_ = t->id;
    }
    byChanged(by_);
    changed();
}

void RangeElement::setExtent(bool on)
{
    if (extent_ == on)
        return;
    extent_ = on;
    extentChanged(on);
    changed();
}

void RangeElement::setByAll(bool on)
{
    if (byAll_ == on)
        return;
    byAll_ = on;
    byAllChanged(on);
    changed();
}

const void* RangeElement::convertToType(TType type) const
{
    // The result travels as a void pointer, so the cast to the interface has to happen here, where
    // the compiler can still adjust the address.
    if (type == IRangeElement::type_)
        return static_cast<const IRangeElement*>(this);
    if (type == RangeElement::type_)
        return this;
    return nullptr;
}

void RangeElement::print(kelvor::TextStream& out) const
{
    // Each part ends in a space, so a derived class can append its own text directly.
    out << getName() << " ";
    if (not_)
        out << "not ";
    if (extent_)
        out << "extent ";
    if (!by_.isEmpty())
        out << "by " << by_ << " ";
}

QStringList RangeElement::getCommandSwitches() const
{
    QStringList list;
    if (not_)
        list << QStringLiteral("not");
    if (extent_)
        list << QStringLiteral("extent");
    if (!by_.isEmpty())
        list << QStringLiteral("by %1").arg(by_);
    if (byAll_)
        list << QStringLiteral("by-all");
    return list;
}

void RangeElement::save(kelvor::Archive2& a) const
{
    a.save("Not", not_);
    a.save("By", by_);
    a.save("ByAll", byAll_);
    a.save("Extent", extent_);
}

bool RangeElement::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Not").encode_:
        return a.restore(not_);
    case Label("By").encode_: {
        a.restore(by_);
        // The archive holds the keyword but not the id, so the id is derived again from the
        // registry of the running program.
        byType_ = 0;
        if (const TypeRegistry* types = TypeRegistry::global_) {
            if (const TypeRegistry::Type* t = types->findKeyword(by_))
                byType_ = t->id;
        }
        return true;
    }
    case Label("ByAll").encode_:
        return a.restore(byAll_);
    case Label("Extent").encode_:
        return a.restore(extent_);
    default:
        // False tells the derived restore that the label is not one of these, and it then tries
        // its own.
        return false;
    }
}

int RangeElement::precision()
{
    const Globals* g = Globals::global_;
    return g ? int(g->getPrecision()) : 6;
}

std::string RangeElement::printVector(const DVect& v)
{
    const int p = precision();
#if KELVOR_DIM == 3
    return kelvor::fw(v, 3 * p + 25, 'e', p);
#else
    return kelvor::fw(v, 2 * p + 17, 'e', p);
#endif
}

std::string RangeElement::printReal(double v)
{
    const int p = precision();
    // At precision 6 the width is 13, the length of -1.234567e+00, so ordinary values line up in
    // columns.
    return kelvor::fw(v, p + 7, 'e', p);
}

QString RangeElement::switchVector(const DVect& v)
{
    // Each component in the shortest text that reads back to the same value, so that the
    // switches recreate the element exactly.
#if KELVOR_DIM == 3
    return QStringLiteral("(%1,%2,%3)").arg(switchReal(v.x()), switchReal(v.y()), switchReal(v.z()));
#else
    return QStringLiteral("(%1,%2)").arg(switchReal(v.x()), switchReal(v.y()));
#endif
}

QString RangeElement::switchReal(double v)
{
    // Negative zero compares equal to 0.0 and is replaced by it, so no "-0" gets into the command
    // text.
    return QString::fromStdString(fmt::format("{}", v == 0.0 ? 0.0 : v));
}

DVect RangeElement::readVector(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
#if KELVOR_DIM == 3
    return parse.toDVect3(mark);
#else
    return parse.toDVect2(mark);
#endif
}

bool RangeElement::isVector(const kelvor::IParse& parse, kelvor::IParse::IMark* mark, DVect* v)
{
#if KELVOR_DIM == 3
    return parse.isDVect3(v, mark) == kelvor::IParse::rcOK;
#else
    return parse.isDVect2(v, mark) == kelvor::IParse::rcOK;
#endif
}

} // namespace kelvorxd
