// Single-point tests of "mohr-coulomb" against closed forms of Mohr-Coulomb plasticity, driven
// by the element-test host: triaxial and true-triaxial compression, uniaxial and plane-stress
// strengths, tension and apex returns, the returns derived models call, the strength ratio,
// property scaling and the property checks. Tension positive; p1 <= p2 <= p3.
#include "models/mohr/modelmohr.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace mohr_test {
namespace {

using namespace models::test;
using models::ModelMohr;
using models::State;

constexpr double K = 2e8, G = 1e8;
// Young's modulus and Poisson's ratio of K and G.
constexpr double E = 9 * K * G / (3 * K + G), nu = (3 * K - 2 * G) / (2 * (3 * K + G));
constexpr double deg = 0.017453292519943295;

struct Props {
    double c = 1e5, phi = 30, psi = 10, t = 1e10;
    bool brittle = false;
};

// A zone of one sub-zone with the model and its properties.
struct Mohr : ElementHost {
    explicit Mohr(const Props& p) : ElementHost(ModelMohr(0))
    {
        set("bulk", K).set("shear", G);
        set("cohesion", p.c).set("friction", p.phi).set("dilation", p.psi).set("tension", p.t);
        set("flag-brittle", p.brittle);
    }
};

// One step from the trial stress `s` (no strain increment: the trial is s itself).
SymTensor returnFrom(ElementHost& h, const SymTensor& s)
{
    h.setStress(s);
    h.step(SymTensor());
    return h.stress();
}

TEST(MohrCoulomb, Card)
{
    expectModelCard(ModelMohr(0),
                    {"mohr-coulomb", "Mohr-Coulomb",
                     "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle",
                     "shear-n,tension-n,shear-p,tension-p",
                     IsKGEv | HystereticDamping | StrengthStressRatio | PropertyScaling |
                         PlaneStress | Uniaxial,
                     0.0});
    ModelMohr m(0);
    for (models::uint32 i = 0; i <= 10; ++i)
        EXPECT_EQ(m.isPropertyAdvanced(i), i == 9) << i;
    EXPECT_EQ(m.getProperty(9).type(), base::Property::Bool);
    EXPECT_EQ(m.getProperty(5).type(), base::Property::Double);
}

TEST(MohrCoulomb, PropertyChecksAtTheFirstStep)
{
    struct Case {
        Props p;
        const char* error; // null: accepted
    };
    const char* cohesion = "Mohr-Coulomb type model: cohesion is not allowed to be less than 0.";
    const char* friction =
        "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90.";
    const char* dilation = "Mohr-Coulomb type model: dilation angle is not allowed to be greater "
                           "than the friction angle.";
    const Case cases[] = {
        {{-1.0, 30, 0}, cohesion},  {{1e5, 90, 0}, friction},   {{1e5, -1, -1}, friction},
        {{1e5, 30, 30.5}, dilation}, {{1e5, 89.9, 0}, nullptr}, {{1e5, 30, 30}, nullptr},
        {{0.0, 0, 0}, nullptr},      {{1e5, 30, -20}, nullptr},
    };
    for (const Case& c : cases) {
        Mohr h(c.p);
        EXPECT_EQ(errorOf(h), c.error ? c.error : "no error")
            << c.p.c << " " << c.p.phi << " " << c.p.psi;
        // Setting a property stores the value whatever it is.
        EXPECT_EQ(h.value("cohesion"), c.p.c);
    }
}

// The update of derived models: its own cohesion text, no dilation check, and the factors
// -1/rd and N_psi/rd of the shear return (rd = ra - N_phi rb, with ra = e1 - N_psi e2 and
// rb = e2 - N_psi e1, e1 = K + 4G/3, e2 = K - 2G/3).
TEST(MohrCoulomb, UpdateOfDerivedModels)
{
    Mohr h({1e5, 30, 40});
    ModelMohr& m = dynamic_cast<ModelMohr&>(h.model());
    double sf1 = 0, sf3 = 0;
    EXPECT_TRUE(m.updateParameters(false, &sf1, &sf3, &h.zone()));
    const double e1 = K + 4 * G / 3, e2 = K - 2 * G / 3, nph = 3, nps = nOf(40);
    const double rd = (e1 - nps * e2) - nph * (e2 - nps * e1);
    EXPECT_NEAR(sf1, -1 / rd, 1e-12 / rd);
    EXPECT_NEAR(sf3, nps / rd, 1e-12 * nps / rd);
    EXPECT_FALSE(m.updateParameters(true, nullptr, nullptr, &h.zone()));

    h.set("cohesion", -5.0);
    try {
        m.updateParameters(false, nullptr, nullptr, &h.zone());
        ADD_FAILURE() << "negative cohesion accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Mohr-Coulomb type model: cohesion is not allowed less than 0.");
    }
}

