// Single-point tests of "double-yield" through the element-test host: the maximum moduli and
// their defaults, hydrostatic compression against a hardening cap with the bulk modulus from
// the cap table, returns onto the surfaces and their intersections, and the returns it shares
// with the strain-softening model. Tension positive; p1 <= p2 <= p3.
#include "models/doubleyield/modeldoubleyield.h"

#include "models/strainsoftening/modelstrainsoftening.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace doubleyield_test {
namespace {

using namespace models::test;
using models::ModelDoubleYield;
using models::ModelStrainSoftening;
using models::State;

constexpr double Kmax = 2e8, Gmax = 1e8;

struct Props {
    double c = 1e5, phi = 30, psi = 10, t = 1e4, cap = 1e6;
};

void setStrength(ElementHost& h, const Props& p)
{
    h.set("cohesion", p.c).set("friction", p.phi).set("dilation", p.psi).set("tension", p.t);
}

struct DoubleYield : ElementHost {
    explicit DoubleYield(const Props& p = {}) : ElementHost(ModelDoubleYield(0))
    {
        set("bulk-maximum", Kmax).set("shear-maximum", Gmax);
        setStrength(*this, p);
        set("pressure-cap", p.cap);
    }
};

TEST(DoubleYield, Card)
{
    expectModelCard(ModelDoubleYield(0),
                    {"double-yield", "double-Yield",
                     "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                     "table-cohesion,table-friction,table-dilation,table-tension,"
                     "strain-shear-plastic,strain-tension-plastic,pressure-cap,multiplier,"
                     "table-pressure-cap,strain-volumetric-plastic,bulk-maximum,shear-maximum",
                     "shear-n,tension-n,shear-p,tension-p, , , , ,volume-n,volume-p",
                     IsKGEv | HystereticDamping | StrengthStressRatio, 0.0});
    ModelDoubleYield m(0);
    for (models::uint32 i = 0; i <= 22; ++i) {
        EXPECT_EQ(m.isPropertyAdvanced(i), (i >= 9 && i <= 13) || i == 18) << i;
        EXPECT_EQ(m.isPropertyReadOnly(i), i == 14 || i == 15) << i;
    }
}

// The maximum moduli: required, their defaults, and "young" and "poisson" as their pair.
TEST(DoubleYield, MaximumModuli)
{
    {
        ElementHost h{ModelDoubleYield(0)};
        EXPECT_EQ(errorOf(h), "double-Yield model: bulk-maximum must be greater than zero.");
        // Still not initialised: the next step fails again.
        EXPECT_EQ(errorOf(h), "double-Yield model: bulk-maximum must be greater than zero.");
        h.set("bulk-maximum", -1.0);
        EXPECT_EQ(errorOf(h), "double-Yield model: bulk-maximum must be greater than zero.");
        try {
            h.set("poisson", 0.25);
            ADD_FAILURE() << "poisson accepted without moduli";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "Young's Modulus must be non-zero before you can specify Poisson's "
                         "Ratio.");
        }
    }
    // Defaults: shear-maximum half the bulk-maximum, multiplier 5; the moduli in use are the
    // maximum ones whatever "bulk" and "shear" were set to.
    ElementHost h{ModelDoubleYield(0)};
    h.set("bulk-maximum", Kmax).set("multiplier", -2.0).set("bulk", 1.0).set("shear", 1.0);
    h.step(SymTensor());
    EXPECT_EQ(h.value("shear-maximum"), 0.5 * Kmax);
    EXPECT_EQ(h.value("multiplier"), 5.0);
    EXPECT_EQ(h.value("bulk"), Kmax);
    EXPECT_EQ(h.value("shear"), 0.5 * Kmax);
    // "young" and "poisson" of the maximum pair; setting one converts back into the pair.
    const double g = 0.5 * Kmax;
    EXPECT_DOUBLE_EQ(h.value("young"), 9 * Kmax * g / (3 * Kmax + g));
    EXPECT_DOUBLE_EQ(h.value("poisson"), (3 * Kmax - 2 * g) / (2 * (3 * Kmax + g)));
    h.set("young", 3e8).set("poisson", 0.25);
    EXPECT_DOUBLE_EQ(h.value("bulk-maximum"), 3e8 / (3 * (1 - 2 * 0.25)));
    EXPECT_DOUBLE_EQ(h.value("shear-maximum"), 3e8 / (2 * (1 + 0.25)));
    // A restored value leaves the pair alone.
    h.set("young", 1e3, 1);
    EXPECT_DOUBLE_EQ(h.value("bulk-maximum"), 3e8 / (3 * (1 - 2 * 0.25)));
}

