// SymTensor: principal decomposition (ordering, axes, repeated values, scaling), resolve,
// invariants and the Lode angle.
#include "base/src/symtensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

// Thirty degrees in radians, the upper bound of the Lode angle; the lower bound is its negative.
constexpr double pi6 = std::numbers::pi / 6.0;

// Random right-handed orthonormal axes.
Axes3D randomAxes(std::mt19937_64& rng)
{
    std::normal_distribution<double> g;
    // The two random vectors are neither of unit length nor perpendicular; the Axes3D constructor
    // has to make the orthonormal set from them.
    const DVect3 a(g(rng), g(rng), g(rng));
    const DVect3 b(g(rng), g(rng), g(rng));
    return Axes3D(a, b, DVect3(), true);
}

// An absolute measure, so callers multiply their tolerance by the size of the tensor.
double maxDiff(const SymTensor& a, const SymTensor& b) { return (a - b).maxAbs(); }

// Ascending values; orthonormal right-handed axes; S d_i = v_i d_i; resolve gives S back.
void checkDecomposition(const SymTensor& s, double tol, const char* what)
{
    // Adds the label to each failure reported below, since many callers share these checks.
    SCOPED_TRACE(what);
    SymTensorInfo info;
    const DVect3 v = s.getEigenInfo(&info);
    const Axes3D& ax = info.getAxes();
    // Makes the tolerances relative. It must not be zero, or the residual below becomes NaN and
    // fails; the zero tensor is therefore tested apart from this helper.
    const double scale = s.maxAbs();
    EXPECT_LE(v.x(), v.y());
    EXPECT_LE(v.y(), v.z());
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NEAR(ax.axis(i).mag(), 1.0, 1e-14);
        for (unsigned j = i + 1; j < 3; ++j)
            EXPECT_NEAR(dot(ax.axis(i), ax.axis(j)), 0.0, 1e-14);
        // The division comes before mag(): at a scale of 1e300 squaring the unscaled residual
        // could overflow, and at 1e-300 it would vanish and hide an error.
        const DVect3 r = (s * ax.axis(i) - ax.axis(i) * v[i]) / scale;
        EXPECT_LE(r.mag(), tol) << "axis " << i;
    }
    // A left-handed set would pass the length and right-angle checks above and give -1 here.
    EXPECT_NEAR(dot(cross(ax.e1(), ax.e2()), ax.e3()), 1.0, 1e-14);
    EXPECT_LE(maxDiff(info.resolve(v), s), tol * scale);
    // The same values without an info record.
    const DVect3 w = s.getEigenInfo();
    // Exact equality is meant: asking for the axes must not change the values, not even by
    // rounding.
    EXPECT_EQ(v, w);
}

TEST(SymTensorEigen, DiagonalIsSortedWithItsAxes)
{
    SymTensorInfo info;
    const DVect3 v = SymTensor(3.0, 1.0, 2.0).getEigenInfo(&info);
    EXPECT_EQ(v, DVect3(1.0, 2.0, 3.0));
    // The smallest value, 1, sits on y, then 2 on z and 3 on x. The order y, z, x is a cyclic
    // shift of x, y, z, so the axes are right-handed without a sign change.
    EXPECT_EQ(info.getAxes().e1(), DVect3(0.0, 1.0, 0.0));
    EXPECT_EQ(info.getAxes().e2(), DVect3(0.0, 0.0, 1.0));
    EXPECT_EQ(info.getAxes().e3(), DVect3(1.0, 0.0, 0.0));
    // The zero tensor: zero values, global axes.
    EXPECT_EQ(SymTensor().getEigenInfo(&info), DVect3());
    EXPECT_EQ(info.getAxes(), Axes3D());
}

TEST(SymTensorEigen, RandomTensorsResolveBack)
{
    // A fixed seed makes a failure reproducible.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 0; n < 2000; ++n) {
        const SymTensor s(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        checkDecomposition(s * 1e6, 1e-12, "random");
    }
}

