// Single-point tests of "ubiquitous-joint" against closed forms: with a strong joint the solid
// is the Mohr-Coulomb law; with a strong solid, loading across a joint at 45 degrees ends on
// the joint's shear line, a joint parallel to the load never slips, the joint tension and
// apex returns, the property checks, scaling and the large-strain turn of the normal.
// Tension positive.
#include "models/ubiquitous/modelubiquitous.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "models/src/modelutil.h"

#include "base/src/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace ubiquitous_test {
namespace {

using namespace models::test;
using models::ModelMohr;
using models::ModelUbiquitous;

constexpr double deg = 0.017453292519943295;
constexpr double K = 2e9, G = 1e9;
constexpr double e1 = K + 4.0 * G / 3.0, e2 = K - 2.0 * G / 3.0;
constexpr double strong = 1e30;
constexpr models::uint64 jointShear = 0x10, jointTension = 0x20;

struct Strength {
    double c = strong, phi = 0, psi = 0, t = strong;
    double jc = strong, jphi = 0, jpsi = 0, jt = strong;
};

void setStrength(ElementHost& h, const Strength& s)
{
    h.set("bulk", K).set("shear", G);
    h.set("cohesion", s.c).set("friction", s.phi).set("dilation", s.psi).set("tension", s.t);
    h.set("joint-cohesion", s.jc).set("joint-friction", s.jphi).set("joint-dilation", s.jpsi);
    h.set("joint-tension", s.jt);
}

// The joint normal from its components (3D x, y, z; in a section x, y).
void setNormal(ElementHost& h, const DVect3& n)
{
    h.set("normal-x", n.x()).set("normal-y", n.y());
#if KELVOR_DIM == 3
    h.set("normal-z", n.z());
#endif
}

DVect3 unitNormal(const ElementHost& h)
{
#if KELVOR_DIM == 3
    return h.get("normal").to<DVect3>().unit();
#else
    const DVect2 n = h.get("normal").to<DVect2>();
    return DVect3(n.x(), n.y(), 0.0).unit();
#endif
}

// Normal stress (tension positive) and shear traction magnitude on the plane of unit normal n.
void onPlane(const SymTensor& s, const DVect3& n, double* sigma, double* tau)
{
    const DVect3 t = s * n;
    *sigma = dot(n, t);
    *tau = (t - n * *sigma).mag();
}

TEST(UbiquitousJoint, Card)
{
#if KELVOR_DIM == 3
    const std::string plane = "dip,dip-direction,normal-x,normal-y,normal-z,normal,angle";
    const models::uint32 last = 20;
#else
    const std::string plane = "normal-x,normal-y,normal,angle";
    const models::uint32 last = 17;
#endif
    expectModelCard(ModelUbiquitous(0),
                    {"ubiquitous-joint", "Ubiquitous Joint",
                     "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                     "joint-cohesion,joint-friction,joint-dilation,joint-tension," +
                         plane,
                     "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,"
                     "j-tension-p",
                     IsKGEv | IsOriented | HystereticDamping | PropertyScaling, 0.0});
    ElementHost h{ModelUbiquitous(0)};
    EXPECT_EQ(h.index("joint-cohesion"), 10u);
    EXPECT_EQ(h.index("joint-tension"), 13u);
    EXPECT_EQ(h.index("angle"), last);
    EXPECT_EQ(h.model().getProperty(last + 1).to<double>(), 0.0);
    h.set("joint-friction", 25.0);
    EXPECT_EQ(h.value("joint-friction"), 25.0);
    // The weak-plane interface reads the model's own numbering.
    const auto& plane0 = dynamic_cast<const models::ModelWeakplaneType&>(h.model());
    EXPECT_EQ(plane0.getProperty(11).to<double>(), 25.0);
#if KELVOR_DIM == 3
    // A fresh plane has no normal: the first step builds it from dip 0 and dip direction 0.
    h.set("bulk", K).set("shear", G);
    h.initialize();
    const DVect3 n = h.get("normal").to<DVect3>();
    EXPECT_NEAR((n - DVect3(0, 0, 1)).mag(), 0, 1e-15);
#endif
}

TEST(UbiquitousJoint, Messages)
{
    struct Case {
        Strength s;
        const char* text;
    };
    auto with = [](auto f) {
        Strength s;
        s.c = 1e5, s.phi = 30, s.t = 1e4, s.jc = 1e5, s.jphi = 30, s.jt = 1e4;
        f(s);
        return s;
    };
    const Case cases[] = {
        {with([](Strength& s) { s.jc = -1; }),
         "Ubiquitous-Joint type model: joint cohesion is not allowed less than 0."},
        {with([](Strength& s) { s.jphi = 90; }),
         "Ubiquitous-Joint type model: joint friction angle is not in the valid range of 0 "
         "to 90."},
        {with([](Strength& s) { s.jphi = -1; }),
         "Ubiquitous-Joint type model: joint friction angle is not in the valid range of 0 "
         "to 90."},
        {with([](Strength& s) { s.jpsi = 31; }),
         "Ubiquitous-Joint type model: joint dilationn angle is not allowed greater than "
         "joint friction angle."},
        {with([](Strength& s) { s.jpsi = 30; }), "no error"},
        // The solid is checked first, with the Mohr-Coulomb texts.
        {with([](Strength& s) { s.c = -1, s.jc = -1; }),
         "Mohr-Coulomb type model: cohesion is not allowed to be less than 0."},
        {with([](Strength& s) { s.psi = 31; }),
         "Mohr-Coulomb type model: dilation angle is not allowed to be greater than the "
         "friction angle."},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelUbiquitous(0)};
        setStrength(h, c.s);
        EXPECT_EQ(errorOf(h), c.text);
    }
    for (unsigned dim : {1u, 4u}) {
        ElementHost h{ModelUbiquitous(0), 1, 1, dim};
        setStrength(h, Strength());
        EXPECT_EQ(errorOf(h), "Illegal dimension in the ubiquitous-joint model") << dim;
    }
    ModelUbiquitous u(0);
    const ModelMohr foreign(0);
    try {
        u.copy(&foreign);
        ADD_FAILURE() << "copy from another class";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Internal error: constitutive model dynamic cast failed.");
    }
}