// Hydrostatic compression against a cap table pc = p0 + H e_v. The bulk modulus is H times
// the multiplier, at most "bulk-maximum" (and that maximum for a table without slope), the
// shear modulus in the maximum ratio. Each step the mean pressure is the elastic trial or,
// beyond it, the cap pressure of the volumetric plastic strain before the step; the plastic
// increments telescope, so the accumulated strain is e_v - p / K.
TEST(DoubleYield, HydrostaticCompressionAgainstTheCap)
{
    struct Case {
        double slope, multiplier, bulk; // bulk: the modulus in use
    };
    const Case cases[] = {
        {1e7, 5, 5e7}, {1e7, 0, 5e7}, {2e7, 3, 6e7}, {1e9, 5, Kmax}, {0, 5, Kmax}, {-1e7, 5, Kmax},
    };
    const double p0 = 1e6, dv = 2e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " multiplier " << c.multiplier);
        DoubleYield h({1e6, 30, 10, 1e6, 0.0});
        h.zone().tables["cap"] = Table{{0.0, p0}, {1.0, p0 + c.slope}};
        h.set("table-pressure-cap", std::string("cap")).set("multiplier", c.multiplier);
        double p = 0;
        int capped = 0;
        bool before = false;
        for (int i = 0; i < 30; ++i) {
            const double pc = p0 + c.slope * h.value("strain-volumetric-plastic");
            h.step(SymTensor::isotropic(-dv / 3));
            EXPECT_EQ(h.value("bulk"), c.bulk);
            EXPECT_DOUBLE_EQ(h.value("shear"), Gmax * c.bulk / Kmax);
            const double trial = p + c.bulk * dv;
            p = std::min(trial, pc);
            const double tol = 1e-9 * p0;
            ASSERT_NEAR(h.stress().d11_, -p, tol) << i;
            EXPECT_NEAR(h.stress().d22_, -p, tol);
            EXPECT_NEAR(h.stress().d12_, 0.0, tol);
            EXPECT_NEAR(h.value("strain-volumetric-plastic"), dv * (i + 1) - p / c.bulk, 1e-12);
            if (std::abs(trial - pc) > tol) {
                EXPECT_EQ(h.has("volume-n"), trial > pc) << i;
            }
            EXPECT_FALSE(h.has("shear-n") || h.has("tension-n"));
            EXPECT_EQ(h.has("volume-p"), before) << i;
            before = before || h.has("volume-n");
            capped += h.has("volume-n");
        }
        EXPECT_GT(capped, 5);
    }
}

// The returns onto intersections end on every surface of the case: the shear value
// N p3 - p1 - 2c sqrt(N), the tension value p3 - t and the cap value -mean - pc all 0, with
// p1 and p3 the result's values along the trial's principal axes of p1 and p3.
TEST(DoubleYield, ReturnsOntoTheActiveSurfaces)
{
    struct Case {
        SymTensor trial;
        double cap;
        const char* state;
        bool shear, tension, volume; // the surfaces the result must lie on
    };
    const Case cases[] = {
        {SymTensor(-4e6, -1e6, -5e5, 2e5), 1e6, "shear-n,volume-n", true, false, true},
        {SymTensor(-4e6, -1.5e6, -1e6), 1e6, "shear-n,volume-n", true, false, true},
        {SymTensor::isotropic(-2e6), 1e6, "volume-n", false, false, true},
        {SymTensor(-3e6, -2.9e6, -2.8e6, 1e4), 1e6, "volume-n", false, false, true},
        {SymTensor(-8e6, 0, 5e4), 1e6, "shear-n,tension-n,volume-n", true, true, true},
        {SymTensor(-2e5, -2e5, 2e4), 0.0, "tension-n,volume-n", false, true, true},
        {SymTensor(-2e6, -5e5, -3e5, 1e5), 1e7, "shear-n", true, false, false},
    };
    const Props p;
    const double n = 3, q = 2 * p.c * std::sqrt(n);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trial.d11_ << " " << c.trial.d22_ << " "
                                        << c.trial.d33_);
        Props pc = p;
        pc.cap = c.cap;
        DoubleYield h(pc);
        h.setStress(c.trial);
        h.step(SymTensor());
        EXPECT_EQ(h.stateText(), c.state);
        SymTensorInfo info;
        c.trial.getEigenInfo(&info);
        const Axes3D& ax = info.getAxes();
        const SymTensor& s = h.stress();
        const DVect3 r(dot(s * ax.d1_, ax.d1_), dot(s * ax.d2_, ax.d2_), dot(s * ax.d3_, ax.d3_));
        const double scale = 1e-9 * 1e7;
        if (c.shear) {
            EXPECT_NEAR(n * r.z() - r.x() - q, 0.0, scale);
        }
        if (c.tension) {
            EXPECT_NEAR(r.z(), p.t, scale);
        }
        if (c.volume) {
            EXPECT_NEAR(-(r.x() + r.y() + r.z()) / 3, c.cap, scale);
            EXPECT_GT(h.value("strain-volumetric-plastic"), 0);
        }
        EXPECT_EQ(h.value("strain-shear-plastic") > 0, c.shear);
    }
}

