/*
 * Tests a point, or the corners of an object's box, against a plane by signed distance. The plane,
 * the kind of test and the distance are separate settings, and the distance counts only for kDist.
 * parse() gathers the whole phrase in local variables before it fills a new element through the
 * setters, and getCommandSwitches() writes a phrase in the same words. The setters signal only
 * when a value differs, whereas restore() fills the plane, distance and kind without going through
 * them.
 */
#include "kernel/src/rangeelementplane.h"

#include "shared/src/archive.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace kelvorxd {

RangeElementPlane::RangeElementPlane(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(normalChanged, originChanged, kindChanged, distanceChanged);
}

const void* RangeElementPlane::convertToType(TType type) const
{
    if (type == RangeElementPlane::type_)
        return this;
    // The interface is a second base class with an address of its own, so the cast must come
    // before the pointer turns into a void pointer.
    if (type == IRangeElementPlane::type_)
        return static_cast<const IRangeElementPlane*>(this);
    return RangeElement::convertToType(type);
}

// Gives a fresh element with the default settings; copy() is what carries over the plane, kind and
// distance.
RangeElement* RangeElementPlane::clone() const
{
    return new RangeElementPlane(getIProgram());
}

void RangeElementPlane::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementPlane*>(other);
    if (!o)
        return;
    setKind(o->kind_);
    setDistance(o->dist_);
    setOrigin(o->getOrigin());
    setOrientation(o->getOrientation());
}

bool RangeElementPlane::isInPoint(const DVect& p) const
{
    const double x = plane_.signedDistance(p);
    // The plane itself belongs to both sides: a point at distance 0 passes "above" as well as
    // "below".
    switch (kind_) {
    case kAbove:
        return x >= 0.0;
    case kBelow:
        return x <= 0.0;
    case kDist:
        // With a distance of 2, a point at -1.5 passes and one at 2.5 fails. A negative distance
        // lets nothing through.
        return std::fabs(x) <= dist_;
    default:
        // Reached only by a value outside the three kinds, which lets no point through.
        return false;
    }
}

bool RangeElementPlane::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    // Testing the corners is enough for the whole box, because a half-space and the slab around a
    // plane are both convex. Without an object the position is tested even when the extent setting
    // is on.
    if (isExtent() && thing)
        return allCorners(thing->getExtent(), [this](const DVect& p) { return isInPoint(p); });
    return isInPoint(pos);
}

RangeElement* RangeElementPlane::parse(const kelvor::IParse& parse,
                                       kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("plane", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    Orientation o;
    DVect origin;
    Kind kind = kAbove;
    double dist = 0.0;
    uint32_t index = 0;
    // The words may come in any order, and a later choice of kind replaces an earlier one. The
    // case numbers follow the table from 1, so a word put in the middle shifts those after it.
    while (parse.isToken(mark) &&
           parse.isKeyword("above,below,dip-direction,dip,distance,normal,origin", &index, mark) ==
               kelvor::IParse::rcOK) {
        switch (index) {
        case 1:
            kind = kAbove;
            break;
        case 2:
            kind = kBelow;
            break;
        case 3:
#if KELVOR_DIM == 3
            o.setDipDirection(parse.toDouble(mark, -DBL_MAX, DBL_MAX) * degree);
#endif
            break;
        case 4:
            o.setDip(parse.toDouble(mark, -DBL_MAX, DBL_MAX) * degree);
            break;
        case 5:
            // Stores the number and picks the kind as well. In "distance 5 above" the later word
            // changes the kind to kAbove, while the 5 stays stored.
            dist = parse.toDouble(mark, -DBL_MAX, DBL_MAX);
            kind = kDist;
            break;
        case 6:
            o.setNormal(readVector(parse, mark));
            break;
        default:
            origin = readVector(parse, mark);
            break;
        }
    }
    auto e = std::make_unique<RangeElementPlane>(getIProgram());
    e->setOrientation(o);
    e->setOrigin(origin);
    e->setKind(kind);
    e->setDistance(dist);
    return e.release();
}

void RangeElementPlane::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
    switch (kind_) {
    case kAbove:
        out << "above ";
        break;
    case kBelow:
        out << "below ";
        break;
    case kDist:
        out << "near ";
        break;
    default:
        break;
    }
    plane_.print(out);
    // Completes the "near" written above: the distance follows the plane on a line of its own.
    if (kind_ == kDist)
        out << "\n          within " << printReal(dist_);
}

namespace {

// An angle in degrees with 15 significant digits: the degrees a user typed come back as typed
// (30, not the 29.999999999999996 of the round trip through radians) and read back to the
// same radians.
QString rangeElementPlaneAngle(double radians)
{
    // Adding this test for zero keeps a negative zero from printing as "-0".
    const double degrees = radians / RangeElementPlane::degree;
    return QString::fromStdString(fmt::format("{:.15g}", degrees == 0.0 ? 0.0 : degrees));
}

} // namespace

QStringList RangeElementPlane::getCommandSwitches() const
{
    QStringList list;
    list << QStringLiteral("plane");
    list << QStringLiteral("origin %1").arg(switchVector(getOrigin()));
    const Orientation& o = plane_.getOrientation();
    // Angles are written only when the plane wasn't given by a normal, so neither form is
    // converted into the other.
    if (o.wasDefinedByNormal()) {
        list << QStringLiteral("normal %1").arg(switchVector(o.getNormal()));
    } else {
#if KELVOR_DIM == 3
        list << QStringLiteral("dip %1 dip-direction %2")
                    .arg(rangeElementPlaneAngle(o.getDip()), rangeElementPlaneAngle(o.getDipDirection()));
#else
        list << QStringLiteral("dip %1").arg(rangeElementPlaneAngle(o.getDip()));
#endif
    }
    switch (kind_) {
    case kAbove:
        list << QStringLiteral("above");
        break;
    case kBelow:
        list << QStringLiteral("below");
        break;
    case kDist:
        // For the other kinds the distance is left out of the phrase, though save() still records
        // it.
        list << QStringLiteral("distance %1").arg(switchReal(dist_));
        break;
    default:
        break;
    }
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementPlane::setOrientation(const Orientation& orientation)
{
    // Setting an equal normal again signals nothing, so two listeners that pass the value back and
    // forth come to rest.
    if (plane_.getOrientation().getNormal() == orientation.getNormal())
        return;
    plane_.orientation(orientation);
    // Comes after the change and before the signal, so that listeners meet the plane only once
    // this step is done.
    plane_.validate();
    normalChanged(getOrientation().getNormalUser());
}

void RangeElementPlane::setOrigin(const DVect& origin)
{
    if (plane_.getOrigin() == origin)
        return;
    plane_.origin(origin);
    plane_.validate();
    originChanged(getOrigin());
}

void RangeElementPlane::setKind(Kind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    kindChanged(kind_);
}

void RangeElementPlane::setDistance(double distance)
{
    if (distance == dist_)
        return;
    dist_ = distance;
    distanceChanged(dist_);
}

void RangeElementPlane::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.saveObj("Plane", plane_);
    a.save("Distance", dist_);
    // Written as a 32-bit number, the type restore() reads. The enumeration's values are therefore
    // part of the record and can't be renumbered without changing what saved records mean.
    a.save("Kind", uint32_t(kind_));
}

bool RangeElementPlane::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Plane").encode_:
        return a.restoreObj(plane_);
    case Label("Distance").encode_:
        return a.restore(dist_);
    case Label("Kind").encode_: {
        uint32_t k = 0;
        a.restore(k);
        kind_ = Kind(k);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kelvorxd
