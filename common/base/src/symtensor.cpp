// SymTensor maths: the principal decomposition, the Lode angle and changes of axes.
//
// getEigenInfo is on the hot path of every plastic constitutive model, so it is closed-form
// and allocation-free. The tensor is shifted by its mean q and divided by its deviatoric size
// p (after scaling by its largest component when that is very large or very small), so that
// C = (A - qI)/p has trace 0 and C:C = 6; its eigenvalues are the roots of
// b^3 - 3b - det(C) = 0, 2 cos(phi + 2 pi k / 3) with cos(3 phi) = det(C)/2. Only the root that
// stands furthest from the other two (the largest when det(C) >= 0, else the smallest) is
// solved for: its eigenvector is the largest cross product of two rows of C - beta I,
// which is well conditioned because the gap to the other two is at least sqrt(3). The other
// pair comes from an exact 2x2 Jacobi rotation in the plane normal to that vector, so two
// equal or nearly equal values still get accurate values and orthonormal axes. All three
// values are then Rayleigh quotients of orthonormal vectors, and resolve() of the result
// rebuilds the tensor to within rounding.
#include "base/src/symtensor.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

struct Pair {
    double value;
    DVect3 axis;
};

inline void order(Pair& a, Pair& b) noexcept
{
    if (b.value < a.value) {
        const Pair t = a;
        a = b;
        b = t;
    }
}

// The largest root of b^3 - 3b - 2h = 0 for h in [0, 1], that is 2 cos(acos(h) / 3): a cubic
// fit (within 1.3e-4) and two Newton steps give it to rounding, faster than acos and cos. The
// root is at least sqrt(3), where the cubic's slope is at least 6, so Newton cannot stall.
inline double largestRoot(double h) noexcept
{
    double b = 1.7320508075688774 +
               h * (0.33098753212550092 + h * (-0.081791571392866011 + h * 0.018753231698487673));
    for (int i = 0; i < 2; ++i)
        b -= (b * (b * b - 3.0) - 2.0 * h) / (3.0 * (b * b - 1.0));
    return b;
}

// Sorts the three pairs ascending and stores right-handed axes.
DVect3 finish(Pair p0, Pair p1, Pair p2, double scale, double shift, double size,
              SymTensorInfo* info) noexcept
{
    order(p0, p1);
    order(p1, p2);
    order(p0, p1);
    if (info) {
        Axes3D axes;
        axes.d1_ = p0.axis;
        axes.d2_ = p1.axis;
        axes.d3_ = cross(p0.axis, p1.axis);
        info->setAxes(axes);
    }
    return DVect3(scale * (shift + size * p0.value), scale * (shift + size * p1.value),
                  scale * (shift + size * p2.value));
}

} // namespace

