// Single-point tests of "burgers-mohr": with can-fail clear it is "burgers"; a stress driven by
// creep onto the Mohr-Coulomb surface stays on it; the apex return and its tensile strain;
// the zone average of the plastic shear strain; the two time-step bounds; the tension limit.
// Tension positive; p1 <= p2 <= p3.
#include "models/cvisc/modelcvisc.h"

#include "models/burgers/modelburger.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cvisc_test {
namespace {

using namespace models::test;
using models::ModelBurger;
using models::ModelCVisc;

constexpr double deg = 0.017453292519943295;
constexpr double K = 3e9, GK = 1e9, GM = 2e9, etaK = 1e12, etaM = 5e12;
constexpr double c0 = 1e6, phi = 30, psi = 10;
constexpr models::uint32 n = ModelBurger::propertyCount_;

void setBurger(ElementHost& h, double ek = etaK, double em = etaM)
{
    h.set("bulk", K).set("shear-kelvin", GK).set("shear-maxwell", GM);
    h.set("viscosity-kelvin", ek).set("viscosity-maxwell", em);
}

void setStrength(ElementHost& h, double c = c0, double f = phi, double t = 1e30)
{
    h.set("cohesion", c).set("friction", f).set("dilation", psi).set("tension", t);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

double shearYield(const SymTensor& s, double c = c0)
{
    const DVect3 p = s.getEigenInfo();
    const double np = nOf(phi);
    return np * p.z() - p.x() - 2 * c * std::sqrt(np);
}

TEST(BurgersMohr, Card)
{
    std::string burgers =
        "bulk,shear-kelvin,shear-maxwell,viscosity-kelvin,viscosity-maxwell,strain-kelvin-xx,"
        "strain-kelvin-yy,strain-kelvin-zz,strain-kelvin-xy";
#if KELVOR_DIM == 3
    burgers += ",strain-kelvin-xz,strain-kelvin-yz";
    EXPECT_EQ(n, 11u);
#else
    EXPECT_EQ(n, 9u);
#endif
    expectModelCard(ModelCVisc(0),
                    {"burgers-mohr", "Burgers-Substance with Mohr-Coulomb",
                     burgers + ",cohesion,friction,dilation,tension,strain-shear-plastic,"
                               "strain-tension-plastic",
                     "shear-n,tension-n,shear-p,tension-p", IsCreep, 0.0});
    ElementHost h{ModelCVisc(0)};
    EXPECT_EQ(h.index("cohesion"), n + 1);
    EXPECT_EQ(h.index("strain-tension-plastic"), n + 6);
    h.set("strain-shear-plastic", 2e-3);
    EXPECT_EQ(h.value("strain-shear-plastic"), 2e-3);

    // The tension limit: the apex c / tan(phi), or 0 without friction and cohesion.
    struct Case {
        double c, f, t, want;
    };
    const Case cases[] = {{1e6, 30, 1e30, 1e6 / std::tan(30 * deg)},
                          {1e6, 30, 1e5, 1e5},
                          {0.0, 0, 1e5, 0.0},
                          {1e6, 0, 1e5, 1e5}};
    for (const Case& c : cases) {
        setStrength(h, c.c, c.f, c.t);
        h.initialize();
        EXPECT_NEAR(h.value("tension"), c.want, 1e-9 * c.want) << c.c << " " << c.f;
    }
}

// Can-fail clear: every step is that of "burgers" (stress and Kelvin strain), the state bits
// only age.
TEST(BurgersMohr, WithoutFailureItIsBurgers)
{
    ElementHost a{ModelCVisc(0)}, b{ModelBurger(0)};
    setBurger(a);
    setStrength(a, 1.0);
    setBurger(b);
    a.model().setCanFail(false);
    for (ElementHost* h : {&a, &b}) {
        creep(*h, 300.0);
        h->setStress(SymTensor(-8e6, -1e6, -2e6, 2e6, 1e6, -5e5));
    }
    a.setState(0x3);
    for (int i = 0; i < 20; ++i) {
        const SymTensor de(-1e-5, 3e-6, 0, 2e-6, -1e-6, 4e-6);
        a.step(de);
        b.step(de);
        for (unsigned k = 0; k < 3; ++k)
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_NEAR(a.stress()(k, j), b.stress()(k, j), 1e-6) << i;
        EXPECT_NEAR(a.value("strain-kelvin-xy"), b.value("strain-kelvin-xy"), 1e-18) << i;
        EXPECT_NEAR(a.value("strain-kelvin-xx"), b.value("strain-kelvin-xx"), 1e-18) << i;
    }
    EXPECT_EQ(a.state(), 0xCu);
}

// Shearing at a constant rate under confinement: the creep-limited stress 2 etaM e' lies
// beyond the surface, so the stress reaches it and then stays on it.
TEST(BurgersMohr, CreepingStressStaysOnTheSurface)
{
    const double p = 2e6, rate = 2e-6, dt = 20.0;
    ElementHost h{ModelCVisc(0)};
    setBurger(h);
    setStrength(h);
    creep(h, dt);
    h.setStress(SymTensor(-p, -p, -p));
    bool reached = false;
    for (int i = 0; i < 400; ++i) {
        h.step(SymTensor(0, 0, 0, rate * dt, 0, 0));
        const double f = shearYield(h.stress());
        EXPECT_LT(f, 1e-6 * p) << i;
        if (h.has("shear-n")) {
            reached = true;
            EXPECT_NEAR(f, 0.0, 1e-6 * p) << i;
        }
    }
    EXPECT_TRUE(reached);
    EXPECT_GT(h.value("strain-shear-plastic"), 0.0);
}

// One failing step (creep not in use, so the constants are those of GM): beyond the apex the
// three principal values end at c / tan(phi) with "tension-n", and the tensile strain is
// sum(p_i - t) / K; a shear failure in one of two sub-zones (volumes 1 and 3) adds
// 3/4 Sh(lambda, -N_psi lambda), lambda = fs / den, to "strain-shear-plastic".
TEST(BurgersMohr, PlasticStrainsOfOneStep)
{
    const double apex = c0 / std::tan(phi * deg);
    {
        ElementHost h{ModelCVisc(0)};
        setBurger(h);
        setStrength(h);
        creep(h, 100.0, false);
        const SymTensor trial(3 * apex, 2 * apex, 2.5 * apex, 0.5 * apex, 0, 0);
        const DVect3 pr = trial.getEigenInfo();
        h.setStress(trial);
        h.step(SymTensor());
        EXPECT_EQ(h.state(), 0x2u) << h.stateText();
        EXPECT_NEAR((h.stress() - SymTensor(apex, apex, apex)).getJ2(), 0.0, 1e-12);
        EXPECT_NEAR(h.stress().trace(), 3 * apex, 1e-6);
        const double tensile = (pr.x() + pr.y() + pr.z() - 3 * apex) / K;
        EXPECT_NEAR(h.value("strain-tension-plastic"), tensile, 1e-12 * tensile);
        EXPECT_EQ(h.value("strain-shear-plastic"), 0.0);
    }
    const double e1 = K + 4 * GM / 3, e2 = K - 2 * GM / 3, np = nOf(phi), ns = nOf(psi);
    const double den = (e1 - ns * e2) - np * (e2 - ns * e1);
    const SymTensor failing(-1e7, -3e6, -2e6), quiet(-1e6, -1e6, -1e6);
    const double fs = np * -2e6 + 1e7 - 2 * c0 * std::sqrt(np);
    const double d1 = fs / den, d3 = -ns * fs / den, dm = (d1 + d3) / 3;
    const double sh = std::sqrt(0.5 * ((d1 - dm) * (d1 - dm) + dm * dm + (d3 - dm) * (d3 - dm)));
    ElementHost h{ModelCVisc(0), 2};
    h.zone().subZoneVolumes = {1.0, 3.0};
    setBurger(h);
    setStrength(h);
    creep(h, 100.0, false);
    h.setStress(0, quiet);
    h.setStress(1, failing);
    h.step(SymTensor());
    EXPECT_EQ(h.state(1), 0x1u);
    EXPECT_NEAR(shearYield(h.stress(1)), 0.0, 1e-6);
    EXPECT_NEAR(h.value("strain-shear-plastic"), 0.75 * sh, 1e-12 * sh);
    EXPECT_EQ(h.value("strain-tension-plastic"), 0.0);
}

// The Kelvin strain follows the corrected stress: from none, one failing step gives
// beta (S12 + S12'), S12' the final shear stress, beta = dt / (4 A etaK), A = 1 + GK dt / (2 etaK).
TEST(BurgersMohr, KelvinStrainFollowsTheFinalStress)
{
    const double dt = 200.0, A = 1 + GK * dt / (2 * etaK), beta = dt / (4 * A * etaK);
    ElementHost h{ModelCVisc(0)};
    setBurger(h);
    setStrength(h);
    creep(h, dt);
    const SymTensor start(-2e6, -2e6, -2e6, 3e6, 0, 0);
    h.setStress(start);
    h.step(SymTensor(0, 0, 0, 1e-4, 0, 0));
    ASSERT_TRUE(h.has("shear-n"));
    EXPECT_NEAR(h.value("strain-kelvin-xy"), beta * (start.d12_ + h.stress().d12_), 1e-18);
}

// GK dt / etaK = 1 and 1 / (2 GM) = (dt / 4)(1 / (A etaK) + 1 / etaM) are the longest steps
// (here exactly, in powers of two); longer ones throw before the stress changes.
TEST(BurgersMohr, TimeStepBounds)
{
    const double gm = std::ldexp(1.0, 30), em = std::ldexp(1.0, 40);
    struct Case {
        double etaK, etaM, dt;
        bool ok;
    };
    const Case cases[] = {
        {etaK, etaM, etaK / GK, true},
        {etaK, etaM, etaK / GK * (1 + 1e-9), false},
        // Without a Kelvin dashpot: co = 1 / (2 GM) - dt / (4 etaM) >= 0.
        {0.0, em, std::ldexp(1.0, 11), true},
        {0.0, em, std::ldexp(1.0, 11) * (1 + 1e-9), false},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelCVisc(0)};
        setBurger(h, c.etaK, c.etaM);
        h.set("shear-maxwell", c.etaK > 0 ? GM : gm);
        setStrength(h);
        creep(h, c.dt);
        const SymTensor start(-1e6, -1e6, -1e6, 1e5, 0, 0);
        h.setStress(start);
        EXPECT_EQ(errorOf(h), c.ok ? "no error" : "Timestep too large for Burgers-Mohr model.")
            << c.dt;
        if (!c.ok) {
            EXPECT_EQ(h.stress(), start);
        }
    }
}

TEST(BurgersMohr, RunAllocatesNothing)
{
    ElementHost h{ModelCVisc(0), 2};
    setBurger(h);
    setStrength(h);
    creep(h, 10.0);
    h.setStress(SymTensor(-1e7, -3e6, -2e6));
    h.step(SymTensor(-1e-4, 0, 0, 1e-4, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.sub_zone_ = i % 2;
        h.model().run(h.dim(), &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace cvisc_test