TEST(MohrCoulomb, TensionLoweredAtInitialisation)
{
    struct Case {
        Props p;
        double tension;
    };
    const Case cases[] = {
        {{1e5, 30, 0, 1e9}, 1e5 / std::tan(30 * deg)}, // above the apex: the apex
        {{1e5, 30, 0, 1e4}, 1e4},                      // below it: kept
        {{0.0, 0, 0, 5e3}, 0.0},                       // no strength at all
        {{1e5, 0, 0, 5e3}, 5e3},                       // no apex without friction
        {{0.0, 30, 0, 5e3}, 0.0},                      // apex at 0
    };
    for (const Case& c : cases) {
        Mohr h(c.p);
        h.step(SymTensor());
        EXPECT_DOUBLE_EQ(h.value("tension"), c.tension) << c.p.c << " " << c.p.phi;
    }
}

// Compression along 11 with s22 = -sigma2 and s33 = -sigma3 held (sigma3 <= sigma2): elastic
// with Young's modulus until sigma1 = N_phi sigma3 + 2c sqrt(N_phi), whatever sigma2; then the
// stress stays there and, the stress no longer changing, every strain increment is plastic
// with de3/de1 = -N_psi and de2 = 0 along the intermediate stress (both lateral increments
// together in axisymmetric compression, where either lateral axis may take the flow). Under
// modulus reduction the same holds with the reduced Young's modulus: the flow direction
// depends on the reduced elastic constants.
TEST(MohrCoulomb, TriaxialCompression)
{
    struct Case {
        double c, phi, psi, sigma3, sigma2;
        double reduction = 0;
    };
    const Case cases[] = {
        {1e5, 30, 10, 1e6, 1e6},        {1e5, 30, 0, 1e6, 2e6},  {2e5, 40, 40, 5e5, 1.5e6},
        {1e5, 0, 0, 1e6, 1e6},          {0.0, 35, 5, 2e6, 3e6},  {1e5, 30, 20, 1e6, 2e6, 0.5},
        {1e5, 30, 10, 1e6, 1e6, 0.25},
    };
    const double de = -1e-4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "c " << c.c << " phi " << c.phi << " psi " << c.psi
                                        << " sigma3 " << c.sigma3 << " sigma2 " << c.sigma2
                                        << " reduction " << c.reduction);
        Mohr h({c.c, c.phi, c.psi});
        h.zone().modulus_reduction_factor_ = c.reduction;
        const double g = c.reduction > 0 ? G * c.reduction : G;
        const double young = 9 * K * g / (3 * K + g);
        const double nph = nOf(c.phi), nps = nOf(c.psi);
        const double sigma1 = nph * c.sigma3 + 2 * c.c * std::sqrt(nph);
        h.setStress(SymTensor(-c.sigma2, -c.sigma2, -c.sigma3));
        // The step in which the elastic trial first passes sigma1.
        const int first = int(std::floor((sigma1 - c.sigma2) / (young * -de))) + 1;
        const PathStep path[] = {
            {SymTensor(de, 0, 0), unsigned(first + 6), C22 | C33,
             SymTensor(0, -c.sigma2, -c.sigma3)}};
        const std::vector<PathRecord> r = h.run(path);
        const double tol = 1e-9 * sigma1;
        for (int i = 0; i < first - 1; ++i) {
            ASSERT_EQ(r[i].state & 1u, 0u) << "yield before step " << first << ": " << i + 1;
            EXPECT_NEAR(r[i].stress.d11_, -c.sigma2 + young * de * (i + 1), tol) << i + 1;
        }
        for (int i = first - 1; i < int(r.size()); ++i) {
            EXPECT_NE(r[i].state & 1u, 0u) << "no shear yield in step " << i + 1;
            EXPECT_NEAR(r[i].stress.d11_, -sigma1, tol) << i + 1;
            EXPECT_NEAR(r[i].stress.d22_, -c.sigma2, tol);
            EXPECT_NEAR(r[i].stress.d33_, -c.sigma3, tol);
        }
        for (int i = first; i + 1 < int(r.size()); ++i) {
            const SymTensor d = r[i + 1].strain - r[i].strain;
            EXPECT_NEAR((d.d22_ + d.d33_) / d.d11_, -nps, 1e-6) << "step " << i + 2;
            if (c.sigma2 != c.sigma3) {
                EXPECT_NEAR(d.d33_ / d.d11_, -nps, 1e-6) << "step " << i + 2;
                EXPECT_NEAR(d.d22_ / d.d11_, 0.0, 1e-6) << "step " << i + 2;
            }
        }
        EXPECT_NE(r.back().state & 4u, 0u) << "shear-p";
    }
}