TEST(SymTensorEigen, RepeatedAndNearlyRepeatedValues)
{
    std::mt19937_64 rng(777);
    struct Case {
        DVect3 p;
        const char* what;
    };
    // With equal values the axes within their plane are not unique, so no expected axes are
    // listed. Each triple must be ascending, because it is compared by position with the computed
    // values.
    const Case cases[] = {
        {{-2.0, -2.0, 5.0}, "two smaller equal"},
        {{-5.0, 3.0, 3.0}, "two larger equal"},
        {{4.0, 4.0, 4.0}, "all equal"},
        {{-1.0, -1.0 + 1e-9, 2.0}, "nearly equal pair"},
        {{-1.0, 2.0 - 1e-13, 2.0}, "equal to rounding"},
        {{1.0, 1.0 + 1e-8, 1.0 + 2e-8}, "nearly isotropic"},
        {{0.0, 0.0, 1.0}, "two zeros"},
        {{-3e7, -1e7, -1e7}, "triaxial compression"},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 200; ++n) {
            // Rotating into random axes rounds the components, so values that were exactly equal
            // reach the solver slightly apart.
            const SymTensor s = SymTensor::fromPrincipal(c.p, randomAxes(rng));
            checkDecomposition(s, 1e-12, c.what);
            const DVect3 v = s.getEigenInfo();
            EXPECT_LE((v - c.p).mag(), 1e-12 * s.maxAbs()) << c.what;
        }
    }
}

TEST(SymTensorEigen, ExtremeMagnitudes)
{
    std::mt19937_64 rng(99);
    // Squares of 1e300 overflow and squares of 1e-300 become zero. At 1e150 and 1e-150 squares
    // still fit, but cubes, as in a determinant, do not.
    for (double scale : {1e-300, 1e-150, 1e150, 1e300}) {
        const SymTensor s = SymTensor::fromPrincipal(DVect3(-1.0, 0.25, 0.5), randomAxes(rng));
        checkDecomposition(s * scale, 1e-12, "scaled");
    }
    // A large isotropic part with a small shear: relative accuracy of the whole tensor.
    checkDecomposition(SymTensor(1e9, 1e9, 1e9, 1e-3, 0.0, 2e-3), 1e-12, "isotropic + shear");
    // Shear so small that it squares to zero after scaling.
    checkDecomposition(SymTensor(1.0, 1.0, 1.0, 1e-200, 0.0, 0.0), 1e-12, "tiny shear");
}

TEST(SymTensorEigen, NonFiniteGivesNoDecomposition)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One NaN or infinite component is enough to make all three values NaN, including those of
    // directions it doesn't touch.
    for (const SymTensor& s : {SymTensor(nan, 0, 0, 1, 0, 0), SymTensor(inf, 1, 2, 0, 0, 1)}) {
        SymTensorInfo info;
        const DVect3 v = s.getEigenInfo(&info);
        EXPECT_TRUE(std::isnan(v.x()) && std::isnan(v.y()) && std::isnan(v.z()));
        EXPECT_EQ(info.getAxes(), Axes3D());
    }
}

TEST(SymTensor, FromPrincipalFollowsTheAxisOrder)
{
    // First axis c, second e, third a, as in Axes3D(c, e, a, false, origin).
    const DVect3 c(0.0, 0.0, 1.0), e(1.0, 0.0, 0.0), a(0.0, 1.0, 0.0);
    // The values follow the axes as given: -3 goes to c (z), -2 to e (x) and -1 to a (y), so the
    // diagonal in global order is -2, -1, -3.
    const SymTensor s = SymTensor::fromPrincipal(DVect3(-3.0, -2.0, -1.0), Axes3D(c, e, a));
    EXPECT_EQ(s, SymTensor(-2.0, -1.0, -3.0));
    EXPECT_EQ(s * c, c * -3.0);
    EXPECT_EQ(SymTensorInfo().getType(), SymTensorInfo::ThreeDCube);
    EXPECT_EQ(SymTensorInfo().getAxes(), Axes3D());
}

