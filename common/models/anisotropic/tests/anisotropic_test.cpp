// Single-point tests of "anisotropic" against closed forms of transversely isotropic
// elasticity, driven by the element-test host: the stiffness in the material axes, its
// isotropic limit at any orientation, the stiffness along and across the plane normal at any
// orientation, the property checks and the failure of a singular compliance.
#include "models/anisotropic/modelanisotropic.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "base/src/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace models::test;
using models::ModelAnisotropic;

constexpr double deg = 0.017453292519943295;

struct Props {
    double e1 = 4e9, e3 = 1e9, nu12 = 0.2, nu13 = 0.3, g13 = 5e8;
};

struct Aniso : ElementHost {
    explicit Aniso(const Props& p, double dip = 0, double dd = 90) : ElementHost(ModelAnisotropic(0))
    {
        set("young-plane", p.e1).set("young-normal", p.e3).set("poisson-plane", p.nu12);
        set("poisson-normal", p.nu13).set("shear-normal", p.g13);
#if KELVOR_DIM == 3
        set("dip", dip).set("dip-direction", dd);
#else
        (void)dip;
        (void)dd;
#endif
    }
    const ModelAnisotropic& aniso() const { return dynamic_cast<const ModelAnisotropic&>(model()); }
    double k(unsigned i, unsigned j) const { return aniso().stiffness(i, j); }
};

// The stress of one step from zero stress with the strain increment e.
SymTensor stressOf(ElementHost& h, const SymTensor& e)
{
    h.setStress(SymTensor());
    h.step(e);
    return h.stress();
}

TEST(Anisotropic, Card)
{
#if KELVOR_DIM == 3
    const char* list = "young-plane,young-normal,poisson-plane,poisson-normal,shear-normal,dip,"
                       "dip-direction,normal-x,normal-y,normal-z,normal,angle";
#else
    const char* list = "young-plane,young-normal,poisson-plane,poisson-normal,shear-normal,"
                       "normal-x,normal-y,normal,angle";
#endif
    expectModelCard(ModelAnisotropic(0),
                    {"anisotropic", "Anisotropic Elastic", list, "", IsOriented, 0.0});
    // The weak-plane interface numbers the properties as the model does.
    ModelAnisotropic m(0);
    m.setProperty(1, 7.0, 0);
    models::ModelWeakplaneType& w = m;
    EXPECT_EQ(w.getProperty(1), base::Property(7.0));
    w.setProperty(2, 3.0, 0);
    EXPECT_EQ(m.getProperty(2), base::Property(3.0));
    // The restore version reaches the weak plane: a restored "angle" leaves the normal alone.
    const models::uint32 angle = ModelAnisotropic::propertyTotal_;
    m.setProperty(angle, 30.0, 0);
    const base::Property normal = m.getProperty(angle - 1);
    m.setProperty(angle, 60.0, 1);
    EXPECT_EQ(m.getProperty(angle), base::Property(60.0));
    EXPECT_EQ(m.getProperty(angle - 1), normal);
    m.setProperty(angle, 60.0, 0);
    EXPECT_NE(m.getProperty(angle - 1), normal);
}

// In the material axes (dip 0, dip direction 90 keep them global), with
// den = 1 - v12 - 2 v13^2 E1 / E3: K33 = E3 (1 - v12) / den, K13 = v13 E1 / den,
// K44 = E1 / (2 (1 + v12)) and K55 = K66 = G13; no coupling of normal and shear terms.
TEST(Anisotropic, StiffnessInMaterialAxes)
{
    const Props cases[] = {
        {4e9, 1e9, 0.2, 0.3, 5e8},
        {1e9, 3e9, -0.4, 0.1, 2e9},
        {2e9, 2e9, 0.0, 0.0, 1e9},
        {5e8, 5e9, 0.45, -0.9, 1e8},
    };
    for (const Props& p : cases) {
        Aniso h(p);
        h.initialize();
        const double den = 1 - p.nu12 - 2 * p.nu13 * p.nu13 * p.e1 / p.e3;
        const double scale = std::abs(p.e3 * (1 - p.nu12) / den);
        EXPECT_NEAR(h.k(2, 2), p.e3 * (1 - p.nu12) / den, 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(0, 2), p.nu13 * p.e1 / den, 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(1, 2), p.nu13 * p.e1 / den, 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(3, 3), p.e1 / (2 * (1 + p.nu12)), 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(4, 4), p.g13, 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(5, 5), p.g13, 1e-12 * scale) << p.e1;
        EXPECT_NEAR(h.k(0, 0), h.k(1, 1), 1e-12 * scale) << p.e1;
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 3; j < 6; ++j)
                EXPECT_NEAR(h.k(i, j), 0.0, 1e-12 * scale) << i << j;
        // The step adds K times the strain, shears doubled: 2 G13 e13 on the 13 stress.
        const SymTensor s = stressOf(h, SymTensor(0, 0, 1e-4, 0, 2e-4, 0));
        EXPECT_NEAR(s.d33_, h.k(2, 2) * 1e-4, 1e-9 * scale);
        EXPECT_NEAR(s.d11_, h.k(0, 2) * 1e-4, 1e-9 * scale);
        EXPECT_NEAR(s.d13_, p.g13 * 4e-4, 1e-9 * scale);
        EXPECT_FALSE(h.viscous());
    }
}

