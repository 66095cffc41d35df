// Single-point tests of "mohr-coulomb-tension": the card, the refused crack count, cracks
// formed by the volume vote of a zone's sub-zones (strictly above 95%), an open crack held
// at zero normal stress while its plastic strain goes back to 0 (never below), and votes
// that open two candidates or merge. Tension positive; a cohesion that is never reached
// keeps the shear surface out of the way.
#include "models/mohrt/modelmohrt.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace mohrt_test {
namespace {

using namespace models::test;
using models::ModelMohrT;

constexpr double K = 2e9, G = 1e9;
constexpr double e1 = K + 4.0 * G / 3.0, e2 = K - 2.0 * G / 3.0;
constexpr double t = 1e6;

void setUp(ElementHost& h)
{
    h.set("bulk", K).set("shear", G).set("cohesion", 1e12).set("tension", t);
}

// s (a a) for a unit a.
SymTensor uniaxial(double s, const DVect3& a)
{
    return SymTensor(s * a.x() * a.x(), s * a.y() * a.y(), s * a.z() * a.z(), s * a.x() * a.y(),
                     s * a.x() * a.z(), s * a.y() * a.z());
}

// The shared card check expects a model without the scaling flag to refuse scaling; this
// one keeps the Mohr-Coulomb scaling of indices 5 to 8, so the card is checked here.
TEST(MohrCoulombTension, Card)
{
    ModelMohrT m(0);
    EXPECT_EQ(m.getName(), "mohr-coulomb-tension");
    EXPECT_EQ(m.getFullName(), "Mohr-Coulomb with Tension Crack");
    EXPECT_EQ(m.getProperties(),
              "bulk,shear,young,poisson,cohesion,friction,dilation,tension,"
              "strain-tension-plastic-1,strain-tension-plastic-2,strain-tension-plastic-3,"
              "number-cracks,normal-1,normal-2,normal-3");
    EXPECT_EQ(m.getStates(), "shear-n,tension-n,shear-p,tension-p");
    EXPECT_EQ(m.getMinorVersion(), 184u);
    EXPECT_TRUE(m.isKGEv());
    EXPECT_TRUE(m.supportsHystereticDamping());
    EXPECT_TRUE(m.supportsStrengthStressRatio());
    EXPECT_FALSE(m.supportsPropertyScaling());
    EXPECT_FALSE(m.supportsPlaneStress());
    EXPECT_FALSE(m.supportsUniaxial());
    EXPECT_FALSE(m.isOriented());
    for (models::uint32 i = 0; i <= 16; ++i) {
        EXPECT_EQ(m.isPropertyReadOnly(i), i >= 9 && i <= 15) << i;
        EXPECT_EQ(m.isPropertyAdvanced(i), i == 9) << i;
    }
    EXPECT_EQ(m.getProperty(12).type(), base::Property::Int);
    EXPECT_EQ(m.getProperty(13).type(), base::Property::DVect3);
    EXPECT_EQ(m.getProperty(0).to<double>(), 0.0);
    EXPECT_EQ(m.getProperty(16).to<double>(), 0.0);
    m.setProperty(5, 1e5, 0);
    m.setProperty(8, 2e4, 0);
    m.scaleProperties(0.5, {5, 8, 9});
    EXPECT_EQ(m.getProperty(5).to<double>(), 5e4);
    EXPECT_EQ(m.getProperty(8).to<double>(), 1e4);
    models::ConstitutiveModel* c = m.clone();
    EXPECT_EQ(c->getName(), "mohr-coulomb-tension");
    c->destroy();
    const models::ModelMohr foreign(0);
    try {
        m.copy(&foreign);
        ADD_FAILURE() << "copy from another class";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Internal error: constitutive model dynamic cast failed.");
    }
}

// A count above the three crack slots would make a step read past them.
TEST(MohrCoulombTension, CrackCountIsBounded)
{
    struct Case {
        long long n;
        bool accepted;
    };
    const Case cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}, {1000, false}};
    for (const Case& c : cases) {
        ElementHost h{ModelMohrT(0)};
        setUp(h);
        h.set("number-cracks", 2LL);
        h.initialize();
        bool thrown = false;
        try {
            h.set("number-cracks", c.n);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, !c.accepted) << c.n;
        EXPECT_EQ(h.get("number-cracks").to<long long>(), c.accepted ? c.n : 2) << c.n;
        // A refused value leaves the model as it was, ready to step.
        EXPECT_EQ(h.model().isValid(h.dim()), thrown) << c.n;
        h.step(SymTensor(1e-3, 0, 0));
    }
}