DVect3 SymTensor::getEigenInfo(SymTensorInfo* info) const noexcept
{
    const double scale = maxAbs();
    if (!(scale <= DBL_MAX) || std::isnan(d11_ + d22_ + d33_ + d12_ + d13_ + d23_)) {
        // Not a finite tensor: no decomposition.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        if (info)
            info->setAxes(Axes3D());
        return DVect3(nan, nan, nan);
    }
    const DVect3 ex(1.0, 0.0, 0.0), ey(0.0, 1.0, 0.0), ez(0.0, 0.0, 1.0);
    if (d12_ == 0.0 && d13_ == 0.0 && d23_ == 0.0)
        return finish({d11_, ex}, {d22_, ey}, {d33_, ez}, 1.0, 0.0, 1.0, info);

    // Scaled only when squares of the components could overflow or underflow.
    const bool scaled = !(scale > 1e-100 && scale < 1e100);
    const double mult = scaled ? scale : 1.0;
    const double inv = scaled ? 1.0 / scale : 1.0;
    const double a00 = d11_ * inv, a11 = d22_ * inv, a22 = d33_ * inv;
    const double a01 = d12_ * inv, a02 = d13_ * inv, a12 = d23_ * inv;
    const double q = (a00 + a11 + a22) * (1.0 / 3.0);
    const double b00 = a00 - q, b11 = a11 - q, b22 = a22 - q;
    const double p =
        std::sqrt((b00 * b00 + b11 * b11 + b22 * b22 + 2.0 * (a01 * a01 + a02 * a02 + a12 * a12)) *
                  (1.0 / 6.0));
    if (p == 0.0) {
        // Shear components below the square root of the smallest double: negligible.
        return finish({d11_, ex}, {d22_, ey}, {d33_, ez}, 1.0, 0.0, 1.0, info);
    }
    // det(C) = det(A - qI) / p^3, the determinant found while the square root is under way.
    const double detB = b00 * (b11 * b22 - a12 * a12) - a01 * (a01 * b22 - a12 * a02) +
                        a02 * (a01 * a12 - b11 * a02);
    const double ip = 1.0 / p;
    const double c00 = b00 * ip, c11 = b11 * ip, c22 = b22 * ip;
    const double c01 = a01 * ip, c02 = a02 * ip, c12 = a12 * ip;
    // Where p^3 would leave the normal range, from the scaled components instead.
    const double det = p > 1e-90 && p < 1e90
                           ? detB * (ip * ip * ip)
                           : c00 * (c11 * c22 - c12 * c12) - c01 * (c01 * c22 - c12 * c02) +
                                 c02 * (c01 * c12 - c11 * c02);
    const double halfDet = std::clamp(0.5 * det, -1.0, 1.0);
    const double beta = halfDet >= 0.0 ? largestRoot(halfDet) : -largestRoot(-halfDet);

    // Eigenvector of the isolated value: the largest cross product of two rows of C - beta I.
    const DVect3 r0(c00 - beta, c01, c02), r1(c01, c11 - beta, c12), r2(c02, c12, c22 - beta);
    const DVect3 x01 = cross(r0, r1), x02 = cross(r0, r2), x12 = cross(r1, r2);
    const double n01 = x01.mag2(), n02 = x02.mag2(), n12 = x12.mag2();
    DVect3 x = x12;
    double n = n12;
    if (n01 >= n02 && n01 >= n12) {
        x = x01;
        n = n01;
    } else if (n02 >= n12) {
        x = x02;
        n = n02;
    }
    if (!(n > 0.0)) {
        x = ex; // cannot happen for a finite tensor with shear; keeps the axes orthonormal
        n = 1.0;
    }

    // v and an orthonormal pair u, w completing it.
    const DVect3 v = x * (1.0 / std::sqrt(n));
    DVect3 u;
    if (std::abs(v.x()) > std::abs(v.y())) {
        const double il = 1.0 / std::sqrt(v.x() * v.x() + v.z() * v.z());
        u = DVect3(-v.z() * il, 0.0, v.x() * il);
    } else {
        const double il = 1.0 / std::sqrt(v.y() * v.y() + v.z() * v.z());
        u = DVect3(0.0, v.z() * il, -v.y() * il);
    }
    const DVect3 w = cross(v, u);

    const SymTensor c(c00, c11, c22, c01, c02, c12);
    const DVect3 cu = c * u, cw = c * w, cv = c * v;
    const double m00 = dot(u, cu), m01 = dot(u, cw), m11 = dot(w, cw);
    Pair pa{m00, u}, pb{m11, w};
    const double d = 0.5 * (m11 - m00);
    const double r = std::sqrt(d * d + m01 * m01);
    const double e = std::abs(d) + r;
    if (m01 != 0.0 && e > 1e-100) {
        // The same rotation in closed form: with r the half gap of the block's values and
        // e = |d| + r, cos = sqrt(e / 2r) and sin = sign(d) m01 / sqrt(2 r e), t m01 = m01^2 / e.
        const double k = 1.0 / std::sqrt(2.0 * r * e);
        const double cs = e * k;
        const double sd = std::signbit(d) ? -1.0 : 1.0;
        const double sn = sd * m01 * k;
        const double shift = sd * (m01 * m01 / e);
        pa = {m00 - shift, u * cs - w * sn};
        pb = {m11 + shift, u * sn + w * cs};
    } else if (m01 != 0.0) {
        // Jacobi rotation that zeroes the off-diagonal term of the 2x2 block.
        const double tau = (m11 - m00) / (2.0 * m01);
        const double at = std::abs(tau);
        // For a huge tau, t is 1 / (2 tau) to rounding (and tau squared would overflow).
        const double t =
            std::copysign(at > 1e150 ? 0.5 / at : 1.0 / (at + std::sqrt(1.0 + at * at)), tau);
        const double cs = 1.0 / std::sqrt(1.0 + t * t);
        const double sn = t * cs;
        pa = {m00 - t * m01, u * cs - w * sn};
        pb = {m11 + t * m01, u * sn + w * cs};
    }
    return finish({dot(v, cv), v}, pa, pb, mult, q, p, info);
}

double SymTensor::getLode() const noexcept
{
    const double scale = maxAbs();
    if (!(scale > 0.0) || !(scale <= DBL_MAX))
        return 0.0;
    const SymTensor t = *this / scale;
    const double j2 = t.getJ2();
    if (!(j2 > 0.0))
        return 0.0;
    const double s = -1.5 * std::sqrt(3.0) * t.getJ3() / (j2 * std::sqrt(j2));
    return std::asin(std::clamp(s, -1.0, 1.0)) / 3.0;
}

namespace {

// R^T S R or R S R^T, with the axes as the columns of R.
SymTensor rotate(const SymTensor& s, const Axes3D& axes, bool toLocal) noexcept
{
    double r[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            r[i][j] = toLocal ? axes.axis(j)[i] : axes.axis(i)[j];
    // r holds R (toLocal) or R^T; the result is r^T S r.
    double sr[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            sr[i][j] = s(i, 0) * r[0][j] + s(i, 1) * r[1][j] + s(i, 2) * r[2][j];
    auto at = [&](unsigned i, unsigned j) {
        return r[0][i] * sr[0][j] + r[1][i] * sr[1][j] + r[2][i] * sr[2][j];
    };
    return SymTensor(at(0, 0), at(1, 1), at(2, 2), at(0, 1), at(0, 2), at(1, 2));
}

} // namespace

SymTensor SymTensor::toLocal(const Axes3D& axes) const noexcept
{
    return rotate(*this, axes, true);
}

SymTensor SymTensor::toGlobal(const Axes3D& axes) const noexcept
{
    return rotate(*this, axes, false);
}