// Uniaxial stress: strengths 2c sqrt(N_phi) in compression; in tension the smaller of t and
// the shear limit 2c / sqrt(N_phi), a tie going to tension; brittle drops t to 0.
TEST(MohrCoulomb, UniaxialStrengths)
{
    const double nph = 3.0; // friction 30
    const double c = 1e5, csn = 2 * c * std::sqrt(nph);
    struct Case {
        const char* name;
        Props p;
        double trial;
        double stress;
        models::uint64 bits;
        double tensionAfter;
    };
    const Case cases[] = {
        {"compression beyond", {c, 30, 0, 1e4}, -4e5, -csn, 1, 1e4},
        {"compression within", {c, 30, 0, 1e4}, -3e5, -3e5, 0, 1e4},
        {"tension beyond t", {c, 30, 0, 1e4}, 5e4, 1e4, 2, 1e4},
        {"tension within", {c, 30, 0, 1e4}, 5e3, 5e3, 0, 1e4},
        {"tension, shear first", {c, 30, 0, 1e9}, 2e5, csn / nph, 1, c / std::tan(30 * deg)},
        {"brittle tension", {c, 30, 0, 1e4, true}, 5e4, 0.0, 2, 0.0},
        // Friction 0: the two tension limits are 2c and t, exactly.
        {"tie goes to tension", {c, 0, 0, 2 * c}, 3e5, 2 * c, 2, 2 * c},
        {"shear just below", {c, 0, 0, 2 * c + 1}, 3e5, 2 * c, 1, 2 * c + 1},
    };
    for (const Case& k : cases) {
        Mohr h(k.p);
        h.zone().condition_ = State::D1;
        const SymTensor s = returnFrom(h, SymTensor(k.trial, 0, 0));
        EXPECT_NEAR(s.d11_, k.stress, 1e-9 * std::abs(k.stress) + 1e-9) << k.name;
        EXPECT_EQ(h.state() & 3u, k.bits) << k.name << ": " << h.stateText();
        EXPECT_EQ(h.viscous(), k.bits == 0) << k.name;
        EXPECT_DOUBLE_EQ(h.value("tension"), k.tensionAfter) << k.name;
    }
}

