// Single-point tests of "elastic" against the closed forms of isotropic elasticity, driven by
// the element-test host: the moduli conversions of the properties, the three stress
// conditions, modulus reduction, re-initialisation, and the common interface.
#include "models/elastic/modelelastic.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"
#include "models/null/modelnull.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace elastic_test {
namespace {

using namespace models::test;
using models::ModelElastic;
using models::State;

// E = 1e9, v = 0.25: K = 6.6667e8, G = 4e8.
constexpr double E = 1e9, v = 0.25, K = E / (3 * (1 - 2 * v)), G = E / (2 * (1 + v));

// Relative tolerance: a few ulps of the moduli through two conversions.
void expectStress(const SymTensor& got, const SymTensor& want, const char* what)
{
    const double tol = 1e-12 * std::max(1.0, want.maxAbs());
    EXPECT_NEAR(got.d11_, want.d11_, tol) << what;
    EXPECT_NEAR(got.d22_, want.d22_, tol) << what;
    EXPECT_NEAR(got.d33_, want.d33_, tol) << what;
    EXPECT_NEAR(got.d12_, want.d12_, tol) << what;
    EXPECT_NEAR(got.d13_, want.d13_, tol) << what;
    EXPECT_NEAR(got.d23_, want.d23_, tol) << what;
}

ElementHost elastic(unsigned subZones = 1)
{
    return ElementHost(ModelElastic(0), subZones);
}

TEST(Elastic, Card)
{
    expectModelCard(ModelElastic(0), {"elastic", "Isotropic Elastic", "bulk,shear,young,poisson",
                                      "", IsKGEv | HystereticDamping | PlaneStress | Uniaxial,
                                      0.0});
}

TEST(Elastic, YoungThenPoissonGiveBulkAndShear)
{
    ElementHost h = elastic();
    h.set("young", E);
    EXPECT_DOUBLE_EQ(h.value("bulk"), E / 3.0) << "from no moduli, v is taken as 0";
    EXPECT_DOUBLE_EQ(h.value("shear"), E / 2.0);
    h.set("poisson", v);
    EXPECT_NEAR(h.value("bulk"), 6.6667e8, 1e4);
    EXPECT_DOUBLE_EQ(h.value("bulk"), K);
    EXPECT_DOUBLE_EQ(h.value("shear"), 4e8);
    EXPECT_DOUBLE_EQ(h.value("young"), E);
    EXPECT_DOUBLE_EQ(h.value("poisson"), v);
    EXPECT_DOUBLE_EQ(h.model().getConfinedModulus(), K + 4.0 * G / 3.0);
    EXPECT_EQ(h.model().getShearModulus(), h.value("shear"));
    EXPECT_EQ(h.model().getBulkModulus(), h.value("bulk"));
    EXPECT_EQ(h.get("bulk").type(), base::Property::Double);
    EXPECT_EQ(h.get("poisson").type(), base::Property::Double);
}

TEST(Elastic, PoissonNeedsYoungsModulus)
{
    ElementHost h = elastic();
    try {
        h.set("poisson", 0.3);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Young's Modulus must be non-zero before you can specify Poisson's Ratio.");
    }
    EXPECT_EQ(h.value("bulk"), 0.0);
    EXPECT_EQ(h.value("shear"), 0.0);

    // A ratio at or past its bounds is refused and changes nothing.
    h.set("young", E).set("poisson", v);
    for (double bad : {0.5, -1.0, 0.7}) {
        EXPECT_THROW(h.set("poisson", bad), std::runtime_error) << bad;
        EXPECT_DOUBLE_EQ(h.value("bulk"), K);
        EXPECT_DOUBLE_EQ(h.value("shear"), G);
    }
    // A fluid (shear 0) has v = 0.5, which cannot take a new Young's modulus.
    ElementHost fluid = elastic();
    fluid.set("bulk", 2e9);
    EXPECT_THROW(fluid.set("young", E), std::runtime_error);
    EXPECT_EQ(fluid.value("bulk"), 2e9);
}

TEST(Elastic, RestoringStoresModuliOnly)
{
    ElementHost h = elastic();
    h.set("bulk", 3.0, 1).set("shear", 2.0, 1);
    EXPECT_EQ(h.value("bulk"), 3.0);
    EXPECT_EQ(h.value("shear"), 2.0);
    h.set("young", 99.0, 1).set("poisson", 0.1, 1);
    EXPECT_EQ(h.value("bulk"), 3.0);
    EXPECT_EQ(h.value("shear"), 2.0);
    ElementHost fresh = elastic();
    fresh.set("poisson", 0.2, 7); // no error when restoring
    EXPECT_EQ(fresh.value("bulk"), 0.0);
}

// One step of each condition from a stress of (-1e6, -2e6, -3e6, 1e5, 2e5, 3e5).
TEST(Elastic, StressConditions)
{
    const double a1 = K + 4.0 * G / 3.0, a2 = K - 2.0 * G / 3.0;
    const double ps1 = a1 - a2 * a2 / a1, ps2 = ps1 - 2.0 * G; // E/(1-v^2), vE/(1-v^2)
    EXPECT_NEAR(ps1, E / (1.0 - v * v), 1e-6);
    EXPECT_NEAR(ps2, v * E / (1.0 - v * v), 1e-6);
    const SymTensor s0(-1e6, -2e6, -3e6, 1e5, 2e5, 3e5);
    const SymTensor de(1e-4, 2e-4, -3e-4, 1e-4, -2e-4, 5e-5);
    struct Case {
        const char* name;
        State::CondType condition;
        SymTensor dE;
        SymTensor dS;
    };
    const Case cases[] = {
        {"uniaxial", State::D1, SymTensor(1e-4, 0, 0), SymTensor(1e5, 0, 0)},
        {"general", State::D3, SymTensor(1e-4, 0, 0), SymTensor(1.2e5, 4e4, 4e4)},
        {"general, all components", State::D3, de,
         SymTensor(a1 * 1e-4 + a2 * -1e-4, a1 * 2e-4 + a2 * -2e-4, a1 * -3e-4 + a2 * 3e-4,
                   2 * G * 1e-4, 2 * G * -2e-4, 2 * G * 5e-5)},
        // Only s11, s22 and s12 change in plane stress; only s11 in uniaxial stress.
        {"plane stress", State::D2, de,
         SymTensor(ps1 * 1e-4 + ps2 * 2e-4, ps2 * 1e-4 + ps1 * 2e-4, 0, 2 * G * 1e-4, 0, 0)},
        {"uniaxial, all components", State::D1, de, SymTensor(E * 1e-4, 0, 0)},
    };
    for (const Case& c : cases) {
        ElementHost h = elastic(2);
        h.set("young", E).set("poisson", v);
        h.zone().condition_ = c.condition;
        h.setStress(s0);
        h.step(c.dE);
        expectStress(h.stress(0), s0 + c.dS, c.name);
        expectStress(h.stress(1), s0 + c.dS, c.name);
        EXPECT_TRUE(h.viscous(0)) << c.name;
        EXPECT_EQ(h.zoneState(), 0u) << "no state bits";
    }
}

TEST(Elastic, UniaxialCompressionOnAPath)
{
    // Lateral stresses held at zero: the general condition reproduces the uniaxial modulus,
    // and the lateral strain is -v times the axial one.
    ElementHost h = elastic();
    h.set("young", E).set("poisson", v);
    const PathStep path[] = {{SymTensor(-1e-4, 0, 0), 4, C22 | C33, SymTensor()}};
    const std::vector<PathRecord> r = h.run(path);
    ASSERT_EQ(r.size(), 4u);
    expectStress(r.back().stress, SymTensor(E * -4e-4, 0, 0), "held lateral stresses");
    EXPECT_NEAR(r.back().strain.d22_, v * 4e-4, 1e-15);
    EXPECT_NEAR(r.back().strain.d33_, v * 4e-4, 1e-15);
}

TEST(Elastic, ModulusReductionPersistsUntilInitialisation)
{
    ElementHost h = elastic();
    h.set("bulk", K).set("shear", G);
    const SymTensor de(1e-4, 0, 0, 1e-4);
    h.zone().modulus_reduction_factor_ = 0.5;
    h.step(de);
    // Reduced: e1 = K + 2G/3, g2 = G.
    expectStress(h.stress(), SymTensor((K + 2 * G / 3) * 1e-4, (K - G / 3) * 1e-4,
                                       (K - G / 3) * 1e-4, G * 1e-4),
                 "reduced step");
    EXPECT_EQ(h.model().getShearModulus(), G) << "the stored modulus is not reduced";

    // Without reduction the reduced constants stay until the next initialisation.
    h.zone().modulus_reduction_factor_ = 0.0;
    h.setStress(SymTensor());
    h.step(de);
    expectStress(h.stress(), SymTensor((K + 2 * G / 3) * 1e-4, (K - G / 3) * 1e-4,
                                       (K - G / 3) * 1e-4, G * 1e-4),
                 "after the reduced step");

    // Another dimension initialises again; so does any property change.
    const SymTensor full((K + 4 * G / 3) * 1e-4, (K - 2 * G / 3) * 1e-4, (K - 2 * G / 3) * 1e-4,
                         2 * G * 1e-4);
    ModelElastic& m = dynamic_cast<ModelElastic&>(h.model());
    State& z = h.zone();
    const auto stepOnce = [&](models::uint32 dim) {
        z.stnS_ = SymTensor();
        z.stnE_ = de;
        m.run(dim, &z);
        return z.stnS_;
    };
    h.zone().modulus_reduction_factor_ = 0.5;
    stepOnce(KELVOR_DIM);
    h.zone().modulus_reduction_factor_ = 0.0;
    expectStress(stepOnce(KELVOR_DIM == 3 ? 2 : 3), full, "new dimension");
    h.zone().modulus_reduction_factor_ = 0.5;
    stepOnce(KELVOR_DIM);
    h.zone().modulus_reduction_factor_ = 0.0;
    h.set("bulk", K);
    expectStress(stepOnce(KELVOR_DIM), full, "after a property change");
}

TEST(Elastic, NoModuliGiveNoStress)
{
    // Zero moduli are accepted; every condition then adds nothing (and no 0/0).
    for (State::CondType c : {State::D3, State::D2, State::D1}) {
        ElementHost h = elastic();
        h.zone().condition_ = c;
        h.setStress(SymTensor(1.0, 2.0, 3.0));
        h.step(SymTensor(1e-3, 1e-3, 1e-3, 1e-3));
        EXPECT_EQ(h.stress(), SymTensor(1.0, 2.0, 3.0)) << "condition " << c;
    }
}

TEST(Elastic, CloneCopyAndAssignment)
{
    ModelElastic a(0);
    a.setProperty(1, 5.0, 0);
    a.setProperty(2, 3.0, 0);
    models::ConstitutiveModel* c = a.clone();
    EXPECT_EQ(c->getProperty(1), base::Property(0.0)) << "clone gives the default properties";
    c->copy(&a);
    EXPECT_EQ(c->getProperty(1), base::Property(5.0));
    EXPECT_EQ(c->getProperty(2), base::Property(3.0));
    c->destroy();

    ModelElastic b(a);
    EXPECT_EQ(b.getBulkModulus(), 5.0);
    EXPECT_TRUE(b.isValid(0));
    ModelElastic d(0);
    d = a;
    EXPECT_EQ(d.getShearModulus(), 3.0);

    // Copying from another class throws; the moduli stay.
    const models::ModelNull null(0);
    EXPECT_THROW(d.copy(&null), std::runtime_error);
    EXPECT_EQ(d.getShearModulus(), 3.0);
}

TEST(Elastic, RunAllocatesNothing)
{
    ModelElastic m(0);
    m.setProperty(3, E, 0);
    m.setProperty(4, v, 0);
    HostState z;
    z.stnE_ = SymTensor(1e-6, -1e-6, 0, 1e-6);
    AllocationCount count;
    for (State::CondType c : {State::D3, State::D2, State::D1}) {
        z.condition_ = c;
        m.setValid(0); // each condition initialises inside the counted stretch
        for (int i = 0; i < 100; ++i) {
            z.modulus_reduction_factor_ = i % 2 ? 0.5 : 0.0;
            m.run(KELVOR_DIM, &z);
        }
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace elastic_test
