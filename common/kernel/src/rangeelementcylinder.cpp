/*
 * Selects points or whole things lying between two radii around the axis from one end point to the
 * other. The parser fills a new element directly, whereas later changes go through setters that
 * signal only real differences. The containment test relies on the inner radius not exceeding the
 * outer, an order that both parse and the radius setter establish by sorting their two values.
 * Save and restore pair the same four labels with the fields.
 */
#include "kernel/src/rangeelementcylinder.h"

#include "shared/src/archive.h"

#include <algorithm>
#include <cfloat>
#include <memory>

namespace kelvorxd {

RangeElementCylinder::RangeElementCylinder(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(beginChanged, endChanged, radius1Changed, radius2Changed);
}

const void* RangeElementCylinder::convertToType(TType type) const
{
    // The result is untyped, so the cast has to happen here: the interface part of the object may
    // lie at a different address than the object itself.
    if (type == RangeElementCylinder::type_)
        return this;
    if (type == IRangeElementCylinder::type_)
        return static_cast<const IRangeElementCylinder*>(this);
    return RangeElement::convertToType(type);
}

RangeElement* RangeElementCylinder::clone() const
{
    // Only the program is carried over; the geometry of this element is not, and copy is what
    // transfers it.
    return new RangeElementCylinder(getIProgram());
}

void RangeElementCylinder::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementCylinder*>(other);
    // An element of another kind has already given its base settings above; the cylinder's own
    // values then stay as they were.
    if (!o)
        return;
    setBegin(o->begin_);
    setEnd(o->end_);
    setRadius(o->radius1_, o->radius2_);
}

bool RangeElementCylinder::isInPoint(const DVect& p) const
{
    const DVect a = end_ - begin_;
    const double aa = dot(a, a);
    // No axis: no direction to measure along, so nothing is inside.
    if (!(aa > 0.0))
        return false;
    // t is the position along the axis as a fraction of its length. For an axis from (0,0) to
    // (10,0) and the point (5,3), aa is 100 and t is 50 / 100 = 0.5.
    const double t = dot(a, p - begin_) / aa;
    // Both end faces count as inside, since t of exactly 0 or 1 passes.
    if (t < 0.0 || t > 1.0)
        return false;
    // d is the offset square to the axis. In the example it is (0,3), so d2 is 9, and radii 2 and
    // 4 accept it because 4 <= 9 <= 16.
    const DVect d = p - (begin_ + t * a);
    const double d2 = dot(d, d);
    return d2 >= radius1_ * radius1_ && d2 <= radius2_ * radius2_;
}

bool RangeElementCylinder::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    // In extent mode the corners are tested and pos is ignored; with no thing given, the point
    // decides.
    if (isExtent() && thing)
        return allCorners(thing->getExtent(), [this](const DVect& p) { return isInPoint(p); });
    return isInPoint(pos);
}

RangeElement* RangeElementCylinder::parse(const kelvor::IParse& parse,
                                          kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("cylinder", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementCylinder>(getIProgram());
    uint32_t index = 0;
    // The parts may come in any order, a repeated one replaces the earlier value, and a part left
    // out keeps its default. The first other word ends the loop.
    while (parse.isToken(mark) &&
           parse.isKeyword("end-1,end-2,radius", &index, mark) == kelvor::IParse::rcOK) {
        if (index == 1) {
            e->begin_ = readVector(parse, mark);
        } else if (index == 2) {
            e->end_ = readVector(parse, mark);
        } else {
            const double r = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
            double s = 0.0;
            // The second radius is optional and counts as 0: "radius 5" gives inner 0 and outer 5,
            // a solid cylinder, while "radius 5 2" gives 2 and 5.
            if (parse.isDouble(&s, mark, -DBL_MAX, DBL_MAX) != kelvor::IParse::rcOK)
                s = 0.0;
            e->radius1_ = std::min(r, s);
            e->radius2_ = std::max(r, s);
        }
    }
    return e.release();
}

void RangeElementCylinder::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "from " << printVector(begin_) << "\n";
    out << "             to " << printVector(end_) << "\n";
    out << "             of radius " << printReal(radius1_) << "\n";
    out << "             to " << printReal(radius2_);
}

QStringList RangeElementCylinder::getCommandSwitches() const
{
    QStringList list;
    // Written with the same keywords that parse reads, so the two must be changed together.
    list << QStringLiteral("cylinder end-1 %1 end-2 %2 radius %3 %4 ")
                .arg(switchVector(begin_), switchVector(end_), switchReal(radius1_),
                     switchReal(radius2_));
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementCylinder::setBegin(const DVect& begin)
{
    // An equal value returns early, so listeners hear nothing when nothing changed.
    if (begin == begin_)
        return;
    begin_ = begin;
    beginChanged(getBegin());
}

void RangeElementCylinder::setEnd(const DVect& end)
{
    if (end == end_)
        return;
    end_ = end;
    endChanged(getEnd());
}

void RangeElementCylinder::setRadius(double r1, double r2)
{
    // The smaller value is the inner radius, the larger the outer one, in either order.
    const double inner = std::min(r1, r2);
    const double outer = std::max(r1, r2);
    // Each radius is compared after sorting: with 2 and 5 stored, a call with (5, 2) sends no
    // signal, and one with (5, 1) signals only the inner radius.
    if (inner != radius1_) {
        radius1_ = inner;
        radius1Changed(getRadius1());
    }
    if (outer != radius2_) {
        radius2_ = outer;
        radius2Changed(getRadius2());
    }
}

void RangeElementCylinder::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Begin", begin_);
    a.save("End", end_);
    a.save("Radius1", radius1_);
    a.save("Radius2", radius2_);
}

bool RangeElementCylinder::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    // These names must match those in save. Values go straight into the fields, without change
    // signals, and an unknown label returns false.
    switch (label) {
    case Label("Begin").encode_:
        return a.restore(begin_);
    case Label("End").encode_:
        return a.restore(end_);
    case Label("Radius1").encode_:
        return a.restore(radius1_);
    case Label("Radius2").encode_:
        return a.restore(radius2_);
    default:
        return false;
    }
}

} // namespace kelvorxd
