// Single-point tests of "hoek-brown" through the element-test host: the constants from the
// rock-mass classification and the checks, triaxial strength on the curved envelope, the
// tangent line the model fits, dilation modes, strength reduction, the plastic strain measure
// and the tables read at the end of each zone step. Tension positive; p1 <= p2 <= p3.
#include "models/hoek/modelhoek.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hoek_test {
namespace {

using namespace models::test;
using models::ModelHoek;
using models::State;

constexpr double K = 1e10, G = 6e9;
constexpr double E = 9 * K * G / (3 * K + G), nu = (3 * K - 2 * G) / (2 * (3 * K + G));
constexpr double deg = 0.017453292519943295;

struct Rock {
    double mb = 5, s = 0.04, a = 0.5, sci = 1e8;
};

// The envelope, compression positive: the major principal stress at failure under p.
double envelope(const Rock& r, double p)
{
    return p + r.sci * std::pow(r.mb * p / r.sci + r.s, r.a);
}

struct Hoek : ElementHost {
    explicit Hoek(const Rock& r = {}) : ElementHost(ModelHoek(0))
    {
        set("bulk", K).set("shear", G).set("tension", 1e10);
        set("constant-mb", r.mb).set("constant-s", r.s).set("constant-a", r.a);
        set("constant-sci", r.sci);
    }
};

TEST(HoekBrown, Card)
{
    expectModelCard(ModelHoek(0),
                    {"hoek-brown", "Hoek-Brown",
                     "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                     "constant-mb,constant-s,constant-a,constant-sci,table-mb,table-s,table-a,"
                     "table-sci,table-multiplier,table-tension,flag-dilation,flag-evolution,"
                     "flag-fos,constant-dilation,length-calibration,strain-plastic,current-mb,"
                     "current-s,current-a,current-sci,geological-strength-index, disturbance, "
                     "constant-mi",
                     "shear-n,tension-n,shear-p,tension-p",
                     IsKGEv | HystereticDamping | StrengthStressRatio | PropertyScaling, 0.0});
    ModelHoek m(0);
    for (models::uint32 i = 0; i <= 33; ++i) {
        EXPECT_EQ(m.isPropertyReadOnly(i), (i >= 5 && i <= 7) || (i >= 26 && i <= 29)) << i;
        EXPECT_EQ(m.isPropertyAdvanced(i), i == 9 || (i >= 14 && i <= 25)) << i;
    }
    EXPECT_EQ(m.getProperty(21).type(), base::Property::Bool);
    EXPECT_EQ(m.getProperty(14).type(), base::Property::String);
}

// mb = mi exp((GSI - 100) / (28 - 14 D)), s = exp((GSI - 100) / (9 - 3 D)),
// a = 1/2 + (exp(-GSI / 15) - exp(-20 / 3)) / 6, when mb, s and a are all 0.
TEST(HoekBrown, ConstantsFromTheClassification)
{
    struct Case {
        double gsi, d, mi;
    };
    for (const Case c : {Case{100, 0, 10}, Case{50, 0, 20}, Case{75, 0.5, 15}, Case{30, 1, 8}}) {
        SCOPED_TRACE(testing::Message() << c.gsi << " " << c.d << " " << c.mi);
        ElementHost h{ModelHoek(0)};
        h.set("bulk", K).set("shear", G).set("constant-sci", 1e8);
        h.set("geological-strength-index", c.gsi).set(" disturbance", c.d).set(" constant-mi", c.mi);
        h.initialize();
        const double mb = c.mi * std::exp((c.gsi - 100) / (28 - 14 * c.d));
        const double s = std::exp((c.gsi - 100) / (9 - 3 * c.d));
        const double a = 0.5 + (std::exp(-c.gsi / 15) - std::exp(-20.0 / 3)) / 6;
        EXPECT_NEAR(h.value("constant-mb"), mb, 1e-14 * mb);
        EXPECT_NEAR(h.value("constant-s"), s, 1e-14 * s);
        EXPECT_NEAR(h.value("constant-a"), a, 1e-15);
        EXPECT_EQ(h.value("current-mb"), h.value("constant-mb"));
        EXPECT_EQ(h.value("current-a"), h.value("constant-a"));
        // Kept once derived, even when the classification changes.
        h.set("geological-strength-index", 10.0);
        h.initialize();
        EXPECT_NEAR(h.value("constant-mb"), mb, 1e-14 * mb);
    }
    ElementHost h{ModelHoek(0)};
    h.set("constant-sci", 1e8).set("geological-strength-index", 100.0).set(" constant-mi", 10.0);
    h.initialize();
    EXPECT_DOUBLE_EQ(h.value("constant-mb"), 10.0);
    EXPECT_DOUBLE_EQ(h.value("constant-s"), 1.0);
    EXPECT_DOUBLE_EQ(h.value("constant-a"), 0.5);
}

TEST(HoekBrown, InitialisationErrors)
{
    const char* classification =
        "Hoek-Brown model: geological-strength-index and constant-mi should be positive for this "
        "case beacuse constant-mb,-s,-a are all zero.";
    struct Case {
        std::vector<std::pair<const char*, double>> props;
        const char* error;
    };
    const Case cases[] = {
        {{}, classification}, // a new model
        {{{"geological-strength-index", 101}, {" constant-mi", 10}},
         "Hoek-Brown model: GSI should be no more than 100."},
        {{{"geological-strength-index", 50}, {" disturbance", 1.5}, {" constant-mi", 10}},
         "Hoek-Brown model: disturbance should be between 0 and 1."},
        {{{"geological-strength-index", 50}, {" disturbance", -0.1}, {" constant-mi", 10}},
         "Hoek-Brown model: disturbance should be between 0 and 1."},
        {{{"geological-strength-index", 0}, {" constant-mi", 10}}, classification},
        {{{"geological-strength-index", 50}, {" constant-mi", 0}}, classification},
        {{{"geological-strength-index", 50}, {" constant-mi", 10}},
         "Hoek-Brown property constant-sci cannot be zero."},
        {{{"constant-mb", 5}, {"constant-s", 1}, {"constant-a", 0.5}},
         "Hoek-Brown property constant-sci cannot be zero."},
        {{{"constant-s", 1}, {"constant-a", 0.5}, {"constant-sci", 1e8}},
         "Hoek-Brown property constant-mb cannot be zero."},
        {{{"constant-mb", 5}, {"constant-sci", 1e8}}, "no error"},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelHoek(0)};
        h.set("bulk", K).set("shear", G);
        for (const auto& [name, value] : c.props)
            h.set(name, value);
        EXPECT_EQ(errorOf(h), c.error) << c.props.size();
        // A failed initialisation is tried again at the next step.
        if (std::string(c.error) != "no error") {
            EXPECT_EQ(errorOf(h), c.error);
        }
    }
    Hoek b;
    b.set("flag-brittle", true).set("table-tension", std::string("t"));
    b.zone().tables["t"] = Table{{0.0, 1e5}};
    EXPECT_EQ(errorOf(b),
              "Internal error: flag-brittle not allowed on when assigning table-tension.");
}

