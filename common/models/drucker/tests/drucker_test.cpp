// Single-point tests of "drucker-prager" against closed forms of Drucker-Prager plasticity,
// driven by the element-test host: yield in simple shear, the return under modulus reduction,
// tension and apex returns, the strength ratio and the property checks. Tension positive;
// sigma the mean stress, tau = sqrt(J2).
#include "models/drucker/modeldrucker.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace drucker_test {
namespace {

using namespace models::test;
using models::ModelDrucker;
using models::State;

constexpr double K = 2e8, G = 1e8;

struct Props {
    double qphi = 0.5, kphi = 1e5, qpsi = 0.2, t = 1e10;
    double bulk = K, shear = G;
};

// A zone of one sub-zone with the model and its properties.
struct Drucker : ElementHost {
    explicit Drucker(const Props& p, unsigned dim = KELVOR_DIM)
        : ElementHost(ModelDrucker(0), 1, 1, dim)
    {
        set("bulk", p.bulk).set("shear", p.shear);
        set("friction-drucker", p.qphi).set("cohesion-drucker", p.kphi);
        set("dilation-drucker", p.qpsi).set("tension", p.t);
    }
};

// Mean stress and sqrt(J2) of a stress.
double sigmaOf(const SymTensor& s)
{
    return s.trace() / 3;
}

double tauOf(const SymTensor& s)
{
    return std::sqrt(s.getJ2());
}

SymTensor returnFrom(ElementHost& h, const SymTensor& s)
{
    h.setStress(s);
    h.step(SymTensor());
    return h.stress();
}

TEST(DruckerPrager, Card)
{
    expectModelCard(
        ModelDrucker(0),
        {"drucker-prager", "Drucker Prager",
         "bulk,shear,young,poisson,friction-drucker,cohesion-drucker,dilation-drucker,tension",
         "shear-n,tension-n,shear-p,tension-p", IsKGEv | HystereticDamping | StrengthStressRatio,
         0.0});
    ModelDrucker m(0);
    for (models::uint32 i = 5; i <= 8; ++i) {
        m.setProperty(i, double(i), 0);
        EXPECT_EQ(m.getProperty(i), base::Property(double(i))) << i;
    }
}

TEST(DruckerPrager, Errors)
{
    struct Case {
        Props p;
        unsigned dim;
        const char* error; // null: accepted
    };
    const char* modulus = "Drucker Model - Invalid modulus.";
    const char* dimension = "Illegal dimension in ModelDrucker";
    const Case cases[] = {
        {{0.5, 1e5, 0.2, 1e10, 0.0, G}, 3, modulus},  {{0.5, 1e5, 0.2, 1e10, K, 0.0}, 3, modulus},
        {{0.5, 1e5, 0.2, 1e10, K, -1.0}, 2, modulus}, {{}, 1, dimension},
        {{}, 4, dimension},                           {{0.5, 1e5, 0.2, 1e10, 0.0, G}, 1, modulus},
        {{}, 2, nullptr},                             {{}, 3, nullptr},
        {{-1, -1, -1, -1}, 3, nullptr}, // the coefficients are not checked
    };
    for (const Case& c : cases) {
        Drucker h(c.p, c.dim);
        std::string error = "no error";
        try {
            h.step(SymTensor(1e-5, 0, 0, 1e-5));
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "no error") << c.p.bulk << " " << c.p.shear << " "
                                                         << c.dim;
    }
}

TEST(DruckerPrager, TensionLoweredAtInitialisation)
{
    struct Case {
        double qphi, kphi, t, after;
    };
    const Case cases[] = {
        {0.5, 1e5, 1e9, 2e5}, // above the apex k/q: the apex
        {0.5, 1e5, 1e4, 1e4},
        {0.0, 0.0, 5e3, 0.0}, // no strength at all
        {0.0, 1e5, 5e3, 5e3}, // no apex without friction
        {0.0, 0.0, -5e3, -5e3},
    };
    for (const Case& c : cases) {
        Drucker h({c.qphi, c.kphi, 0, c.t});
        h.step(SymTensor());
        EXPECT_DOUBLE_EQ(h.value("tension"), c.after) << c.qphi << " " << c.kphi << " " << c.t;
    }
}

// Simple shear (only the 12 strain component): elastic with s12 = 2G gamma until
// tau = |s12| reaches k_phi at sigma = 0; beyond it the stress stays on q_phi sigma + tau =
// k_phi, the dilation pulling sigma into compression (by K q_psi per unit multiplier) and so
// raising tau.
TEST(DruckerPrager, SimpleShear)
{
    struct Case {
        double qphi, kphi, qpsi;
    };
    const Case cases[] = {{0.5, 1e5, 0.2}, {0.5, 1e5, 0.0}, {0.0, 2e5, 0.0}, {1.2, 5e4, 0.6}};
    // Tensor component: ds12 = 2G dgamma = 3400, so no step lands exactly on k_phi.
    const double dgamma = 1.7e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "q_phi " << c.qphi << " k_phi " << c.kphi << " q_psi " << c.qpsi);
        Drucker h({c.qphi, c.kphi, c.qpsi});
        const int first = int(std::floor(c.kphi / (2 * G * dgamma))) + 1;
        const double tol = 1e-9 * c.kphi;
        for (int i = 1; i <= first + 10; ++i) {
            h.step(SymTensor(0, 0, 0, dgamma));
            const SymTensor& s = h.stress();
            if (i < first) {
                ASSERT_FALSE(h.has("shear-n")) << "yield before step " << first << ": " << i;
                EXPECT_NEAR(s.d12_, 2 * G * dgamma * i, tol);
                continue;
            }
            EXPECT_TRUE(h.has("shear-n")) << "step " << i;
            EXPECT_NEAR(c.qphi * sigmaOf(s) + tauOf(s), c.kphi, tol) << "step " << i;
            if (c.qpsi == 0) {
                EXPECT_NEAR(tauOf(s), c.kphi, tol) << "no dilation: tau stays k_phi";
                EXPECT_NEAR(sigmaOf(s), 0.0, tol);
            } else {
                EXPECT_LT(sigmaOf(s), 0.0) << "step " << i;
            }
            // The return scales the deviator: no normal deviator appears in simple shear.
            EXPECT_NEAR(s.d11_, s.d22_, tol);
            EXPECT_NEAR(s.d22_, s.d33_, tol);
            EXPECT_EQ(s.d13_, 0.0);
        }
    }
}

