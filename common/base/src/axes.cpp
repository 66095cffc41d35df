// Axes3D construction and the axes of a plane from its normal.
#include "base/src/axes.h"

#include <cmath>

Axes3D::Axes3D(const DVect3& e1, const DVect3& e2, const DVect3& e3, bool orthonormalize,
               const DVect3& origin) noexcept
    : d1_(e1), d2_(e2), d3_(e3), c_(origin)
{
    if (!orthonormalize)
        return;
    d1_ = e1.unit();
    d2_ = (e2 - d1_ * dot(e2, d1_)).unit();
    d3_ = cross(d1_, d2_);
}

Axes3D Axes3D::make(const DVect3& normal, bool dipAligned, double angle) noexcept
{
    Axes3D a;
    const DVect3 n = normal.unit();
    if (n == DVect3())
        return a;
    a.d3_ = n;
    const double h = std::hypot(n.x(), n.y());
    if (dipAligned) {
        if (h < 1e-14) {
            // A horizontal plane: d1_ along +x, made exactly normal to d3_.
            a.d1_ = (DVect3(1.0, 0.0, 0.0) - n * n.x()).unit();
        } else {
            // Down the dip: horizontal part along the dip direction, falling by h.
            a.d1_ = DVect3(n.z() * n.x() / h, n.z() * n.y() / h, -h);
        }
        a.d2_ = cross(n, a.d1_);
    } else {
        // Duff et al., "Building an orthonormal basis, revisited" (2017).
        const double s = std::copysign(1.0, n.z());
        const double p = -1.0 / (s + n.z());
        const double q = n.x() * n.y() * p;
        a.d1_ = DVect3(1.0 + s * n.x() * n.x() * p, s * q, -s * n.x());
        a.d2_ = DVect3(q, s + n.y() * n.y() * p, -n.y());
    }
    if (angle != 0.0) {
        const double c = std::cos(angle);
        const double sn = std::sin(angle);
        const DVect3 d1 = a.d1_ * c + a.d2_ * sn;
        const DVect3 d2 = a.d2_ * c - a.d1_ * sn;
        a.d1_ = d1;
        a.d2_ = d2;
    }
    return a;
}
