// Single-point tests of "power" against closed forms of the two-law power creep: the steady
// equivalent stress under a constant shear strain rate, which law acts around the reference
// stresses, no creep of a hydrostatic stress, the time-step bound and the messages.
#include "models/power/modelpower.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace power_test {
namespace {

using namespace models::test;
using models::ModelPower;

constexpr double K = 3e9, G = 1e9;

struct Law {
    double a1 = 0, a2 = 0, n1 = 1, n2 = 1, rs1 = 0, rs2 = 0;
};

void setPower(ElementHost& h, const Law& l, double shear = G)
{
    h.set("bulk", K).set("shear", shear);
    h.set("constant-1", l.a1).set("constant-2", l.a2).set("exponent-1", l.n1);
    h.set("exponent-2", l.n2).set("stress-reference-1", l.rs1).set("stress-reference-2", l.rs2);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

// The equivalent stress q = sqrt(3/2 S:S) as the model computes it.
double equivalent(const SymTensor& s)
{
    const double m = s.trace() / 3;
    const double a = s.d11_ - m, b = s.d22_ - m, c = s.d33_ - m;
    const double j =
        a * a + b * b + c * c + 2 * (s.d12_ * s.d12_ + s.d13_ * s.d13_ + s.d23_ * s.d23_);
    return std::sqrt(j) * 1.224744871391589;
}

TEST(Power, Card)
{
    expectModelCard(ModelPower(0),
                    {"power", "Power Law",
                     "bulk,shear,young,poisson,constant-1,constant-2,exponent-1,exponent-2,"
                     "stress-reference-1,stress-reference-2",
                     "", IsKGEv | IsCreep, 0.0});
}

// A constant shear strain rate e12' settles where the creep rate takes it all:
// q = (2 e12' / (sqrt(3) A1))^(1/N1) with the first law alone (reference stresses 0).
TEST(Power, SteadyShearUnderConstantRate)
{
    struct Case {
        double a1, n1, rate, dt;
        int steps;
    };
    const Case cases[] = {
        {1e-15, 1.0, 1e-9, 1e5, 200}, {1e-25, 3.0, 1e-9, 2e3, 800}, {4e-21, 2.0, 5e-10, 5e3, 1000}};
    for (const Case& c : cases) {
        ElementHost h{ModelPower(0)};
        Law l;
        l.a1 = c.a1, l.n1 = c.n1;
        setPower(h, l);
        creep(h, c.dt);
        h.setStress(SymTensor(-1e6, -1e6, -1e6));
        h.steps(SymTensor(0, 0, 0, c.rate * c.dt, 0, 0), c.steps);
        const double want = std::pow(2 * c.rate / (std::sqrt(3.0) * c.a1), 1 / c.n1);
        EXPECT_NEAR(equivalent(h.stress()), want, 1e-6 * want) << c.n1;
        EXPECT_NEAR(h.stress().trace(), -3e6, 1e-6) << c.n1;
    }
}

// One step without strain from a shear stress at equivalent stress q: the first law acts for
// q >= "stress-reference-1", the second for q <= "stress-reference-2", both where they meet;
// the shear stress loses 2G (3/2) (dt rate / q) S12.
TEST(Power, ReferenceStressesChooseTheLaws)
{
    const SymTensor start(0, 0, 0, 4e5, 0, 0);
    const double q = equivalent(start), dt = 0.01;
    const double law1 = 1e-20 * q * q * q, law2 = 5e-9 * q;
    struct Case {
        double rs1, rs2, rate;
    };
    const Case cases[] = {
        {0, 0, law1},        // the defaults: the first law alone
        {q, q, law1 + law2}, // both at the meeting stress
        {q * (1 + 1e-12), q * (1 + 1e-12), law2},
        {q * (1 - 1e-12), q * (1 - 1e-12), law1},
        {0, 2 * q, law1 + law2},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelPower(0)};
        Law l;
        l.a1 = 1e-20, l.n1 = 3, l.a2 = 5e-9, l.n2 = 1, l.rs1 = c.rs1, l.rs2 = c.rs2;
        setPower(h, l);
        creep(h, dt);
        h.setStress(start);
        h.step(SymTensor());
        const double want = 4e5 * (1 - 2 * G * 1.5 * dt * c.rate / q);
        EXPECT_NEAR(h.stress().d12_, want, 1e-9 * 4e5) << c.rs1 << " " << c.rs2;
    }
}

// A hydrostatic stress (S:S at most 1e-8) does not creep; without creep in use nothing creeps.
TEST(Power, WhatDoesNotCreep)
{
    struct Case {
        SymTensor start;
        bool inUse;
        bool creeps;
    };
    const Case cases[] = {
        {SymTensor(-2e6, -2e6, -2e6), true, false},
        {SymTensor(0, 0, 0, 7e-5, 0, 0), true, false},  // S:S = 9.8e-9
        {SymTensor(0, 0, 0, 7.1e-5, 0, 0), true, true}, // S:S = 1.01e-8
        {SymTensor(-1e6, 0, 0, 3e5, 0, 0), false, false},
        {SymTensor(-1e6, 0, 0, 3e5, 0, 0), true, true},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelPower(0)};
        Law l;
        l.a1 = 1e-12;
        setPower(h, l);
        creep(h, 10.0, c.inUse);
        h.setStress(c.start);
        h.step(SymTensor());
        EXPECT_EQ(h.stress() != c.start, c.creeps) << c.start.d12_;
    }
}

// G dt rate / q = 1 is the longest step (here exactly, in powers of two); a longer one throws
// before the stress changes. The reference stresses must not cross.
TEST(Power, Messages)
{
    const double shear = std::ldexp(1.0, 30), a1 = std::ldexp(1.0, -40);
    for (double dt : {std::ldexp(1.0, 10), std::ldexp(1.0, 10) * (1 + 1e-12)}) {
        ElementHost h{ModelPower(0)};
        Law l;
        l.a1 = a1;
        setPower(h, l, shear);
        creep(h, dt);
        const SymTensor start(0, 0, 0, 1e5, 0, 0);
        h.setStress(start);
        const bool ok = dt == std::ldexp(1.0, 10);
        EXPECT_EQ(errorOf(h), ok ? "no error" : "Timestep too large for Power model.");
        EXPECT_EQ(h.stress() == start, !ok);
    }
    ElementHost h{ModelPower(0)};
    Law l;
    l.rs1 = 2e5, l.rs2 = 1e5;
    setPower(h, l);
    const char* crossed = "Power Creep: stress-reference-1 > stress-reference-2 is not allowed.";
    EXPECT_EQ(errorOf(h), crossed);
    EXPECT_EQ(errorOf(h), crossed) << "refused again at the next step";
    h.set("stress-reference-2", 2e5);
    EXPECT_EQ(errorOf(h), "no error");
    ElementHost d{ModelPower(0), 1, 1, 4};
    setPower(d, Law());
    EXPECT_EQ(errorOf(d), "Illegal dimension in ModelPower");
}

TEST(Power, RunAllocatesNothing)
{
    ElementHost h{ModelPower(0)};
    Law l;
    l.a1 = 1e-25, l.n1 = 3, l.a2 = 1e-14, l.rs2 = 1e5;
    setPower(h, l);
    creep(h, 10.0);
    h.step(SymTensor(1e-5, 0, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace power_test
