// What depends on the build's dimension: the Qt meta-type names and their lazy registration,
// the per-build aliases, and the orientation convention as the weak-plane models use it.
#include "base/src/axes.h"
#include "base/src/extent.h"
#include "base/src/orientation.h"
#include "base/src/vect.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include <cfloat>
#include <cmath>
#include <random>
#include <type_traits>

namespace {

constexpr double deg = 0.017453292519943295;

#if KELVOR_DIM == 3
static_assert(std::is_same_v<DVect, DVect3> && std::is_same_v<IVect, IVect3> &&
              std::is_same_v<UVect, UVect3> && std::is_same_v<DAVect, DAVect3> &&
              std::is_same_v<DExtent, DExtent3> && std::is_same_v<Orientation, Orientation3>);
const char* const buildNames[] = {"UVect3", "FVect3", "Orientation3"};
const char* const otherNames[] = {"UVect2", "FVect2", "Orientation2"};
#else
static_assert(std::is_same_v<DVect, DVect2> && std::is_same_v<IVect, IVect2> &&
              std::is_same_v<UVect, UVect2> && std::is_same_v<DAVect, DAVect2> &&
              std::is_same_v<DExtent, DExtent2> && std::is_same_v<Orientation, Orientation2>);
const char* const buildNames[] = {"UVect2", "FVect2", "Orientation2"};
const char* const otherNames[] = {"UVect3", "FVect3", "Orientation3"};
#endif
const char* const commonNames[] = {"IVect2", "DVect2", "IVect3", "DVect3", "DAVect2", "DAVect3"};

// Runs first in this executable, before anything asks Qt for a vector type.
TEST(MetaTypes, RegisteredLazilyUnderTheBuildsNames)
{
    for (const char* name : commonNames)
        EXPECT_EQ(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    for (const char* name : buildNames)
        EXPECT_EQ(QMetaType::type(name), int(QMetaType::UnknownType)) << name;

    const int common[] = {qMetaTypeId<IVect2>(), qMetaTypeId<DVect2>(),  qMetaTypeId<IVect3>(),
                          qMetaTypeId<DVect3>(), qMetaTypeId<DAVect2>(), qMetaTypeId<DAVect3>()};
    const int own[] = {qMetaTypeId<UVect>(), qMetaTypeId<FVect>(), qMetaTypeId<Orientation>()};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(QMetaType::typeName(common[i]), commonNames[i]);
        EXPECT_EQ(QMetaType::type(commonNames[i]), common[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(QMetaType::typeName(own[i]), buildNames[i]);
        EXPECT_EQ(QMetaType::type(buildNames[i]), own[i]);
        EXPECT_EQ(QMetaType::type(otherNames[i]), int(QMetaType::UnknownType)) << otherNames[i];
    }
    // The id is kept, and values travel in variants.
    EXPECT_EQ(qMetaTypeId<UVect>(), own[0]);
    const QVariant v = QVariant::fromValue(DVect(1.0));
    EXPECT_EQ(v.userType(), qMetaTypeId<DVect>());
    EXPECT_EQ(v.value<DVect>(), DVect(1.0));
}

TEST(Extent, NothingIsExpandedByAnything)
{
    DExtent e = DExtent::nothing();
    EXPECT_EQ(e.tx1_, 1.7976931348623157e308);
    EXPECT_EQ(e.tx2_, -1.7976931348623157e308);
    EXPECT_EQ(e.ty1_, DBL_MAX);
    EXPECT_TRUE(e.isEmpty());
    e.expandToInclude(DVect(1.0));
    e.expandToInclude(DVect(-2.0));
    EXPECT_EQ(e.lowerBound(), DVect(-2.0));
    EXPECT_EQ(e.upperBound(), DVect(1.0));
    EXPECT_TRUE(e.contains(DVect(0.0)));
    DExtent j = DExtent::nothing();
    j.expandToInclude(e);
    EXPECT_EQ(j, e);
}

// The weak-plane models turn a section angle a into dip 90 and dip direction 180 - a (a > 0)
// or -a, and a normal (x, y) of the 2D build into (x, y, 0).
TEST(OrientationConvention, WeakPlaneAngle)
{
    struct Case {
        double angle, dd;
    };
    const Case cases[] = {{30, 150}, {-30, 30}, {0, 0}, {90, 90}, {60, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const double dd = c.angle > 0 ? 180 - c.angle : -c.angle;
        EXPECT_EQ(dd, c.dd);
        const DVect3 n = Orientation3::getNormFromDipDD(90 * deg, dd * deg);
        EXPECT_EQ(n.z(), 0.0); // dip 90: a horizontal normal
        const DVect2 back = Orientation3::getDipDDFromNorm(n);
        EXPECT_NEAR(back.x(), 90 * deg, 1e-15);
        EXPECT_NEAR(back.y(), c.dd * deg, 1e-14);
        EXPECT_NEAR(Orientation3::getJointAngleFromNorm(n), c.angle * deg, 1e-14);
        // The plane's trace in the section runs at the angle.
        const DVect3 trace(std::cos(c.angle * deg), std::sin(c.angle * deg), 0.0);
        EXPECT_NEAR(dot(trace, n), 0.0, 1e-15);
        // The 2D normal (x, y) read as (x, y, 0) gives the same values.
        const DVect3 n2 = toVect3(toVect2(n));
        EXPECT_NEAR(Orientation3::getJointAngleFromNorm(n2), c.angle * deg, 1e-14);
    }
}

// The anisotropic models rotate by T = R2(-dip) R3(90 - dd), R3 and R2 turning the axes about
// local axes 3 and 2. Its local axes are those of Axes3D::make(normal, true, 0): the global
// axes for dip 0 and dip direction 90, and always the plane normal as the third axis.
TEST(OrientationConvention, AnisotropicRotationAxes)
{
    auto rotationAxes = [](double dip, double dd) {
        // R3(t): local axes (c, s, 0), (-s, c, 0), z; R2(t): (c, 0, s), y, (-s, 0, c); each in
        // the frame before it.
        const double t = (90 - dd) * deg, c3 = std::cos(t), s3 = std::sin(t);
        const DVect3 a1(c3, s3, 0), a2(-s3, c3, 0), a3(0, 0, 1);
        const double u = -dip * deg, c2 = std::cos(u), s2 = std::sin(u);
        return Axes3D(a1 * c2 + a3 * s2, a2, a3 * c2 - a1 * s2);
    };
    auto expectSame = [](const Axes3D& a, const Axes3D& b) {
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_NEAR(a.axis(i)[k], b.axis(i)[k], 1e-14) << i << " " << k;
    };
    const Axes3D identity = rotationAxes(0, 90);
    expectSame(identity, Axes3D());
    EXPECT_EQ(Axes3D::make(Orientation3::getNormFromDipDD(0.0, 90 * deg), true, 0.0), Axes3D());

    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> dip(1.0, 90.0), dd(0.0, 360.0);
    for (int i = 0; i < 100; ++i) {
        const double a = dip(rng), b = dd(rng);
        SCOPED_TRACE(testing::Message() << a << " " << b);
        const Axes3D r = rotationAxes(a, b);
        expectSame(Axes3D::make(Orientation3::getNormFromDipDD(a * deg, b * deg), true, 0.0), r);
    }
    // Dip 90: the material normal lies horizontal, so global z is in the plane.
    const Axes3D v = rotationAxes(90, 0);
    EXPECT_NEAR(v.e3().z(), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(v.e1().z()), 1.0, 1e-15);
}

} // namespace
