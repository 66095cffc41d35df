// Single-point tests of "modified-cam-clay" against closed forms: the checks of initialisation,
// isotropic compression along the normal consolidation line, the pressure-dependent bulk
// modulus on unloading, the elliptic return, the loss of all strength below the pressure floor,
// the shear modulus rules and a step without heap allocation. Tension positive, p compression.
#include "models/camclay/modelcamclay.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace models::test;
using models::ModelCamClay;

constexpr double kappa = 0.02, lambda = 0.2, vl = 3.0, M = 1.0;

// A normally consolidated zone at p = pc (p1 = 1), its stress set to match.
void setup(ElementHost& h, double p, double pc, double nu = 0.3)
{
    // Specific volume and bulk modulus stay unset, so initialisation has to derive them from p and
    // pc; a test that wants its own values sets them after this call.
    h.set("kappa", kappa).set("lambda", lambda).set("specific-volume-reference", vl);
    h.set("ratio-critical-state", M).set("pressure-preconsolidation", pc);
    h.set("pressure-effective", p).set("bulk-maximum", 1e12).set("poisson", nu);
    h.setStress(SymTensor(-p, -p, -p, 0, 0, 0));
}

// Adding p to the normal components leaves the deviator, and q2 is 3 J2. The result is negative
// inside the ellipse and zero on it, in units of stress squared, so tolerances scale with pc
// squared. For p = 5e4 without shear and pc = 1e5 it is -2.5e9.
double yieldOf(const SymTensor& s, double pc)
{
    const double p = -(s.d11_ + s.d22_ + s.d33_) / 3.0;
    const double a = s.d11_ + p, b = s.d22_ + p, c = s.d33_ + p;
    const double q2 =
        3.0 * (0.5 * (a * a + b * b + c * c) + s.d12_ * s.d12_ + s.d13_ * s.d13_ + s.d23_ * s.d23_);
    return q2 + M * M * p * (p - pc);
}

TEST(CamClay, Card)
{
    ModelCamClay m(0);
    expectModelCard(m, {"modified-cam-clay", "Modified Cam-Clay", m.getProperties(),
                        " , , , , , , , ,volume-n,volume-p", 0, 0.0});
    for (models::uint32 i = 0; i <= 15; ++i)
        EXPECT_EQ(m.isPropertyReadOnly(i), i == 1 || i == 11 || i == 12 || i == 14) << i;
    ElementHost h{ModelCamClay(0)};
    EXPECT_EQ(h.index("stress-deviatoric"), 14u);
    // 5 + 4/3 * 3 = 9: the bulk modulus enters as it stands, although it exceeds the bound of 3,
    // which would give 7.
    h.set("bulk", 5.0).set("bulk-maximum", 3.0).set("shear", 3.0);
    EXPECT_EQ(h.model().getConfinedModulus(), 5.0 + 4.0);
}

TEST(CamClay, InitializeChecks)
{
    struct Case {
        const char* name;
        double value;
        const char* error;
    };
    // Each case changes one property of an otherwise valid set, so the message belongs to that
    // value. The reference volume 0.1 passes the sign check but gives v = 0.1 - 0.2 ln(1e5) =
    // -2.2. Lambda equal to kappa is refused, while Poisson's ratio may reach 0.5.
    const Case cases[] = {
        {"pressure-reference", -1.0, "Cam-clay: negtive mp1 or mpc"},
        {"pressure-preconsolidation", -1.0, "Cam-clay: negtive mp1 or mpc"},
        {"specific-volume-reference", -1.0, "Cam-clay: kappa is zero or negtive mv_l"},
        {"kappa", 0.0, "Cam-clay: kappa is zero or negtive mv_l"},
        {"lambda", kappa, "Cam-clay: lambda cannot be equal to or less than kappa"},
        {"bulk-maximum", 0.0, "Cam-clay: bulk_bound is zero"},
        {"poisson", 0.6, "Cam-clay: invalid poisson"},
        {"pressure-effective", 0.0, "Cam-clay: Mean effective pressure is negative"},
        {"pressure-effective", 2e5,
         "Cam-clay: pressure-preconsolidation cannot be less than the initial mean effective "
         "pressure"},
        {"specific-volume-reference", 0.1, "Cam-clay:  Specific volume is negative"},
        {"poisson", 0.5, "no error"},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelCamClay(0)};
        setup(h, 1e5, 1e5);
        h.set(c.name, c.value);
        EXPECT_EQ(errorOf(h), c.error) << c.name << " " << c.value;
    }
    // Given v and K, a zero initial pressure is accepted; p1 = 0 becomes 1.
    ElementHost h{ModelCamClay(0)};
    setup(h, 0.0, 1e5);
    h.set("specific-volume", 2.0).set("bulk", 1e7);
    EXPECT_EQ(errorOf(h), "no error");
    EXPECT_EQ(h.value("pressure-reference"), 1.0);
}