// With joints that cannot fail the solid is the Mohr-Coulomb law, step for step.
TEST(UbiquitousJoint, SolidIsMohrCoulomb)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10, s.t = 5e4;
    const SymTensor trials[] = {SymTensor(-5e6, -1e6, -1e6, 3e5, 2e5, -1e5),
                                SymTensor(1e5, -2e5, 8e4, 0, 4e4, 0), SymTensor(3e5, 3e5, 3e5),
                                SymTensor(-1e5, -1e5, -1e5, 1e3)};
    for (const SymTensor& t : trials) {
        ElementHost u{ModelUbiquitous(0)}, m{ModelMohr(0)};
        setStrength(u, s);
        m.set("bulk", K).set("shear", G).set("cohesion", s.c).set("friction", s.phi);
        m.set("dilation", s.psi).set("tension", s.t);
        const SymTensor a = freshReturn(u, t), b = freshReturn(m, t);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_NEAR(a(i, j), b(i, j), 1e-9 * 5e6) << i << j;
        EXPECT_EQ(u.state(), m.state());
        EXPECT_EQ(u.viscous(), m.viscous());
    }
}

// A triaxial test (s22 = s33 = -p held, compressed along x) of a strong solid with joints
// whose normal bisects x and the second axis: sigma_n = -p - D / 2 and tau = D / 2 for the
// deviator D = -p - s11, so the joint slips at tau = cj + sigma_n tan(phi_j) (compression
// positive), at D* = 2 (cj + p tan(phi_j)) / (1 - tan(phi_j)), and the stress then stays there.
// Joints whose plane contains x carry no shear and never slip.
TEST(UbiquitousJoint, TriaxialAcrossJoints)
{
    const double E = 9 * K * G / (3 * K + G), p = 1e6;
#if KELVOR_DIM == 3
    const DVect3 across(1, 0, 1), along[] = {DVect3(0, 0, 1), DVect3(0, 1, 0)};
#else
    const DVect3 across(1, 1, 0), along[] = {DVect3(0, 1, 0)};
#endif
    struct Case {
        double jc, jphi;
    };
    const Case cases[] = {{1e5, 30}, {0, 20}, {2e5, 0}, {5e4, 40}};
    for (const Case& c : cases) {
        Strength s;
        s.jc = c.jc, s.jphi = c.jphi;
        const double q = std::tan(c.jphi * deg);
        const double peak = 2 * (c.jc + p * q) / (1 - q);
        const double de = -peak / (E * 20.5);
        const int first = int(std::floor(peak / (E * -de))) + 1;
        ElementHost h{ModelUbiquitous(0)};
        setStrength(h, s);
        setNormal(h, across);
        h.setStress(SymTensor(-p, -p, -p));
        const PathStep path[] = {
            {SymTensor(de, 0, 0), unsigned(first + 8), C22 | C33, SymTensor(0, -p, -p)}};
        const std::vector<PathRecord> r = h.run(path);
        const DVect3 n = unitNormal(h);
        const double tol = 1e-9 * p;
        for (int i = 0; i < int(r.size()); ++i) {
            const std::string at = std::to_string(c.jphi) + " step " + std::to_string(i + 1);
            double sigma, tau;
            onPlane(r[i].stress, n, &sigma, &tau);
            if (i + 1 < first) {
                ASSERT_EQ(r[i].state & jointShear, 0u) << at;
                EXPECT_NEAR(r[i].stress.d11_, -p + E * de * (i + 1), tol) << at;
                EXPECT_LT(tau, c.jc - sigma * q) << at;
            } else {
                // "j-shear-p" from the step after the first slip.
                EXPECT_EQ(r[i].state, i + 1 == first ? jointShear : jointShear | 0x40) << at;
                EXPECT_NEAR(r[i].stress.d11_, -p - peak, tol) << at;
                EXPECT_NEAR(tau, c.jc - sigma * q, tol) << at;
            }
        }
        EXPECT_FALSE(h.viscous()) << c.jphi;
    }
    for (const DVect3& a : along) {
        Strength s;
        s.jc = 1e3, s.jphi = 10;
        ElementHost h{ModelUbiquitous(0)};
        setStrength(h, s);
        setNormal(h, a);
        h.setStress(SymTensor(-p, -p, -p));
        const PathStep path[] = {{SymTensor(-1e-4, 0, 0), 40, C22 | C33, SymTensor(0, -p, -p)}};
        const std::vector<PathRecord> r = h.run(path);
        EXPECT_EQ(r.back().state, 0u) << h.stateText();
        EXPECT_NEAR(r.back().stress.d11_, -p - 40 * E * 1e-4, 1e-9 * p);
    }
}

