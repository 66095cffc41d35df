// Single-point tests of "concrete" against closed forms: the checks of initialisation, the
// hardening shape and the peak of the compressive strength, the damage bound, the damaged
// elastic step, the tension and Drucker-Prager-type returns with the plastic strain they
// leave, and a step without heap allocation. Tension positive.
#include "models/concrete/modelconcrete.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace models::test;
using models::ModelConcrete;

constexpr double K = 16.666666666666668e9, G = 12.5e9;
constexpr double a = K + 4.0 / 3.0 * G, b = K - 2.0 / 3.0 * G;

const ModelConcrete& concrete(const ElementHost& h)
{
    return dynamic_cast<const ModelConcrete&>(h.model());
}

void setup(ElementHost& h, double fcp = 30e6, double fc0 = 15e6)
{
    h.set("bulk", K).set("shear", G);
    h.set("compression-strength", fcp).set("compression-initial", fc0);
    h.set("compression-energy-fracture", 1e4).set("compression-d", 100.0);
    h.set("compression-length-reference", 0.1);
    h.set("tension-strength", 3e6).set("tension-initial", 3e6);
    h.set("tension-energy-fracture", 100.0).set("tension-d", 100.0);
    h.set("tension-length-reference", 0.1);
}

TEST(Concrete, Card)
{
    ModelConcrete m(0);
    expectModelCard(m, {"concrete", "Concrete", m.getProperties(),
                        "shear-n,tension-n,shear-p,tension-p", IsKGEv | HystereticDamping, 0.0});
    for (models::uint32 i = 0; i <= 25; ++i)
        EXPECT_EQ(m.isPropertyReadOnly(i), i >= 18 && i <= 24) << i;
    EXPECT_EQ(m.getProperty(15).to<double>(), 1.15);
    EXPECT_EQ(m.getProperty(16).to<double>(), 7.5);
    EXPECT_EQ(m.getProperty(17).to<double>(), 0.2);
}

TEST(Concrete, InitializeChecks)
{
    struct Case {
        const char* name;
        double value;
        const char* error;
    };
    const Case cases[] = {
        {"compression-strength", 0.0,
         "Concrete model: compression-strength (peak) should be positive."},
        {"tension-strength", 0.0, "Concrete model: tension-strength (peak) should be positive."},
        {"compression-initial", 0.0, "Concrete model: compression-initial should be positive."},
        {"tension-initial", 0.0, "Concrete model: tension-initial should be positive."},
        {"tension-strength", 30e6,
         "Concrete model: uniaxial compression-strength should be greater than "
         "tension-strength."},
        {"compression-initial", 31e6,
         "Concrete model: compression-peak should not be less than compression-initial."},
        {"tension-initial", 4e6,
         "Concrete model: tension-peak should not be less than tension-initial."},
        {"tension-energy-fracture", 0.0,
         "Concrete model: compression-energy-fracture or tension-energy-fracture should be a "
         "positive value."},
        {"compression-d", 0.0,
         "Concrete model: compression-damage or tension-damage should be positive."},
        {"compression-length-reference", 0.0,
         "Concrete model: compression-length-reference must be input a positive value to "
         "reduce grid-dependence."},
        {"tension-length-reference", -1.0,
         "Concrete model: tension-length-reference must be input a positive value to reduce "
         "grid-dependence."},
        {"ratio-biaxial", 1.0, "Concrete model: ratio-biaxial must be greater than 1.0."},
        {"ratio-biaxial", 1.15, "no error"},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelConcrete(0)};
        setup(h);
        h.set(c.name, c.value);
        EXPECT_EQ(errorOf(h), c.error) << c.name;
    }
    ElementHost h{ModelConcrete(0)};
    EXPECT_EQ(errorOf(h), "Concrete model: compression-strength (peak) should be positive.");
}

TEST(Concrete, CompressiveStrengthPeaksAtTheGivenPeak)
{
    for (double fcp : {15e6, 20e6, 30e6, 60e6}) {
        ElementHost h{ModelConcrete(0)};
        setup(h, fcp, 15e6);
        h.initialize();
        const double ac = concrete(h).ac();
        if (fcp == 15e6)
            EXPECT_EQ(ac, 0.0);
        else
            EXPECT_NEAR(15e6 * (1 + ac) * (1 + ac) / (4 * ac), fcp, 1e-6 * fcp);
        EXPECT_DOUBLE_EQ(concrete(h).alpha(), 0.15 / 1.3);
        // Scan the softening law over the equivalent plastic strain.
        double peak = 0.0, last = 0.0;
        for (int i = 0; i <= 4000; ++i) {
            h.set("strain-plastic-compression", i * 1e-6);
            h.initialize();
            last = h.value("compression");
            peak = std::max(peak, last);
        }
        EXPECT_NEAR(peak, fcp, 1e-4 * fcp) << fcp;
        EXPECT_LT(last, peak);
    }
}