// Plane stress with in-plane principal values a >= b at an angle, s33 = 0: each return ends
// on its surface with the in-plane directions kept. e2/e1 = nu in plane stress.
TEST(MohrCoulomb, PlaneStressReturns)
{
    const double c = 1e5, t = 5e4, nph = 3.0, csn = 2 * c * std::sqrt(nph);
    struct Case {
        const char* name;
        double a, b;
        bool brittle;
        models::uint64 bits;
        // The expected pair; NAN for b: on the shear surface N_phi a - b = csn.
        double a2, b2;
    };
    const double onSurface = NAN;
    const Case cases[] = {
        {"biaxial compression", -1e5, -5e5, false, 1, -1e5 + nu * (5e5 - csn), -csn},
        {"shear, s33 between", 2e4, -4e5, false, 1, NAN, onSurface},
        {"shear and tension", 1e5, -1e5, false, 3, t, nph * t - csn},
        {"tension, s33 between", 8e4, -2e4, false, 2, t, -2e4 - nu * (8e4 - t)},
        {"tension, s33 below", 6e4, 1e4, false, 2, t, 1e4 - nu * (6e4 - t)},
        {"both beyond tension", 1e5, 7e4, false, 2, t, t},
        {"both beyond, brittle", 1e5, 7e4, true, 2, 0, 0},
        {"within", 1e4, -1e5, false, 0, 1e4, -1e5},
    };
    const double angle = 0.3; // of the major in-plane axis from x
    for (const Case& k : cases) {
        Mohr h({c, 30, 10, t, k.brittle});
        h.zone().condition_ = State::D2;
        const double m = (k.a + k.b) / 2, r = (k.a - k.b) / 2;
        const SymTensor trial(m + r * std::cos(2 * angle), m - r * std::cos(2 * angle), 0,
                              r * std::sin(2 * angle));
        const SymTensor s = returnFrom(h, trial);
        EXPECT_EQ(h.state() & 3u, k.bits) << k.name << ": " << h.stateText();
        const double m2 = (s.d11_ + s.d22_) / 2;
        const double r2 = std::sqrt((s.d11_ - s.d22_) * (s.d11_ - s.d22_) / 4 + s.d12_ * s.d12_);
        const double a2 = m2 + r2, b2 = m2 - r2;
        const double tol = 1e-9 * csn;
        if (std::isnan(k.b2)) {
            EXPECT_NEAR(nph * a2 - b2, csn, tol) << k.name;
            EXPECT_LT(a2, k.a) << k.name;
            EXPECT_GT(b2, k.b) << k.name;
        } else {
            EXPECT_NEAR(a2, k.a2, tol) << k.name;
            EXPECT_NEAR(b2, k.b2, tol) << k.name;
        }
        if (r2 > tol) {
            EXPECT_NEAR(std::atan2(s.d12_, (s.d11_ - s.d22_) / 2), 2 * angle, 1e-9) << k.name;
        }
        EXPECT_EQ(s.d33_, 0.0) << k.name;
        EXPECT_EQ(s.d13_, 0.0) << k.name;
        EXPECT_EQ(s.d23_, 0.0) << k.name;
        if (k.brittle) {
            EXPECT_EQ(h.value("tension"), 0.0) << k.name;
        }
    }
}

// General condition: shear is chosen when f_s / sqrt(1 + N_phi^2) >= f_t, tension when f_t is
// the larger. With c = 0 and phi = 0 (t lowered to 0, N_phi = 1) the trial p1 = 1 - sqrt(2),
// p3 = 1 gives f_s = sqrt(2) and f_t = 1 exactly: a tie; one ulp less of f_s is tension.
TEST(MohrCoulomb, GeneralTieGoesToShear)
{
    const double rc = std::sqrt(2.0);
    const double p1 = 1.0 - rc; // exact
    struct Case {
        const char* name;
        double p1;
        models::uint64 bits;
    };
    const Case cases[] = {
        {"tie", p1, 1},
        // f_s one ulp either side (both differences exact).
        {"shear a hair larger", 1.0 - std::nextafter(rc, 2.0), 1},
        {"shear a hair smaller", 1.0 - std::nextafter(rc, 0.0), 2},
    };
    for (const Case& k : cases) {
        Mohr h({0.0, 0, 0, 1e10});
        returnFrom(h, SymTensor(k.p1, 0.5, 1.0));
        EXPECT_EQ(h.value("tension"), 0.0) << k.name;
        EXPECT_EQ(h.state() & 3u, k.bits) << k.name << ": " << h.stateText();
    }
}