#if KELVOR_DIM == 3
// On the plane z = const: joint tension returns the normal stress to the limit and leaves
// the shear traction; the apex cj / tan(phi_j) takes the shear away; a joint slip with
// dilation moves the normal stress by -fjs tan(psi_j) e1 / (e1 tan(phi_j) tan(psi_j) + 2G).
TEST(UbiquitousJoint, JointReturns)
{
    const double apex = 1e5 / std::tan(30 * deg);
    const double q = std::tan(30 * deg), w = std::tan(10 * deg);
    const double fjs = -2e6 * q + 2e6 - 1e5;
    const double dn = -fjs * w * e1 / (e1 * q * w + 2 * G);
    const double dt = -fjs * 2 * G / (e1 * q * w + 2 * G);
    struct Case {
        double jt, jpsi;
        SymTensor trial;
        models::uint64 bits;
        SymTensor want;
    };
    const Case cases[] = {
        {5e4, 0, SymTensor(0, 0, 1e5, 0, 1e3, 0), jointTension,
         SymTensor(-5e4 * e2 / e1, -5e4 * e2 / e1, 5e4, 0, 1e3, 0)},
        {strong, 0, SymTensor(0, 0, 2e5, 0, 1e6, 0), jointShear | jointTension,
         SymTensor(e2 * (apex - 2e5) / e1, e2 * (apex - 2e5) / e1, apex, 0, 0, 0)},
        {strong, 10, SymTensor(0, 0, -2e6, 0, 1.2e6, 1.6e6), jointShear,
         SymTensor(dn * e2 / e1, dn * e2 / e1, -2e6 + dn, 0, 1.2e6 * (1 + dt / 2e6),
                   1.6e6 * (1 + dt / 2e6))},
    };
    for (const Case& c : cases) {
        Strength s;
        s.jc = 1e5, s.jphi = 30, s.jpsi = c.jpsi, s.jt = c.jt;
        ElementHost h{ModelUbiquitous(0)};
        setStrength(h, s);
        h.set("dip", 0.0).set("dip-direction", 0.0);
        const SymTensor r = freshReturn(h, c.trial);
        EXPECT_EQ(h.state(), c.bits) << h.stateText();
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_NEAR(r(i, j), c.want(i, j), 1e-6) << c.bits << " " << i << j;
    }
    ElementHost h{ModelUbiquitous(0)};
    Strength s;
    s.jc = 1e5, s.jphi = 30;
    setStrength(h, s);
    h.initialize();
    EXPECT_NEAR(h.value("joint-tension"), apex, 1e-9 * apex);
    // No friction and no cohesion: no tensile strength; no friction: no apex.
    s.jc = 0, s.jphi = 0, s.jt = 1e4;
    setStrength(h, s);
    h.initialize();
    EXPECT_EQ(h.value("joint-tension"), 0.0);
}

