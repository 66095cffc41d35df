// Plane and direction orientations: Orientation3 (a plane by its normal or by dip and dip
// direction; a direction by azimuth and plunge) and Orientation2 (a line in the 2D model plane
// by its normal or its dip). All angles are in radians.
//
// Axes: x east, y north, z up. Dip is the angle of the plane from the horizontal, 0 to pi/2;
// dip direction is the azimuth of the line of steepest descent, measured clockwise (seen from
// above) from +y towards +x, 0 to 2 pi. The normal of a plane is the one pointing up (towards
// the dip direction for a dipping plane):
//     n = (sin(dip) sin(dd), sin(dip) cos(dd), cos(dip))
// so dip 0 gives (0, 0, 1) and dip pi/2 a horizontal normal (a vertical plane). A downward
// normal describes the same plane as its negative.
//
// Joint angle (the one-number form of a plane in a section): the angle of the plane's trace in
// the xy plane, counter-clockwise from +x, in (-pi/2, pi/2]. A vertical plane with joint angle
// a > 0 has dip direction pi - a, with a <= 0 dip direction -a.
//
// Azimuth and plunge of a direction: azimuth from +y clockwise towards +x, 0 to 2 pi; plunge
// from the xy plane, positive downwards, -pi/2 to pi/2. No hemisphere is chosen: a direction
// keeps its sense.
//
// 2D dip (Orientation2, y up): the angle of a line from the horizontal, positive when it falls
// towards +x, in (-pi/2, pi/2]; its normal (sin(dip), cos(dip)) points up.
#pragma once

#include "base/src/vect.h"

#include <QtCore/QMetaType>

class Orientation3 {
public:
    // The horizontal plane: normal (0, 0, 1), dip 0, dip direction 0.
    Orientation3() noexcept = default;
    // As setNormal.
    explicit Orientation3(const DVect3& normal) noexcept { setNormal(normal); }

    // Stores the normal as given, its unit vector (zero stays zero) and its dip and dip
    // direction; marks the orientation as defined by a normal.
    void setNormal(const DVect3& normal) noexcept;
    // Replace the dip or the dip direction and rebuild the normal from both; marks the
    // orientation as defined by dip and dip direction.
    void setDip(double dip) noexcept;
    void setDipDirection(double dd) noexcept;
    void setDipDD(double dip, double dd) noexcept;

    const DVect3& getNormal() const noexcept { return normal_; }
    const DVect3& getNormalUser() const noexcept { return normalUser_; }
    double getDip() const noexcept { return dipdd_.x(); }
    double getDipDirection() const noexcept { return dipdd_.y(); }
    const DVect2& getDipDD() const noexcept { return dipdd_; }
    bool wasDefinedByNormal() const noexcept { return definedByNormal_; }
    double getJointAngle() const noexcept { return getJointAngleFromNorm(normal_); }
    // Azimuth and plunge of the unit normal taken as a direction.
    double getAzimuthFromNorm() const noexcept { return getAzimuthFromNorm(normal_); }
    double getPlungeFromNorm() const noexcept { return getPlungeFromNorm(normal_); }

    // Equal when the unit normals are equal.
    friend bool operator==(const Orientation3& a, const Orientation3& b) noexcept
    {
        return a.normal_ == b.normal_;
    }
    friend bool operator!=(const Orientation3& a, const Orientation3& b) noexcept
    {
        return !(a == b);
    }

    // The conversions, usable on their own. A normal need not be of unit length; the zero
    // vector gives dip 0, dip direction 0 and joint angle 0.
    static DVect3 getNormFromDipDD(double dip, double dd) noexcept;
    // (dip, dip direction).
    static DVect2 getDipDDFromNorm(const DVect3& normal) noexcept;
    static double getJointAngleFromNorm(const DVect3& normal) noexcept;
    // The unit direction of an azimuth and a plunge.
    static DVect3 getVectorFromAzimuthPlunge(double azimuth, double plunge) noexcept;
    static double getAzimuthFromNorm(const DVect3& v) noexcept;
    static double getPlungeFromNorm(const DVect3& v) noexcept;

    // Class-wide flag that displays read to draw for a left-handed system; the conversions
    // here do not depend on it.
    static bool lhs_;

    DVect3 normal_ = DVect3(0.0, 0.0, 1.0);
    DVect3 normalUser_ = DVect3(0.0, 0.0, 1.0);
    DVect2 dipdd_;
    bool definedByNormal_ = false;
};

class Orientation2 {
public:
    // The horizontal line: normal (0, 1), dip 0.
    Orientation2() noexcept = default;
    explicit Orientation2(const DVect2& normal) noexcept { setNormal(normal); }

    void setNormal(const DVect2& normal) noexcept;
    void setDip(double dip) noexcept;

    const DVect2& getNormal() const noexcept { return normal_; }
    const DVect2& getNormalUser() const noexcept { return normalUser_; }
    double getDip() const noexcept { return dip_; }
    bool wasDefinedByNormal() const noexcept { return definedByNormal_; }

    friend bool operator==(const Orientation2& a, const Orientation2& b) noexcept
    {
        return a.normal_ == b.normal_;
    }
    friend bool operator!=(const Orientation2& a, const Orientation2& b) noexcept
    {
        return !(a == b);
    }

    static DVect2 getNormFromDip(double dip) noexcept;
    // The zero vector gives 0.
    static double getDipFromNorm(const DVect2& normal) noexcept;

    DVect2 normal_ = DVect2(0.0, 1.0);
    DVect2 normalUser_ = DVect2(0.0, 1.0);
    double dip_ = 0.0;
    bool definedByNormal_ = false;
};

#ifdef KELVOR_DIM
#if KELVOR_DIM == 3
Q_DECLARE_METATYPE(Orientation3)
using Orientation = Orientation3;
#elif KELVOR_DIM == 2
Q_DECLARE_METATYPE(Orientation2)
using Orientation = Orientation2;
#endif
#endif
