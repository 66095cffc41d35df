// Symmetric 3x3 tensors (stresses, strains) and their principal decomposition: SymTensor with
// the components d11_ d22_ d33_ d12_ d13_ d23_, and SymTensorInfo, the principal axes that
// getEigenInfo finds and resolve uses to rebuild a tensor from new principal values.
#pragma once

#include "base/src/axes.h"
#include "base/src/vect.h"

#include <algorithm>
#include <cmath>

class SymTensorInfo;

class SymTensor {
public:
    constexpr SymTensor() noexcept = default;
    constexpr SymTensor(double d11, double d22, double d33, double d12 = 0.0, double d13 = 0.0,
                        double d23 = 0.0) noexcept
        : d11_(d11), d22_(d22), d33_(d33), d12_(d12), d13_(d13), d23_(d23)
    {
    }
    // s times the identity.
    static constexpr SymTensor isotropic(double s) noexcept { return SymTensor(s, s, s); }
    // The tensor with principal value p.x() along the first axis of `axes`, p.y() along the
    // second and p.z() along the third.
    static SymTensor fromPrincipal(const DVect3& p, const Axes3D& axes) noexcept;

    // Component (i, j), i and j in 0..2; (j, i) is the same component.
    constexpr double operator()(unsigned i, unsigned j) const noexcept
    {
        if (i == j)
            return i == 0 ? d11_ : (i == 1 ? d22_ : d33_);
        const unsigned k = i + j; // 1: 12, 2: 13, 3: 23
        return k == 1 ? d12_ : (k == 2 ? d13_ : d23_);
    }
    constexpr double& operator()(unsigned i, unsigned j) noexcept
    {
        if (i == j)
            return i == 0 ? d11_ : (i == 1 ? d22_ : d33_);
        const unsigned k = i + j;
        return k == 1 ? d12_ : (k == 2 ? d13_ : d23_);
    }

    constexpr double trace() const noexcept { return d11_ + d22_ + d33_; }
    // The largest component magnitude.
    double maxAbs() const noexcept
    {
        return std::max({std::abs(d11_), std::abs(d22_), std::abs(d33_), std::abs(d12_),
                         std::abs(d13_), std::abs(d23_)});
    }
    // The tensor times a vector (the traction on the plane with normal n).
    constexpr DVect3 operator*(const DVect3& n) const noexcept
    {
        return DVect3(d11_ * n.x() + d12_ * n.y() + d13_ * n.z(),
                      d12_ * n.x() + d22_ * n.y() + d23_ * n.z(),
                      d13_ * n.x() + d23_ * n.y() + d33_ * n.z());
    }

    // The second invariant of the deviator, J2 = s:s / 2. Gives the deviator and the first
    // invariant (the trace) when the pointers are not null.
    constexpr double getJ2(SymTensor* deviator = nullptr, double* I1 = nullptr) const noexcept
    {
        const double i1 = trace();
        const double m = i1 / 3.0;
        const SymTensor s(d11_ - m, d22_ - m, d33_ - m, d12_, d13_, d23_);
        if (deviator)
            *deviator = s;
        if (I1)
            *I1 = i1;
        return 0.5 * (s.d11_ * s.d11_ + s.d22_ * s.d22_ + s.d33_ * s.d33_) + s.d12_ * s.d12_ +
               s.d13_ * s.d13_ + s.d23_ * s.d23_;
    }
    // The third invariant of the deviator (its determinant).
    constexpr double getJ3() const noexcept
    {
        const double m = trace() / 3.0;
        const double a = d11_ - m, b = d22_ - m, c = d33_ - m;
        return a * (b * c - d23_ * d23_) - d12_ * (d12_ * c - d23_ * d13_) +
               d13_ * (d12_ * d23_ - b * d13_);
    }
    // The Lode angle in [-pi/6, pi/6], from sin(3 theta) = -(3 sqrt(3) / 2) J3 / J2^(3/2):
    // +pi/6 when the two larger principal values are equal (uniaxial compression, compression
    // negative), -pi/6 when the two smaller are; 0 for an isotropic tensor.
    double getLode() const noexcept;

    // The principal values in ascending order (most compressive first). With `info`, stores
    // there the matching unit principal axes (right-handed: d1_ with the smallest value, d3_
    // with the largest). Repeated values get orthonormal axes spanning their space.
    DVect3 getEigenInfo(SymTensorInfo* info = nullptr) const noexcept;