// The shear return with a traction at most 1e-6 cj corrects the normal components only.
struct Exposed : ModelUbiquitous {
    Exposed() : ModelUbiquitous(0) {}
    ConstitutiveModel* clone() const override { return new Exposed(); }
    void shear(models::State* s, double fjs)
    {
        stressToLocal(s, norma_.axes_);
        dsp11_ = dsp33_ = dsp13_ = dsp23_ = 1.0;
        models::uint32 j = 0;
        shearCorrectionJoint(s, &j, fjs);
        EXPECT_EQ(j, 1u);
    }
    DVect3 shearCorrections() const { return DVect3(dsp13_, dsp23_, dsp33_); }
    double inPlane() const { return dsp11_; }
};

TEST(UbiquitousJoint, TinyShearTractionCorrectsNormalsOnly)
{
    const double q = std::tan(30 * deg), w = std::tan(20 * deg);
    for (double tau : {0.0, 0.05, 0.0999, 0.1001, 0.2}) {
        ElementHost h{Exposed()};
        Strength s;
        s.jc = 1e5, s.jphi = 30, s.jpsi = 20;
        setStrength(h, s);
        h.set("dip", 0.0).set("dip-direction", 0.0);
        h.initialize();
        h.zone().stnS_ = SymTensor(0, 0, -1e5, 0, tau, 0);
        auto& m = dynamic_cast<Exposed&>(h.model());
        m.shear(&h.zone(), 1e3);
        const DVect3 d = m.shearCorrections();
        const double jc1 = 1 / (e1 * q * w + 2 * G);
        EXPECT_NEAR(d.z(), -1e3 * jc1 * w * e1, 1e-12) << tau;
        EXPECT_NEAR(m.inPlane(), -1e3 * jc1 * w * e2, 1e-12) << tau;
        EXPECT_NEAR(d.x(), tau > 0.1 ? -1e3 * jc1 * 2 * G : 0.0, 1e-12) << tau;
        EXPECT_EQ(d.y(), 0.0) << tau;
    }
}