// Isotropic tension: to the cut-off t, which is the apex c / tan phi when t is set above it;
// brittle drops it to 0.
TEST(MohrCoulomb, HydrostaticTension)
{
    const double c = 1e5, apex = c / std::tan(30 * deg);
    struct Case {
        const char* name;
        Props p;
        double trial;
        double stress;
        double tensionAfter;
    };
    const Case cases[] = {
        {"beyond the apex", {c, 30, 10, 1e9}, 2e5, apex, apex},
        {"far beyond the apex", {c, 30, 10, 1e9}, 5e6, apex, apex},
        {"beyond a lower cut-off", {c, 30, 10, 1e4}, 2e5, 1e4, 1e4},
        {"brittle", {c, 30, 10, 1e9, true}, 2e5, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        Mohr h(k.p);
        const SymTensor s = returnFrom(h, SymTensor::isotropic(k.trial));
        const double tol = 1e-9 * apex;
        EXPECT_NEAR(s.d11_, k.stress, tol) << k.name;
        EXPECT_NEAR(s.d22_, k.stress, tol) << k.name;
        EXPECT_NEAR(s.d33_, k.stress, tol) << k.name;
        EXPECT_TRUE(h.has("tension-n")) << k.name;
        EXPECT_FALSE(h.viscous()) << k.name;
        EXPECT_DOUBLE_EQ(h.value("tension"), k.tensionAfter) << k.name;
    }
}

// The returns as derived models call them, with their iPlasticity codes. General condition:
// e2/e1 = nu/(1-nu) and e2/(e1+e2) = nu.
TEST(MohrCoulomb, ReturnsAndTheirCodes)
{
    const double t = 1e4, c = 1e5, apex = c / std::tan(30 * deg);
    enum Kind { Shear, Tension, Apex };
    struct Case {
        const char* name;
        Kind kind;
        DVect3 prin;
        double arg; // fs, ftz or the friction angle
        models::uint32 code;
        DVect3 after;
        models::uint64 bits;
        bool brittle = false;
    };
    const double k1 = nu / (1 - nu);
    const Case cases[] = {
        {"tension, p3", Tension, DVect3(-1e5, -5e4, 3e4), 2e4, 2,
         DVect3(-1e5 - 2e4 * k1, -5e4 - 2e4 * k1, t), 2},
        {"tension, p2 and p3", Tension, DVect3(-1e5, 2e4, 3e4), 2e4, 3,
         DVect3(-1e5 - (2e4 - t + 2e4) * nu, t, t), 2},
        {"tension, all", Tension, DVect3(2e4, 2e4, 3e4), 2e4, 4, DVect3(t, t, t), 2},
        {"apex", Apex, DVect3(-1e5, 0, apex), 30, 4, DVect3(apex, apex, apex), 2},
        {"apex, brittle", Apex, DVect3(-1e5, 0, apex), 30, 4, DVect3(apex, apex, apex), 2, true},
        {"tension, brittle", Tension, DVect3(-1e5, -5e4, 3e4), 2e4, 2,
         DVect3(-1e5 - 2e4 * k1, -5e4 - 2e4 * k1, 0), 2, true},
        {"below the apex", Apex, DVect3(-1e5, 0, apex * 0.99), 30, 9,
         DVect3(-1e5, 0, apex * 0.99), 0},
        {"apex without friction", Apex, DVect3(1e9, 1e9, 1e9), 0, 9, DVect3(1e9, 1e9, 1e9), 0},
    };
    for (const Case& k : cases) {
        Mohr h({c, 30, 10, t});
        h.initialize();
        ModelMohr& m = dynamic_cast<ModelMohr&>(h.model());
        DVect3 p = k.prin;
        models::uint32 code = 9;
        h.zone().state_ = 0;
        switch (k.kind) {
        case Shear:
            break;
        case Tension:
            m.tensionCorrection(&h.zone(), &p, &code, k.arg, k.brittle);
            break;
        case Apex:
            m.apexCorrection(k.arg, &h.zone(), &p, &code, k.brittle);
            break;
        }
        EXPECT_EQ(code, k.code) << k.name;
        EXPECT_NEAR(p.x(), k.after.x(), 1e-6) << k.name;
        EXPECT_NEAR(p.y(), k.after.y(), 1e-6) << k.name;
        EXPECT_NEAR(p.z(), k.after.z(), 1e-6) << k.name;
        EXPECT_EQ(h.zone().state_, k.bits) << k.name;
        EXPECT_EQ(h.value("tension"), k.brittle ? 0.0 : t) << k.name;
    }

    // The shear return puts any violating state on the surface, without a code pointer too.
    Mohr h({c, 30, 10, t});
    h.initialize();
    ModelMohr& m = dynamic_cast<ModelMohr&>(h.model());
    const double nph = 3.0, csn = 2 * c * std::sqrt(nph);
    for (const DVect3& trial : {DVect3(-1e6, -5e5, -1e5), DVect3(-5e6, -1e6, -1e6)}) {
        DVect3 p = trial;
        const double fs = nph * p.z() - p.x() - csn;
        ASSERT_GT(fs, 0);
        m.shearCorrection(&h.zone(), &p, nullptr, fs);
        EXPECT_NEAR(nph * p.z() - p.x() - csn, 0.0, 1e-9 * csn);
        EXPECT_EQ(h.zone().state_ & 1u, 1u);
        models::uint32 code = 0;
        p = trial;
        m.shearCorrection(&h.zone(), &p, &code, fs);
        EXPECT_EQ(code, 1u);
    }
}

// Trials just inside every surface keep their stress exactly; trials just outside are
// corrected. Principal values at a relative distance of 1e-7 from a surface, on random axes.
TEST(MohrCoulomb, TrialsNearTheSurfaces)
{
    const double c = 1e5, nph = 3.0, csn = 2 * c * std::sqrt(nph);
    const double apex = c / std::tan(30 * deg);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const auto randomAxes = [&]() {
        DVect3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
        return Axes3D(a, b, cross(a, b), true);
    };
    struct Case {
        const char* name;
        double t;
        // Principal values on the surface for a parameter x in [0, 1).
        DVect3 (*onSurface)(double x, double csn, double t, double apex);
        models::uint64 bit;
    };
    const Case cases[] = {
        {"shear", 1e10,
         [](double x, double strength, double, double) {
             const double p3 = -1e6 * (1 + x), p1 = 3.0 * p3 - strength;
             return DVect3(p1, p1 + (p3 - p1) * x, p3);
         },
         1},
        {"shear, corner", 1e10,
         [](double x, double strength, double, double) {
             const double p3 = -2e5 * x;
             return DVect3(3.0 * p3 - strength, p3, p3);
         },
         1},
        {"tension", 5e4,
         [](double x, double, double t, double) { return DVect3(-1e5 * x, t * x, t); }, 2},
        {"apex", 1e10,
         // The shear cone's tip: the only stress on the apex inside the cone.
         [](double, double, double, double a) { return DVect3(a, a, a); },
         2},
    };
    for (const Case& k : cases) {
        for (int i = 0; i < 200; ++i) {
            const double x = (i % 20 + 1) / 21.0; // p2 clear of p1
            const DVect3 p = k.onSurface(x, csn, k.t, apex);
            const double scale = std::abs(p.x()) + std::abs(p.z()) + csn;
            const Axes3D axes = randomAxes();
            const double d = 1e-7 * scale;
            for (int side : {-1, 1}) {
                // Inside: every principal value moved away from the surface's gradient.
                DVect3 q = p;
                if (k.bit == 1)
                    q = DVect3(p.x() - side * d, p.y(), p.z());
                else
                    q = p + DVect3(side * d, side * d, side * d);
                Mohr h({c, 30, 10, k.t});
                const SymTensor trial = SymTensor::fromPrincipal(q, axes);
                const SymTensor s = returnFrom(h, trial);
                if (side > 0) {
                    EXPECT_EQ(h.state() & k.bit, k.bit) << k.name << " " << i << " outside";
                    EXPECT_NE(s, trial) << k.name << " " << i;
                } else {
                    EXPECT_EQ(h.state() & 3u, 0u) << k.name << " " << i << " inside";
                    EXPECT_EQ(s, trial) << k.name << " " << i;
                }
            }
        }
    }
}

TEST(MohrCoulomb, StatesMoveToThePast)
{
    Mohr h({1e5, 30, 10, 1e4});
    h.setState(0xFFFF'FFFF'0000'0000u | 0x10u);
    returnFrom(h, SymTensor(-2e6, -1e5, -1e5));
    EXPECT_EQ(h.state(), 0x10u | 0x1u) << h.stateText();
    returnFrom(h, SymTensor(-1e5, -1e5, -1e5));
    EXPECT_EQ(h.state(), 0x10u | 0x4u) << h.stateText();
    returnFrom(h, SymTensor::isotropic(1e6));
    EXPECT_EQ(h.state(), 0x10u | 0x4u | 0x2u) << h.stateText();
    returnFrom(h, SymTensor());
    EXPECT_EQ(h.state(), 0x10u | 0x4u | 0x8u) << h.stateText();

    // Without can-fail a step is elastic only.
    h.model().setCanFail(false);
    const SymTensor beyond(-2e6, -1e5, -1e5);
    EXPECT_EQ(returnFrom(h, beyond), beyond);
    EXPECT_EQ(h.state() & 3u, 0u);
    EXPECT_TRUE(h.viscous());
}

TEST(MohrCoulomb, StrengthStressRatio)
{
    const double c = 1e5, nph = 3.0, csn = 2 * c * std::sqrt(nph);
    ModelMohr m(0);
    m.setProperty(5, c, 0);
    m.setProperty(6, 30.0, 0);
    m.setProperty(8, 1e9, 0); // above the apex: the ratio uses the apex
    const double apex = c / std::tan(30 * deg);
    struct Case {
        const char* name;
        SymTensor s;
        double ratio;
    };
    const double p3 = -1e6, p1f = nph * p3 - csn; // p1 at failure
    const Case cases[] = {
        {"on the surface", SymTensor(p1f, p3, p3), 1.0},
        {"half the deviator", SymTensor(p3 + (p1f - p3) / 2, p3, p3), 2.0},
        {"twice the deviator", SymTensor(p3 + (p1f - p3) * 2, p3, p3), 0.5},
        {"hydrostatic", SymTensor::isotropic(-1e6), 10.0},
        {"small deviator", SymTensor(-1e6, -1e6, -0.99e6), 10.0},
        {"at the apex", SymTensor(-1e6, 0, apex), 0.0},
        {"beyond the apex", SymTensor::isotropic(2 * apex), 0.0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(m.getStrengthStressRatio(k.s), k.ratio, 1e-12) << k.name;
}

TEST(MohrCoulomb, PropertyScaling)
{
    struct Case {
        const char* name;
        double scale;
        std::vector<models::uint32> indices;
        double c, phi, psi, t;
    };
    const double rad = 1 / deg;
    const Case cases[] = {
        {"friction 30 doubled", 2, {6}, 1e5, std::atan(2 * std::tan(30 * deg)) * rad, 10, 1e4},
        {"all four halved", 0.5, {5, 6, 7, 8}, 5e4, std::atan(0.5 * std::tan(30 * deg)) * rad,
         std::atan(0.5 * std::tan(10 * deg)) * rad, 5e3},
        {"clamped at 89", 1000, {6, 7}, 1e5, 89, 89, 1e4},
        {"clamped at 0", -1, {7}, 1e5, 30, 0, 1e4},
        {"other indices", 3, {1, 2, 9, 10}, 1e5, 30, 10, 1e4},
        {"applied twice", 2, {5, 5}, 4e5, 30, 10, 1e4},
    };
    for (const Case& k : cases) {
        ModelMohr m(0);
        m.setProperty(5, 1e5, 0);
        m.setProperty(6, 30.0, 0);
        m.setProperty(7, 10.0, 0);
        m.setProperty(8, 1e4, 0);
        m.setValid(3);
        m.scaleProperties(k.scale, k.indices);
        EXPECT_DOUBLE_EQ(m.getProperty(5).to<double>(), k.c) << k.name;
        EXPECT_NEAR(m.getProperty(6).to<double>(), k.phi, 1e-12) << k.name;
        EXPECT_NEAR(m.getProperty(7).to<double>(), k.psi, 1e-12) << k.name;
        EXPECT_DOUBLE_EQ(m.getProperty(8).to<double>(), k.t) << k.name;
        EXPECT_TRUE(m.isValid(0)) << k.name << ": scaling must initialise again";
    }
    ModelMohr m(0);
    m.setProperty(6, 30.0, 0);
    m.scaleProperties(2, {6});
    EXPECT_NEAR(m.getProperty(6).to<double>(), 49.1066, 1e-4);
    m.setValid(3);
    m.scaleProperties(2, {});
    EXPECT_TRUE(m.isValid(3)) << "an empty list changes nothing";
}

TEST(MohrCoulomb, CopyKeepsPropertiesNotConstants)
{
    Mohr h({1e5, 30, 10, 1e9, true});
    h.step(SymTensor()); // lowers the tension to the apex
    ModelMohr copy(dynamic_cast<const ModelMohr&>(h.model()));
    for (models::uint32 i = 1; i <= 9; ++i)
        EXPECT_EQ(copy.getProperty(i), h.model().getProperty(i)) << i;
    EXPECT_TRUE(copy.isValid(0));
    // The copy derives its constants at its first step: it yields where the original does.
    HostState z;
    z.total_sub_zones_ = 1;
    z.stnS_ = SymTensor(-2e6, -1e5, -1e5);
    copy.run(KELVOR_DIM, &z);
    const SymTensor mine = returnFrom(h, SymTensor(-2e6, -1e5, -1e5));
    EXPECT_EQ(z.stnS_, mine);
}

TEST(MohrCoulomb, RunAllocatesNothing)
{
    ModelMohr m(0);
    const double values[] = {K, G, 0, 0, 1e5, 30, 10, 1e4};
    for (models::uint32 i : {1u, 2u, 5u, 6u, 7u, 8u})
        m.setProperty(i, values[i - 1], 0);
    HostState z;
    z.total_sub_zones_ = 1;
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.condition_ = State::CondType(i % 3);
        if (i % 1000 == 0)
            m.setValid(0); // initialisations inside the counted stretch too
        z.modulus_reduction_factor_ = i % 7 == 0 ? 0.5 : 0.0;
        // Alternately elastic, shear, tension and apex.
        const SymTensor trials[] = {SymTensor(-1e5, -1e5, -1e5, 1e3),
                                    SymTensor(-2e6, -1e5, -1e5, 1e4, 2e4, 3e4),
                                    SymTensor(5e4, -1e5, -2e5), SymTensor::isotropic(1e6)};
        z.stnS_ = trials[i % 4];
        z.stnE_ = SymTensor(-1e-6, 1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace mohr_test