// Triaxial compression at confinement p (held lateral stresses -p): elastic until the axial
// stress reaches the envelope at p, and on it from then on, since the tangent line the model
// fits there meets the envelope at p. The trial's confinement differs from p by the lateral
// change of the return, so the stress exceeds the envelope by a second-order amount (f''/2
// times the square of that change, which small steps keep within 1e-4 of the strength).
TEST(HoekBrown, TriaxialStrengthOnTheEnvelope)
{
    const Rock rocks[] = {{}, {10, 1, 0.5, 1e8}, {2.5, 0.004, 0.55, 5e7}};
    for (const Rock& r : rocks) {
        for (double p : {0.0, 5e6, 2e7}) {
            SCOPED_TRACE(testing::Message() << "mb " << r.mb << " s " << r.s << " p " << p);
            Hoek h(r);
            const double sigma1 = envelope(r, p);
            h.setStress(SymTensor::isotropic(-p));
            const double de = -(sigma1 - p) / E / 400.3; // yield in step 401
            const PathStep path[] = {
                {SymTensor(de, 0, 0), 410, C22 | C33, SymTensor(0, -p, -p)}};
            const std::vector<PathRecord> rec = h.run(path);
            for (int i = 0; i < 400; ++i) {
                ASSERT_EQ(rec[i].state & 3u, 0u) << "yield in step " << i + 1;
                EXPECT_NEAR(rec[i].stress.d11_, -p + E * de * (i + 1), 1e-9 * sigma1);
            }
            for (int i = 400; i < 410; ++i) {
                EXPECT_EQ(rec[i].state & 3u, 1u) << i + 1;
                EXPECT_NEAR(rec[i].stress.d11_, -sigma1, 1e-4 * sigma1) << i + 1;
                EXPECT_NEAR(rec[i].stress.d22_, -p, 1e-9 * sigma1);
            }
        }
    }
}