// The shear return under modulus reduction uses the reduced shear modulus both in the
// multiplier and in the update of tau, so the stress ends on the yield surface whatever the
// factor; the step after a reduced one keeps the reduced constants and stays on it too.
TEST(DruckerPrager, ReturnWithModulusReduction)
{
    const Props p{0.5, 1e5, 0.3};
    for (double factor : {0.0, 1.0, 0.5, 0.25}) {
        Drucker h(p);
        h.zone().modulus_reduction_factor_ = factor;
        h.setStress(SymTensor(-2e5, -1e5, -3e5, 1e5, -5e4, 2e4));
        h.step(SymTensor(-1e-4, 2e-4, 0, 2e-3, 0, -1e-4));
        const SymTensor& s = h.stress();
        ASSERT_TRUE(h.has("shear-n")) << factor;
        EXPECT_NEAR(p.qphi * sigmaOf(s) + tauOf(s), p.kphi, 1e-9 * p.kphi) << factor;

        h.zone().modulus_reduction_factor_ = 0.0;
        h.step(SymTensor(0, 0, 0, 1e-4));
        ASSERT_TRUE(h.has("shear-n")) << factor;
        EXPECT_NEAR(p.qphi * sigmaOf(h.stress()) + tauOf(h.stress()), p.kphi, 1e-9 * p.kphi)
            << "the step after, factor " << factor;
    }
}

// Returns on the mean stress: to the apex k_phi / q_phi (hydrostatic, no shear) when sigma
// reaches it, to the cut-off t (deviator kept) when that comes first. A trial without a
// deviator that violates the shear criterion keeps its tensor (there is no direction to
// return along).
TEST(DruckerPrager, MeanStressReturns)
{
    const double apex = 1e5 / 0.5;
    struct Case {
        const char* name;
        Props p;
        SymTensor trial;
        SymTensor after;
        models::uint64 bits;
    };
    const SymTensor dev(1e4, -2e4, 1e4, 3e3, 0, -2e3);
    const Case cases[] = {
        {"beyond the apex", {}, SymTensor::isotropic(2 * apex), SymTensor::isotropic(apex), 2},
        {"beyond the apex with shear", {}, SymTensor::isotropic(3 * apex) + dev,
         SymTensor::isotropic(apex), 2},
        {"at the apex", {}, SymTensor::isotropic(apex), SymTensor::isotropic(apex), 2},
        {"beyond a lower cut-off", {0.5, 1e5, 0.2, 5e4}, SymTensor::isotropic(1.5e5) + dev,
         SymTensor::isotropic(5e4) + dev, 2},
        // f_s / sqrt(1 + q_phi^2) = f_t exactly (q_phi = 0): shear is chosen.
        {"tie goes to shear", {0.0, 1e5, 0.0, 1e5}, SymTensor(2e5, 2e5, 2e5, 2e5),
         SymTensor(2e5, 2e5, 2e5, 1e5), 1},
        {"hydrostatic trial", {0.0, -1e5, 0.3, 1e10}, SymTensor::isotropic(-1e6),
         SymTensor::isotropic(-1e6), 1},
        {"within", {}, SymTensor::isotropic(-1e5) + dev, SymTensor::isotropic(-1e5) + dev, 0},
    };
    for (const Case& k : cases) {
        Drucker h(k.p);
        const SymTensor s = returnFrom(h, k.trial);
        const double tol = 1e-9 * k.trial.maxAbs();
        EXPECT_NEAR(s.d11_, k.after.d11_, tol) << k.name;
        EXPECT_NEAR(s.d22_, k.after.d22_, tol) << k.name;
        EXPECT_NEAR(s.d33_, k.after.d33_, tol) << k.name;
        EXPECT_NEAR(s.d12_, k.after.d12_, tol) << k.name;
        EXPECT_NEAR(s.d13_, k.after.d13_, tol) << k.name;
        EXPECT_NEAR(s.d23_, k.after.d23_, tol) << k.name;
        EXPECT_EQ(h.state() & 3u, k.bits) << k.name << ": " << h.stateText();
        EXPECT_EQ(h.viscous(), k.bits == 0) << k.name;
    }
}

