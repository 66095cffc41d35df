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

#include <algorithm>
#include <cmath>
#include <string>

namespace concrete_test {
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

TEST(Concrete, UniaxialCompressionPeaksAtThePeakStrengthThenSoftens)
{
    // The lateral stresses held at 0. While the zone yields, the axial stress is the
    // compressive strength at the start of the step, fc0 ((1 + ac) e - ac e^2) with
    // e = exp(-bc kc); its largest value along the path is fcp, and past the peak it falls.
    // Between yielding steps it stays below that strength. The small tensile plastic strain of
    // the lateral expansion leaves no tensile damage (a negligible damage rate), so the step's
    // strength is the compressive strength itself.
    constexpr double fcp = 30e6, fc0 = 15e6;
    ElementHost h{ModelConcrete(0)};
    setup(h, fcp, fc0);
    h.set("tension-d", 1e-12);
    h.initialize();
    const double ac = concrete(h).ac();
    const double bc = fc0 * (1 + ac / 2) / (1e4 / 0.1);
    const auto law = [&](double kc) {
        const double e = std::exp(-bc * kc);
        return fc0 * ((1 + ac) * e - ac * e * e);
    };
    const PathStep path[] = {{SymTensor(-1e-5, 0, 0), 1, C22 | C33, SymTensor()}};
    double peak = 0.0, axial = 0.0;
    int yielding = 0;
    for (int i = 0; i < 500; ++i) {
        const double kc = h.value("strain-plastic-compression");
        EXPECT_NEAR(h.value("compression"), law(kc), 1e-9 * fcp);
        const PathRecord r = h.run(path).back();
        axial = -r.stress.d11_;
        peak = std::max(peak, axial);
        if (r.state & 0x1) {
            ++yielding;
            EXPECT_NEAR(axial, law(kc), 1e-6 * fcp) << "step " << i << ", kc " << kc;
        } else {
            EXPECT_LE(axial, law(kc) * (1 + 1e-12)) << "step " << i << ", kc " << kc;
        }
    }
    EXPECT_GT(yielding, 300);
    EXPECT_NEAR(peak, fcp, 1e-3 * fcp);
    // Well past the peak strain -ln((1 + ac) / (2 ac)) / bc.
    EXPECT_GT(h.value("strain-plastic-compression"), -std::log((1 + ac) / (2 * ac)) / bc * 2);
    EXPECT_LT(axial, 0.7 * fcp);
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

// The yield values of a principal stress state p1 <= p2 <= p3 (on the diagonal) at no damage,
// in the arithmetic of the model's step: tension ft, and the normalised Mohr-Coulomb-type and
// Drucker-Prager-type values.
struct YieldValues {
    double ft, fs, fsn, fdn;
};

YieldValues yieldValuesOf(double sc, double st, double alpha, double p1, double p2, double p3)
{
    const double kr = std::max(1.0, sc / st - 1e-6);
    const SymTensor s(p1, p2, p3);
    double I1 = 0.0;
    const double q = std::sqrt(3.0 * s.getJ2(nullptr, &I1));
    YieldValues y;
    y.ft = p3 - st;
    y.fs = kr * p3 - p1 - sc;
    y.fsn = y.fs / std::sqrt(1.0 + kr * kr);
    y.fdn = (alpha * I1 + q - (1.0 - alpha) * sc) / std::sqrt(1.0 + alpha * alpha);
    return y;
}

// The same with the zone's current strengths.
YieldValues yieldValuesOf(const ElementHost& h, double p1, double p2, double p3)
{
    return yieldValuesOf(h.value("compression"), h.value("tension"), concrete(h).alpha(), p1, p2,
                         p3);
}

// A p1 within 64 ulps of `from` for which tie(p1) holds, or NaN.
template <class Tie> double findTie(double from, Tie tie)
{
    double down = from, up = from;
    for (int i = 0; i < 64; ++i) {
        if (tie(down))
            return down;
        if (tie(up))
            return up;
        down = std::nextafter(down, -1e300);
        up = std::nextafter(up, 1e300);
    }
    return std::nan("");
}

TEST(Concrete, TiesPickTensionThenTheMohrCoulombTypeSurface)
{
    // fcp = fc0 = 6 MPa, ft = 3 MPa: kr = 2 (less 1e-6), no damage. States on which two yield
    // values are exactly equal, found in the step's own arithmetic.
    ElementHost h{ModelConcrete(0)};
    setup(h, 6e6, 6e6);
    h.initialize();
    ASSERT_EQ(h.value("tension"), 3e6);

    // Tension against the Mohr-Coulomb type: ft = fsn near 1 MPa, the Drucker-Prager type
    // lower. Some p3 near 4 MPa gives an exact tie.
    const double kr = 2.0 - 1e-6, p2t = 1e6;
    double p1t = std::nan(""), p3t = 4e6;
    for (int k = 0; k < 4000 && std::isnan(p1t); ++k) {
        p3t = 4e6 + 0.25 * k;
        const double ft = p3t - 3e6;
        p1t = findTie(kr * p3t - 6e6 - ft * std::sqrt(1 + kr * kr), [&](double p1) {
            const YieldValues y = yieldValuesOf(h, p1, p2t, p3t);
            return y.fsn == y.ft;
        });
    }
    ASSERT_FALSE(std::isnan(p1t));
    const YieldValues yt = yieldValuesOf(h, p1t, p2t, p3t);
    ASSERT_GT(yt.ft, 0.0);
    ASSERT_LT(yt.fdn, yt.ft);
    ASSERT_EQ(SymTensor(p1t, p2t, p3t).getEigenInfo(), DVect3(p1t, p2t, p3t));
    freshReturn(h, SymTensor(p1t, p2t, p3t));
    EXPECT_TRUE(h.has("tension-n"));
    EXPECT_FALSE(h.has("shear-n"));
    EXPECT_NEAR(h.stress().d33_, 3e6, 1e-6);

    // The Mohr-Coulomb type against the Drucker-Prager type, both above the tension value (a
    // fresh zone: the tension return above has softened this one):
    // between a uniaxial compression (Drucker-Prager leads) and a compression with a tensile
    // p3 (Mohr-Coulomb leads) the two values cross.
    ElementHost g{ModelConcrete(0)};
    setup(g, 6e6, 6e6);
    g.initialize();
    const double p2s = 0.0;
    double p1s = std::nan(""), p3s = 2.9e6;
    for (int k = 0; k < 4000 && std::isnan(p1s); ++k) {
        p3s = 2.9e6 + 0.25 * k;
        const auto gap = [&](double p1) {
            const YieldValues y = yieldValuesOf(g, p1, p2s, p3s);
            return y.fsn - y.fdn;
        };
        double lo = -20e6, hi = -1e6;
        ASSERT_LT(gap(lo), 0.0);
        ASSERT_GT(gap(hi), 0.0);
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (gap(mid) < 0.0 ? lo : hi) = mid;
        }
        p1s = findTie(hi, [&](double p1) { return gap(p1) == 0.0; });
    }
    ASSERT_FALSE(std::isnan(p1s));
    const YieldValues ys = yieldValuesOf(g, p1s, p2s, p3s);
    ASSERT_GT(ys.fsn, 0.0);
    ASSERT_GT(ys.fsn, ys.ft);
    ASSERT_EQ(SymTensor(p1s, p2s, p3s).getEigenInfo(), DVect3(p1s, p2s, p3s));
    const double sc = g.value("compression"), st = g.value("tension");
    freshReturn(g, SymTensor(p1s, p2s, p3s));
    EXPECT_TRUE(g.has("shear-n"));
    EXPECT_FALSE(g.has("tension-n"));
    // On the Mohr-Coulomb-type surface of the step's strengths, not on the Drucker-Prager-type
    // one.
    const SymTensor& r = g.stress();
    const YieldValues after = yieldValuesOf(sc, st, concrete(g).alpha(), r.d11_, r.d22_, r.d33_);
    EXPECT_NEAR(after.fs, 0.0, 1e-8);
    EXPECT_GT(std::abs(after.fdn), 1e4);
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
} // namespace concrete_test
