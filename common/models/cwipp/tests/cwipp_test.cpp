// Single-point tests of "wipp-salt": density and moduli under compaction, dilation and shear
// without creep, the cap of the shear modulus, the start above the final density, the refusal
// of moduli that leave the density exponents undefined, and the messages.
#include "models/cwipp/modelcwipp.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace models::test;
using models::ModelCWipp;

struct Salt {
    double k0 = 1e8, g0 = 1e7, kf = 2e10, gf = 4e10, rho0 = 1800, rhof = 2160;
};

void setSalt(ElementHost& h, const Salt& s)
{
    h.set("bulk", s.k0).set("shear", s.g0).set("bulk-final", s.kf).set("shear-final", s.gf);
    h.set("density-salt", s.rho0).set("density-final", s.rhof);
}

void setCreep(ElementHost& h)
{
    h.set("activation-energy", 0.0).set("constant-gas", 8.314).set("temperature", 300.0);
    h.set("constant-d", 1e-30).set("exponent", 3.0);
    h.set("compaction-0", 1e-12).set("compaction-1", 1e-7).set("compaction-2", 1e-3);
}

TEST(CWipp, Card)
{
    ModelCard card{"wipp-salt",
                   "WIPP for Crashed Salts",
                   "bulk,shear,young,poisson,activation-energy,constant-a,constant-b,constant-d,"
                   "creep-rate-critical,constant-gas,exponent,bulk-final,shear-final,"
                   "density-final,compaction-0,compaction-1,compaction-2,temperature,"
                   "density-salt,compaction-bulk,compaction-shear,density-fractional",
                   "",
                   IsKGEv | IsCreep,
                   0.0};
    card.castError = "Internal error: dynamic cast failed.";
    expectModelCard(ModelCWipp(0), card);
    ModelCWipp m(0);
    for (models::uint32 i = 1; i <= 23; ++i)
        EXPECT_EQ(m.isPropertyReadOnly(i), i >= 20 && i <= 22) << i;
    ElementHost h{ModelCWipp(0)};
    h.set("young", 1e9).set("poisson", 0.25);
    EXPECT_NEAR(h.value("bulk"), 1e9 / 1.5, 1e-3);
    EXPECT_NEAR(h.value("shear"), 4e8, 1e-3);
}

// Without creep each step is elastic with the moduli of the density at its start; the
// density then follows the volume, rho / (1 + dev), up to rho_f and no further, never down;
// K = K_f exp(k1 (rho - rho_f)) and G = min(G_f exp(g1 (rho - rho_f)), 1.5 K) with the
// exponents from the initial moduli.
TEST(CWipp, DensityAndModuliWithoutCreep)
{
    struct Case {
        const char* what;
        SymTensor de;
        int steps;
    };
    const Case cases[] = {
        {"compaction", SymTensor(-1e-2, -1e-2, -1e-2), 12},
        {"dilation", SymTensor(2e-3, 1e-3, 0), 3},
        {"shear", SymTensor(0, 0, 0, 1e-4, 0, 0), 3},
    };
    const Salt s;
    const double k1 = std::log(s.kf / s.k0) / (s.rhof - s.rho0);
    const double g1 = std::log(s.gf / s.g0) / (s.rhof - s.rho0);
    bool capped = false;
    for (const Case& c : cases) {
        ElementHost h{ModelCWipp(0)};
        setSalt(h, s);
        double rho = s.rho0, k = s.k0, g = s.g0;
        SymTensor stress;
        for (int i = 0; i < c.steps; ++i) {
            h.step(c.de);
            const double dev = c.de.trace();
            const double mean = stress.trace() / 3 + k * dev;
            stress =
                SymTensor(mean, mean, mean) +
                (c.de - SymTensor(dev / 3, dev / 3, dev / 3)) * (2 * g) +
                SymTensor(stress.d11_ - stress.trace() / 3, stress.d22_ - stress.trace() / 3,
                          stress.d33_ - stress.trace() / 3, stress.d12_, stress.d13_, stress.d23_);
            rho = std::min(std::max(rho, rho / (1 + dev)), s.rhof);
            k = s.kf * std::exp(k1 * (rho - s.rhof));
            const double free = s.gf * std::exp(g1 * (rho - s.rhof));
            capped = capped || free > 1.5 * k;
            g = std::min(free, 1.5 * k);
            EXPECT_NEAR(h.stress().d11_, stress.d11_, 1e-9 * std::abs(stress.d11_) + 1e-9)
                << c.what << " step " << i;
            EXPECT_NEAR(h.stress().d12_, stress.d12_, 1e-9 * std::abs(stress.d12_) + 1e-9)
                << c.what << " step " << i;
            EXPECT_NEAR(h.value("density-salt"), rho, 1e-9 * rho) << c.what << " step " << i;
            EXPECT_NEAR(h.value("bulk"), k, 1e-9 * k) << c.what << " step " << i;
            EXPECT_NEAR(h.value("shear"), g, 1e-9 * g) << c.what << " step " << i;
            EXPECT_NEAR(h.value("density-fractional"), rho / s.rhof, 1e-12);
        }
        if (std::string(c.what) == "compaction")
            EXPECT_EQ(h.value("density-salt"), s.rhof) << "reaches the final density";
        else
            EXPECT_EQ(h.value("density-salt"), s.rho0) << c.what;
    }
    EXPECT_TRUE(capped) << "the compaction must reach the cap of G";
}

