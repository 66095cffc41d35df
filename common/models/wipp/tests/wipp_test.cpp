// Single-point tests of "wipp" against closed forms of the WIPP creep law: the steady
// equivalent stress under a constant shear strain rate, the primary strain under a constant
// steady rate on either primary branch, the branch choice at the critical rate, the zone's
// primary rate beside its primary strain, the temperature and the messages.
#include "models/wipp/modelwipp.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace wipp_test {
namespace {

using namespace models::test;
using models::ModelWipp;

constexpr double R = 8.314;

struct Law {
    double a = 0, b = 0, d = 0, eDot = 0, n = 1, q = 0, temp = 300;
};

void setWipp(ElementHost& h, const Law& l, double bulk = 3e9, double shear = 1e9)
{
    h.set("bulk", bulk).set("shear", shear);
    h.set("activation-energy", l.q).set("constant-a", l.a).set("constant-b", l.b);
    h.set("constant-d", l.d).set("creep-rate-critical", l.eDot).set("constant-gas", R);
    h.set("exponent", l.n).set("temperature", l.temp);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

double thermalFactor(double q, double temp)
{
    return std::exp(-q / (R * temp));
}

// The von Mises equivalent stress of a tensor.
double equivalent(const SymTensor& s)
{
    return std::sqrt(3.0 * s.getJ2());
}

TEST(Wipp, Card)
{
    expectModelCard(ModelWipp(0),
                    {"wipp", "WIPP",
                     "bulk,shear,young,poisson,activation-energy,constant-a,constant-b,"
                     "constant-d,creep-rate-critical,constant-gas,exponent,temperature,"
                     "creep-strain-primary,creep-rate-primary",
                     "", IsKGEv | IsCreep, 0.0});
    ModelWipp m(0);
    for (models::uint32 i = 1; i <= 15; ++i)
        EXPECT_EQ(m.isPropertyReadOnly(i), i == 13 || i == 14) << i;
}

// Without primary creep a constant shear strain rate e12' settles where the steady rate
// takes it all: D q^N F = 2 e12' / sqrt(3); a thermal zone's temperature sets F.
TEST(Wipp, SteadyShearUnderConstantRate)
{
    struct Case {
        double d, n, q, propertyTemp, zoneTemp; // zoneTemp 0: not thermal
        double rate, dt;
        int steps;
    };
    const double f2 = thermalFactor(2e4, 300), f3 = thermalFactor(3e4, 350);
    const Case cases[] = {
        {1e-15, 1.0, 0.0, 300, 0, 1e-9, 1e5, 200},
        {1e-25 / f2, 3.0, 2e4, 300, 0, 1e-9, 2e3, 800},
        {4e-21 / f3, 2.0, 3e4, 1.0, 350, 5e-10, 5e3, 1000},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelWipp(0)};
        Law l;
        l.d = c.d, l.n = c.n, l.q = c.q, l.temp = c.propertyTemp;
        setWipp(h, l);
        creep(h, c.dt);
        if (c.zoneTemp > 0) {
            h.zone().thermal = true;
            h.zone().temperature = c.zoneTemp;
        }
        h.setStress(SymTensor(-1e6, -1e6, -1e6));
        h.steps(SymTensor(0, 0, 0, c.rate * c.dt, 0, 0), c.steps);
        const double temp = c.zoneTemp > 0 ? c.zoneTemp : c.propertyTemp;
        const double f = thermalFactor(c.q, temp);
        const double want = std::pow(2 * c.rate / (std::sqrt(3.0) * c.d * f), 1 / c.n);
        EXPECT_NEAR(equivalent(h.stress()), want, 1e-6 * want) << c.n;
        EXPECT_NEAR(h.stress().trace(), -3e6, 1e-6) << c.n;
        EXPECT_EQ(h.value("temperature"), temp) << "a thermal zone's temperature is kept";
    }
}

// A stiffness of 1 Pa keeps a shear stress of 1e6 (and so the steady rate es) constant to
// 1e-7: the primary strain then solves eps' = (A - B eps) es, eps = A/B (1 - exp(-B es t)),
// for es >= e*, and eps' = A es - e* B eps, eps = A es/(B e*) (1 - exp(-B e* t)), below.
TEST(Wipp, PrimaryStrainUnderSteadyRate)
{
    const double s12 = 1e6, d = 1e-16, a = 2, b = 100, dt = 1e6;
    const double es = d * s12 * std::sqrt(3.0);
    struct Case {
        double eDot;
        double limit, speed; // eps = limit (1 - exp(-speed t))
    };
    const Case cases[] = {
        {0.0, a / b, b * es},
        {es, a / b, b * es},
        {2 * es, a / (2 * b), 2 * b * es},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelWipp(0)};
        Law l;
        l.a = a, l.b = b, l.d = d, l.eDot = c.eDot;
        setWipp(h, l, 1.0, 1.0);
        creep(h, dt);
        h.setStress(SymTensor(0, 0, 0, s12, 0, 0));
        for (int k = 1; k <= 4; ++k) {
            h.steps(SymTensor(), 50);
            const double t = 50.0 * k * dt;
            const double want = c.limit * (1 - std::exp(-c.speed * t));
            EXPECT_NEAR(h.value("creep-strain-primary"), want, 1e-4 * c.limit)
                << c.eDot << " after " << t;
        }
        EXPECT_NEAR(h.stress().d12_, s12, 1.0);
    }
}

