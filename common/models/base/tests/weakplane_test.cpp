// Tests of the weak-plane mix-in: the three forms of the orientation kept consistent through
// the property interface, the restore rule, and reads outside the list.
#include "models/base/modelweakplanetype.h"

#include "models/src/modelutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using models::ModelWeakplaneType;

// Drives the weak-plane mix-in on its own, without a host model, by writing one orientation form
// through its property index and checking what the others become. Plane supplies short write and
// read calls, with restoring off unless a test asks for it. Stored values are mostly compared
// exactly and computed ones within a tolerance. The property numbers differ between the three- and
// two-dimensional lists, so each build has its own tests beside the shared default one.
struct Plane : ModelWeakplaneType {
    void set(std::uint32_t index, const base::Property& p, std::uint32_t restore = 0)
    {
        setProperty(index, p, restore);
    }
    double at(std::uint32_t index) const { return getProperty(index).to<double>(); }
};

constexpr double tol = 1e-12;

TEST(Weakplane, DefaultIsTheZeroNormalWithGlobalAxes)
{
    const Plane p;
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 0.0));
    // A zero vector defines no direction, so the axes are expected to fall back to the default
    // ones.
    EXPECT_EQ(p.norma_.axes_, Axes3D());
    EXPECT_EQ(p.dip_, 0.0);
    EXPECT_EQ(p.dd_, 0.0);
    EXPECT_EQ(p.angle_, 0.0);
}

#if KELVOR_DIM == 3

// Compares with an absolute tolerance because components that should be 0 come out of sine and
// cosine as tiny remainders.
void expectVect(const DVect3& a, const DVect3& b)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(Weakplane, ListAndOutside)
{
    EXPECT_STREQ(ModelWeakplaneType::properties_,
                 "dip,dip-direction,normal-x,normal-y,normal-z,normal,angle");
    Plane p;
    // 0 and 8 lie just outside the valid indices 1 to 7.
    for (std::uint32_t index : {0u, 8u}) {
        EXPECT_EQ(p.getProperty(index), base::Property(0.0)) << index;
        p.set(index, 5.0); // ignored
    }
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 0.0));
    EXPECT_EQ(p.getProperty(6).type(), base::Property::DVect3);
}

TEST(Weakplane, AngleGivesAVerticalPlane)
{
    struct Case {
        double angle, dd;
    };
    // The cases take both branches of setAngle: 30 and 90 use 180 - a, while -30 and 0 use -a.
    for (const Case c : {Case{30.0, 150.0}, Case{-30.0, 30.0}, Case{0.0, 0.0}, Case{90.0, 90.0}}) {
        Plane p;
        p.set(7, c.angle);
        EXPECT_EQ(p.at(1), 90.0) << c.angle;
        EXPECT_DOUBLE_EQ(p.at(2), c.dd) << c.angle;
        EXPECT_EQ(p.at(7), c.angle);
        const double dd = c.dd * models::degrad;
        expectVect(p.norma_.norm(), DVect3(std::sin(dd), std::cos(dd), 0.0));
        // The joint angle of the normal is the angle set, so the forms agree.
        Plane q;
        // q receives nothing but the normal, so its angle must have been derived from it and
        // cannot be an echo of the value set on p.
        q.set(6, p.getProperty(6));
        EXPECT_NEAR(q.at(7), c.angle, 1e-12) << c.angle;
    }
}

TEST(Weakplane, DipAndDipDirectionGiveTheNormal)
{
    Plane p;
    p.set(1, 30.0);
    // The first write, with dip direction still 0, leaned the normal towards y; this one swings it
    // round to x while keeping the dip of 30.
    p.set(2, 90.0);
    expectVect(p.norma_.norm(), DVect3(0.5, 0.0, std::sqrt(3.0) / 2.0));
    EXPECT_NEAR(p.at(7), 90.0, tol) << "the strike runs along y";
    EXPECT_NEAR(p.at(3), 0.5, tol);
    EXPECT_NEAR(p.at(5), std::sqrt(3.0) / 2.0, tol);
    // The local axes follow: d3 the normal, d1 down the dip.
    expectVect(p.norma_.axes_.d3_, p.norma_.norm());
    // Pointing down the dip means a negative z component.
    EXPECT_LT(p.norma_.axes_.d1_.z(), 0.0);
}