// An initial density at or above rho_f starts at rho_f with K_f and G_f, exponents 0.
TEST(CWipp, StartAtOrAboveTheFinalDensity)
{
    for (double rho0 : {2160.0, 2500.0}) {
        ElementHost h{ModelCWipp(0)};
        Salt s;
        s.rho0 = rho0;
        setSalt(h, s);
        h.initialize();
        EXPECT_EQ(h.value("density-salt"), s.rhof);
        EXPECT_EQ(h.value("bulk"), s.kf);
        EXPECT_EQ(h.value("shear"), s.gf);
        EXPECT_EQ(h.value("compaction-bulk"), 0.0);
        EXPECT_EQ(h.value("compaction-shear"), 0.0);
        EXPECT_EQ(h.value("density-fractional"), 1.0);
    }
}

// With creep, a constant shear strain rate e12' at zero mean stress (no consolidation, the
// density kept) settles where the density-scaled steady rate takes it all:
// D (q / fd)^N F = 2 e12' / sqrt(3), so q = fd (2 e12' / (sqrt(3) D F))^(1/N).
TEST(CWipp, SteadyShearScaledByDensity)
{
    struct Case {
        double rho0, d, n, rate, dt;
        int steps;
    };
    const Case cases[] = {
        {2160, 1e-15, 1.0, 1e-9, 1e5, 200},
        {1728, 1e-15, 1.0, 1e-9, 1e5, 200},
        {1728, 1e-25, 3.0, 1e-9, 2e3, 800},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelCWipp(0)};
        Salt s;
        s.k0 = s.kf = 3e9;
        s.g0 = s.gf = 1e9;
        s.rho0 = c.rho0;
        if (c.rho0 < s.rhof)
            s.kf = 2e10, s.gf = 1e10;
        setSalt(h, s);
        setCreep(h);
        h.set("constant-d", c.d).set("exponent", c.n);
        h.zone().creep = h.zone().creepInUse = true;
        h.zone().timeStep = c.dt;
        h.steps(SymTensor(0, 0, 0, c.rate * c.dt, 0, 0), c.steps);
        const double fd = c.rho0 / s.rhof;
        const double want = fd * std::pow(2 * c.rate / (std::sqrt(3.0) * c.d), 1 / c.n);
        EXPECT_NEAR(std::sqrt(3.0 * h.stress().getJ2()), want, 1e-6 * want) << c.rho0 << " " << c.n;
        EXPECT_EQ(h.value("density-salt"), c.rho0);
        EXPECT_NEAR(h.value("shear"), 1e9, 1e-3) << "the moduli of the density kept";
    }
}

// Moduli or a density at or below 0 leave the exponents undefined (a logarithm of 0 or of a
// negative ratio, a division by the density): refused at every step until mended; a final
// density of 0 has the model's own message. A zero temperature matters only with creep.
TEST(CWipp, Messages)
{
    const char* refused =
        "WIPP-Salt model - bulk, shear, bulk-final, shear-final and density-salt must be above 0.";
    struct Case {
        const char* what;
        std::function<void(ElementHost&)> setup;
        const char* message;
    };
    const Case cases[] = {
        {"the defaults",
         [](ElementHost& h) { h.set("density-salt", 1000.0).set("density-final", 2000.0); },
         refused},
        {"no bulk", [](ElementHost& h) { h.set("bulk", 0.0); }, refused},
        {"negative shear", [](ElementHost& h) { h.set("shear", -1e6); }, refused},
        {"no final bulk", [](ElementHost& h) { h.set("bulk-final", 0.0); }, refused},
        {"no final shear", [](ElementHost& h) { h.set("shear-final", 0.0); }, refused},
        {"negative density", [](ElementHost& h) { h.set("density-salt", -1.0); }, refused},
        {"no final density",
         [](ElementHost& h) { h.set("density-final", 0.0).set("density-salt", 0.0); },
         "Property does not correspond to WIPP-Salt model."},
        {"zero temperature without creep", [](ElementHost& h) { h.set("temperature", 0.0); },
         "no error"},
        {"zero temperature with creep",
         [](ElementHost& h) {
             h.set("temperature", 0.0);
             h.zone().creepInUse = true;
         },
         "Temperature not assigned in WIPP-Salt model."},
        {"a time step past the bound",
         [](ElementHost& h) {
             // G D dt / fd = 1e7 1e-6 / (1800 / 2160) > 1
             h.set("constant-d", 1e-6).set("exponent", 1.0);
             h.zone().creepInUse = true;
             h.zone().timeStep = 1.0;
         },
         "Timestep too large for WIPP-Salt model."},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelCWipp(0)};
        if (std::string(c.what) != "the defaults") {
            setSalt(h, Salt());
            setCreep(h);
        }
        h.zone().creep = true;
        c.setup(h);
        const SymTensor start(-2e5, -1e5, -1e5, 1e5, 0, 0);
        h.setStress(start);
        const bool fails = std::string(c.message) != "no error";
        EXPECT_EQ(errorOf(h), c.message) << c.what;
        if (fails) {
            EXPECT_TRUE(h.stress() == start) << c.what;
            EXPECT_EQ(errorOf(h), c.message) << c.what << ", again";
        }
    }
}

TEST(CWipp, RunAllocatesNothing)
{
    ElementHost h{ModelCWipp(0)};
    setSalt(h, Salt());
    setCreep(h);
    h.zone().creep = h.zone().creepInUse = true;
    h.zone().timeStep = 10.0;
    h.setStress(SymTensor(-1e6, -2e6, -1e6, 1e5, 0, 0));
    h.step(SymTensor(-1e-5, 0, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
