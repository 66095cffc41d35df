// Single-point tests of "strain-softening" through the element-test host: without tables it
// is Mohr-Coulomb with growing plastic strains; the plastic strains it records are those that
// elasticity gives from the stress it removed; strength tables soften the uniaxial strength;
// zone averages over sub-zones and overlays; tables at initialisation and their errors.
// Tension positive; p1 <= p2 <= p3.
#include "models/strainsoftening/modelstrainsoftening.h"

#include "models/mohr/modelmohr.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace strainsoftening_test {
namespace {

using namespace models::test;
using models::ModelMohr;
using models::ModelStrainSoftening;
using models::State;

constexpr double K = 2e8, G = 1e8;
constexpr double E = 9 * K * G / (3 * K + G), nu = (3 * K - 2 * G) / (2 * (3 * K + G));
constexpr double deg = 0.017453292519943295;

// Sh(a, b) of principal plastic increments (a, 0, b).
double shearMeasure(double a, double b)
{
    const double m = (a + b) / 3;
    return std::sqrt(0.5 * ((a - m) * (a - m) + m * m + (b - m) * (b - m)));
}

struct Props {
    double c = 1e5, phi = 30, psi = 10, t = 1e10;
    bool brittle = false;
};

void setUp(ElementHost& h, const Props& p)
{
    h.set("bulk", K).set("shear", G);
    h.set("cohesion", p.c).set("friction", p.phi).set("dilation", p.psi).set("tension", p.t);
    h.set("flag-brittle", p.brittle);
}

struct Soft : ElementHost {
    explicit Soft(const Props& p = {}, unsigned subZones = 1, unsigned overlay = 1)
        : ElementHost(ModelStrainSoftening(0), subZones, overlay)
    {
        setUp(*this, p);
    }
};

TEST(StrainSoftening, Card)
{
    expectModelCard(ModelStrainSoftening(0),
                    {"strain-softening", "Strain Softening",
                     "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                     "table-cohesion,table-friction,table-dilation,table-tension,"
                     "strain-shear-plastic,strain-tension-plastic",
                     "shear-n,tension-n,shear-p,tension-p",
                     IsKGEv | HystereticDamping | StrengthStressRatio | PlaneStress | Uniaxial,
                     0.0});
    ModelStrainSoftening m(0);
    for (models::uint32 i = 0; i <= 16; ++i) {
        EXPECT_EQ(m.isPropertyAdvanced(i), i >= 9 && i <= 13) << i;
        EXPECT_EQ(m.isPropertyReadOnly(i), i == 14 || i == 15) << i;
    }
    m.setProperty(10, std::string("soft"), 0);
    EXPECT_EQ(m.getProperty(10).type(), base::Property::String);
    EXPECT_EQ(m.getProperty(10).to<std::string>(), "soft");
    // The read-only strains are settable, and a copy carries them and the identifiers.
    m.setProperty(14, 0.25, 0);
    ModelStrainSoftening c(0);
    c.copy(&m);
    EXPECT_EQ(c.getProperty(14).to<double>(), 0.25);
    EXPECT_EQ(c.getProperty(10).to<std::string>(), "soft");
    EXPECT_THROW(c.copy(std::make_unique<ModelMohr>(0).get()), std::runtime_error);
}

// Without tables the stress path is Mohr-Coulomb's, step for step and bit for bit, in each
// condition, while the recorded plastic strains only grow, and grow while yielding.
TEST(StrainSoftening, WithoutTablesFollowsMohrCoulomb)
{
    const State::CondType conditions[] = {State::D3, State::D2, State::D1};
    for (State::CondType condition : conditions) {
        SCOPED_TRACE(int(condition));
        Soft soft;
        ElementHost mohr{ModelMohr(0)};
        setUp(mohr, {});
        soft.set("tension", 2e4);
        mohr.set("tension", 2e4);
        soft.zone().condition_ = mohr.zone().condition_ = condition;
        double sHP = 0, tHP = 0;
        bool shear = false, tension = false;
        for (int i = 0; i < 120; ++i) {
            // Compression with shear, then unloading into tension.
            const double a = i < 60 ? -2e-4 : 3e-4;
            const SymTensor dE(a, -0.3 * a, 0.1 * a, 0.5e-4, condition == State::D3 ? 1e-5 : 0,
                               0);
            soft.step(dE);
            mohr.step(dE);
            ASSERT_EQ(soft.stress().d11_, mohr.stress().d11_) << i;
            ASSERT_EQ(soft.stress().d22_, mohr.stress().d22_) << i;
            ASSERT_EQ(soft.stress().d33_, mohr.stress().d33_) << i;
            ASSERT_EQ(soft.stress().d12_, mohr.stress().d12_) << i;
            ASSERT_EQ(soft.stress().d13_, mohr.stress().d13_) << i;
            ASSERT_EQ(soft.state(), mohr.state()) << i;
            const double s = soft.value("strain-shear-plastic");
            const double t = soft.value("strain-tension-plastic");
            EXPECT_EQ(s > sHP, soft.has("shear-n")) << i;
            EXPECT_EQ(t > tHP, soft.has("tension-n")) << i;
            EXPECT_GE(s, sHP);
            EXPECT_GE(t, tHP);
            shear |= soft.has("shear-n");
            tension |= soft.has("tension-n");
            sHP = s;
            tHP = t;
        }
        EXPECT_TRUE(shear && tension);
    }
}

// The plastic strain of one return is what elasticity gives from the stress it removed,
// de_p = C^-1 (trial - result) on the common principal axes: its shear measure for a shear
// return, its volumetric part for a tension or apex return.
TEST(StrainSoftening, RecordedStrainsAreThoseOfTheRemovedStress)
{
    struct Case {
        SymTensor trial;
        Props p;
        const char* state;
        bool tensile; // a tension or apex return
    };
    const Case cases[] = {
        {SymTensor(-2e6, -5e5, -3e5, 1e5, 2e5, -3e4), {}, "shear-n", false},
        {SymTensor(-3e6, -3e5, -2e5), {1e5, 40, 40}, "shear-n", false},
        {SymTensor(-3e6, -9e5, -8e5, 3e5), {2e5, 20, 0}, "shear-n", false},
        {SymTensor(-1e5, -5e4, 3e4), {1e5, 30, 10, 1e4}, "tension-n", true},   // p3 only
        {SymTensor(-1e5, 2e4, 3e4), {1e5, 30, 10, 1e4}, "tension-n", true},    // p2 and p3
        {SymTensor(2e4, 2.5e4, 3e4), {1e5, 30, 10, 1e4}, "tension-n", true},   // all three
        {SymTensor::isotropic(1e6), {1e5, 30, 0}, "tension-n", true},          // the apex
        // Shear returns that end beyond the apex count as apex returns only.
        {SymTensor(1e6, 5e5, -1e5, 1e5), {1e5, 30, 0}, "shear-n,tension-n", true},
        {SymTensor(-1e5, 5e5, 1e6), {1e5, 30, 0}, "shear-n,tension-n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trial.d11_ << " " << c.trial.d22_ << " "
                                        << c.trial.d33_);
        Soft h(c.p);
        h.setStress(c.trial);
        h.step(SymTensor());
        EXPECT_EQ(h.stateText(), c.state);
        // The removed stress on the trial's principal axes (the return keeps them, though
        // not necessarily the order of the values).
        SymTensorInfo info;
        c.trial.getEigenInfo(&info);
        const Axes3D& ax = info.getAxes();
        const SymTensor removed = c.trial - h.stress();
        const DVect3 ds(dot(removed * ax.d1_, ax.d1_), dot(removed * ax.d2_, ax.d2_),
                        dot(removed * ax.d3_, ax.d3_));
        const auto plastic = [&](double di, double dj, double dk) {
            return (di - nu * (dj + dk)) / E;
        };
        const double e1 = plastic(ds.x(), ds.y(), ds.z());
        const double e2 = plastic(ds.y(), ds.x(), ds.z());
        const double e3 = plastic(ds.z(), ds.x(), ds.y());
        const double sHP = h.value("strain-shear-plastic");
        const double tHP = h.value("strain-tension-plastic");
        if (!c.tensile) {
            EXPECT_NEAR(e2, 0.0, 1e-9 * std::abs(e1));
            EXPECT_NEAR(sHP, shearMeasure(e1, e3), 1e-9 * sHP);
            EXPECT_EQ(tHP, 0.0);
        } else {
            EXPECT_NEAR(tHP, e1 + e2 + e3, 1e-9 * tHP);
            EXPECT_GT(tHP, 0.0);
            EXPECT_EQ(sHP, 0.0);
        }
    }
}

// Plane stress at the corner of the shear and tension surfaces: the in-plane maximum goes to
// t and the minimum to N t - 2c sqrt(N); both bits, both strains. With the in-plane plastic
// strains a (minimum) and b (maximum) of the removed stress, the shear strain is Sh(-a, 0) and
// the tensile strain a N_psi + b.
TEST(StrainSoftening, PlaneStressCorner)
{
    const double c = 1e5, t = 1e5, psi = 10;
    Soft h({c, 30, psi, t});
    h.zone().condition_ = State::D2;
    const SymTensor trial(2e5, -1e6, 0, 1e5);
    h.setStress(trial);
    h.step(SymTensor());
    EXPECT_EQ(h.stateText(), "shear-n,tension-n");
    const DVect3 a = trial.getEigenInfo(), b = h.stress().getEigenInfo();
    // s33 = 0 is the middle value of both.
    const double n = 3;
    EXPECT_NEAR(b.z(), t, 1e-6);
    EXPECT_NEAR(b.x(), n * t - 2 * c * std::sqrt(n), 1e-6);
    EXPECT_EQ(h.stress().d33_, 0.0);
    const double dmin = a.x() - b.x(), dmax = a.z() - b.z();
    const double pa = (dmin - nu * dmax) / E, pb = (dmax - nu * dmin) / E;
    EXPECT_NEAR(h.value("strain-shear-plastic"), shearMeasure(-pa, 0), 1e-9 * std::abs(pa));
    EXPECT_NEAR(h.value("strain-tension-plastic"), pa * nOf(psi) + pb, 1e-9 * std::abs(pb));
}

// Uniaxial compression with a cohesion table falling linearly to 0 at a plastic shear strain
// of xr: every step the stress is the elastic trial or, beyond it, -2 c(e_p) sqrt(N_phi) with
// e_p the strain accumulated before the step; and, the plastic increments telescoping, the
// accumulated strain is (|e| - |s| / E) / sqrt(3).
TEST(StrainSoftening, CohesionTableSoftensTheUniaxialStrength)
{
    const double c0 = 1e5, xr = 2e-3, phi = 30;
    Soft h({c0, phi, 0});
    h.zone().condition_ = State::D1;
    h.zone().tables["soft"] = Table{{0.0, c0}, {xr, 0.0}};
    h.set("table-cohesion", std::string("soft"));
    const double n = nOf(phi), de = -2e-4;
    double s = 0;
    int softened = 0;
    for (int i = 0; i < 60; ++i) {
        const double ep = h.value("strain-shear-plastic");
        const double strength = 2 * std::max(0.0, c0 * (1 - ep / xr)) * std::sqrt(n);
        h.step(SymTensor(de, 0, 0));
        s = std::max(s + E * de, -strength);
        const double tol = 1e-9 * c0;
        ASSERT_NEAR(h.stress().d11_, s, tol) << i;
        const double strain = -de * (i + 1);
        EXPECT_NEAR(h.value("strain-shear-plastic"), (strain - std::abs(s) / E) / std::sqrt(3.0),
                    1e-12) << i;
        EXPECT_NEAR(h.value("cohesion"), std::max(0.0, c0 * (1 - h.value("strain-shear-plastic") / xr)),
                    tol) << i;
        softened += h.has("shear-n") && ep > 0;
    }
    EXPECT_GT(softened, 5);
    EXPECT_NEAR(h.stress().d11_, 0.0, 1e-9 * c0); // fully softened
}

// The zone's strain is the volume average over its sub-zones, halved for two overlays: a zone
// whose sub-zones all yield alike records the strain of one sub-zone, whatever their number.
TEST(StrainSoftening, ZoneAverageOverSubZonesAndOverlays)
{
    const SymTensor trial(-2e6, -5e5, -3e5, 1e5);
    Soft one;
    one.setStress(trial);
    one.step(SymTensor());
    const double expected = one.value("strain-shear-plastic");
    ASSERT_GT(expected, 0);
    struct Case {
        unsigned subZones, overlay;
    };
    for (const Case c : {Case{2, 1}, Case{2, 2}, Case{4, 2}, Case{5, 1}}) {
        Soft h({}, c.subZones, c.overlay);
        h.setStress(trial);
        h.step(SymTensor());
        EXPECT_NEAR(h.value("strain-shear-plastic"), expected, 1e-12 * expected)
            << c.subZones << " sub-zones, overlay " << c.overlay;
    }
}

// Each table acts at initialisation by itself, at the accumulated strain of its kind.
TEST(StrainSoftening, TablesReadAtInitialisation)
{
    struct Case {
        const char* table;
        const char* property;
        double value; // the table's value at the accumulated strains below
    };
    const Case cases[] = {
        {"table-cohesion", "cohesion", 7e4},
        {"table-friction", "friction", 38.0},
        {"table-dilation", "dilation", 4.0},
        {"table-tension", "tension", 3e3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Soft h({1e5, 30, 10, 1e4});
        h.set("strain-shear-plastic", 0.01).set("strain-tension-plastic", 0.02);
        const bool tensile = std::string(c.property) == "tension";
        // The value at 0.01 (shear) or 0.02 (tension), another one at the other strain.
        h.zone().tables["t"] = tensile ? Table{{0.0, 0.0}, {0.01, 1.0}, {0.02, c.value}}
                                       : Table{{0.0, 0.0}, {0.01, c.value}, {0.02, 1.0}};
        h.set(c.table, std::string("t"));
        h.initialize();
        EXPECT_DOUBLE_EQ(h.value(c.property), c.value);
    }
}

TEST(StrainSoftening, TableErrors)
{
    // A tension table with brittle tension.
    Soft brittle({1e5, 30, 10, 1e4, true});
    brittle.zone().tables["t"] = Table{{0.0, 1e3}};
    brittle.set("table-tension", std::string("t"));
    EXPECT_EQ(errorOf(brittle),
              "Internal error: flag-brittle not allowed on when assigning table-tension.");
    // ... and again at the next step: the failed initialisation is not taken as done.
    EXPECT_EQ(errorOf(brittle),
              "Internal error: flag-brittle not allowed on when assigning table-tension.");

    // A friction table that leaves the valid range once the zone has yielded.
    Soft h;
    h.zone().tables["f"] = Table{{0.0, 30.0}, {1e-4, 95.0}};
    h.set("table-friction", std::string("f"));
    h.step(SymTensor());
    h.setStress(SymTensor(-2e6, -5e5, -3e5, 1e5));
    EXPECT_EQ(errorOf(h),
              "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90.");

    // A negative cohesion from a table.
    Soft c;
    c.zone().tables["c"] = Table{{0.0, -1.0}};
    c.set("table-cohesion", std::string("c"));
    EXPECT_EQ(errorOf(c), "Mohr-Coulomb type model: cohesion is not allowed less than 0.");
}

// A table is read again only after a step whose zone strain of its kind grew: a changed table
// is not seen by an elastic step, and is by the next yielding one.
TEST(StrainSoftening, TablesReadAfterPlasticFlowOnly)
{
    Soft h;
    h.zone().tables["c"] = Table{{0.0, 1e5}, {1.0, 1e5}};
    h.set("table-cohesion", std::string("c"));
    h.step(SymTensor());
    h.zone().tables["c"] = Table{{0.0, 5e4}, {1.0, 5e4}};
    h.setStress(SymTensor(-1e5, -1e5, -1e5));
    h.step(SymTensor());
    EXPECT_EQ(h.value("cohesion"), 1e5);
    h.setStress(SymTensor(-2e6, -5e5, -3e5, 1e5));
    h.step(SymTensor());
    EXPECT_EQ(h.value("cohesion"), 5e4);
}

TEST(StrainSoftening, RunAllocatesNothing)
{
    ModelStrainSoftening m(0);
    HostState z;
    z.total_sub_zones_ = 2;
    z.overlay_ = 2;
    z.tables["c"] = Table{{0.0, 1e5}, {0.1, 5e4}};
    z.tables["t"] = Table{{0.0, 1e4}, {0.1, 0.0}};
    m.setProperty(1, K, 0);
    m.setProperty(2, G, 0);
    m.setProperty(5, 1e5, 0);
    m.setProperty(6, 30.0, 0);
    m.setProperty(8, 1e4, 0);
    m.setProperty(10, std::string("c"), 0);
    m.setProperty(13, std::string("t"), 0);
    const SymTensor trials[] = {SymTensor(-1e5, -1e5, -1e5, 1e3),
                                SymTensor(-2e6, -1e5, -1e5, 1e4, 2e4, 3e4),
                                SymTensor(5e4, -1e5, -2e5), SymTensor::isotropic(1e6)};
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.condition_ = State::CondType(i % 3);
        if (i % 1000 == 0)
            m.setValid(0);
        z.sub_zone_ = i % 2;
        z.stnS_ = trials[i % 4];
        z.stnE_ = SymTensor(-1e-6, 1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace strainsoftening_test