// Large strain: the normal moves by W n - (E n - (n.E n) n), the sub-zones averaged, and a
// rigid rotation turns it by W n.
TEST(UbiquitousJoint, LargeStrainMovesTheNormal)
{
    struct Case {
        DVect3 r;
        SymTensor de;
    };
    const Case cases[] = {{DVect3(1e-3, -2e-3, 5e-4), SymTensor()},
                          {DVect3(1e-3, -2e-3, 5e-4), SymTensor(1e-3, -2e-3, 3e-3, 1e-3, 0, -1e-3)},
                          {DVect3(), SymTensor(0, 0, 0, 0, 2e-3, 0)}};
    for (const Case& c : cases) {
        for (unsigned subs : {1u, 5u}) {
            ElementHost h{ModelUbiquitous(0), subs};
            setStrength(h, Strength());
            h.set("dip", 30.0).set("dip-direction", 90.0);
            h.zone().large = true;
            h.zone().rotation = c.r;
            h.initialize();
            const DVect3 n = h.get("normal").to<DVect3>();
            h.step(c.de);
            const DVect3 wn(c.r.x() * n.y() + c.r.y() * n.z(), -c.r.x() * n.x() + c.r.z() * n.z(),
                            -c.r.y() * n.x() - c.r.z() * n.y());
            const DVect3 en = c.de * n;
            const DVect3 want = n + wn - (en - n * dot(n, en));
            EXPECT_NEAR((h.get("normal").to<DVect3>() - want).mag(), 0, 1e-12) << subs;
            const DVect2 dipdd = Orientation3::getDipDDFromNorm(want);
            EXPECT_NEAR(h.value("dip"), dipdd.x() / deg, 1e-9) << subs;
            EXPECT_NEAR(h.value("dip-direction"), dipdd.y() / deg, 1e-9) << subs;
        }
    }
    // Small strain leaves the plane alone.
    ElementHost h{ModelUbiquitous(0)};
    setStrength(h, Strength());
    h.set("dip", 30.0).set("dip-direction", 90.0);
    h.zone().rotation = DVect3(1e-2, 0, 0);
    h.step(SymTensor(0, 0, 0, 0, 2e-3, 0));
    EXPECT_EQ(h.value("dip"), 30.0);
}
#endif

TEST(UbiquitousJoint, ScaleProperties)
{
    struct Case {
        const char* name;
        double start, factor, want;
    };
    const double t = std::atan(2 * std::tan(20 * deg)) / deg;
    const Case cases[] = {
        {"cohesion", 1e5, 0.5, 5e4},
        {"tension", 1e4, 3, 3e4},
        {"joint-cohesion", 2e5, 0.5, 1e5},
        {"joint-tension", 1e4, 2, 2e4},
        {"friction", 20, 2, t},
        {"joint-friction", 20, 2, t},
        {"joint-dilation", 20, 2, t},
        {"friction", 80, 1e6, 89},
        {"joint-friction", 80, 1e6, 89},
        {"joint-dilation", 80, 1e6, 89},
        {"joint-friction", 20, -1, 0},
        {"dilation", 20, -1, 0},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelUbiquitous(0)};
        h.set(c.name, c.start);
        h.set("bulk", K).set("shear", G);
        h.model().scaleProperties(c.factor, {h.index(c.name)});
        EXPECT_NEAR(h.value(c.name), c.want, 1e-9 * std::abs(c.want) + 1e-12) << c.name;
        EXPECT_FALSE(h.model().isValid(h.dim())) << c.name;
    }
    ElementHost h{ModelUbiquitous(0)};
    h.set("bulk", K).set("shear", G).set("joint-cohesion", 1e5);
    h.initialize();
    h.model().scaleProperties(2, {});
    EXPECT_TRUE(h.model().isValid(h.dim()));
    h.model().scaleProperties(2, {1, 9, 14});
    EXPECT_EQ(h.value("joint-cohesion"), 1e5);
    EXPECT_EQ(h.value("bulk"), K);
}

TEST(UbiquitousJoint, CopyAndRunAllocateNothing)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10, s.jc = 1e5, s.jphi = 25, s.jt = 1e4;
    ElementHost h{ModelUbiquitous(0)};
    setStrength(h, s);
    setNormal(h, DVect3(0.3, 0.4, 0.8));
    ModelUbiquitous c(0);
    c.copy(&h.model());
    ElementHost other{c};
    other.model().copy(&c);
    EXPECT_EQ(other.get("normal-x").to<double>(), 0.3);
    const SymTensor t(-5e6, -1e6, -1e6, 3e5, 2e5, -1e5);
    EXPECT_EQ(freshReturn(h, t), freshReturn(other, t));
    EXPECT_EQ(h.state(), other.state());
    EXPECT_NE(h.state() & 0x11, 0u);

    models::State& z = h.zone();
    z.stnE_ = SymTensor(-1e-4, 2e-5, 0, 1e-5, 0, 0);
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace ubiquitous_test
