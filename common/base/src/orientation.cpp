// Orientation conversions: dip and dip direction, normals, joint angle, azimuth and plunge.
#include "base/src/orientation.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Sines and cosines of angles that are whole multiples of pi/2 in degrees come out of the
// radian conversion as about 1e-16 instead of 0; they are taken as 0, so that dip 90 gives an
// exactly horizontal normal.
double clean(double v) noexcept { return std::abs(v) < 1e-15 ? 0.0 : v; }

// An angle in [0, 2 pi).
double fullTurn(double a) noexcept
{
    if (a < 0.0)
        a += 2.0 * pi;
    return a >= 2.0 * pi ? 0.0 : a + 0.0;
}

} // namespace

bool Orientation3::lhs_ = false;

DVect3 Orientation3::getNormFromDipDD(double dip, double dd) noexcept
{
    const double sd = clean(std::sin(dip));
    const double cd = clean(std::cos(dip));
    const double sa = clean(std::sin(dd));
    const double ca = clean(std::cos(dd));
    return DVect3(sd * sa + 0.0, sd * ca + 0.0, cd + 0.0);
}

DVect2 Orientation3::getDipDDFromNorm(const DVect3& normal) noexcept
{
    // The upward normal of the plane.
    const DVect3 n = normal.z() < 0.0 ? -normal : normal;
    const double h = std::hypot(n.x(), n.y());
    const double dip = std::atan2(h, n.z());
    const double dd = h == 0.0 ? 0.0 : fullTurn(std::atan2(n.x(), n.y()));
    return DVect2(dip + 0.0, dd);
}

double Orientation3::getJointAngleFromNorm(const DVect3& normal) noexcept
{
    // The trace runs along (n.y, -n.x); its angle from +x, folded onto a half turn.
    if (normal.x() == 0.0 && normal.y() == 0.0)
        return 0.0;
    double a = std::atan2(-normal.x(), normal.y());
    if (a > pi / 2)
        a -= pi;
    else if (a <= -pi / 2)
        a += pi;
    return a + 0.0;
}

DVect3 Orientation3::getVectorFromAzimuthPlunge(double azimuth, double plunge) noexcept
{
    const double cp = clean(std::cos(plunge));
    const double sp = clean(std::sin(plunge));
    const double sa = clean(std::sin(azimuth));
    const double ca = clean(std::cos(azimuth));
    return DVect3(cp * sa + 0.0, cp * ca + 0.0, -sp + 0.0);
}

double Orientation3::getAzimuthFromNorm(const DVect3& v) noexcept
{
    if (v.x() == 0.0 && v.y() == 0.0)
        return 0.0;
    return fullTurn(std::atan2(v.x(), v.y()));
}

double Orientation3::getPlungeFromNorm(const DVect3& v) noexcept
{
    return std::atan2(-v.z(), std::hypot(v.x(), v.y())) + 0.0;
}

void Orientation3::setNormal(const DVect3& normal) noexcept
{
    normalUser_ = normal;
    normal_ = normal.unit();
    dipdd_ = getDipDDFromNorm(normal);
    definedByNormal_ = true;
}

void Orientation3::setDipDD(double dip, double dd) noexcept
{
    dipdd_ = DVect2(dip, dd);
    normal_ = getNormFromDipDD(dip, dd);
    normalUser_ = normal_;
    definedByNormal_ = false;
}

void Orientation3::setDip(double dip) noexcept { setDipDD(dip, dipdd_.y()); }

void Orientation3::setDipDirection(double dd) noexcept { setDipDD(dipdd_.x(), dd); }

DVect2 Orientation2::getNormFromDip(double dip) noexcept
{
    return DVect2(clean(std::sin(dip)) + 0.0, clean(std::cos(dip)) + 0.0);
}

double Orientation2::getDipFromNorm(const DVect2& normal) noexcept
{
    if (normal.x() == 0.0 && normal.y() == 0.0)
        return 0.0;
    // The upward normal; of a vertical line the one towards +x.
    const bool flip = normal.y() < 0.0 || (normal.y() == 0.0 && normal.x() < 0.0);
    const DVect2 n = flip ? -normal : normal;
    return std::atan2(n.x(), n.y()) + 0.0;
}

void Orientation2::setNormal(const DVect2& normal) noexcept
{
    normalUser_ = normal;
    normal_ = normal.unit();
    dip_ = getDipFromNorm(normal);
    definedByNormal_ = true;
}

void Orientation2::setDip(double dip) noexcept
{
    dip_ = dip;
    normal_ = getNormFromDip(dip);
    normalUser_ = normal_;
    definedByNormal_ = false;
}
