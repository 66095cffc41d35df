// Rotations as quaternions: Quat3 (w_, i_, j_, k_; a unit quaternion is a 3D rotation) and
// Quat2 (w_, k_; the rotation by theta about the axis normal to the plane has w_ = cos(theta/2)
// and k_ = sin(theta/2)). The default of both is the identity.
#pragma once

#include "base/src/vect.h"

#include <cmath>

class Quat3 {
public:
    constexpr Quat3() noexcept = default;
    constexpr Quat3(double w, double i, double j, double k) noexcept : w_(w), i_(i), j_(j), k_(k) {}
    // The rotation by `angle` (radians, right-handed) about `axis`; a zero axis gives the
    // identity.
    static Quat3 fromAxisAngle(const DVect3& axis, double angle) noexcept
    {
        const DVect3 a = axis.unit();
        if (a == DVect3())
            return Quat3();
        const double s = std::sin(0.5 * angle);
        return Quat3(std::cos(0.5 * angle), a.x() * s, a.y() * s, a.z() * s);
    }

    constexpr double w() const noexcept { return w_; }
    constexpr double i() const noexcept { return i_; }
    constexpr double j() const noexcept { return j_; }
    constexpr double k() const noexcept { return k_; }
    constexpr Quat3 conj() const noexcept { return Quat3(w_, -i_, -j_, -k_); }
    constexpr double mag2() const noexcept { return w_ * w_ + i_ * i_ + j_ * j_ + k_ * k_; }
    double mag() const noexcept { return std::sqrt(mag2()); }
    // Scaled to unit length; the zero quaternion becomes the identity.
    Quat3 unit() const noexcept
    {
        const double m = mag();
        return m == 0.0 ? Quat3() : Quat3(w_ / m, i_ / m, j_ / m, k_ / m);
    }
    // The vector rotated by this (unit) quaternion.
    constexpr DVect3 rotate(const DVect3& v) const noexcept
    {
        // v + 2 r x (r x v + w v), r the vector part.
        const DVect3 r(i_, j_, k_);
        return v + 2.0 * cross(r, cross(r, v) + w_ * v);
    }

    // The Hamilton product: (a * b) rotates by b, then by a.
    friend constexpr Quat3 operator*(const Quat3& a, const Quat3& b) noexcept
    {
        return Quat3(a.w_ * b.w_ - a.i_ * b.i_ - a.j_ * b.j_ - a.k_ * b.k_,
                     a.w_ * b.i_ + a.i_ * b.w_ + a.j_ * b.k_ - a.k_ * b.j_,
                     a.w_ * b.j_ - a.i_ * b.k_ + a.j_ * b.w_ + a.k_ * b.i_,
                     a.w_ * b.k_ + a.i_ * b.j_ - a.j_ * b.i_ + a.k_ * b.w_);
    }
    friend constexpr bool operator==(const Quat3& a, const Quat3& b) noexcept
    {
        return a.w_ == b.w_ && a.i_ == b.i_ && a.j_ == b.j_ && a.k_ == b.k_;
    }
    friend constexpr bool operator!=(const Quat3& a, const Quat3& b) noexcept { return !(a == b); }

    double w_ = 1.0;
    double i_ = 0.0;
    double j_ = 0.0;
    double k_ = 0.0;
};

class Quat2 {
public:
    constexpr Quat2() noexcept = default;
    constexpr Quat2(double w, double k) noexcept : w_(w), k_(k) {}
    // The rotation by `angle` (radians, counter-clockwise).
    static Quat2 fromAngle(double angle) noexcept
    {
        return Quat2(std::cos(0.5 * angle), std::sin(0.5 * angle));
    }

    constexpr double w() const noexcept { return w_; }
    constexpr double k() const noexcept { return k_; }
    double angle() const noexcept { return 2.0 * std::atan2(k_, w_); }
    constexpr Quat2 conj() const noexcept { return Quat2(w_, -k_); }
    constexpr double mag2() const noexcept { return w_ * w_ + k_ * k_; }
    double mag() const noexcept { return std::sqrt(mag2()); }
    Quat2 unit() const noexcept
    {
        const double m = mag();
        return m == 0.0 ? Quat2() : Quat2(w_ / m, k_ / m);
    }
    // The vector rotated by this (unit) quaternion.
    constexpr DVect2 rotate(const DVect2& v) const noexcept
    {
        const double c = w_ * w_ - k_ * k_, s = 2.0 * w_ * k_;
        return DVect2(c * v.x() - s * v.y(), s * v.x() + c * v.y());
    }

    friend constexpr Quat2 operator*(const Quat2& a, const Quat2& b) noexcept
    {
        return Quat2(a.w_ * b.w_ - a.k_ * b.k_, a.w_ * b.k_ + a.k_ * b.w_);
    }
    friend constexpr bool operator==(const Quat2& a, const Quat2& b) noexcept
    {
        return a.w_ == b.w_ && a.k_ == b.k_;
    }
    friend constexpr bool operator!=(const Quat2& a, const Quat2& b) noexcept { return !(a == b); }

    double w_ = 1.0;
    double k_ = 0.0;
};