TEST(CamClay, DerivedAtInitialization)
{
    ElementHost h{ModelCamClay(0)};
    setup(h, 5e4, 1e5, 0.25);
    h.initialize();
    // Along the consolidation line to pc, then back up the swelling line to p, with p1 = 1 and pc
    // / p = 2: 3 - 2.3026 + 0.0139 = 0.7113, hence K = 1.78e6 and G = 0.6 K.
    const double v = vl - lambda * std::log(1e5) + kappa * std::log(2.0);
    EXPECT_NEAR(h.value("specific-volume"), v, 1e-12);
    const double K = v * 5e4 / kappa;
    EXPECT_NEAR(h.value("bulk"), K, 1e-6 * K);
    EXPECT_NEAR(h.value("shear"), 1.5 * K * 0.5 / 1.25, 1e-6 * K);
}

TEST(CamClay, IsotropicCompressionFollowsTheConsolidationLine)
{
    ElementHost h{ModelCamClay(0)};
    setup(h, 1e5, 1e5);
    h.initialize();
    double v = h.value("specific-volume");
    // Each step shrinks the volume by 3e-5, about 0.9 % over the loop. v falls from 0.6974 to
    // about 0.6912, which the line turns into p = 1.03e5, hence the lower limit of 1.02e5 below.
    const double de = -1e-5;
    for (int i = 0; i < 300; ++i) {
        h.step(SymTensor(de, de, de, 0, 0, 0));
        v *= 1.0 + 3.0 * de;
    }
    const SymTensor& s = h.stress();
    // q = 0: corrected along the pressure axis only.
    EXPECT_DOUBLE_EQ(s.d11_, s.d22_);
    EXPECT_DOUBLE_EQ(s.d11_, s.d33_);
    EXPECT_EQ(s.d12_, 0.0);
    EXPECT_EQ(h.value("stress-deviatoric"), 0.0);
    const double p = h.value("pressure-effective");
    EXPECT_GT(p, 1.02e5);
    EXPECT_NEAR(-s.d11_, p, 1e-9 * p);
    EXPECT_NEAR(h.value("specific-volume"), v, 1e-12);
    EXPECT_NEAR(v, vl - lambda * std::log(p), 2e-4);
    EXPECT_NEAR(h.value("pressure-preconsolidation"), p, 1e-2 * p);
    EXPECT_TRUE(h.has("volume-n"));
    EXPECT_FALSE(h.viscous());

    // Unloading is elastic with K = v p / kappa and G from Poisson's ratio.
    h.step(SymTensor(-de, -de, -de, 0, 0, 0));
    // The reversed step no longer yields: the now bit goes and the past bit keeps the record of
    // the loop.
    EXPECT_FALSE(h.has("volume-n"));
    EXPECT_TRUE(h.has("volume-p"));
    const double K = h.value("bulk");
    EXPECT_NEAR(K, h.value("specific-volume") * h.value("pressure-effective") / kappa, 1e-6 * K);
    EXPECT_NEAR(h.value("shear"), 1.5 * K * 0.4 / 1.3, 1e-6 * K);
}

