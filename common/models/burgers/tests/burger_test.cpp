// Single-point tests of "burgers" against closed forms of the Burgers substance: the elastic
// step without creep, the steady state under a constant strain rate (stress 2 etaM e', Kelvin
// strain S / (2 GK)), a Kelvin element without dashpot, the time-step bound, and the zone
// average of the Kelvin strain over sub-zones and overlays. Tensor shear components.
#include "models/burgers/modelburger.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace models::test;
using models::ModelBurger;

constexpr double K = 3e9, GK = 1e9, GM = 2e9, etaK = 1e12, etaM = 5e12;

void setBurger(ElementHost& h, double gk = GK, double gm = GM, double ek = etaK, double em = etaM)
{
    h.set("bulk", K).set("shear-kelvin", gk).set("shear-maxwell", gm);
    h.set("viscosity-kelvin", ek).set("viscosity-maxwell", em);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

SymTensor kelvinOf(const ElementHost& h)
{
#if KELVOR_DIM == 3
    return SymTensor(h.value("strain-kelvin-xx"), h.value("strain-kelvin-yy"),
                     h.value("strain-kelvin-zz"), h.value("strain-kelvin-xy"),
                     h.value("strain-kelvin-xz"), h.value("strain-kelvin-yz"));
#else
    return SymTensor(h.value("strain-kelvin-xx"), h.value("strain-kelvin-yy"),
                     h.value("strain-kelvin-zz"), h.value("strain-kelvin-xy"), 0, 0);
#endif
}

// The components the model covers: all six in 3D, xx to xy in a section.
#if KELVOR_DIM == 3
constexpr unsigned covered = 6;
#else
constexpr unsigned covered = 4;
#endif
double component(const SymTensor& s, unsigned k)
{
    const double c[] = {s.d11_, s.d22_, s.d33_, s.d12_, s.d13_, s.d23_};
    return c[k];
}

TEST(Burgers, Card)
{
    std::string props = "bulk,shear-kelvin,shear-maxwell,viscosity-kelvin,viscosity-maxwell,"
                        "strain-kelvin-xx,strain-kelvin-yy,strain-kelvin-zz,strain-kelvin-xy";
#if KELVOR_DIM == 3
    props += ",strain-kelvin-xz,strain-kelvin-yz";
#endif
    expectModelCard(ModelBurger(0), {"burgers", "Burgers Substance", props, "", IsCreep, 0.0});
    ElementHost h{ModelBurger(0)};
    setBurger(h, 4e9, GM);
    EXPECT_EQ(h.model().getConfinedModulus(), K + 4.0 / 3.0 * 4e9);
    EXPECT_EQ(h.model().getShearModulus(), GM);
    EXPECT_EQ(h.model().getBulkModulus(), K);
    h.set("strain-kelvin-xy", 1e-4);
    EXPECT_EQ(h.value("strain-kelvin-xy"), 1e-4);
    // The corrections of initialisation: no Maxwell modulus, no dashpots.
    setBurger(h, 1e9, 0.0, -1.0, -2.0);
    h.initialize();
    EXPECT_EQ(h.value("shear-maxwell"), 1e-20);
    EXPECT_EQ(h.value("shear-kelvin"), 0.0);
    EXPECT_EQ(h.value("viscosity-kelvin"), 0.0);
    EXPECT_EQ(h.value("viscosity-maxwell"), 0.0);
}

// Without creep in use (and with creep but no time) the step is elastic with GM and K, and
// the Kelvin strain stays as it is.
TEST(Burgers, ElasticWithoutCreep)
{
    const SymTensor start(-1e6, 2e5, 3e5, 1e5, -2e5, 4e4), de(1e-4, -2e-4, 5e-5, 3e-5, 1e-5, -2e-5);
    struct Case {
        bool inUse;
        double dt;
    };
    for (const Case& c : {Case{false, 1e3}, Case{true, 0.0}}) {
        ElementHost h{ModelBurger(0)};
        setBurger(h);
        h.set("strain-kelvin-xx", 2e-5).set("strain-kelvin-xy", -1e-5);
        creep(h, c.dt, c.inUse);
        h.setStress(start);
        h.step(de);
        const double dev = de.trace(), m = start.trace() / 3 + K * dev;
        const SymTensor s = h.stress();
        for (unsigned k = 0; k < covered; ++k) {
            const double dek = component(de, k) - (k < 3 ? dev / 3 : 0.0);
            const double sk = component(start, k) - (k < 3 ? start.trace() / 3 : 0.0);
            EXPECT_NEAR(component(s, k), sk + 2 * GM * dek + (k < 3 ? m : 0.0), 1e-6) << k;
        }
        EXPECT_EQ(h.value("strain-kelvin-xx"), 2e-5);
        EXPECT_EQ(h.value("strain-kelvin-xy"), -1e-5);
#if KELVOR_DIM == 2
        // A section leaves the out-of-plane shears alone.
        EXPECT_EQ(s.d13_, start.d13_);
        EXPECT_EQ(s.d23_, start.d23_);
#endif
    }
}

// A constant deviatoric strain rate e' ends at S = 2 etaM e' with the Kelvin element
// saturated at S / (2 GK); without a Kelvin dashpot the Kelvin strain stays frozen.
TEST(Burgers, SteadyCreepUnderConstantStrainRate)
{
    const double rate = 1e-9; // per unit time, on xy (and on xx - yy)
    struct Case {
        double dt, etaK;
        int steps;
    };
    const Case cases[] = {{200.0, etaK, 3000}, {1000.0, etaK, 1000}, {500.0, 0.0, 2000}};
    for (const Case& c : cases) {
        ElementHost h{ModelBurger(0)};
        setBurger(h, GK, GM, c.etaK, etaM);
        h.set("strain-kelvin-zz", 3e-6);
        creep(h, c.dt);
        h.steps(SymTensor(rate * c.dt, -rate * c.dt, 0, rate * c.dt, 0, 0), c.steps);
        const SymTensor s = h.stress();
        EXPECT_NEAR(s.d12_, 2 * etaM * rate, 1e-6 * etaM * rate) << c.dt;
        EXPECT_NEAR(s.d11_ - s.d22_, 4 * etaM * rate, 1e-6 * etaM * rate) << c.dt;
        const SymTensor kel = kelvinOf(h);
        if (c.etaK > 0) {
            EXPECT_NEAR(kel.d12_, s.d12_ / (2 * GK), 1e-9 * s.d12_ / GK) << c.dt;
            EXPECT_NEAR(kel.d33_, 0.0, 1e-12) << c.dt;
        } else {
            EXPECT_EQ(kel.d12_, 0.0);
            EXPECT_EQ(kel.d33_, 3e-6);
        }
    }
}

// GK dt / etaK = 1 is the longest step; a longer one throws before anything changes.
TEST(Burgers, TimeStepBound)
{
    for (double ratio : {0.5, 1.0, 1.000001, 4.0}) {
        ElementHost h{ModelBurger(0)};
        setBurger(h);
        creep(h, ratio * etaK / GK);
        h.set("strain-kelvin-xx", 1e-5);
        const SymTensor start(-1e6, 0, 0, 2e5, 0, 0);
        h.setStress(start);
        const std::string e = errorOf(h);
        EXPECT_EQ(e, ratio <= 1.0 ? "no error" : "Timestep too large for Burger model.") << ratio;
        if (ratio > 1.0) {
            EXPECT_EQ(h.stress(), start);
            EXPECT_EQ(h.value("strain-kelvin-xx"), 1e-5);
        }
    }
}

// The stored Kelvin strain is the volume average of the sub-zones' new values; with two
// overlaid sets each point counts twice, so the sum is halved.
TEST(Burgers, KelvinStrainIsTheZoneAverage)
{
    const SymTensor a(-1e6, 0, 0, 3e5, 0, 0), b(2e5, -4e5, 0, -1e5, 0, 0);
    const double dt = 300.0;
    const auto single = [&](const SymTensor& s) {
        ElementHost h{ModelBurger(0)};
        setBurger(h);
        creep(h, dt);
        h.setStress(s);
        h.step(SymTensor());
        return kelvinOf(h);
    };
    const SymTensor ka = single(a), kb = single(b);
    ASSERT_NE(ka.d12_, 0.0);
    struct Case {
        unsigned overlay;
        double va, vb;
    };
    for (const Case& c : {Case{1, 1.0, 3.0}, Case{2, 1.0, 1.0}, Case{2, 2.0, 0.5}}) {
        ElementHost h{ModelBurger(0), 2, c.overlay};
        setBurger(h);
        creep(h, dt);
        h.zone().subZoneVolumes = {c.va, c.vb};
        h.setStress(0, a);
        h.setStress(1, b);
        h.step(SymTensor());
        // The host's zone volume is the sum over the overlays.
        const SymTensor want = (ka * c.va + kb * c.vb) / (c.va + c.vb);
        const SymTensor got = kelvinOf(h);
        for (unsigned k = 0; k < covered; ++k)
            EXPECT_NEAR(component(got, k), component(want, k), 1e-16) << c.overlay << " " << k;
    }
}

TEST(Burgers, RunAllocatesNothing)
{
    ElementHost h{ModelBurger(0), 2};
    setBurger(h);
    creep(h, 100.0);
    h.step(SymTensor(1e-5, 0, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.sub_zone_ = i % 2;
        h.model().run(h.dim(), &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