// The equivalent Mohr-Coulomb line sigma1 = N sigma3 + 2c sqrt(N) (compression positive) is
// the tangent of the envelope at the trial's confinement: it meets the envelope there with the
// envelope's slope (here by central differences).
TEST(HoekBrown, EquivalentLineIsTheTangent)
{
    const Rock r{8, 0.01, 0.52, 8e7};
    for (double p : {0.0, 1e6, 1e7, 4e7}) {
        Hoek h(r);
        h.setStress(SymTensor(-p - 1e5, -p - 5e4, -p));
        h.step(SymTensor());
        ASSERT_EQ(h.stateText(), "");
        const double sn = std::sin(h.value("friction") * deg);
        const double n = (1 + sn) / (1 - sn);
        const double c = h.value("cohesion");
        EXPECT_NEAR(n * p + 2 * c * std::sqrt(n), envelope(r, p), 1e-9 * envelope(r, p)) << p;
        const double dp = p > 0 ? 1e-4 * p : 1.0;
        const double lo = p > 0 ? p - dp : 0.0;
        const double slope = (envelope(r, p + dp) - envelope(r, lo)) / (p + dp - lo);
        EXPECT_NEAR(n, slope, p > 0 ? 1e-6 * slope : 1e-3 * slope) << p;
    }
}

// Every step's line is that of its own confinement, whether the step is well inside the
// envelope or not: the properties, a copy of the model and its strength-stress ratio read the
// line of the last step, also after a change of the constants. The reference fits its first
// step at each stress, where the tensile limit still has to come down.
TEST(HoekBrown, LineOfEachStep)
{
    const Rock r{8, 0.01, 0.52, 8e7};
    const SymTensor stresses[] = {
        SymTensor(-3e7, -2.5e7, -2e7, 1e6, -2e5, 3e5), // well inside
        SymTensor(-2e6, -1.5e6, -1e6),                 // inside, lower confinement
        SymTensor(-9e6, -2e5, -3e5, 2e5, 3e5, -1e5),   // beyond: a return
        SymTensor(-5e7, -4e7, -4.5e7, 2e6, 0, 1e6),    // inside again
        SymTensor(-1e5, 2e5, -1e5),                    // a tensile principal value
    };
    const std::pair<const char*, models::uint32> line[] = {
        {"cohesion", 5}, {"friction", 6}, {"dilation", 7}, {"tension", 8}};
    const SymTensor probe(-1e7, -8e6, -5e6, 1e6, 0, 0);
    Hoek h(r);
    h.set("flag-dilation", 0.5);
    for (const SymTensor& at : stresses) {
        SCOPED_TRACE(testing::Message() << at.d11_);
        h.setStress(at);
        h.step(SymTensor());
        Hoek ref(r);
        ref.set("flag-dilation", 0.5);
        ref.setStress(at);
        ref.step(SymTensor());
        EXPECT_EQ(h.stateText(), ref.stateText());
        ModelHoek copy(0);
        copy.copy(&h.model());
        for (const auto& [name, index] : line) {
            EXPECT_DOUBLE_EQ(h.value(name), ref.value(name)) << name;
            EXPECT_DOUBLE_EQ(copy.getProperty(index).to<double>(), ref.value(name)) << name;
        }
        EXPECT_DOUBLE_EQ(h.model().getStrengthStressRatio(probe),
                         ref.model().getStrengthStressRatio(probe));
    }
    // A new constant leaves the line of the last step as it was until the next step.
    h.setStress(stresses[0]);
    h.step(SymTensor());
    const double friction = h.value("friction");
    h.set("constant-mb", 2.0);
    EXPECT_DOUBLE_EQ(h.value("friction"), friction);
    h.step(SymTensor());
    EXPECT_LT(h.value("friction"), friction);
}

