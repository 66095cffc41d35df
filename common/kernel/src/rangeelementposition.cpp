/*
 * Tests a position or an object's box against a box held in extent_, from which the bounds, the
 * centre and the tolerance are computed on demand. parse builds a new element from a command
 * phrase, while print, getCommandSwitches and save write the box out again. The setters replace
 * the box first and emit their signals afterwards, so a listener that reads the element back sees
 * the new values.
 */
#include "kernel/src/rangeelementposition.h"

#include "shared/src/archive.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace kelvorxd {

RangeElementPosition::RangeElementPosition(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(lowerBoundChanged, upperBoundChanged, toleranceChanged, centerChanged);
}

const void* RangeElementPosition::convertToType(TType type) const
{
    if (type == RangeElementPosition::type_)
        return this;
    // The interface is a second base, so its address can differ from this; the cast must come
    // before the pointer turns into void.
    if (type == IRangeElementPosition::type_)
        return static_cast<const IRangeElementPosition*>(this);
    return RangeElement::convertToType(type);
}

// The new element gets the program only and holds the empty box until copy is called on it.
RangeElement* RangeElementPosition::clone() const
{
    return new RangeElementPosition(getIProgram());
}

void RangeElementPosition::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementPosition*>(other);
    // An element of another kind has no box to give, so only the base's settings are taken from
    // it.
    if (!o)
        return;
    setLowerBound(o->getLowerBound());
    setUpperBound(o->getUpperBound());
}

bool RangeElementPosition::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    const DVect low = extent_.lowerBound();
    const DVect high = extent_.upperBound();
    if (isExtent() && thing) {
        const DExtent e = thing->getExtent();
        const DVect el = e.lowerBound();
        const DVect eh = e.upperBound();
        for (unsigned k = 0; k < KELVOR_DIM; ++k) {
            // Written as a negated test so that a NaN coordinate fails: its comparisons are false,
            // and the object is rejected.
            if (!(el[k] >= low[k] && eh[k] <= high[k]))
                return false;
        }
        return true;
    }
    for (unsigned k = 0; k < KELVOR_DIM; ++k) {
        if (!(pos[k] >= low[k] && pos[k] <= high[k]))
            return false;
    }
    return true;
}

RangeElement* RangeElementPosition::parse(const kelvor::IParse& parse,
                                          kelvor::IParse::IMark* mark) const
{
    // A phrase that starts with another word gives null and no element is made.
    if (parse.isKeyword("position", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementPosition>(getIProgram());
    const DVect p = readVector(parse, mark);
    DVect q;
    if (parse.isKeyword("tolerance", nullptr, mark) == kelvor::IParse::rcOK) {
        DVect t;
        // The tolerance may be a vector or a single number used on every axis. A coordinate of 10
        // with tolerance 0.5 gives 9.5 to 10.5 on that axis.
        if (!isVector(parse, mark, &t)) {
            const double r = parse.toDouble(mark, 0.0, DBL_MAX);
            for (unsigned k = 0; k < KELVOR_DIM; ++k)
                t[k] = r;
        }
        e->setBox(p - t, p + t);
    } else if (isVector(parse, mark, &q)) {
        e->setBox(p, q);
    } else {
        DVect t;
        // A lone point gets a margin proportional to each coordinate, to absorb rounding: 1000
        // gives about 0.00012 either way. A coordinate of 0 gets no margin and must match exactly.
        for (unsigned k = 0; k < KELVOR_DIM; ++k)
            t[k] = std::fabs(p[k]) * pointTolerance;
        e->setBox(p - t, p + t);
    }
    return e.release();
}

void RangeElementPosition::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    out << "from " << printVector(getLowerBound()) << "\n";
    out << "             to " << printVector(getUpperBound()) << "\n";
}

QStringList RangeElementPosition::getCommandSwitches() const
{
    QStringList list;
    list << QStringLiteral("position %1 %2")
                .arg(switchVector(getLowerBound()), switchVector(getUpperBound()));
    list << RangeElement::getCommandSwitches();
    return list;
}

// Moving one bound also shifts the centre and the half-width, hence three signals. With 0 to 4 on
// an axis, a lower bound of 2 turns centre 2 and tolerance 2 into 3 and 1. An equal value emits
// nothing.
void RangeElementPosition::setLowerBound(const DVect& v)
{
    if (v == getLowerBound())
        return;
    setBox(v, getUpperBound());
    lowerBoundChanged(getLowerBound());
    centerChanged(getCenter());
    toleranceChanged(getTolerance());
}

void RangeElementPosition::setUpperBound(const DVect& v)
{
    if (v == getUpperBound())
        return;
    setBox(getLowerBound(), v);
    upperBoundChanged(getUpperBound());
    centerChanged(getCenter());
    toleranceChanged(getTolerance());
}

void RangeElementPosition::setTolerance(const DVect& t)
{
    if (t == getTolerance())
        return;
    // The centre is computed from the box, so it is read before the box is replaced. Tolerance 1
    // on 0 to 4 gives 1 to 3.
    const DVect c = getCenter();
    setBox(c - t, c + t);
    upperBoundChanged(getUpperBound());
    lowerBoundChanged(getLowerBound());
    toleranceChanged(getTolerance());
}

void RangeElementPosition::setCenter(const DVect& c)
{
    if (c == getCenter())
        return;
    const DVect h = getTolerance();
    setBox(c - h, c + h);
    upperBoundChanged(getUpperBound());
    lowerBoundChanged(getLowerBound());
    centerChanged(getCenter());
}

void RangeElementPosition::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("DExtent", extent_);
}

bool RangeElementPosition::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The count belongs to one record, so it starts again at each start label.
    if (label == kelvor::Archive2::start_)
        extentLabels_ = 0;
    // This comes before the base's restore, which would otherwise be offered the second "Extent"
    // too. The first one only raises the count to 1 and goes on to the base.
    if (label == Label("Extent").encode_ && ++extentLabels_ == 2)
        return a.restore(extent_);
    if (RangeElement::restore(a, label))
        return true;
    if (label == Label("DExtent").encode_)
        return a.restore(extent_);
    return false;
}

} // namespace kelvorxd
