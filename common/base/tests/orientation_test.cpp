// Orientation3/Orientation2 conversions and Axes3D::make: the dip and dip-direction
// convention, joint angle, azimuth and plunge, and the axes of a plane.
#include "base/src/axes.h"
#include "base/src/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// Pins the geometric conventions of planes and lines, with z up, y as the zero direction and
// angles growing clockwise towards x. The tables give angles in degrees and this factor turns them
// into the radians that the functions take. Most tests go from angles to a vector and back; the
// last ones build axes from a normal and check them against the same convention. Tolerances near
// 1e-15 allow only a few rounding errors on unit vectors, so a reordered computation can fail
// here.
constexpr double deg = 0.017453292519943295;

// Compares component by component with an absolute tolerance, so the default suits vectors of
// about unit length; callers pass a larger one after longer computations.
void expectNear(const DVect3& a, const DVect3& b, double tol = 1e-15)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(Orientation3, NormalFromDipAndDipDirection)
{
    const double h = std::sqrt(0.5);
    struct Case {
        double dip, dd;
        DVect3 normal;
    };
    // The normal is (sin dip sin dd, sin dip cos dd, cos dip). For dip 45 and direction 45 that is
    // (0.5, 0.5, h), and with dip 0 the direction has no effect.
    const Case cases[] = {
        {0, 0, {0, 0, 1}},     {0, 90, {0, 0, 1}},      {90, 0, {0, 1, 0}},
        {90, 90, {1, 0, 0}},   {90, 180, {0, -1, 0}},   {90, 270, {-1, 0, 0}},
        {45, 180, {0, -h, h}}, {45, 45, {0.5, 0.5, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dip " << c.dip << " dd " << c.dd);
        const DVect3 n = Orientation3::getNormFromDipDD(c.dip * deg, c.dd * deg);
        expectNear(n, c.normal);
        // Back to dip and dip direction (a horizontal plane has dip direction 0).
        const DVect2 dd = Orientation3::getDipDDFromNorm(n);
        EXPECT_NEAR(dd.x(), c.dip * deg, 1e-15);
        EXPECT_NEAR(dd.y(), c.dip == 0 ? 0.0 : c.dd * deg, 1e-14);
    }
    // Whole multiples of 90 degrees give exact zeros: dip 90 is an exactly horizontal normal.
    for (double dd : {0.0, 30.0, 90.0, 150.0, 180.0, 270.0})
        EXPECT_EQ(Orientation3::getNormFromDipDD(90 * deg, dd * deg).z(), 0.0);
    // Compared exactly on purpose: a plain std::cos of 90 * deg gives about 6e-17 instead of 0.
    EXPECT_EQ(Orientation3::getNormFromDipDD(90 * deg, 0.0), DVect3(0, 1, 0));
}

TEST(Orientation3, DipAndDipDirectionOfAnyNormal)
{
    // A downward normal is the same plane; the length does not matter; zero gives zeros.
    const DVect2 up = Orientation3::getDipDDFromNorm(DVect3(1, 2, 3));
    const DVect2 down = Orientation3::getDipDDFromNorm(DVect3(-2, -4, -6));
    EXPECT_NEAR(up.x(), down.x(), 1e-15);
    EXPECT_NEAR(up.y(), down.y(), 1e-15);
    EXPECT_EQ(Orientation3::getDipDDFromNorm(DVect3()), DVect2());
    // Unnormalised (2, 0, 1): dips towards +x.
    const DVect2 a = Orientation3::getDipDDFromNorm(DVect3(2, 0, 1));
    // The horizontal part is 2 and the vertical part 1, so the dip is atan2(2, 1), about 63.4
    // degrees.
    EXPECT_NEAR(a.x(), std::atan2(2.0, 1.0), 1e-15);
    EXPECT_NEAR(a.y(), 90 * deg, 1e-15);

    std::mt19937_64 rng(1);
    // Dips stay within 0 to 90 degrees so that the normal points upwards. A steeper one would
    // point down and come back as the angles of the opposite normal.
    std::uniform_real_distribution<double> dip(0.0, 90 * deg), dd(0.0, 360 * deg);
    for (int i = 0; i < 500; ++i) {
        const double d = dip(rng), r = dd(rng);
        const DVect3 n = Orientation3::getNormFromDipDD(d, r);
        EXPECT_NEAR(n.mag(), 1.0, 1e-15);
        const DVect2 back = Orientation3::getDipDDFromNorm(n);
        EXPECT_NEAR(back.x(), d, 1e-12);
        EXPECT_NEAR(back.y(), r, 1e-12);
    }
}

TEST(Orientation3, JointAngle)
{
    struct Case {
        DVect3 normal;
        double angle;
    };
    // The angle is that of the plane's trace in the xy section, measured from +x. Only x and y
    // count, so (1, -1, 5) gives 45. Opposite normals agree, and a trace along y gives +90, never
    // -90. Without a horizontal part the angle is 0.
    const Case cases[] = {
        {{0, 1, 0}, 0}, {{0, -1, 0}, 0}, {{1, 0, 0}, 90},  {{-1, 0, 0}, 90},
        {{0, 0, 1}, 0}, {{0, 0, 0}, 0},  {{1, 1, 0}, -45}, {{1, -1, 5}, 45},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Orientation3::getJointAngleFromNorm(c.normal), c.angle * deg, 1e-15)
            << c.normal.x() << " " << c.normal.y() << " " << c.normal.z();
}

TEST(Orientation3, AzimuthAndPlunge)
{
    struct Case {
        double az, pl;
        DVect3 v;
    };
    // Azimuth runs clockwise from +y and plunge is positive downwards, so plunge 90 gives (0, 0,
    // -1).
    const Case cases[] = {
        {0, 0, {0, 1, 0}},    {90, 0, {1, 0, 0}},  {180, 0, {0, -1, 0}},
        {270, 0, {-1, 0, 0}}, {0, 90, {0, 0, -1}}, {0, -90, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        expectNear(Orientation3::getVectorFromAzimuthPlunge(c.az * deg, c.pl * deg), c.v);
        EXPECT_NEAR(Orientation3::getPlungeFromNorm(c.v), c.pl * deg, 1e-15);
        // A vertical vector has no horizontal part that could give back the azimuth, so that is
        // checked only for plunge 0.
        if (c.pl == 0) {
            EXPECT_NEAR(Orientation3::getAzimuthFromNorm(c.v), c.az * deg, 1e-15);
        }
    }
    // Not folded onto a hemisphere, and the length does not matter.
    const Orientation3 o(DVect3(0, 3, 3));
    // The vector rises at 45 degrees and so has a negative plunge, where a dip would treat both
    // senses as the same plane.
    EXPECT_NEAR(o.getPlungeFromNorm(), -45 * deg, 1e-15);
    EXPECT_NEAR(o.getAzimuthFromNorm(), 0.0, 1e-15);
}

TEST(Orientation3, DefinedByNormalOrByAngles)
{
    Orientation3 o;
    EXPECT_EQ(o.getNormal(), DVect3(0, 0, 1));
    EXPECT_FALSE(o.wasDefinedByNormal());

    o.setNormal(DVect3(0, 0, 2));
    EXPECT_EQ(o.getNormal(), DVect3(0, 0, 1));
    // The normal is kept as the user gave it, beside the unit normal used for the geometry.
    EXPECT_EQ(o.getNormalUser(), DVect3(0, 0, 2));
    EXPECT_TRUE(o.wasDefinedByNormal());
    EXPECT_EQ(o, Orientation3()); // same unit normal

    // At dip 0 the normal is (0, 0, 1) for every direction, so the direction must be stored as an
    // angle. If it were derived from the normal, the next call would give (0, 1, 0) instead of (1,
    // 0, 0).
    o.setDipDirection(90 * deg); // keeps dip 0
    o.setDip(90 * deg);
    EXPECT_FALSE(o.wasDefinedByNormal());
    EXPECT_EQ(o.getNormal(), DVect3(1, 0, 0));
    // Setting an angle also replaces the user's normal; the earlier (0, 0, 2) is gone.
    EXPECT_EQ(o.getNormalUser(), DVect3(1, 0, 0));
    EXPECT_NEAR(o.getDip(), 90 * deg, 0);
    EXPECT_NEAR(o.getDipDirection(), 90 * deg, 0);
    EXPECT_NEAR(o.getJointAngle(), 90 * deg, 1e-15);

    // The zero normal is kept as it is.
    const Orientation3 z{DVect3()};
    // A zero vector has no direction to normalise to, so it stays zero and both of its angles read
    // 0.
    EXPECT_EQ(z.getNormal(), DVect3());
    EXPECT_EQ(z.getDipDD(), DVect2());
}

TEST(Orientation2, DipAndNormal)
{
    struct Case {
        double dip;
        DVect2 normal;
    };
    const double h = std::sqrt(0.5);
    // In 2D the normal is (sin dip, cos dip), so a negative dip leans it towards -x.
    const Case cases[] = {{0, {0, 1}}, {90, {1, 0}}, {45, {h, h}}, {-45, {-h, h}}};
    for (const Case& c : cases) {
        const DVect2 n = Orientation2::getNormFromDip(c.dip * deg);
        EXPECT_NEAR(n.x(), c.normal.x(), 1e-15);
        EXPECT_NEAR(n.y(), c.normal.y(), 1e-15);
        EXPECT_NEAR(Orientation2::getDipFromNorm(c.normal), c.dip * deg, 1e-15);
        // The opposite normal is the same line.
        EXPECT_NEAR(Orientation2::getDipFromNorm(-c.normal * 3.0), c.dip * deg, 1e-15);
    }
    EXPECT_EQ(Orientation2::getDipFromNorm(DVect2()), 0.0);
    Orientation2 o;
    o.setNormal(DVect2(0, -2));
    // The downward sense is kept in the normal, although the dip is the same 0 as for (0, 1).
    EXPECT_EQ(o.getNormal(), DVect2(0, -1));
    EXPECT_EQ(o.getNormalUser(), DVect2(0, -2));
    EXPECT_EQ(o.getDip(), 0.0);
    o.setDip(90 * deg);
    EXPECT_EQ(o.getNormal(), DVect2(1, 0));
    EXPECT_FALSE(o.wasDefinedByNormal());
}

// Checks that the axes have unit length, are perpendicular in pairs and are right-handed, with the
// third along the given normal, sense included. The normal must not be zero, since its unit vector
// is the expected third axis.
void expectAxesOfPlane(const Axes3D& a, const DVect3& normal)
{
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.axis(i).mag(), 1.0, 1e-14);
        for (unsigned j = i + 1; j < 3; ++j)
            EXPECT_NEAR(dot(a.axis(i), a.axis(j)), 0.0, 1e-14);
    }
    expectNear(cross(a.e1(), a.e2()), a.e3(), 1e-14);
    expectNear(a.e3(), normal.unit(), 1e-15);
}

TEST(Axes3D, MakeFromANormal)
{
    std::mt19937_64 rng(8);
    std::normal_distribution<double> g;
    // Besides plain directions the list has exactly and almost vertical normals. A tilt of 1e-16
    // or 1e-20 leaves hardly any horizontal part to take a dip direction from, yet the axes must
    // still be orthonormal.
    std::vector<DVect3> normals = {{0, 0, 1},     {0, 0, -1},     {1, 0, 0}, {0, -2, 0},
                                   {1e-16, 0, 1}, {0, 1e-20, -1}, {3, 4, 0}};
    for (int i = 0; i < 200; ++i)
        normals.emplace_back(g(rng), g(rng), g(rng));
    for (const DVect3& n : normals) {
        for (bool dipAligned : {true, false}) {
            for (double angle : {0.0, 0.3}) {
                SCOPED_TRACE(testing::Message() << n.x() << " " << n.y() << " " << n.z() << " "
                                                << dipAligned << " " << angle);
                expectAxesOfPlane(Axes3D::make(n, dipAligned, angle), n);
            }
        }
    }
    // Horizontal planes give the global axes; so does the zero normal.
    EXPECT_EQ(Axes3D::make(DVect3(0, 0, 1), true, 0.0), Axes3D());
    EXPECT_EQ(Axes3D::make(DVect3(0, 0, 1), false, 0.0), Axes3D());
    EXPECT_EQ(Axes3D::make(DVect3(), true, 0.0), Axes3D());
    // The angle turns the pair about the normal, counter-clockwise.
    const Axes3D t = Axes3D::make(DVect3(0, 0, 1), true, std::numbers::pi / 2);
    // A quarter turn takes the first axis from x to y and the second from y to -x.
    expectNear(t.e1(), DVect3(0, 1, 0));
    expectNear(t.e2(), DVect3(-1, 0, 0));
}

TEST(Axes3D, DipAlignedAxesPointDownTheDip)
{
    // Dip 30 towards dip direction 120: d1 falls along the dip direction, d2 is horizontal.
    const DVect3 n = Orientation3::getNormFromDipDD(30 * deg, 120 * deg);
    const Axes3D a = Axes3D::make(n, true, 0.0);
    // The first axis runs down the slope, so it drops by sin 30, or 0.5, per unit length.
    EXPECT_NEAR(a.e1().z(), -std::sin(30 * deg), 1e-15);
    EXPECT_NEAR(Orientation3::getAzimuthFromNorm(a.e1()), 120 * deg, 1e-14);
    EXPECT_NEAR(a.e2().z(), 0.0, 1e-15);
    // The same plane given by its downward normal falls the same way.
    const Axes3D b = Axes3D::make(-n, true, 0.0);
    // The third axis flips with the normal while the first stays, so the second has to flip as
    // well to keep the set right-handed.
    expectNear(b.e1(), a.e1(), 1e-15);
    // Local and global components.
    const DVect3 v(1, 2, 3);
    expectNear(a.toGlobal(a.toLocal(v)), v, 1e-14);
    // The third axis is the unit normal, so the local z component is the part of v along it.
    EXPECT_NEAR(a.toLocal(v).z(), dot(v, n), 1e-15);
    // The index counts from 0, so 2 is the third axis.
    EXPECT_EQ(a.getOrientation(2).getNormal(), a.e3());
}

TEST(Axes3D, OrthonormalizingConstructor)
{
    // With the flag set, the first axis is scaled to unit length, the second loses its part along
    // the first, so (1, 1, 0) becomes (0, 1, 0), and the third comes out as their cross product,
    // although (0, 0, -5) points the other way.
    const Axes3D a(DVect3(2, 0, 0), DVect3(1, 1, 0), DVect3(0, 0, -5), true, DVect3(1, 2, 3));
    EXPECT_EQ(a.e1(), DVect3(1, 0, 0));
    EXPECT_EQ(a.e2(), DVect3(0, 1, 0));
    EXPECT_EQ(a.e3(), DVect3(0, 0, 1));
    EXPECT_EQ(a.origin(), DVect3(1, 2, 3));
    const Axes3D b(DVect3(2, 0, 0), DVect3(1, 1, 0), DVect3(0, 0, -5));
    EXPECT_EQ(b.e3(), DVect3(0, 0, -5)); // taken as given
}

} // namespace