// Sub-zones pulled along x beyond t fail on p3 only: l = (s - t) / e1, p3 -> t, p1 and p2 by
// -e2 l. All of them voting for x forms one crack with normal x and the volume average of l.
TEST(MohrCoulombTension, ZonePulledAlongXFormsOneCrack)
{
    const std::vector<double> volumes = {1, 2, 0.5, 1.5, 1};
    const double stress[] = {1.5e6, 2e6, 4e6, 1.2e6, 3e6};
    ElementHost h{ModelMohrT(0), 5};
    setUp(h);
    h.zone().subZoneVolumes = volumes;
    for (unsigned k = 0; k < 5; ++k)
        h.setStress(k, SymTensor(stress[k], 0, 0));
    h.step(SymTensor());
    double sum = 0, volume = 0;
    for (unsigned k = 0; k < 5; ++k) {
        const double l = (stress[k] - t) / e1;
        sum += l * volumes[k];
        volume += volumes[k];
        EXPECT_NEAR(h.stress(k).d11_, t, 1e-6) << k;
        EXPECT_NEAR(h.stress(k).d22_, -e2 * l, 1e-6) << k;
        EXPECT_EQ(h.state(k), 0x2u) << k;
    }
    EXPECT_EQ(h.get("number-cracks").to<long long>(), 1);
    const DVect3 n = h.get("normal-1").to<DVect3>();
    EXPECT_NEAR(std::abs(n.x()), 1, 1e-12);
    EXPECT_NEAR(h.value("strain-tension-plastic-1"), sum / volume, 1e-15);
}

// The voting volume must be strictly above 95% of the zone's.
TEST(MohrCoulombTension, CrackNeedsMoreThan95Percent)
{
    struct Case {
        double failing, rest;
        long long cracks;
    };
    const Case cases[] = {{0.95, 0.05, 0}, {0.96, 0.04, 1}, {0.5, 0.5, 0}, {1.0, 0.0, 1}};
    for (const Case& c : cases) {
        ElementHost h{ModelMohrT(0), 2};
        setUp(h);
        h.zone().subZoneVolumes = {c.failing, c.rest};
        h.zone().zoneVolume = 1.0;
        h.setStress(0, SymTensor(0, 2e6, 0));
        h.setStress(1, SymTensor());
        h.step(SymTensor());
        EXPECT_EQ(h.get("number-cracks").to<long long>(), c.cracks) << c.failing;
    }
}

// An open crack across x holds s11 at 0 under compression, its plastic strain dropping by
// the strain increment d each step and stopping at 0; then it closes and the zone is elastic.
TEST(MohrCoulombTension, OpenCrackClosesUnderCompression)
{
    const double d = 1e-5;
    ElementHost h{ModelMohrT(0)};
    setUp(h);
    h.set("number-cracks", 1LL).set("normal-1", DVect3(1, 0, 0));
    h.set("strain-tension-plastic-1", 2.5 * d);
    const double want[] = {1.5 * d, 0.5 * d, 0.0};
    for (double strain : want) {
        h.setStress(SymTensor());
        h.step(SymTensor(-d, 0, 0));
        EXPECT_NEAR(h.stress().d11_, 0, 1e-6);
        EXPECT_NEAR(h.stress().d22_, 0, 1e-6);
        EXPECT_EQ(h.state() & 0x3, 0x2u);
        EXPECT_NEAR(h.value("strain-tension-plastic-1"), strain, 1e-18);
        EXPECT_GE(h.value("strain-tension-plastic-1"), 0.0);
    }
    h.setStress(SymTensor());
    h.step(SymTensor(-d, 0, 0));
    EXPECT_NEAR(h.stress().d11_, -e1 * d, 1e-6);
    EXPECT_NEAR(h.stress().d22_, -e2 * d, 1e-6);
    EXPECT_EQ(h.state() & 0x3, 0u);
    // An open crack carries no shear across it.
    h.set("strain-tension-plastic-1", d);
    h.setStress(SymTensor(0, 0, 0, 3e5, 2e5, 1e5));
    h.step(SymTensor());
    EXPECT_NEAR(h.stress().d12_, 0, 1e-6);
    EXPECT_NEAR(h.stress().d13_, 0, 1e-6);
    EXPECT_NEAR(h.stress().d23_, 1e5, 1e-6);
}

// Two sub-zones failing along a and b: at 70 degrees (|cos| < 0.5) two candidates of half
// the volume each (no crack; the second made orthogonal to the first), at 50 degrees one
// candidate along the bisector, holding all the volume: a crack.
TEST(MohrCoulombTension, VotesSplitOrMerge)
{
    const double deg = 0.017453292519943295;
    for (double angle : {70.0, 50.0}) {
        const DVect3 a(1, 0, 0), b(std::cos(angle * deg), std::sin(angle * deg), 0);
        ElementHost h{ModelMohrT(0), 2};
        setUp(h);
        h.setStress(0, uniaxial(2 * t, a));
        h.setStress(1, uniaxial(2 * t, b));
        h.step(SymTensor());
        const models::State& z = h.zone();
        const DVect3 c0(z.working_[0], z.working_[1], z.working_[2]);
        const DVect3 c1(z.working_[3], z.working_[4], z.working_[5]);
        if (angle == 70.0) {
            EXPECT_EQ(z.iworking_[0], 2);
            EXPECT_EQ(z.iworking_[1], 1);
            EXPECT_EQ(z.iworking_[2], 1);
            EXPECT_NEAR(std::abs(dot(c0, a)), 1, 1e-12);
            EXPECT_NEAR(dot(c0, c1), 0, 1e-12);
            EXPECT_EQ(h.get("number-cracks").to<long long>(), 0);
        } else {
            EXPECT_EQ(z.iworking_[0], 1);
            EXPECT_EQ(z.iworking_[1], 2);
            const DVect3 bisector = (a + b).unit();
            EXPECT_EQ(h.get("number-cracks").to<long long>(), 1);
            EXPECT_NEAR(std::abs(dot(h.get("normal-1").to<DVect3>(), bisector)), 1, 1e-12);
            EXPECT_NEAR(h.value("strain-tension-plastic-1"), t / e1, 1e-15);
        }
    }
}