// "flag-dilation": 0 takes "constant-dilation", -1 the friction angle, v otherwise v times it;
// never more than the friction angle.
TEST(HoekBrown, DilationModes)
{
    struct Case {
        double mode, constant, factor; // factor: the expected dilation over the friction
        double fixed;                  // or a fixed angle when factor < 0
    };
    const Case cases[] = {
        {-1, 0, 1, 0}, {1, 0, 1, 0}, {0.5, 0, 0.5, 0}, {2, 0, 1, 0},
        {0, 5, -1, 5}, {0, 80, 1, 0}, {0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        Hoek h;
        h.set("flag-dilation", c.mode).set("constant-dilation", c.constant);
        h.setStress(SymTensor::isotropic(-5e6));
        h.step(SymTensor());
        const double phi = h.value("friction");
        EXPECT_GT(phi, 10);
        EXPECT_NEAR(h.value("dilation"), c.factor < 0 ? c.fixed : c.factor * phi, 1e-12)
            << c.mode << " " << c.constant;
    }
}

// A reduction factor f acts on cohesion and tan(friction) of the fitted line, or, with
// "flag-fos" (the last index of the scaled list 13 or 29), on the compressive strength alone.
TEST(HoekBrown, StrengthReduction)
{
    const double f = 0.7;
    const SymTensor at(-6e6, -5e6, -4e6);
    const auto fitted = [&](const Rock& r, const std::vector<models::uint32>* scaled) {
        Hoek h(r);
        if (scaled)
            h.model().scaleProperties(f, *scaled);
        h.setStress(at);
        h.step(SymTensor());
        return std::pair{h.value("cohesion"), h.value("friction")};
    };
    const Rock r;
    const auto [c0, phi0] = fitted(r, nullptr);
    Rock weak = r;
    weak.sci *= f;
    const auto [cw, phiw] = fitted(weak, nullptr);
    struct Case {
        std::vector<models::uint32> indices;
        bool fos;
    };
    const Case cases[] = {{{5}, false}, {{13}, true}, {{29}, true}, {{5, 13}, true},
                          {{13, 5}, false}, {{6, 8}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indices.back());
        const auto [cs, phis] = fitted(r, &c.indices);
        if (c.fos) {
            EXPECT_NEAR(cs, cw, 1e-9 * cw);
            EXPECT_NEAR(phis, phiw, 1e-9);
        } else {
            EXPECT_NEAR(cs, f * c0, 1e-9 * c0);
            EXPECT_NEAR(std::tan(phis * deg), f * std::tan(phi0 * deg), 1e-12);
        }
    }
    // With "flag-fos" the reduced strength is the constant one, whatever a table gave: the
    // fit of a model whose table doubles the strength is that of the reduced constant.
    Hoek h;
    h.zone().tables["sci"] = Table{{0.0, 1e8}, {1.0, 2e8}};
    h.set("table-sci", std::string("sci")).set("strain-plastic", 0.5);
    h.model().scaleProperties(f, {13});
    h.setStress(at);
    h.step(SymTensor());
    EXPECT_DOUBLE_EQ(h.value("constant-sci"), 1.5e8);
    Rock reduced = r;
    reduced.sci = 1.5e8 * f;
    for (int i = 0; i < 2; ++i) {
        const auto [cr, phir] = fitted(reduced, nullptr);
        EXPECT_NEAR(h.value("cohesion"), cr, 1e-9 * cr);
        EXPECT_NEAR(h.value("friction"), phir, 1e-9);
        h.setStress(at);
        h.step(SymTensor());
    }
}

// The recorded plastic strain of one return, against the plastic strains de_p = C^-1 (trial -
// result) on the trial's principal axes: |de_p3| for shear and, without "flag-evolution",
// de_p3, de_p2 + de_p3 and, at the apex, 3 times the volumetric part (the sum over the bulk
// modulus); with "flag-evolution" the shear measure of de_p1 and de_p3, and nothing for
// tension.
TEST(HoekBrown, PlasticStrainMeasure)
{
    struct Case {
        SymTensor trial;
        bool evolution;
        int kind; // 1 shear, 2 p3, 3 p2 and p3, 4 apex
    };
    const Case cases[] = {
        {SymTensor(-6e7, -5e6, -4e6, 1e6), false, 1}, {SymTensor(-6e7, -5e6, -4e6, 1e6), true, 1},
        {SymTensor(-1e6, -5e5, 2e6), false, 2},       {SymTensor(-1e6, 1.5e6, 2e6), false, 3},
        {SymTensor::isotropic(1e7), false, 4},        {SymTensor(-1e6, -5e5, 2e6), true, 2},
        {SymTensor::isotropic(1e7), true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trial.d11_ << " " << c.evolution);
        Hoek h;
        h.set("flag-evolution", c.evolution);
        h.setStress(c.trial);
        h.step(SymTensor());
        EXPECT_EQ(h.has("shear-n"), c.kind == 1);
        SymTensorInfo info;
        c.trial.getEigenInfo(&info);
        const Axes3D& ax = info.getAxes();
        const SymTensor d = c.trial - h.stress();
        const DVect3 ds(dot(d * ax.d1_, ax.d1_), dot(d * ax.d2_, ax.d2_), dot(d * ax.d3_, ax.d3_));
        const double p1 = (ds.x() - nu * (ds.y() + ds.z())) / E;
        const double p2 = (ds.y() - nu * (ds.x() + ds.z())) / E;
        const double p3 = (ds.z() - nu * (ds.x() + ds.y())) / E;
        double expected = 0;
        if (c.kind == 1 && c.evolution) {
            const double m = (p1 + p3) / 3;
            expected = std::sqrt(0.5 * ((p1 - m) * (p1 - m) + m * m + (p3 - m) * (p3 - m)));
        } else if (c.kind == 1) {
            expected = std::abs(p3);
        } else if (!c.evolution) {
            expected = c.kind == 2 ? p3 : c.kind == 3 ? p2 + p3 : 3 * (p1 + p2 + p3);
        }
        EXPECT_NEAR(h.value("strain-plastic"), expected, 1e-9 * std::abs(expected) + 1e-18);
    }
}

// The tables are read at the end of every zone step, yielding or not, at the accumulated
// strain times the multiplier table's value at the zone's mean confinement, and scaled by the
// calibration length over the zone size.
TEST(HoekBrown, TablesReadAtTheEndOfEveryZoneStep)
{
    struct Case {
        double length, zoneVolume;
        double x; // the abscissa the tables are read at
    };
    const double ep = 0.25, p = 2e6;
    const double root = std::pow(8.0, 1.0 / KELVOR_DIM);
    const Case cases[] = {{0, 1, ep * 2}, {1.5, 8, ep * 2 * 1.5 / root}};
    for (const Case& c : cases) {
        Hoek h;
        h.zone().zoneVolume = c.zoneVolume;
        h.zone().subZoneVolumes = {c.zoneVolume};
        h.zone().tables["mb"] = Table{{0.0, 4.0}, {1.0, 8.0}};
        h.zone().tables["mul"] = Table{{0.0, 1.0}, {p, 2.0}, {2 * p, 3.0}};
        h.set("table-mb", std::string("mb")).set("table-multiplier", std::string("mul"));
        h.set("strain-plastic", ep).set("length-calibration", c.length);
        h.setStress(SymTensor(-p - 1e5, -p - 5e4, -p));
        h.step(SymTensor());
        ASSERT_EQ(h.stateText(), "");
        EXPECT_NEAR(h.value("current-mb"), 4.0 + 4.0 * c.x, 1e-12) << c.length;
        EXPECT_EQ(h.value("strain-plastic"), ep);
    }
}

TEST(HoekBrown, RunAllocatesNothing)
{
    ModelHoek m(0);
    HostState z;
    z.total_sub_zones_ = 2;
    z.tables["mb"] = Table{{0.0, 5.0}, {0.01, 3.0}};
    m.setProperty(1, K, 0);
    m.setProperty(2, G, 0);
    m.setProperty(10, 5.0, 0);
    m.setProperty(11, 0.04, 0);
    m.setProperty(12, 0.5, 0);
    m.setProperty(13, 1e8, 0);
    m.setProperty(14, std::string("mb"), 0);
    m.setProperty(20, -1.0, 0);
    const SymTensor trials[] = {SymTensor(-1e6, -1e6, -1e6, 1e3),
                                SymTensor(-6e7, -5e6, -4e6, 1e6, 2e5, 3e5),
                                SymTensor(-1e6, -5e5, 2e6), SymTensor::isotropic(1e7)};
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        if (i % 1000 == 0)
            m.setValid(0);
        z.sub_zone_ = i % 2;
        z.modulus_reduction_factor_ = i % 7 == 0 ? 0.5 : 0.0;
        z.stnS_ = trials[i % 4];
        z.stnE_ = SymTensor(-1e-6, 1e-6, 0, 1e-6);
        m.run(KELVOR_DIM, &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace hoek_test