// Away from the cap the shear and tension returns are those of strain-softening, except that
// a tensile failure adds nothing to "strain-tension-plastic".
TEST(DoubleYield, ShearAndTensionAsStrainSoftening)
{
    const SymTensor trials[] = {
        SymTensor(-2e6, -5e5, -3e5, 1e5, 2e5, -3e4), // shear
        SymTensor(-1e5, -5e4, 3e4),                  // tension of p3
        SymTensor(-1e5, 2e4, 3e4, 1e3),              // tension of p2 and p3
        SymTensor(2e4, 2.5e4, 3e4),                  // tension of all three
    };
    for (const SymTensor& trial : trials) {
        SCOPED_TRACE(testing::Message() << trial.d11_ << " " << trial.d22_ << " " << trial.d33_);
        DoubleYield dy({1e5, 30, 10, 1e4, 1e8});
        ElementHost ss{ModelStrainSoftening(0)};
        ss.set("bulk", Kmax).set("shear", Gmax);
        setStrength(ss, {});
        dy.setStress(trial);
        ss.setStress(trial);
        dy.step(SymTensor());
        ss.step(SymTensor());
        EXPECT_EQ(dy.stateText(), ss.stateText());
        const SymTensor d = dy.stress() - ss.stress();
        for (double x : {d.d11_, d.d22_, d.d33_, d.d12_, d.d13_, d.d23_})
            EXPECT_NEAR(x, 0.0, 1e-9 * 2e6);
        EXPECT_NEAR(dy.value("strain-shear-plastic"), ss.value("strain-shear-plastic"), 1e-15);
        EXPECT_EQ(dy.value("strain-tension-plastic"), 0.0);
        if (ss.has("tension-n")) {
            EXPECT_GT(ss.value("strain-tension-plastic"), 0.0);
        }
    }
}

TEST(DoubleYield, RunAllocatesNothing)
{
    ModelDoubleYield m(0);
    HostState z;
    z.total_sub_zones_ = 2;
    z.tables["cap"] = Table{{0.0, 1e6}, {0.1, 2e6}};
    const double values[] = {0, 0, 0, 0, 1e5, 30, 10, 1e4};
    for (models::uint32 i : {5u, 6u, 7u, 8u})
        m.setProperty(i, values[i - 1], 0);
    m.setProperty(18, std::string("cap"), 0);
    m.setProperty(20, Kmax, 0);
    const SymTensor trials[] = {SymTensor(-1e5, -1e5, -1e5, 1e3), SymTensor(-4e6, -1e6, -5e5),
                                SymTensor(-8e6, 0, 5e4), SymTensor(-1e5, -5e4, 3e4),
                                SymTensor::isotropic(-3e6)};
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        if (i % 1000 == 0)
            m.setValid(0);
        z.sub_zone_ = i % 2;
        z.stnS_ = trials[i % 5];
        z.stnE_ = SymTensor(-1e-6, 1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace doubleyield_test