// Tension and shear together: p3 (and p2 when it also fails) end at t and p1 on the shear
// line p1 = N_phi t - 2 c sqrt(N_phi). With p3 alone, the change is -l3 M e3 + ls M g, so
// the change of p2 follows from those of p1 and p3; with p2 and p3, both stay at t.
TEST(MohrCoulombTension, TensionShearCorners)
{
    const double deg = 0.017453292519943295;
    const double c = 1e6, phi = 30, psi = 10;
    const double sp = std::sin(phi * deg), ss = std::sin(psi * deg);
    const double nph = (1 + sp) / (1 - sp), nps = (1 + ss) / (1 - ss);
    const double line = nph * t - 2 * c * std::sqrt(nph);
    const DVect3 mg(e1 - nps * e2, e2 - nps * e2, e2 - nps * e1);
    struct Case {
        SymTensor trial;
        bool both;
    };
    const Case cases[] = {{SymTensor(-5e6, 0, 2e6), false},
                          {SymTensor(-9e6, 5e5, 3e6), false},
                          {SymTensor(-8e6, 2e6, 3e6), true}};
    for (const Case& k : cases) {
        ElementHost h{ModelMohrT(0)};
        h.set("bulk", K).set("shear", G).set("cohesion", c).set("friction", phi);
        h.set("dilation", psi).set("tension", t);
        h.setStress(k.trial);
        h.step(SymTensor());
        const SymTensor r = h.stress();
        EXPECT_EQ(h.state(), 0x3u) << k.trial.d11_;
        EXPECT_NEAR(r.d33_, t, 1e-6) << k.trial.d11_;
        EXPECT_NEAR(r.d11_, line, 1e-6) << k.trial.d11_;
        if (k.both) {
            EXPECT_NEAR(r.d22_, t, 1e-6);
            continue;
        }
        // dp1 = -l3 e2 + ls mg1, dp3 = -l3 e1 + ls mg3.
        const double d1 = r.d11_ - k.trial.d11_, d3 = r.d33_ - k.trial.d33_;
        const double det = -e2 * mg.z() + e1 * mg.x();
        const double l3 = (d1 * mg.z() - mg.x() * d3) / det;
        const double ls = (-e2 * d3 + e1 * d1) / det;
        EXPECT_NEAR(r.d22_ - k.trial.d22_, -l3 * e2 + ls * mg.y(), 1e-6) << k.trial.d11_;
        EXPECT_GT(ls, 0.0);
    }
}

TEST(MohrCoulombTension, ThreeCracksAreTheLimit)
{
    ElementHost h{ModelMohrT(0), 2};
    setUp(h);
    h.set("number-cracks", 3LL).set("normal-1", DVect3(1, 0, 0));
    h.set("normal-2", DVect3(0, 1, 0)).set("normal-3", DVect3(0, 0, 1));
    const DVect3 a = DVect3(1, 1, 1).unit();
    h.setStress(0, uniaxial(-2 * t, a));
    h.setStress(1, uniaxial(-2 * t, a));
    h.steps(SymTensor(2e-3, 2e-3, 2e-3), 3);
    EXPECT_EQ(h.get("number-cracks").to<long long>(), 3);
    EXPECT_NEAR(h.get("normal-1").to<DVect3>().x(), 1, 0);
}

TEST(MohrCoulombTension, CopyAndRunAllocateNothing)
{
    ElementHost h{ModelMohrT(0), 2};
    setUp(h);
    h.set("friction", 30.0).set("cohesion", 1e5).set("tension", 5e4);
    h.set("number-cracks", 1LL).set("normal-1", DVect3(0, 0, 1));
    h.set("strain-tension-plastic-1", 1e-4);
    ModelMohrT c(0);
    c.copy(&h.model());
    EXPECT_EQ(c.getProperty(12).to<long long>(), 1);
    EXPECT_EQ(c.getProperty(9).to<double>(), 1e-4);
    models::State& z = h.zone();
    z.stnS_ = SymTensor(2e5, -1e5, 3e5, 1e4, 2e4, 3e4);
    z.stnE_ = SymTensor(1e-4, -2e-5, 3e-5, 1e-5, 0, 0);
    z.total_sub_zones_ = 1;
    z.sub_zone_ = 0;
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace mohrt_test