TEST(CamClay, ShearReturnLandsOnTheEllipse)
{
    struct Case {
        double p, pc, shear;
    };
    // Lightly and heavily overconsolidated: the return with the smaller multiplier.
    const Case cases[] = {{8e4, 1e5, 5e-2}, {3e4, 1e5, 5e-2}, {9e4, 1e5, 2e-1}};
    for (const Case& c : cases) {
        ElementHost h{ModelCamClay(0)};
        setup(h, c.p, c.pc);
        h.step(SymTensor(0, 0, 0, c.shear, 0, 0));
        EXPECT_TRUE(h.has("volume-n"));
        // The surface is taken with the pc from before the step, not the value read back, because
        // the plastic volume strain can move pc once the stress has returned.
        EXPECT_NEAR(yieldOf(h.stress(), c.pc), 0.0, 1e-6 * c.pc * c.pc) << c.p;
        const double q = h.value("stress-deviatoric");
        EXPECT_NEAR(q, std::sqrt(3.0) * std::abs(h.stress().d12_), 1e-6 * q);
        EXPECT_NE(h.value("strain-volumetric-plastic"), 0.0);
    }
}

TEST(CamClay, BelowThePressureFloorTheStressVanishes)
{
    ElementHost h{ModelCamClay(0), 2};
    setup(h, 1e-4, 5e-4);
    h.set("specific-volume", 2.0).set("bulk", 1e3);
    h.step(SymTensor(-1e-4, 0, -2e-4, 1e-4, 0, 0));
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(h.stress(i).d11_, 0.0);
        EXPECT_EQ(h.stress(i).d12_, 0.0);
        EXPECT_TRUE(h.has("volume-n", i));
    }
    EXPECT_NEAR(h.value("strain-volumetric-plastic"), -3e-4, 1e-15);
    // The trial pressure enters the averages and hardens pc by the consolidation line.
    const double p = 1e-4 + 1e3 * 3e-4, v = 2.0 * (1.0 - 3e-4);
    // K = 1e3 gives a trial p of 0.3001, and v is 1.9994, so pc rises from 5e-4 to about 297.
    EXPECT_NEAR(h.value("pressure-effective"), p, 1e-12);
    EXPECT_NEAR(h.value("pressure-preconsolidation"),
                std::exp((vl - (kappa * std::log(p) + v)) / (lambda - kappa)), 1e-9);
}

TEST(CamClay, ShearModulusWithoutPoissonIsCapped)
{
    ElementHost h{ModelCamClay(0)};
    // A Poisson's ratio of 0 counts as none given: the shear modulus then keeps its set value, up
    // to 4 K.
    setup(h, 5e4, 1e5, 0.0);
    h.set("shear", 1e12);
    h.step(SymTensor(1e-6, 1e-6, 1e-6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(h.value("shear"), 4.0 * h.value("bulk"));
    h.set("shear", 1e3);
    h.step(SymTensor(1e-6, 1e-6, 1e-6, 0, 0, 0));
    EXPECT_EQ(h.value("shear"), 1e3);
}

TEST(CamClay, ZoneValuesAreVolumeAveragesOncePerStep)
{
    ElementHost h{ModelCamClay(0), 2};
    setup(h, 5e4, 1e5);
    // The two stresses average to 6e4; the last sub-zone alone would give 7e4 and an undivided sum
    // 1.2e5.
    h.setStress(1, SymTensor(-7e4, -7e4, -7e4, 0, 0, 0));
    h.step(SymTensor());
    EXPECT_NEAR(h.value("pressure-effective"), 6e4, 1e-6);
}

TEST(CamClay, BulkBoundIsCheckedAfterTheStep)
{
    // The bound is checked at the end of the step, after K was stored.
    ElementHost h{ModelCamClay(0)};
    setup(h, 5e4, 1e5);
    // Initialisation derives a K of about 1.78e6 from p = 5e4, above this bound.
    h.set("bulk-maximum", 1e6);
    EXPECT_EQ(errorOf(h), "Cam-clay:  Bulk modulus bound must be increased for stability");
    EXPECT_GT(h.value("bulk"), 1e6);
}

TEST(CamClay, StepAllocatesNothing)
{
    ElementHost h{ModelCamClay(0)};
    setup(h, 8e4, 1e5);
    h.step(SymTensor());
    AllocationCount count;
    // The loop compresses axis 1 by 1 % in total while the shear cycles through -1e-6, 0 and 1e-6.
    // Elastic response alone would take p to about 8e4 exp(0.35) = 1.1e5, past pc, so elastic and
    // plastic steps are both counted.
    for (int i = 0; i < 10000; ++i)
        h.step(SymTensor(-1e-6, 0, 0, 1e-6 * ((i % 3) - 1), 0, 0));
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
