/*
 * Tests whether a point, or the corners of an object's box, lie within a distance of a centre,
 * with annulus_ deciding whether the inner radius counts as well. Distances are compared as
 * squares, so no root is taken. The radius setters adjust each other to keep the inner radius from
 * exceeding the outer, while parse and restore write the fields directly and emit no signals.
 */
#include "kernel/src/rangeelementsphere.h"

#include "shared/src/archive.h"

#include <cfloat>
#include <memory>

namespace kelvorxd {

RangeElementSphere::RangeElementSphere(kelvor::IProgram* program, bool annulus)
    : RangeElement(program), annulus_(annulus)
{
    forwardToChanged(centerChanged, radius1Changed, radius2Changed);
}

QString RangeElementSphere::getName() const
{
    if (annulus_)
        return QStringLiteral("Annulus");
#if KELVOR_DIM == 3
    return QStringLiteral("Sphere");
#else
    return QStringLiteral("Circle");
#endif
}

const void* RangeElementSphere::convertToType(TType type) const
{
    if (type == RangeElementSphere::type_)
        return this;
    if (type == IRangeElementSphere::type_)
        return static_cast<const IRangeElementSphere*>(this);
    return RangeElement::convertToType(type);
}

// The flag has to go through the constructor, so the clone is the same shape from the start;
// centre and radii stay at their defaults until copy.
RangeElement* RangeElementSphere::clone() const
{
    return new RangeElementSphere(getIProgram(), annulus_);
}

void RangeElementSphere::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementSphere*>(other);
    if (!o)
        return;
    // The shape is assigned directly and emits no signal here, unlike the centre and radii, whose
    // setters signal when a value differs.
    annulus_ = o->annulus_;
    setCenter(o->center_);
    setRadius1(o->radius1_);
    setRadius2(o->radius2_);
}

bool RangeElementSphere::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    // Squared once here and reused for every corner. For an annulus from 2 to 5 the limits are 4
    // and 25: a point at distance 3 gives 9 and passes, one at distance 1 gives 1 and fails.
    const double inner = radius1_ * radius1_;
    const double outer = radius2_ * radius2_;
    if (isExtent() && thing)
        return allCorners(thing->getExtent(),
                          [&](const DVect& p) { return isIn(p, inner, outer); });
    return isIn(pos, inner, outer);
}

QString RangeElementSphere::getKeywordTable() const
{
#if KELVOR_DIM == 3
    return QStringLiteral("sphere,annulus");
#else
    return QStringLiteral("circle,annulus");
#endif
}

RangeElement* RangeElementSphere::parse(const kelvor::IParse& parse,
                                        kelvor::IParse::IMark* mark) const
{
    uint32_t index = 0;
    if (parse.isKeyword(getKeywordTable(), &index, mark) != kelvor::IParse::rcOK)
        return nullptr;
    // Keyword indices count from 1, so 2 is the second word of the table, "annulus".
    auto e = std::make_unique<RangeElementSphere>(getIProgram(), index == 2);
    // The parts may come in any order, and a repeated one overrides the earlier value. The loop
    // ends at the first word that is neither, and a radius left out stays 0.
    while (parse.isToken(mark) &&
           parse.isKeyword("center,radius", &index, mark) == kelvor::IParse::rcOK) {
        if (index == 1) {
            e->center_ = readVector(parse, mark);
        } else if (e->annulus_) {
            // An annulus takes two numbers, inner then outer. The other shape takes one, stored as
            // the outer radius.
            e->radius1_ = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
            e->radius2_ = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
        } else {
            e->radius2_ = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
        }
    }
    return e.release();
}

void RangeElementSphere::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "at " << printVector(center_) << "\n";
    if (annulus_)
        out << "            from " << printReal(radius1_) << " to " << printReal(radius2_);
    else
        out << "           of radius " << printReal(radius2_);
}

QStringList RangeElementSphere::getCommandSwitches() const
{
    QStringList list;
    // The words and their order follow what parse reads, so the text can be given back as a
    // command. The inner radius is written for an annulus only.
    if (annulus_)
        list << QStringLiteral("annulus center %1 radius %2 %3 ")
                    .arg(switchVector(center_), switchReal(radius1_), switchReal(radius2_));
    else
        list << QStringLiteral("%1 center %2 radius %3 ")
#if KELVOR_DIM == 3
                    .arg(QStringLiteral("sphere"), switchVector(center_), switchReal(radius2_));
#else
                    .arg(QStringLiteral("circle"), switchVector(center_), switchReal(radius2_));
#endif
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementSphere::setCenter(const DVect& center)
{
    if (center == center_)
        return;
    center_ = center;
    centerChanged(getCenter());
}

void RangeElementSphere::setRadius1(double radius)
{
    if (radius == radius1_)
        return;
    radius1_ = radius;
    // The new value is stored before the other setter runs, which ends the mutual calls. With
    // radii 1 and 3, setting the inner to 5 raises the outer to 5; the nested check finds 5 and 5
    // and stops. The outer radius's signal is then emitted first.
    if (getRadius1() > getRadius2())
        setRadius2(getRadius1());
    radius1Changed(getRadius1());
}

void RangeElementSphere::setRadius2(double radius)
{
    if (radius == radius2_)
        return;
    radius2_ = radius;
    // The mirror case: with radii 4 and 6, an outer radius of 2 pulls the inner down to 2.
    if (getRadius1() > getRadius2())
        setRadius1(getRadius2());
    radius2Changed(getRadius2());
}

void RangeElementSphere::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Annulus", annulus_);
    a.save("Center", center_);
    a.save("Radius1", radius1_);
    a.save("Radius2", radius2_);
}

bool RangeElementSphere::restore(kelvor::Archive2& a, uint64_t label)
{
    // The base is offered each label first; false at the end reports a label that neither level
    // knows.
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Annulus").encode_:
        return a.restore(annulus_);
    case Label("Center").encode_:
        return a.restore(center_);
    case Label("Radius1").encode_:
        return a.restore(radius1_);
    case Label("Radius2").encode_:
        return a.restore(radius2_);
    default:
        return false;
    }
}

} // namespace kelvorxd
