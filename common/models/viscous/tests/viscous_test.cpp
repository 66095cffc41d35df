// Single-point tests of "maxwell" against closed forms of the Maxwell substance: relaxation by
// ((1 - b) / (1 + b))^n, which tends to exp(-G t / eta) as the step falls; the steady stress
// 2 eta e' under a constant strain rate; the elastic volume change; the time-step bound.
#include "models/viscous/modelviscous.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace viscous_test {
namespace {

using namespace models::test;
using models::ModelViscous;

constexpr double K = 3e9, G = 1e9, eta = 1e12;

void setMaxwell(ElementHost& h, double viscosity = eta)
{
    h.set("bulk", K).set("shear", G).set("viscosity", viscosity);
}

void creep(ElementHost& h, double dt, bool inUse = true)
{
    h.zone().creep = true;
    h.zone().creepInUse = inUse;
    h.zone().timeStep = dt;
}

TEST(Maxwell, Card)
{
    expectModelCard(ModelViscous(0),
                    {"maxwell", "Maxwell Substance", "bulk,shear,young,poisson,viscosity", "",
                     IsKGEv | IsCreep, 0.0});
    ElementHost h{ModelViscous(0)};
    h.set("viscosity", 2e11);
    EXPECT_EQ(h.value("viscosity"), 2e11);
    EXPECT_EQ(h.index("viscosity"), 5u);
}

// A deviatoric stress without strain relaxes by (1 - b) / (1 + b) per step, b = G dt / (2 eta);
// over a fixed time t the error against exp(-G t / eta) falls as b^2 (about x b^2 / 3 with
// x = G t / eta). The mean stress does not relax.
TEST(Maxwell, RelaxationTendsToTheExponential)
{
    const double t = 2000.0, x = G * t / eta;
    double lastError = 1.0;
    for (int n : {4, 8, 16, 64}) {
        const double dt = t / n, b = G * dt / (2 * eta);
        ElementHost h{ModelViscous(0)};
        setMaxwell(h);
        creep(h, dt);
        h.setStress(SymTensor(-3e6, -1e6, -2e6, 4e5, -1e5, 2e5));
        h.steps(SymTensor(), n);
        const SymTensor s = h.stress();
        const double r = std::pow((1 - b) / (1 + b), n);
        EXPECT_NEAR(s.d12_, 4e5 * r, 1e-9) << n;
        EXPECT_NEAR(s.d23_, 2e5 * r, 1e-9) << n;
        EXPECT_NEAR(s.d11_ - s.d22_, -2e6 * r, 1e-8) << n;
        EXPECT_NEAR(s.trace(), -6e6, 1e-6) << n;
        const double error = std::abs(s.d12_ / 4e5 - std::exp(-x));
        EXPECT_LT(error, 1.2 * std::exp(-x) * x * b * b / 3) << n;
        EXPECT_LT(error, lastError) << n;
        lastError = error;
    }
}

// A constant deviatoric strain rate ends at S = 2 eta e'; the volume change is elastic.
TEST(Maxwell, SteadyStressUnderConstantStrainRate)
{
    const double rate = 1e-8, dt = 400.0;
    ElementHost h{ModelViscous(0)};
    setMaxwell(h);
    creep(h, dt);
    const double dv = 1e-6;
    h.steps(SymTensor(rate * dt + dv, -rate * dt + dv, dv, 0, rate * dt, 0), 200);
    const SymTensor s = h.stress();
    EXPECT_NEAR(s.d13_, 2 * eta * rate, 1e-6);
    EXPECT_NEAR(s.d11_ - s.d22_, 4 * eta * rate, 1e-6);
    EXPECT_NEAR(s.trace() / 3, K * 3 * dv * 200, 1e-3);
}

// b = 0.5 is the longest step; a longer one throws before the stress changes. Without creep
// in use, or without a dashpot, the step is elastic.
TEST(Maxwell, TimeStepBoundAndElasticSteps)
{
    struct Case {
        double b;
        bool inUse;
        double viscosity;
        const char* text;
    };
    const Case cases[] = {
        {0.5, true, eta, "no error"},
        {0.5000001, true, eta, "Timestep too large for Maxwell model."},
        {3.0, true, eta, "Timestep too large for Maxwell model."},
        {3.0, false, eta, "no error"},
        {3.0, true, 0.0, "no error"},
        {3.0, true, -1.0, "no error"},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelViscous(0)};
        setMaxwell(h, c.viscosity);
        creep(h, c.b * 2 * eta / G, c.inUse);
        const SymTensor start(-1e6, 0, 0, 2e5, 0, 0);
        h.setStress(start);
        EXPECT_EQ(errorOf(h), c.text) << c.b;
        // A refused step, or an elastic one without strain, leaves the stress alone.
        if (std::string(c.text) != "no error" || c.b > 0.5) {
            EXPECT_EQ(h.stress(), start) << c.b;
        }
    }
    ElementHost h{ModelViscous(0), 1, 1, 1};
    setMaxwell(h);
    EXPECT_EQ(errorOf(h), "Illegal dimension in Maxwell model.");
}

TEST(Maxwell, RunAllocatesNothing)
{
    ElementHost h{ModelViscous(0)};
    setMaxwell(h);
    creep(h, 100.0);
    h.step(SymTensor(1e-5, 0, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace viscous_test