// Plane-stress and uniaxial records are run as the general condition.
TEST(DruckerPrager, OneConditionOnly)
{
    const SymTensor start(-2e5, -1e5, -3e5, 1e5);
    const SymTensor de(-1e-4, 2e-4, 1e-4, 3e-4, 1e-4, 0);
    Drucker general({});
    general.setStress(start);
    general.step(de);
    for (State::CondType c : {State::D2, State::D1}) {
        Drucker h({});
        h.zone().condition_ = c;
        h.setStress(start);
        h.step(de);
        EXPECT_EQ(h.stress(), general.stress()) << c;
        EXPECT_EQ(h.state(), general.state()) << c;
    }
}

TEST(DruckerPrager, StatesMoveToThePast)
{
    Drucker h({0.5, 1e5, 0.2, 5e4});
    h.setState(0xFFFF'FFFF'0000'0000u | 0x30u);
    returnFrom(h, SymTensor(-1e6, 0, 0, 5e5));
    EXPECT_EQ(h.state(), 0x30u | 0x1u) << h.stateText();
    returnFrom(h, SymTensor::isotropic(1e6));
    EXPECT_EQ(h.state(), 0x30u | 0x4u | 0x2u) << h.stateText();
    returnFrom(h, SymTensor());
    EXPECT_EQ(h.state(), 0x30u | 0x4u | 0x8u) << h.stateText();

    h.model().setCanFail(false);
    const SymTensor beyond = SymTensor::isotropic(1e6);
    EXPECT_EQ(returnFrom(h, beyond), beyond);
    EXPECT_EQ(h.state() & 3u, 0u);
}

TEST(DruckerPrager, StrengthStressRatio)
{
    struct Case {
        const char* name;
        Props p;
        SymTensor s;
        double ratio;
    };
    // The bounds of the ratio: 0 at the cut-off (the apex k_phi / q_phi = 2e5, or a lower
    // tension), 10 without a deviator.
    const Case cases[] = {
        {"at the apex", {}, SymTensor(-3e5, 0, 2e5), 0.0},
        {"at a lower cut-off", {0.5, 1e5, 0, 1e4}, SymTensor(-3e5, 0, 1e4), 0.0},
        {"hydrostatic", {}, SymTensor::isotropic(-1e5), 10.0},
        {"beyond the apex", {}, SymTensor::isotropic(3e5), 0.0},
        {"no friction, at the cut-off", {0, 1e5, 0, 1e4}, SymTensor(-3e5, 0, 1e4), 0.0},
        {"no friction, hydrostatic", {0, 1e5, 0, 1e4}, SymTensor::isotropic(-3e5), 10.0},
    };
    for (const Case& k : cases) {
        ModelDrucker m(0);
        m.setProperty(5, k.p.qphi, 0);
        m.setProperty(6, k.p.kphi, 0);
        m.setProperty(8, k.p.t, 0);
        EXPECT_DOUBLE_EQ(m.getStrengthStressRatio(k.s), k.ratio) << k.name;
    }
}

TEST(DruckerPrager, CopyKeepsProperties)
{
    Drucker h({0.4, 3e4, 0.1, 1e9});
    h.step(SymTensor()); // lowers the tension to the apex
    ModelDrucker copy(0);
    copy = dynamic_cast<const ModelDrucker&>(h.model());
    for (models::uint32 i = 1; i <= 8; ++i)
        EXPECT_EQ(copy.getProperty(i), h.model().getProperty(i)) << i;
    EXPECT_DOUBLE_EQ(copy.getProperty(8).to<double>(), 3e4 / 0.4);
    EXPECT_TRUE(copy.isValid(0));
}

TEST(DruckerPrager, RunAllocatesNothing)
{
    ModelDrucker m(0);
    const double values[] = {K, G, 0, 0, 0.5, 1e5, 0.2, 5e4};
    for (models::uint32 i : {1u, 2u, 5u, 6u, 7u, 8u})
        m.setProperty(i, values[i - 1], 0);
    HostState z;
    z.total_sub_zones_ = 1;
    const SymTensor trials[] = {SymTensor(-1e5, -1e5, -1e5, 1e3), SymTensor(-1e6, 0, 0, 5e5),
                                SymTensor::isotropic(1e5), SymTensor::isotropic(1e6)};
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        if (i % 1000 == 0)
            m.setValid(0);
        z.modulus_reduction_factor_ = i % 7 == 0 ? 0.5 : 0.0;
        z.stnS_ = trials[i % 4];
        z.stnE_ = SymTensor(-1e-6, 1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace drucker_test
