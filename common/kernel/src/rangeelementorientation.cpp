/*
 * Reads, keeps and writes out an orientation with its tolerances, and leaves the comparison itself
 * to the object under test. Angles are in degrees in the phrase and in the command switches and in
 * radians elsewhere, so the conversions sit in parse() and the small helpers. The setters ignore a
 * value equal to the present one and otherwise store it before they signal. copy() and parse() go
 * through them, while restore() writes this class's fields directly.
 */
#include "kernel/src/rangeelementorientation.h"

#include "shared/src/archive.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace kelvorxd {

namespace {

// An angle in degrees with 15 significant digits, so that a typed "dip 30" comes back as 30.
QString rangeElementOrientationAngle(double radians)
{
    const double degrees = radians / RangeElementOrientation::degree;
    // The test for zero also catches negative zero, which would otherwise print as "-0".
    return QString::fromStdString(fmt::format("{:.15g}", degrees == 0.0 ? 0.0 : degrees));
}

double rangeElementOrientationReal(const kelvor::IParse& parse, kelvor::IParse::IMark* mark)
{
    // The limits span the finite doubles, so an angle or a tolerance isn't held to one turn or to
    // positive values here.
    return parse.toDouble(mark, -DBL_MAX, DBL_MAX);
}

bool rangeElementOrientationTolerance(const kelvor::IParse& parse, kelvor::IParse::IMark* mark,
                                      double* t)
{
    // Without the word, t is left alone and the caller keeps the tolerance the element already
    // has. With "tolerance 5", t becomes about 0.0873.
    if (parse.isKeyword("tolerance", nullptr, mark) != kelvor::IParse::rcOK)
        return false;
    *t = rangeElementOrientationReal(parse, mark) * RangeElementOrientation::degree;
    return true;
}

DVect3 rangeElementOrientationNormal(const DVect& v)
{
#if KELVOR_DIM == 3
    return v;
#else
    // Orientation3 works with three components, so a normal of the two-dimensional build is laid
    // in the x-y plane.
    return DVect3(v.x(), v.y(), 0.0);
#endif
}

} // namespace

RangeElementOrientation::RangeElementOrientation(kelvor::IProgram* program) : RangeElement(program)
{
    forwardToChanged(orientationChanged, tolerance1Changed, tolerance2Changed);
}

const void* RangeElementOrientation::convertToType(TType type) const
{
    if (type == RangeElementOrientation::type_)
        return this;
    if (type == IRangeElementOrientation::type_)
        return static_cast<const IRangeElementOrientation*>(this);
    return RangeElement::convertToType(type);
}

void RangeElementOrientation::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    if (const auto* o = dynamic_cast<const RangeElementOrientation*>(other)) {
        setOrientation(o->orient_);
        setNormalTolerance(o->tol_.x());
        setDipDirectionTolerance(o->tol_.y());
    }
}

void RangeElementOrientation::setOrientation(const Orientation3& orientation)
{
    // Two orientations count as equal when their normals are exactly equal, whichever way they
    // were given.
    if (orientation.getNormal() == orient_.getNormal())
        return;
    orient_ = orientation;
    orientationChanged(orient_);
}

void RangeElementOrientation::setNormalTolerance(double tolerance)
{
    if (tolerance == tol_.x())
        return;
    tol_.rx() = tolerance;
    tolerance1Changed(tolerance);
}

void RangeElementOrientation::setDipDirectionTolerance(double tolerance)
{
    if (tolerance == tol_.y())
        return;
    tol_.ry() = tolerance;
    tolerance2Changed(tolerance);
}

bool RangeElementOrientation::isIn(const DVect&, const kelvor::IThing* thing) const
{
    // The position plays no part, and without an object there is nothing to compare, so the test
    // fails.
    return thing && thing->isWithinOrientation(orient_, tol_);
}