TEST(Weakplane, NormalForms)
{
    Plane p;
    p.set(6, DVect3(0.0, 0.0, 2.0));
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 1.0)) << "normalised";
    p.set(3, 2.0);
    EXPECT_EQ(p.norma_.norm(), DVect3(2.0, 0.0, 1.0)) << "a component is not normalised";
    // The normal (2, 0, 1) has horizontal part 2 over vertical part 1, hence a dip of atan 2,
    // about 63.4 degrees.
    EXPECT_NEAR(p.at(1), std::atan(2.0) / models::degrad, 1e-12);
    EXPECT_NEAR(p.at(2), 90.0, tol);
    p.set(6, DVect3(0.0, 0.0, 0.0));
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 0.0)) << "the zero vector is kept";
    EXPECT_EQ(p.at(1), 0.0);
    EXPECT_EQ(p.at(2), 0.0);
    EXPECT_EQ(p.at(7), 0.0);
    // A downward normal gives the dip of the same plane.
    p.set(6, DVect3(0.0, -1.0, -1.0));
    // Reversed, the normal is (0, 1, 1) scaled to unit length: equal parts up and along y, so dip
    // 45 towards y.
    EXPECT_NEAR(p.at(1), 45.0, tol);
    EXPECT_NEAR(p.at(2), 0.0, tol);
}

TEST(Weakplane, RestoringStoresAnglesAlone)
{
    Plane p;
    p.set(6, DVect3(0.0, 0.0, 1.0));
    // These angles deliberately contradict the horizontal normal, so any recomputation would show
    // up in the checks below.
    p.set(1, 45.0, 1);
    p.set(2, 120.0, 1);
    p.set(7, 10.0, 1);
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 1.0)) << "the normal is untouched";
    EXPECT_EQ(p.at(1), 45.0);
    EXPECT_EQ(p.at(2), 120.0);
    EXPECT_EQ(p.at(7), 10.0);
    // The normal forms still recompute the angles.
    p.set(4, 1.0, 1);
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 1.0, 1.0));
    // The dip happens to equal the restored 45; the direction going from 120 to 0 and the angle
    // from 10 to 0 prove the recomputation.
    EXPECT_NEAR(p.at(1), 45.0, tol);
    EXPECT_NEAR(p.at(2), 0.0, tol);
    EXPECT_NEAR(p.at(7), 0.0, tol);
}

#else

TEST(Weakplane, TwoDimensionalList)
{
    EXPECT_STREQ(ModelWeakplaneType::properties_, "normal-x,normal-y,normal,angle");
    Plane p;
    for (std::uint32_t index : {0u, 5u})
        EXPECT_EQ(p.getProperty(index), base::Property(0.0)) << index;

    p.set(3, DVect2(0.0, 2.0));
    EXPECT_EQ(p.getProperty(3), base::Property(DVect2(0.0, 1.0)));
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 1.0, 0.0));
    // The section normal has no z part, so the plane is vertical and faces along y.
    EXPECT_EQ(p.dip_, 90.0);
    EXPECT_EQ(p.dd_, 0.0);

    p.set(4, 30.0);
    EXPECT_EQ(p.dip_, 90.0);
    EXPECT_EQ(p.dd_, 150.0);
    // Dip direction 150 gives sin 150 = 0.5 and cos 150 = -0.866.
    EXPECT_NEAR(p.at(1), 0.5, tol);
    EXPECT_NEAR(p.at(2), -std::sqrt(3.0) / 2.0, tol);
    EXPECT_EQ(p.at(4), 30.0);

    p.set(1, 2.0); // a component, not normalised
    EXPECT_EQ(p.getProperty(3).to<DVect2>().x(), 2.0);
    p.set(3, DVect2(0.0, 0.0));
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 0.0));
    // Starting from a zero normal makes a derivation visible: without the restore flag, -30 would
    // give (0.5, 0.866, 0).
    p.set(4, -30.0, 1);
    EXPECT_EQ(p.at(4), -30.0);
    EXPECT_EQ(p.norma_.norm(), DVect3(0.0, 0.0, 0.0)) << "restoring stores the angle alone";
}

#endif

} // namespace