// E1 = E3, v12 = v13, G13 = E / (2 (1 + v)): the isotropic stiffness whatever the plane.
TEST(Anisotropic, IsotropicLimitAtAnyOrientation)
{
    const double e = 3e9, nu = 0.25, g = e / (2 * (1 + nu));
    const double lambda = e * nu / ((1 + nu) * (1 - 2 * nu));
    const double orientations[][2] = {{0, 0}, {30, 45}, {90, 0}, {60, 200}, {17, 333}, {90, 90}};
    for (const auto& o : orientations) {
        Aniso h({e, e, nu, nu, g}, o[0], o[1]);
        h.initialize();
        for (unsigned i = 0; i < 6; ++i)
            for (unsigned j = 0; j < 6; ++j) {
                double want = 0;
                if (i < 3 && j < 3)
                    want = lambda + (i == j ? 2 * g : 0.0);
                else if (i == j)
                    want = g;
                EXPECT_NEAR(h.k(i, j), want, 1e-12 * e) << o[0] << " " << o[1] << " " << i << j;
            }
    }
}

#if KELVOR_DIM == 3
// Whatever the orientation, a strain e n n along the unit normal n of the weak plane gives
// n.s.n = K33 e and a.s.a = K13 e for any a in the plane, with the material-axes K33, K13;
// a strain e a a in the plane gives a.s.a = K11 e.
TEST(Anisotropic, StiffnessFollowsTheWeakPlane)
{
    const Props p;
    Aniso ref(p);
    ref.initialize();
    const double k33 = ref.k(2, 2), k13 = ref.k(0, 2), k11 = ref.k(0, 0);
    const double orientations[][2] = {{0, 0}, {30, 45}, {90, 0}, {90, 90}, {60, 200}, {17, 333}};
    for (const auto& o : orientations) {
        Aniso h(p, o[0], o[1]);
        const DVect3 n = Orientation3::getNormFromDipDD(o[0] * deg, o[1] * deg);
        const Axes3D axes = Axes3D::make(n, true, 0.0);
        const DVect3 a = (axes.e1() + axes.e2()).unit();
        const auto outer = [](const DVect3& v, double s) {
            return SymTensor(s * v.x() * v.x(), s * v.y() * v.y(), s * v.z() * v.z(),
                             s * v.x() * v.y(), s * v.x() * v.z(), s * v.y() * v.z());
        };
        const double e = 1e-4;
        SymTensor s = stressOf(h, outer(n, e));
        EXPECT_NEAR(dot(n, s * n), k33 * e, 1e-9 * k33 * e) << o[0] << " " << o[1];
        EXPECT_NEAR(dot(a, s * a), k13 * e, 1e-9 * k33 * e) << o[0] << " " << o[1];
        s = stressOf(h, outer(a, e));
        EXPECT_NEAR(dot(a, s * a), k11 * e, 1e-9 * k11 * e) << o[0] << " " << o[1];
        EXPECT_NEAR(dot(n, s * n), k13 * e, 1e-9 * k11 * e) << o[0] << " " << o[1];
    }
    // Dip 90: the normal lies horizontal and the vertical stiffness is the in-plane one.
    for (double dd : {0.0, 90.0, 37.0}) {
        Aniso h(p, 90, dd);
        h.initialize();
        EXPECT_NEAR(h.k(2, 2), k11, 1e-12 * k11) << dd;
    }
}
#endif