RangeElement* RangeElementOrientation::parse(const kelvor::IParse& parse,
                                             kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword(getKeywordTable().toStdString(), nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto e = std::make_unique<RangeElementOrientation>(getIProgram());
    Orientation3 o;
    double t = 0.0;
    DVect v;
    // A vector straight after the keyword is the short form of "normal". It can be followed by a
    // tolerance only; the worded parts are read only when there is no such vector.
    if (isVector(parse, mark, &v)) {
        o.setNormal(rangeElementOrientationNormal(v));
        if (rangeElementOrientationTolerance(parse, mark, &t))
            e->setNormalTolerance(t);
    } else {
#if KELVOR_DIM == 3
        constexpr std::string_view table = "normal,dip,dip-direction -dd -dipdirection";
#else
        constexpr std::string_view table = "normal,dip";
#endif
        uint32_t index = 0;
        // The index counts the table's entries from 1, and the first token that fits none of them
        // ends the loop.
        while (parse.isToken(mark) &&
               parse.isKeyword(table, &index, mark) == kelvor::IParse::rcOK) {
            switch (index) {
            case 1:
                o.setNormal(rangeElementOrientationNormal(readVector(parse, mark)));
                if (rangeElementOrientationTolerance(parse, mark, &t))
                    e->setNormalTolerance(t);
                break;
            case 2:
                o.setDip(rangeElementOrientationReal(parse, mark) * degree);
                // This is the same field as the normal's tolerance, so when a phrase gives both,
                // the later one holds.
                if (rangeElementOrientationTolerance(parse, mark, &t))
                    e->setDipTolerance(t);
                break;
            // Entry 3, the dip direction, which only the three-dimensional table has.
            default:
                o.setDipDirection(rangeElementOrientationReal(parse, mark) * degree);
                if (rangeElementOrientationTolerance(parse, mark, &t))
                    e->setDipDirectionTolerance(t);
                break;
            }
        }
    }
    // Set once all parts are read, because dip and dip direction arrive separately and together
    // make one orientation.
    e->setOrientation(o);
    return e.release();
}

QStringList RangeElementOrientation::getCommandSwitches() const
{
    QStringList list{QStringLiteral("orientation")};
    // Keeps to the form in which the orientation was given, so that a normal isn't turned into
    // angles or the other way round.
    if (orient_.wasDefinedByNormal()) {
        const DVect3& n = orient_.getNormalUser();
#if KELVOR_DIM == 3
        const DVect normal = n;
#else
        const DVect normal(n.x(), n.y());
#endif
        // The tolerance is written even when it is the default, so the phrase doesn't depend on
        // what a new element starts with.
        list << QStringLiteral("normal %1 tolerance %2")
                    .arg(switchVector(normal), rangeElementOrientationAngle(tol_.x()));
    } else {
#if KELVOR_DIM == 3
        // A dip of 30 and a dip direction of 90 with untouched tolerances give "dip 30 tolerance 2
        // dip-direction 90 tolerance 2".
        list << QStringLiteral("dip %1 tolerance %2 dip-direction %3 tolerance %4")
                    .arg(rangeElementOrientationAngle(orient_.getDip()),
                         rangeElementOrientationAngle(tol_.x()),
                         rangeElementOrientationAngle(orient_.getDipDirection()),
                         rangeElementOrientationAngle(tol_.y()));
#else
        list << QStringLiteral("dip %1 tolerance %2")
                    .arg(rangeElementOrientationAngle(orient_.getDip()),
                         rangeElementOrientationAngle(tol_.x()));
#endif
    }
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementOrientation::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Orientation", orient_);
    // Both tolerances are stored in radians, and restore() puts them back without converting.
    a.save("DipTol", tol_.x());
    a.save("DipDirTol", tol_.y());
}

bool RangeElementOrientation::restore(kelvor::Archive2& a, uint64_t label)
{
    // The base gets the first claim on a label; the false at the end tells the caller that neither
    // class knew it.
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case Label("Orientation").encode_:
        return a.restore(orient_);
    case Label("DipTol").encode_:
        return a.restore(tol_.rx());
    case Label("DipDirTol").encode_:
        return a.restore(tol_.ry());
    default:
        return false;
    }
}

} // namespace kelvorxd
