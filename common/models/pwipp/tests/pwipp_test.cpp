// Single-point tests of "wipp-drucker": the Drucker-Prager return it reaches with and without
// creep, the two passes without creep, the tension cut-off ending the passes, the clipped
// primary rate, the plastic strains and the messages.
#include "models/pwipp/modelpwipp.h"

#include "models/drucker/modeldrucker.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pwipp_test {
namespace {

using namespace models::test;
using models::ModelDrucker;
using models::ModelPWipp;

constexpr double K = 2e8, G = 1e8;

struct Strength {
    double qPhi = 0.3, kPhi = 1e5, qPsi = 0.1, tension = 1e6;
};

void setStrength(ElementHost& h, const Strength& s)
{
    h.set("bulk", K).set("shear", G);
    h.set("friction-drucker", s.qPhi).set("cohesion-drucker", s.kPhi);
    h.set("dilation-drucker", s.qPsi).set("tension", s.tension);
}

// A = B = 0, N = 1, F = 1 unless set.
void setCreep(ElementHost& h, double d, double a = 0, double b = 0)
{
    h.set("activation-energy", 0.0).set("constant-gas", 8.314).set("temperature", 300.0);
    h.set("constant-d", d).set("exponent", 1.0).set("constant-a", a).set("constant-b", b);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

TEST(PWipp, Card)
{
    expectModelCard(ModelPWipp(0),
                    {"wipp-drucker", "WIPP with Drucker-Prager",
                     "bulk,shear,young,poisson,friction-drucker,cohesion-drucker,"
                     "dilation-drucker,tension,activation-energy,constant-a,constant-b,"
                     "constant-d,creep-rate-critical,constant-gas,exponent,temperature,"
                     "creep-strain-primary,creep-rate-primary,strain-shear-plastic,"
                     "strain-tension-plastic",
                     "shear-n,tension-n,shear-p,tension-p", IsKGEv | IsCreep, 0.0});
    ModelPWipp m(0);
    for (models::uint32 i = 1; i <= 21; ++i)
        EXPECT_EQ(m.isPropertyReadOnly(i), i >= 17 && i <= 20) << i;
}

// Without creep rates a pure shear step past the yield line returns where "drucker-prager"
// does, with and without creep in use and whatever the time step: the multiplier is a rate
// over the step, and once shear is found later passes keep correcting. The plastic shear
// strain is the shear stress given up over 2G.
TEST(PWipp, ShearReturnAsDruckerPrager)
{
    struct Case {
        bool inUse;
        double dt;
    };
    const Case cases[] = {{false, 5.0}, {true, 1.0}, {true, 10.0}, {true, 1e3}};
    const SymTensor start(-1e5, -1e5, -1e5), de(0, 0, 0, 1e-3, 0, 0);
    ElementHost dp{ModelDrucker(0)};
    setStrength(dp, Strength());
    dp.setStress(start);
    dp.step(de);
    const double tauTrial = 2 * G * 1e-3;
    for (const Case& c : cases) {
        ElementHost h{ModelPWipp(0)};
        setStrength(h, Strength());
        setCreep(h, 0.0);
        creep(h, c.dt, c.inUse);
        h.setStress(start);
        h.step(de);
        for (auto [got, want] : {std::pair{h.stress().d12_, dp.stress().d12_},
                                 std::pair{h.stress().d11_, dp.stress().d11_},
                                 std::pair{h.stress().d33_, dp.stress().d33_}})
            EXPECT_NEAR(got, want, 1e-9 * 1e5) << c.inUse << " " << c.dt;
        EXPECT_EQ(h.stateText(), "shear-n");
        EXPECT_FALSE(h.viscous());
        EXPECT_NEAR(h.value("strain-shear-plastic"), (tauTrial - h.stress().d12_) / (2 * G), 1e-12);
        // A second step from the returned stress stays elastic: "shear-p" only.
        h.step(SymTensor());
        EXPECT_EQ(h.stateText(), "shear-p");
        EXPECT_TRUE(h.viscous());
    }
}

// Without creep exactly two passes: with a shear 13 at the start and a shear increment 12
// the second pass corrects along the mean of start and trial deviators, (T/2, a), with the
// multiplier l = f_s / (G + K q_phi q_psi) of the trial stress, and a third would move the
// stress again.
TEST(PWipp, TwoPassesWithoutCreep)
{
    const Strength st;
    const double a = 5e4, t = 2 * G * 1e-3, mean = -1e5;
    ElementHost h{ModelPWipp(0)};
    setStrength(h, st);
    setCreep(h, 0.0);
    creep(h, 1.0, false);
    h.setStress(SymTensor(mean, mean, mean, 0, a, 0));
    h.step(SymTensor(0, 0, 0, 1e-3, 0, 0));
    const double fs = st.qPhi * mean + std::hypot(t, a) - st.kPhi;
    const double l = fs / (G + K * st.qPhi * st.qPsi);
    const double tauR = std::hypot(t / 2, a);
    EXPECT_NEAR(h.stress().d12_, t - G * l * t / (2 * tauR), 1e-6);
    EXPECT_NEAR(h.stress().d13_, a - G * l * a / tauR, 1e-6);
    EXPECT_NEAR(h.stress().d11_, mean - K * st.qPsi * l, 1e-6);

    // Four passes (creep in use, no creep rates) end elsewhere.
    ElementHost four{ModelPWipp(0)};
    setStrength(four, st);
    setCreep(four, 0.0);
    creep(four, 1.0);
    four.setStress(SymTensor(mean, mean, mean, 0, a, 0));
    four.step(SymTensor(0, 0, 0, 1e-3, 0, 0));
    EXPECT_GT(std::abs(four.stress().d12_ - h.stress().d12_), 1.0);
}

// Tension ends the passes at once: the mean stress at the tensile strength, the deviator of
// the first pass (crept with the start stress: S (1 - 3 G D dt) for N = 1), the plastic
// tensile strain f_t / K averaged over the zone whatever its volume.
TEST(PWipp, TensionEndsThePasses)
{
    struct Case {
        unsigned subZones;
        double volume;
    };
    const Case cases[] = {{1, 1.0}, {2, 2.0}, {4, 0.5}};
    const double d = 1e-9, s12 = 1e4, tension = 1e4;
    for (const Case& c : cases) {
        ElementHost h{ModelPWipp(0), c.subZones};
        h.zone().subZoneVolumes.assign(c.subZones, c.volume);
        Strength st;
        st.tension = tension;
        setStrength(h, st);
        setCreep(h, d);
        creep(h, 1.0);
        h.setStress(SymTensor(0, 0, 0, s12, 0, 0));
        h.step(SymTensor(1e-4, 1e-4, 1e-4));
        const double ft = K * 3e-4 - tension;
        for (unsigned i = 0; i < c.subZones; ++i) {
            EXPECT_NEAR(h.stress(i).d11_, tension, 1e-6) << c.subZones;
            EXPECT_NEAR(h.stress(i).d12_, s12 * (1 - 3 * G * d), 1e-6) << c.subZones;
            EXPECT_EQ(h.stateText(i), "tension-n");
            EXPECT_FALSE(h.viscous(i));
        }
        EXPECT_NEAR(h.value("strain-tension-plastic"), ft / K, 1e-15) << c.subZones;
        EXPECT_EQ(h.value("strain-shear-plastic"), 0.0);
    }
}

// A primary rate (A - B eps) es below 0 (eps past A/B) is taken as 0: the primary strain
// stays and the deviator creeps at the steady rate alone, as with A = B = 0.
TEST(PWipp, NegativePrimaryRateIsClipped)
{
    struct Case {
        double eps0;
        bool primary; // a positive primary rate adds to the creep
    };
    const Case cases[] = {{0.03, false}, {0.02, false}, {0.005, true}};
    const double d = 1e-12, s12 = 1e5;
    ElementHost steady{ModelPWipp(0)};
    Strength strong;
    strong.kPhi = 1e12;
    setStrength(steady, strong);
    setCreep(steady, d);
    creep(steady, 1.0);
    steady.setStress(SymTensor(0, 0, 0, s12, 0, 0));
    steady.step(SymTensor());
    for (const Case& c : cases) {
        ElementHost h{ModelPWipp(0)};
        setStrength(h, strong);
        setCreep(h, d, 2.0, 100.0);
        h.set("creep-strain-primary", c.eps0);
        creep(h, 1.0);
        h.setStress(SymTensor(0, 0, 0, s12, 0, 0));
        h.step(SymTensor());
        if (c.primary) {
            EXPECT_GT(h.value("creep-rate-primary"), 0.0);
            EXPECT_GT(h.value("creep-strain-primary"), c.eps0);
            EXPECT_LT(h.stress().d12_, steady.stress().d12_);
        } else {
            EXPECT_EQ(h.value("creep-rate-primary"), 0.0) << c.eps0;
            EXPECT_EQ(h.value("creep-strain-primary"), c.eps0);
            EXPECT_EQ(h.stress().d12_, steady.stress().d12_);
        }
    }
}

// Each failure throws before the stress changes; invalid moduli are refused at every step
// until mended.
TEST(PWipp, Messages)
{
    struct Case {
        const char* what;
        std::function<void(ElementHost&)> setup;
        unsigned dim;
        const char* message;
    };
    const char* noTemp = "Tempareture not assigned in WIPP-Drucker model.";
    const Case cases[] = {
        {"no shear", [](ElementHost& h) { h.set("shear", 0.0); }, 3,
         "WIPP-Drucker Model - Invalid modulus."},
        {"negative bulk", [](ElementHost& h) { h.set("bulk", -1.0); }, 3,
         "WIPP-Drucker Model - Invalid modulus."},
        {"zero temperature", [](ElementHost& h) { h.set("temperature", 0.0); }, 3, noTemp},
        {"zero temperature without creep",
         [](ElementHost& h) {
             h.set("temperature", 0.0);
             creep(h, 1.0, false);
         },
         3, noTemp},
        {"dimension", [](ElementHost&) {}, 1, "Illegal dimension in WIPP-Drucker model."},
        {"inside the bound G D dt = 1", [](ElementHost& h) { creep(h, 1e4 * (1 - 1e-9)); }, 3,
         "no error"},
        {"past it", [](ElementHost& h) { creep(h, 1e4 * (1 + 1e-9)); }, 3,
         "Timestep too large for WIPP-Drucker model."},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelPWipp(0), 1, 1, c.dim};
        Strength strong;
        strong.kPhi = 1e12;
        setStrength(h, strong);
        setCreep(h, 1e-12);
        creep(h, 1.0);
        c.setup(h);
        const SymTensor start(-2e5, 0, 0, 1e5, 0, 0);
        h.setStress(start);
        const bool fails = std::string(c.message) != "no error";
        EXPECT_EQ(errorOf(h), c.message) << c.what;
        EXPECT_EQ(h.stress() == start, fails) << c.what;
        if (fails) {
            EXPECT_EQ(errorOf(h), c.message) << c.what << ", again";
        }
    }
}

TEST(PWipp, RunAllocatesNothing)
{
    ElementHost h{ModelPWipp(0)};
    setStrength(h, Strength());
    setCreep(h, 1e-15, 2.0, 100.0);
    creep(h, 10.0);
    h.setStress(SymTensor(-1e5, -1e5, -1e5));
    h.step(SymTensor(0, 0, 0, 1e-3, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace pwipp_test