// The primary rate of one short step from eps0 = 0.005 (A = 2, B = 100; the strain moves by
// some 1e-10 in the step, the rate by some 1e-8 of itself): (A - B eps0) es =
// 1.5 es at and above the critical rate, A es - e* B eps0 below, the two equal at es = e*;
// past A/B the rate is negative and used as it is.
TEST(Wipp, PrimaryBranches)
{
    const double s12 = 1e6, d = 1e-16, a = 2, b = 100;
    const double es = d * s12 * std::sqrt(3.0);
    struct Case {
        double eDot, eps0, rate;
    };
    const Case cases[] = {
        {0.5 * es, 0.005, 1.5 * es}, {es, 0.005, 1.5 * es}, {es * (1 + 1e-12), 0.005, 1.5 * es},
        {2 * es, 0.005, es},         {0.0, 0.03, -es},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelWipp(0)};
        Law l;
        l.a = a, l.b = b, l.d = d, l.eDot = c.eDot;
        setWipp(h, l, 1.0, 1.0);
        h.set("creep-strain-primary", c.eps0);
        creep(h, 1.0);
        h.setStress(SymTensor(0, 0, 0, s12, 0, 0));
        h.step(SymTensor());
        EXPECT_NEAR(h.value("creep-rate-primary"), c.rate, 1e-6 * es) << c.eDot;
        EXPECT_NEAR(h.value("creep-strain-primary"), c.eps0 + c.rate, 1e-6 * es) << c.eDot;
    }
}

// The zone's primary rate is the rate that moved its primary strain: over sub-zones of
// different stresses and volumes, rate x dt = strain - start strain, in long steps where the
// passes' rates differ widely; without creep both stay.
TEST(Wipp, PrimaryRateBesideStrain)
{
    struct Case {
        double eDot, dt;
        bool inUse;
    };
    const Case cases[] = {{0.0, 2e7, true}, {3e-10, 2e7, true}, {0.0, 2e7, false}};
    for (const Case& c : cases) {
        ElementHost h{ModelWipp(0), 2};
        h.zone().subZoneVolumes = {1.0, 3.0};
        Law l;
        l.a = 2, l.b = 100, l.d = 1e-16, l.eDot = c.eDot;
        setWipp(h, l, 1.0, 1.0);
        h.set("creep-strain-primary", 0.001);
        creep(h, c.dt, c.inUse);
        h.setStress(0, SymTensor(0, 0, 0, 1e6, 0, 0));
        h.setStress(1, SymTensor(-1e6, 0, 0, 0, 2e5, 0));
        for (int k = 0; k < 3; ++k) {
            const double start = h.value("creep-strain-primary");
            h.step(SymTensor());
            const double moved = h.value("creep-strain-primary") - start;
            if (!c.inUse) {
                EXPECT_EQ(moved, 0.0);
                EXPECT_EQ(h.value("creep-rate-primary"), 0.0);
                continue;
            }
            EXPECT_GT(moved, 1e-3 * start) << c.eDot;
            EXPECT_NEAR(h.value("creep-rate-primary") * c.dt, moved, 1e-9 * moved) << c.eDot;
        }
    }
}

// Each failure throws before the stress changes: a zero temperature (also without creep or
// from a thermal zone), a dimension other than 2 and 3, a step with G (es + ep) dt / q > 1
// (exactly 1 passes; here in powers of two).
TEST(Wipp, Messages)
{
    const double shear = std::ldexp(1.0, 30), d = std::ldexp(1.0, -40), bound = std::ldexp(1.0, 10);
    struct Case {
        const char* what;
        std::function<void(ElementHost&)> setup;
        unsigned dim;
        const char* message;
    };
    const char* tooLarge = "Timestep too large for WIPP model.";
    const char* noTemp = "Tempreture not assigned in model wipp.";
    const Case cases[] = {
        {"at the bound", [&](ElementHost& h) { creep(h, bound); }, 3, "no error"},
        {"past it", [&](ElementHost& h) { creep(h, bound * (1 + 1e-12)); }, 3, tooLarge},
        {"zero temperature",
         [&](ElementHost& h) {
             creep(h, 1.0);
             h.set("temperature", 0.0);
         },
         3, noTemp},
        {"zero temperature without creep",
         [&](ElementHost& h) {
             creep(h, 1.0, false);
             h.set("temperature", 0.0);
         },
         3, noTemp},
        {"a thermal zone at zero",
         [&](ElementHost& h) {
             creep(h, 1.0);
             h.zone().thermal = true;
         },
         3, noTemp},
        {"dimension", [&](ElementHost& h) { creep(h, 1.0); }, 4, "Illegal dimension model wipp."},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelWipp(0), 1, 1, c.dim};
        Law l;
        l.d = d;
        setWipp(h, l, 3e9, shear);
        c.setup(h);
        const SymTensor start(-2e5, 0, 0, 1e5, 0, 0);
        h.setStress(start);
        EXPECT_EQ(errorOf(h), c.message) << c.what;
        EXPECT_EQ(h.stress() == start, std::string(c.message) != "no error") << c.what;
    }
}

TEST(Wipp, RunAllocatesNothing)
{
    ElementHost h{ModelWipp(0)};
    Law l;
    l.a = 2, l.b = 100, l.d = 1e-25, l.n = 3, l.q = 1e4;
    setWipp(h, l);
    creep(h, 10.0);
    h.step(SymTensor(1e-5, 0, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace wipp_test
