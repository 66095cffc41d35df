// Local axis systems: Axes3D (three unit axes d1_, d2_, d3_ and an origin c_) and Axes2D.
// Local components of a vector are its dot products with the axes; toLocal and toGlobal act on
// directions (the origin plays no part).
#pragma once

#include "base/src/orientation.h"
#include "base/src/vect.h"

class Axes3D {
public:
    // The global axes at the origin.
    Axes3D() noexcept = default;
    // Axes e1, e2, e3 at `origin`. With `orthonormalize` the axes are made an orthonormal
    // right-handed set (d1_ along e1, d2_ in the plane of e1 and e2, d3_ = d1_ x d2_);
    // otherwise they are taken as given.
    Axes3D(const DVect3& e1, const DVect3& e2, const DVect3& e3, bool orthonormalize = false,
           const DVect3& origin = DVect3()) noexcept;

    // Right-handed axes of the plane with this normal: d3_ is the unit normal, d1_ and d2_ lie
    // in the plane. With `dipAligned` d1_ points down the dip and d2_ along the strike (d3_ x
    // d1_), so a horizontal plane gives the global axes; these are the local axes of the dip
    // and dip-direction rotation that the anisotropic models use. Otherwise d1_, d2_ come from
    // the smallest rotation of the global axes taking +z (or -z, for a normal pointing down) to
    // the normal. The pair is then turned by `angle` (radians) about d3_, counter-clockwise seen
    // from its tip. A zero normal gives the global axes.
    static Axes3D make(const DVect3& normal, bool dipAligned = true, double angle = 0.0) noexcept;

    const DVect3& e1() const noexcept { return d1_; }
    const DVect3& e2() const noexcept { return d2_; }
    const DVect3& e3() const noexcept { return d3_; }
    const DVect3& origin() const noexcept { return c_; }
    // Axis i (0, 1, 2); i must be below 3.
    const DVect3& axis(unsigned i) const noexcept { return i == 0 ? d1_ : (i == 1 ? d2_ : d3_); }
    // The orientation whose normal is axis i.
    Orientation3 getOrientation(unsigned i) const noexcept { return Orientation3(axis(i)); }

    DVect3 toLocal(const DVect3& v) const noexcept
    {
        return DVect3(dot(v, d1_), dot(v, d2_), dot(v, d3_));
    }
    DVect3 toGlobal(const DVect3& v) const noexcept
    {
        return d1_ * v.x() + d2_ * v.y() + d3_ * v.z();
    }

    friend bool operator==(const Axes3D& a, const Axes3D& b) noexcept
    {
        return a.d1_ == b.d1_ && a.d2_ == b.d2_ && a.d3_ == b.d3_ && a.c_ == b.c_;
    }
    friend bool operator!=(const Axes3D& a, const Axes3D& b) noexcept { return !(a == b); }

    DVect3 d1_ = DVect3(1.0, 0.0, 0.0);
    DVect3 d2_ = DVect3(0.0, 1.0, 0.0);
    DVect3 d3_ = DVect3(0.0, 0.0, 1.0);
    DVect3 c_;
};

class Axes2D {
public:
    Axes2D() noexcept = default;
    // Axes e1, e2 at `origin`; with `orthonormalize` d1_ is along e1 and d2_ is d1_ turned a
    // quarter counter-clockwise.
    Axes2D(const DVect2& e1, const DVect2& e2, bool orthonormalize = false,
           const DVect2& origin = DVect2()) noexcept
        : d1_(e1), d2_(e2), c_(origin)
    {
        if (orthonormalize) {
            d1_ = e1.unit();
            d2_ = DVect2(-d1_.y(), d1_.x());
        }
    }

    const DVect2& e1() const noexcept { return d1_; }
    const DVect2& e2() const noexcept { return d2_; }
    const DVect2& origin() const noexcept { return c_; }
    DVect2 toLocal(const DVect2& v) const noexcept { return DVect2(dot(v, d1_), dot(v, d2_)); }
    DVect2 toGlobal(const DVect2& v) const noexcept { return d1_ * v.x() + d2_ * v.y(); }

    friend bool operator==(const Axes2D& a, const Axes2D& b) noexcept
    {
        return a.d1_ == b.d1_ && a.d2_ == b.d2_ && a.c_ == b.c_;
    }
    friend bool operator!=(const Axes2D& a, const Axes2D& b) noexcept { return !(a == b); }

    DVect2 d1_ = DVect2(1.0, 0.0);
    DVect2 d2_ = DVect2(0.0, 1.0);
    DVect2 c_;
};