TEST(SymTensor, AccessAndChangeOfAxes)
{
    // The arguments run 11, 22, 33, 12, 13, 23, so (2, 0) reads the 13 component, 5.
    SymTensor s(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    EXPECT_EQ(s(0, 1), 4.0);
    EXPECT_EQ(s(2, 0), 5.0);
    EXPECT_EQ(s(2, 1), 6.0);
    // Both index orders reach the same stored component, so one write changes the mirrored entry
    // too.
    s(1, 2) = 7.0;
    EXPECT_EQ(s.d23_, 7.0);

    std::mt19937_64 rng(5);
    const Axes3D ax = randomAxes(rng);
    const SymTensor local = s.toLocal(ax);
    EXPECT_LE(maxDiff(local.toGlobal(ax), s), 1e-14 * s.maxAbs());
    // In its own principal axes a tensor is diagonal.
    const SymTensor p = SymTensor::fromPrincipal(DVect3(1.0, 2.0, 3.0), ax).toLocal(ax);
    EXPECT_LE(maxDiff(p, SymTensor(1.0, 2.0, 3.0)), 1e-14);
    // The local (0, 2) component is axis 1 . S axis 3.
    EXPECT_NEAR(local(0, 2), dot(ax.e1(), s * ax.e3()), 1e-13);
}

TEST(SymTensor, InvariantsAndLodeAngle)
{
    SymTensor dev;
    double i1 = 0.0;
    const SymTensor s(-4.0, -1.0, 2.0, 3.0, 0.0, 0.0);
    // The mean is -1, which leaves -3, 0, 3 on the diagonal. Half the sum of their squares is 9,
    // and the 12 shear adds 3 squared once, since it occurs twice in the full tensor: 18 in all.
    EXPECT_DOUBLE_EQ(s.getJ2(&dev, &i1), 0.5 * (9.0 + 0.0 + 9.0) + 9.0);
    EXPECT_EQ(i1, -3.0);
    EXPECT_EQ(dev, SymTensor(-3.0, 0.0, 3.0, 3.0, 0.0, 0.0));

    struct Case {
        SymTensor s;
        double lode;
        const char* what;
    };
    // For principal values -1, 0, 0 the formula used further down gives atan(1 / sqrt(3)), which
    // is pi/6; for 0, 0, 1 the sign turns. A middle value halfway between the others gives 0.
    // Isotropic and zero tensors would be 0/0 and are defined as 0.
    const Case cases[] = {
        {SymTensor(-1.0, 0.0, 0.0), pi6, "uniaxial compression"},
        {SymTensor(0.0, 0.0, -5e6), pi6, "uniaxial compression along z"},
        {SymTensor(1.0, 0.0, 0.0), -pi6, "uniaxial tension"},
        {SymTensor(-1.0, 0.0, 1.0), 0.0, "pure shear"},
        {SymTensor(0.0, 0.0, 0.0, 2.0), 0.0, "simple shear"},
        {SymTensor(-3.0, -3.0, -3.0), 0.0, "isotropic"},
        {SymTensor(), 0.0, "zero"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.s.getLode(), c.lode, 1e-7) << c.what;

    // Random tensors: within range and equal to the angle from the principal values.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 0; n < 500; ++n) {
        const SymTensor t(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        const DVect3 p = t.getEigenInfo();
        // Needs distinct largest and smallest values, which random components give; an isotropic
        // tensor would divide by zero.
        const double expected =
            std::atan((2.0 * p.y() - p.x() - p.z()) / (std::sqrt(3.0) * (p.z() - p.x())));
        const double lode = t.getLode();
        // The range is checked without tolerance, so rounding may not push the angle past either
        // end.
        EXPECT_GE(lode, -pi6);
        EXPECT_LE(lode, pi6);
        EXPECT_NEAR(lode, expected, 1e-7);
    }
}

} // namespace