TEST(Concrete, DamagedElasticStepWhenFailureIsOff)
{
    struct Case {
        double kc, damage;
    };
    const Case cases[] = {{0.0, 0.0}, {0.005, 1.0 - std::exp(-0.5)}, {1.0, 0.95}};
    for (const Case& c : cases) {
        ElementHost h{ModelConcrete(0)};
        setup(h);
        h.set("strain-plastic-compression", c.kc);
        h.initialize();
        EXPECT_NEAR(h.value("damage"), c.damage, 1e-12);
        h.model().setCanFail(false);
        const double strength = h.value("compression");
        h.step(SymTensor(-1e-2, 0, 0, 1e-3, 0, 0));
        const double f = 1.0 - c.damage;
        EXPECT_NEAR(h.stress().d11_, -f * a * 1e-2, 1e-9 * a);
        EXPECT_NEAR(h.stress().d22_, -f * b * 1e-2, 1e-9 * a);
        EXPECT_NEAR(h.stress().d12_, f * 2 * G * 1e-3, 1e-9 * a);
        EXPECT_EQ(h.value("compression"), strength);
        EXPECT_EQ(h.value("strain-plastic-compression"), c.kc);
    }
}

TEST(Concrete, TensionReturnSoftensTheTensileStrength)
{
    ElementHost h{ModelConcrete(0)};
    setup(h);
    const double e = 2e-4;
    h.step(SymTensor(e, 0, 0, 0, 0, 0));
    EXPECT_TRUE(h.has("tension-n"));
    const double l3 = (a * e - 3e6) / a;
    EXPECT_NEAR(h.stress().d11_, 3e6, 1e-6);
    EXPECT_NEAR(h.stress().d22_, b * e - b * l3, 1e-6);
    EXPECT_NEAR(h.stress().d33_, b * e - b * l3, 1e-6);
    // All principal stresses tensile: w = 1, the whole multiplier goes to tension.
    EXPECT_NEAR(h.value("strain-plastic-tension"), l3, 1e-15);
    EXPECT_EQ(h.value("strain-plastic-compression"), 0.0);
    const double bt = 3e6 / (100.0 / 0.1);
    EXPECT_NEAR(h.value("tension"), 3e6 * std::exp(-bt * l3), 1e-6);
    EXPECT_NEAR(h.value("damage-tension"), 1.0 - std::exp(-100.0 * l3), 1e-12);
    // The recovery factor of an all-tensile zone is 1: D = Dt.
    EXPECT_NEAR(h.value("damage"), h.value("damage-tension"), 1e-12);
}

TEST(Concrete, CompressionReturnsToTheDruckerPragerSurface)
{
    ElementHost h{ModelConcrete(0)};
    setup(h);
    h.setStress(SymTensor(-40e6, 0, 0, 0, 0, 0));
    h.step(SymTensor());
    EXPECT_TRUE(h.has("shear-n"));
    const double alpha = 0.15 / 1.3;
    double I1 = 0.0;
    const double q = std::sqrt(3.0 * h.stress().getJ2(nullptr, &I1));
    EXPECT_NEAR(alpha * I1 + q - (1 - alpha) * 15e6, 0.0, 1.0);
    EXPECT_GT(h.value("strain-plastic-compression"), 0.0);
    EXPECT_EQ(h.value("strain-plastic-tension"), 0.0);
    // Hardening towards the peak: fc0 ((1 + ac) e - ac e^2), e = exp(-bc kc).
    const double ac = concrete(h).ac(), kc = h.value("strain-plastic-compression");
    const double ex = std::exp(-15e6 * (1 + ac / 2) / (1e4 / 0.1) * kc);
    EXPECT_NEAR(h.value("compression"), 15e6 * ((1 + ac) * ex - ac * ex * ex), 1e-3);
    EXPECT_GT(h.value("compression"), 15e6);
}

TEST(Concrete, FullDamageLeavesFiniteStresses)
{
    // Dc reaches 1 when exp(-dc kc) underflows; the effective strength is then 0, not 0/0.
    ElementHost h{ModelConcrete(0)};
    setup(h);
    h.set("strain-plastic-compression", 10.0);
    h.initialize();
    EXPECT_EQ(h.value("damage-compression"), 1.0);
    EXPECT_EQ(h.value("damage"), 0.95);
    h.setStress(SymTensor(-40e6, -1e6, 0, 2e6, 0, 0));
    h.step(SymTensor(-1e-4, 0, 0, 0, 0, 0));
    EXPECT_TRUE(h.has("shear-n") || h.has("tension-n"));
    for (double c : {h.stress().d11_, h.stress().d22_, h.stress().d33_, h.stress().d12_})
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_TRUE(std::isfinite(h.value("strain-plastic-compression")));
}

TEST(Concrete, StepAllocatesNothing)
{
    ElementHost h{ModelConcrete(0)};
    setup(h);
    h.step(SymTensor());
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.step(SymTensor(-1e-5, 2e-6 * ((i % 3) - 1), 0, 1e-6, 0, 0));
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