    // Components in the axes `axes` (A^T S A with the axes as columns of A), and back.
    SymTensor toLocal(const Axes3D& axes) const noexcept;
    SymTensor toGlobal(const Axes3D& axes) const noexcept;

    constexpr SymTensor operator-() const noexcept
    {
        return SymTensor(-d11_, -d22_, -d33_, -d12_, -d13_, -d23_);
    }
    constexpr SymTensor& operator+=(const SymTensor& t) noexcept
    {
        d11_ += t.d11_;
        d22_ += t.d22_;
        d33_ += t.d33_;
        d12_ += t.d12_;
        d13_ += t.d13_;
        d23_ += t.d23_;
        return *this;
    }
    constexpr SymTensor& operator-=(const SymTensor& t) noexcept
    {
        d11_ -= t.d11_;
        d22_ -= t.d22_;
        d33_ -= t.d33_;
        d12_ -= t.d12_;
        d13_ -= t.d13_;
        d23_ -= t.d23_;
        return *this;
    }
    constexpr SymTensor& operator*=(double s) noexcept
    {
        d11_ *= s;
        d22_ *= s;
        d33_ *= s;
        d12_ *= s;
        d13_ *= s;
        d23_ *= s;
        return *this;
    }
    constexpr SymTensor& operator/=(double s) noexcept
    {
        d11_ /= s;
        d22_ /= s;
        d33_ /= s;
        d12_ /= s;
        d13_ /= s;
        d23_ /= s;
        return *this;
    }
    friend constexpr SymTensor operator+(SymTensor a, const SymTensor& b) noexcept
    {
        return a += b;
    }
    friend constexpr SymTensor operator-(SymTensor a, const SymTensor& b) noexcept
    {
        return a -= b;
    }
    friend constexpr SymTensor operator*(SymTensor a, double s) noexcept { return a *= s; }
    friend constexpr SymTensor operator*(double s, SymTensor a) noexcept { return a *= s; }
    friend constexpr SymTensor operator/(SymTensor a, double s) noexcept { return a /= s; }
    friend constexpr bool operator==(const SymTensor& a, const SymTensor& b) noexcept
    {
        return a.d11_ == b.d11_ && a.d22_ == b.d22_ && a.d33_ == b.d33_ && a.d12_ == b.d12_ &&
               a.d13_ == b.d13_ && a.d23_ == b.d23_;
    }
    friend constexpr bool operator!=(const SymTensor& a, const SymTensor& b) noexcept
    {
        return !(a == b);
    }

    double d11_ = 0.0;
    double d22_ = 0.0;
    double d33_ = 0.0;
    double d12_ = 0.0;
    double d13_ = 0.0;
    double d23_ = 0.0;
};

// The principal axes of a tensor, as getEigenInfo stores them.
class SymTensorInfo {
public:
    // The kind of decomposition: the full three-dimensional one.
    enum Type { ThreeDCube = 0 };

    // The unit axes.
    explicit SymTensorInfo(Type type = ThreeDCube) noexcept : type_(type) {}

    Type getType() const noexcept { return type_; }
    const Axes3D& getAxes() const noexcept { return axes_; }
    void setAxes(const Axes3D& axes) noexcept { axes_ = axes; }

    // The tensor with principal values p (x smallest, as getEigenInfo gives them) on the
    // stored axes.
    SymTensor resolve(const DVect3& p) const noexcept { return SymTensor::fromPrincipal(p, axes_); }

private:
    Type type_;
    Axes3D axes_;
};

inline SymTensor SymTensor::fromPrincipal(const DVect3& p, const Axes3D& axes) noexcept
{
    const DVect3& a = axes.d1_;
    const DVect3& b = axes.d2_;
    const DVect3& c = axes.d3_;
    const double p1 = p.x(), p2 = p.y(), p3 = p.z();
    return SymTensor(p1 * a.x() * a.x() + p2 * b.x() * b.x() + p3 * c.x() * c.x(),
                     p1 * a.y() * a.y() + p2 * b.y() * b.y() + p3 * c.y() * c.y(),
                     p1 * a.z() * a.z() + p2 * b.z() * b.z() + p3 * c.z() * c.z(),
                     p1 * a.x() * a.y() + p2 * b.x() * b.y() + p3 * c.x() * c.y(),
                     p1 * a.x() * a.z() + p2 * b.x() * b.z() + p3 * c.x() * c.z(),
                     p1 * a.y() * a.z() + p2 * b.y() * b.z() + p3 * c.y() * c.z());
}