TEST(Anisotropic, PropertyChecksAtTheFirstStep)
{
    const std::string young = "Anisotropic Model - Invalid Young's modulus.";
    const std::string shear = "Anisotropic Model - Invalid shear modulus.";
    const std::string poisson = "Anisotropic Model - Invalid Poisson ratio.";
    const std::string singular = "Anisotropic Model - singular elastic matrix.";
    struct Case {
        Props p;
        std::string error;
    };
    const Case cases[] = {
        {{0, 1e9, 0.2, 0.3, 5e8}, young},
        {{4e9, 0, 0.2, 0.3, 5e8}, young},
        {{4e9, 1e9, 0.2, 0.3, 0}, shear},
        {{4e9, 1e9, 0.5, 0.3, 5e8}, poisson},
        {{4e9, 1e9, 0.2, 0.5, 5e8}, poisson},
        {{4e9, 1e9, -1.01, 0.3, 5e8}, poisson},
        {{4e9, 1e9, 0.2, -1.01, 5e8}, poisson},
        {{4e9, 1e9, 0.49, 0.3, 5e8}, "no error"},
        {{4e9, 4e9, 0.2, -1.0, 5e8}, "no error"},
        // v12 = -1 passes the checks, but the in-plane shear modulus is then 0 and the
        // compliance has no inverse: the zone would carry no load.
        {{4e9, 1e9, -1.0, 0.3, 5e8}, singular},
    };
    for (const Case& c : cases) {
        Aniso h(c.p);
        EXPECT_EQ(errorOf(h), c.error) << c.p.e1 << " " << c.p.e3 << " " << c.p.nu12 << " "
                                       << c.p.nu13 << " " << c.p.g13;
    }
    // A zone given the model and nothing else.
    ElementHost fresh{ModelAnisotropic(0)};
    EXPECT_EQ(errorOf(fresh), young);
    // The singular matrix fails again at the next step, not silently.
    Aniso h({4e9, 1e9, -1.0, 0.3, 5e8});
    EXPECT_EQ(errorOf(h), singular);
    EXPECT_EQ(errorOf(h), singular);
}

TEST(Anisotropic, NegativeNormalModulusTakesThePlaneModulus)
{
    Aniso h({4e9, -2e9, 0.2, 0.3, 5e8});
    Aniso same({4e9, 4e9, 0.2, 0.3, 5e8});
    h.initialize();
    same.initialize();
    EXPECT_EQ(h.value("young-normal"), 4e9);
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            EXPECT_EQ(h.k(i, j), same.k(i, j)) << i << j;
}

// Shear modulus max(E1 / (2 (1 + v12)), G13); bulk max(E1, E3) / (3 (1 - 2 max(v12, v13)));
// confined = bulk + 4/3 shear.
TEST(Anisotropic, Moduli)
{
    ModelAnisotropic m(0);
    const double v[] = {4e9, 1e9, 0.2, 0.3, 5e8};
    for (models::uint32 i = 0; i < 5; ++i)
        m.setProperty(i + 1, v[i], 0);
    EXPECT_DOUBLE_EQ(m.getShearModulus(), 4e9 / 2.4);
    EXPECT_DOUBLE_EQ(m.getBulkModulus(), 4e9 / (3 * 0.4));
    EXPECT_DOUBLE_EQ(m.getConfinedModulus(), 4e9 / 1.2 + 4.0 / 3.0 * 4e9 / 2.4);
    m.setProperty(5, 3e9, 0);
    m.setProperty(3, -1.0, 0);
    EXPECT_DOUBLE_EQ(m.getShearModulus(), 3e9);
}

// A copy carries the properties and the orientation and builds the same stiffness.
TEST(Anisotropic, CopySteps)
{
    Aniso h({4e9, 1e9, 0.2, 0.3, 5e8}, 35, 120);
    ModelAnisotropic c(0);
    c.copy(&h.model());
    ElementHost other{c};
    other.model().copy(&c);
    const SymTensor e(1e-4, -2e-5, 3e-5, 1e-5, -4e-5, 2e-5);
    const SymTensor a = stressOf(h, e), b = stressOf(other, e);
    EXPECT_EQ(a, b);
}

TEST(Anisotropic, RunAllocatesNothing)
{
    Aniso h({4e9, 1e9, 0.2, 0.3, 5e8}, 35, 120);
    h.step(SymTensor(1e-6, 0, 0));
    models::State& s = h.zone();
    s.stnE_ = SymTensor(1e-9, -2e-9, 1e-9, 0, 1e-9, 0);
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &s);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
