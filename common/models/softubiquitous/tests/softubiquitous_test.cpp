// Single-point tests of "softening-ubiquitous": with one line per part and no tables it is
// "ubiquitous-joint" step for step; two lines return to the one that governs; the plastic
// strains are the volume averages of the closed-form increments and drive the tables; the
// flags switch a part off (the joints entirely; both parts off still leaves elasticity); the
// messages. Tension positive; p1 <= p2 <= p3.
#include "models/softubiquitous/modelsoftubiquitous.h"

#include "models/ubiquitous/modelubiquitous.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace softubiquitous_test {
namespace {

using namespace models::test;
using models::ModelSoftUbiquitous;
using models::ModelUbiquitous;

constexpr double deg = 0.017453292519943295;
constexpr double K = 2e9, G = 1e9;
constexpr double e1 = K + 4.0 * G / 3.0, e2 = K - 2.0 * G / 3.0;
constexpr double strong = 1e30;
constexpr models::uint64 jointShear = 0x10, jointTension = 0x20;

#if KELVOR_DIM == 3
constexpr models::uint32 n = 20;
#else
constexpr models::uint32 n = 17;
#endif

struct Strength {
    double c = strong, phi = 0, psi = 0, t = strong;
    double jc = strong, jphi = 0, jpsi = 0, jt = strong;
};

void setStrength(ElementHost& h, const Strength& s)
{
    h.set("bulk", K).set("shear", G);
    h.set("cohesion", s.c).set("friction", s.phi).set("dilation", s.psi).set("tension", s.t);
    h.set("joint-cohesion", s.jc).set("joint-friction", s.jphi).set("joint-dilation", s.jpsi);
    h.set("joint-tension", s.jt);
}

// A joint plane of normal (1, 0, 1) in 3D and (1, 1) in a section.
void setAcross(ElementHost& h)
{
#if KELVOR_DIM == 3
    h.set("normal-x", 1.0).set("normal-y", 0.0).set("normal-z", 1.0);
#else
    h.set("normal-x", 1.0).set("normal-y", 1.0);
#endif
}

// Sh(a, b) of principal plastic increments (a, 0, b).
double shearMeasure(double a, double b)
{
    const double m = (a + b) / 3;
    return std::sqrt(0.5 * ((a - m) * (a - m) + m * m + (b - m) * (b - m)));
}

// The message of a step and whether it came as the system's Exception.
struct Outcome {
    std::string text;
    bool exception = false;
};

Outcome outcomeOf(ElementHost& h)
{
    try {
        h.step(SymTensor(-1e-5, 0, 0, 1e-5, 0, 0));
    } catch (const Exception& e) {
        return {e.what(), true};
    } catch (const std::runtime_error& e) {
        return {e.what(), false};
    }
    return {"no error", false};
}

SymTensor principalOf(const SymTensor& s)
{
    const DVect3 p = s.getEigenInfo();
    return SymTensor(p.x(), p.y(), p.z());
}

TEST(SofteningUbiquitous, Card)
{
#if KELVOR_DIM == 3
    const std::string plane = "dip,dip-direction,normal-x,normal-y,normal-z,normal,angle";
#else
    const std::string plane = "normal-x,normal-y,normal,angle";
#endif
    const std::string own =
        "table-cohesion,table-friction,table-dilation,table-tension,table-joint-cohesion,"
        "table-joint-friction,table-joint-dilation,table-joint-tension,cohesion-2,friction-2,"
        "dilation-2,joint-cohesion-2,joint-friction-2,joint-dilation-2,table-cohesion-2,"
        "table-friction-2,table-dilation-2,table-joint-cohesion-2,table-joint-friction-2,"
        "table-joint-dilation-2,flag-bilinear,flag-bilinear-joint,strain-shear-plastic,"
        "strain-tensile-plastic,strain-shear-plastic-joint,strain-tensile-plastic-joint";
    ModelCard card{"softening-ubiquitous",
                   "Softening Ubiquitous Joint",
                   "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                   "joint-cohesion,joint-friction,joint-dilation,joint-tension," +
                       plane + "," + own,
                   "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,"
                   "j-tension-p",
                   IsKGEv | IsOriented | HystereticDamping,
                   0.0};
    // The scaling of "ubiquitous-joint" stays, although the model reports none.
    card.scalesAnyway = true;
    expectModelCard(ModelSoftUbiquitous(0), card);

    struct Row {
        const char* name;
        models::uint32 index;
        base::Property value;
        bool readOnly, advanced;
    };
    const Row rows[] = {
        {"flag-brittle", 9, true, false, true},
        {"joint-tension", 13, 1e4, false, false},
        {"table-cohesion", n + 1, std::string("c"), false, true},
        {"table-joint-tension", n + 8, std::string("jt"), false, true},
        {"cohesion-2", n + 9, 2e5, false, true},
        {"joint-dilation-2", n + 14, 3.0, false, true},
        {"table-cohesion-2", n + 15, std::string("c2"), false, true},
        {"table-joint-dilation-2", n + 20, std::string("jd2"), false, true},
        {"flag-bilinear", n + 21, 1ll, false, true},
        {"flag-bilinear-joint", n + 22, -1ll, false, true},
        {"strain-shear-plastic", n + 23, 1e-3, true, false},
        {"strain-tensile-plastic-joint", n + 26, 4e-3, true, false},
    };
    ElementHost h{ModelSoftUbiquitous(0)};
    for (const Row& r : rows) {
        EXPECT_EQ(h.index(r.name), r.index) << r.name;
        h.set(r.name, r.value);
        EXPECT_EQ(h.get(r.name), r.value) << r.name;
        EXPECT_EQ(h.get(r.name).type(), r.value.type()) << r.name;
        EXPECT_EQ(h.model().isPropertyReadOnly(r.index), r.readOnly) << r.name;
        EXPECT_EQ(h.model().isPropertyAdvanced(r.index), r.advanced) << r.name;
    }
    // Every value survives a copy.
    ModelSoftUbiquitous c(0);
    c.copy(&h.model());
    for (const Row& r : rows)
        EXPECT_EQ(c.getProperty(r.index), r.value) << r.name;
    const ModelUbiquitous base(0);
    try {
        c.copy(&base);
        ADD_FAILURE() << "copy from the base class";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Internal error: constitutive model dynamic cast failed.");
    }
}

TEST(SofteningUbiquitous, Messages)
{
    constexpr bool asException = true;
    struct Case {
        const char* what;
        void (*set)(ElementHost&);
        const char* text;
        bool exception;
    };
    // A valid bilinear solid and joint: lines 1 (c 1e5, 40 deg) and 2 (c 5e5, 20 deg) cross in
    // compression, below any tension cut-off.
    const auto base = [](ElementHost& h) {
        Strength s;
        s.c = 1e5, s.phi = 40, s.t = 1e4, s.jc = 1e5, s.jphi = 40, s.jt = 1e4;
        setStrength(h, s);
        h.set("cohesion-2", 5e5).set("friction-2", 20.0);
        h.set("joint-cohesion-2", 5e5).set("joint-friction-2", 20.0);
        h.set("flag-bilinear", 1ll).set("flag-bilinear-joint", 1ll);
    };
    const Case cases[] = {
        {"valid", [](ElementHost&) {}, "no error", false},
        {"same line", [](ElementHost& h) { h.set("cohesion-2", 1e5).set("friction-2", 40.0); },
         " SUBI model: bilinear lines have the same slopes and interceptions - no need for "
         "bilinearity.",
         asException},
        {"parallel", [](ElementHost& h) { h.set("friction-2", 40.0); },
         " SUBI model: bilinear lines have the same slopes but different interceptions - "
         "illegal bilinearity.",
         asException},
        // Line 2 steeper and stronger: the lines meet in tension, beyond the cut-off.
        {"crossing", [](ElementHost& h) { h.set("friction-2", 45.0); },
         " SUBI model: bilinear lines crossing above the tension line - illegal bilinearity.",
         asException},
        {"joint same line",
         [](ElementHost& h) { h.set("joint-cohesion-2", 1e5).set("joint-friction-2", 40.0); },
         " SUBI model: bilinear lines have the same slopes and interceptions - no need for "
         "bilinearity in joint.",
         asException},
        {"joint parallel", [](ElementHost& h) { h.set("joint-friction-2", 40.0); },
         " SUBI model: bilinear lines have the same slopes but different interceptions - "
         "illegal bilinearity in joint.",
         asException},
        {"joint crossing", [](ElementHost& h) { h.set("joint-friction-2", 45.0); },
         " SUBI model: bilinear lines crossing above the tension line - illegal bilinearity "
         "in joint.",
         asException},
        // One line each: the second lines are not looked at.
        {"one line",
         [](ElementHost& h) {
             h.set("friction-2", 40.0).set("joint-friction-2", 40.0);
             h.set("flag-bilinear", 0ll).set("flag-bilinear-joint", 0ll);
         },
         "no error", false},
        {"brittle with a tension table",
         [](ElementHost& h) {
             h.zone().tables["t"] = Table{{0.0, 1e3}};
             h.set("table-tension", std::string("t")).set("flag-brittle", true);
         },
         "Internal error: flag-brittle not allowed on when assigning table-tension.", false},
        {"brittle with a joint tension table",
         [](ElementHost& h) {
             h.zone().tables["t"] = Table{{0.0, 1e3}};
             h.set("table-joint-tension", std::string("t")).set("flag-brittle", true);
         },
         "no error", false},
        // Strength read from a table is checked by the parameter updates.
        {"friction table out of range",
         [](ElementHost& h) {
             h.zone().tables["f"] = Table{{0.0, 95.0}};
             h.set("table-friction", std::string("f"));
         },
         "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90.", false},
        {"joint cohesion table below 0",
         [](ElementHost& h) {
             h.zone().tables["c"] = Table{{0.0, -1.0}};
             h.set("table-joint-cohesion", std::string("c"));
         },
         "Ubiquitous-Joint type model: joint cohesion is not allowed less than 0.", false},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelSoftUbiquitous(0)};
        base(h);
        c.set(h);
        const Outcome o = outcomeOf(h);
        EXPECT_EQ(o.text, c.text) << c.what;
        EXPECT_EQ(o.exception, c.exception) << c.what;
        // A failed step leaves the stress alone.
        EXPECT_EQ(h.stress() == SymTensor(), o.text != "no error") << c.what;
    }
    for (unsigned dim : {1u, 4u}) {
        ElementHost h{ModelSoftUbiquitous(0), 1, 1, dim};
        setStrength(h, Strength());
        EXPECT_EQ(errorOf(h), "Illegal dimension in ModelSoftUbiquitous") << dim;
    }
}

// With one line per part and no tables every step is that of "ubiquitous-joint": solid
// returns, joint slip, joint tension and apex, from the same trial stresses.
TEST(SofteningUbiquitous, OneLineFollowsUbiquitousJoint)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10, s.t = 5e4, s.jc = 5e4, s.jphi = 25, s.jpsi = 5;
    s.jt = 2e4;
    const SymTensor trials[] = {SymTensor(-5e6, -1e6, -1e6, 3e5, 2e5, -1e5),
                                SymTensor(1e5, -2e5, 8e4, 0, 4e4, 0),
                                SymTensor(3e5, 3e5, 3e5),
                                SymTensor(-1e6, -1e6, -1e6, 4e5, 0, 0),
                                SymTensor(-2e5, 0, -2e5, 0, 3e5, 0),
                                SymTensor(-1e5, -1e5, -1e5, 1e3)};
    for (const SymTensor& t : trials) {
        ElementHost a{ModelSoftUbiquitous(0)}, b{ModelUbiquitous(0)};
        for (ElementHost* h : {&a, &b}) {
            setStrength(*h, s);
            setAcross(*h);
        }
        for (int step = 0; step < 3; ++step) {
            const SymTensor ra = freshReturn(a, t + SymTensor(step * 1e4, 0, 0));
            const SymTensor rb = freshReturn(b, t + SymTensor(step * 1e4, 0, 0));
            for (unsigned i = 0; i < 3; ++i)
                for (unsigned j = 0; j < 3; ++j)
                    EXPECT_NEAR(ra(i, j), rb(i, j), 1e-9 * 5e6) << i << j;
            EXPECT_EQ(a.state(), b.state()) << a.stateText();
            EXPECT_EQ(a.viscous(), b.viscous());
        }
    }
}

// Two solid lines, line 1 (c 1e5, 40 deg) and line 2 (c 5e5, 20 deg), with a strong joint: a
// trial at low confinement returns onto line 1, one at high confinement onto line 2, where the
// weaker line governs; the lines meet at p3 = (csn2 - csn1) / (N1 - N2).
TEST(SofteningUbiquitous, BilinearSolidReturnsToTheGoverningLine)
{
    const double n1 = nOf(40), n2 = nOf(20);
    const double c1 = 2e5 * std::sqrt(n1), c2 = 1e6 * std::sqrt(n2);
    const double meet = (c1 - c2) / (n1 - n2); // p3 where both lines give the same p1
    struct Case {
        double p3; // the trial's major principal stress; p1 just beyond the weaker line
        int line;  // the line the return ends on
    };
    const Case cases[] = {{0.0, 1}, {0.5 * meet, 1}, {2.0 * meet, 2}, {5.0 * meet, 2}};
    for (const Case& c : cases) {
        ElementHost h{ModelSoftUbiquitous(0)};
        Strength s;
        s.c = 1e5, s.phi = 40, s.psi = 0, s.t = 1e4;
        setStrength(h, s);
        h.set("cohesion-2", 5e5).set("friction-2", 20.0).set("flag-bilinear", 1ll);
        const double weaker = std::max(n1 * c.p3 - c1, n2 * c.p3 - c2);
        const double p1 = weaker - 1e5;
        const SymTensor r = principalOf(freshReturn(h, SymTensor(p1, 0.5 * (p1 + c.p3), c.p3)));
        const double f1 = n1 * r.d33_ - r.d11_ - c1, f2 = n2 * r.d33_ - r.d11_ - c2;
        EXPECT_TRUE(h.has("shear-n")) << c.p3;
        EXPECT_NEAR(c.line == 1 ? f1 : f2, 0.0, 1e-3) << c.p3;
        EXPECT_LT(c.line == 1 ? f2 : f1, 0.0) << c.p3;
    }
}

// Two joint lines, line 1 (cj 1e5, 40 deg) and line 2 (cj 5e5, 20 deg), with a strong solid:
// a shear traction just beyond the weaker line at the plane's normal stress returns onto that
// line (tau = cj - sigma tan(phi_j), compression negative), line 1 at low compression.
TEST(SofteningUbiquitous, BilinearJointReturnsToTheGoverningLine)
{
    const double q1 = std::tan(40 * deg), q2 = std::tan(20 * deg);
    const double meet = (5e5 - 1e5) / (q2 - q1); // sigma where both lines give the same tau
    struct Case {
        double sigma;
        int line;
    };
    const Case cases[] = {{0.0, 1}, {0.5 * meet, 1}, {2.0 * meet, 2}, {4.0 * meet, 2}};
    for (const Case& c : cases) {
        ElementHost h{ModelSoftUbiquitous(0)};
        Strength s;
        s.jc = 1e5, s.jphi = 40;
        setStrength(h, s);
        h.set("joint-cohesion-2", 5e5).set("joint-friction-2", 20.0);
        h.set("flag-bilinear-joint", 1ll);
        const double tau = std::min(1e5 - c.sigma * q1, 5e5 - c.sigma * q2) + 1e4;
#if KELVOR_DIM == 3
        h.set("normal-x", 0.0).set("normal-y", 0.0).set("normal-z", 1.0);
        const SymTensor r = freshReturn(h, SymTensor(0, 0, c.sigma, 0, tau, 0));
        const double sigma = r.d33_, t = r.d13_;
#else
        h.set("normal-x", 1.0).set("normal-y", 0.0);
        const SymTensor r = freshReturn(h, SymTensor(c.sigma, 0, 0, tau, 0, 0));
        const double sigma = r.d11_, t = r.d12_;
#endif
        const double f1 = sigma * q1 + t - 1e5, f2 = sigma * q2 + t - 5e5;
        EXPECT_EQ(h.state(), jointShear) << c.sigma << " " << h.stateText();
        EXPECT_NEAR(c.line == 1 ? f1 : f2, 0.0, 1e-6) << c.sigma;
        EXPECT_LT(c.line == 1 ? f2 : f1, 0.0) << c.sigma;
    }
}

// One failing step of two sub-zones (volumes 1 and 3, only the second beyond the surface):
// the zone's plastic strain is a quarter of three times the closed-form increment, and the
// tables are read at it for the next step. Solid shear: principal plastic increments
// (-lambda, 0, N_psi lambda), lambda = fs / rd; joint slip: fjs jc1 sqrt(1 + tan^2 psi_j / 3).
TEST(SofteningUbiquitous, PlasticStrainsAreZoneAveragesAndDriveTables)
{
    const double nps = nOf(10), nph = nOf(30);
    const double rd = (e1 - nps * e2) - nph * (e2 - nps * e1);
    const SymTensor failing(-4e6, -2e6, -1e6), quiet(-1e5, -1e5, -1e5);
    const double fs = nph * -1e6 + 4e6 - 2e5 * std::sqrt(nph);
    const double solid = 0.75 * shearMeasure(-fs / rd, nps * fs / rd);

    ElementHost h{ModelSoftUbiquitous(0), 2};
    h.zone().subZoneVolumes = {1.0, 3.0};
    h.zone().tables["c"] = Table{{0.0, 1e5}, {1e-3, 0.0}};
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10;
    setStrength(h, s);
    h.set("table-cohesion", std::string("c"));
    h.setStress(0, quiet);
    h.setStress(1, failing);
    h.step(SymTensor());
    EXPECT_TRUE(h.has("shear-n", 1));
    EXPECT_FALSE(h.has("shear-n", 0));
    EXPECT_NEAR(h.value("strain-shear-plastic"), solid, 1e-12);
    EXPECT_NEAR(h.value("cohesion"), 1e5 * (1 - solid / 1e-3), 1e-6);
    EXPECT_EQ(h.value("strain-tensile-plastic"), 0.0);
    // The next step returns to the softened line.
    const double c = h.value("cohesion");
    const SymTensor r = principalOf(freshReturn(h, failing));
    EXPECT_NEAR(nph * r.d33_ - r.d11_ - 2 * c * std::sqrt(nph), 0.0, 1e-3);

    // The joint of a strong solid, on the plane z = const (x = const in a section).
    const double q = std::tan(25 * deg), w = std::tan(5 * deg);
    const double jc1 = 1 / (e1 * q * w + 2 * G);
    ElementHost j{ModelSoftUbiquitous(0), 2};
    j.zone().subZoneVolumes = {1.0, 3.0};
    j.zone().tables["jc"] = Table{{0.0, 5e4}, {1e-3, 0.0}};
    s = Strength();
    s.jc = 5e4, s.jphi = 25, s.jpsi = 5;
    setStrength(j, s);
    j.set("table-joint-cohesion", std::string("jc"));
#if KELVOR_DIM == 3
    j.set("normal-x", 0.0).set("normal-y", 0.0).set("normal-z", 1.0);
    const SymTensor slip(0, 0, -1e5, 0, 2e5, 0);
#else
    j.set("normal-x", 1.0).set("normal-y", 0.0);
    const SymTensor slip(-1e5, 0, 0, 2e5, 0, 0);
#endif
    const double fjs = -1e5 * q + 2e5 - 5e4;
    const double joint = 0.75 * fjs * jc1 * std::sqrt(1 + w * w / 3);
    j.setStress(0, quiet);
    j.setStress(1, slip);
    j.step(SymTensor());
    EXPECT_EQ(j.state(1), jointShear) << j.stateText(1);
    EXPECT_NEAR(j.value("strain-shear-plastic-joint"), joint, 1e-14);
    EXPECT_NEAR(j.value("joint-cohesion"), 5e4 * (1 - joint / 1e-3), 1e-6);
    EXPECT_EQ(j.value("strain-shear-plastic"), 0.0);

    // The strains are read-only but settable: the next initialisation reads the tables there.
    j.set("strain-shear-plastic-joint", 5e-4);
    j.initialize();
    EXPECT_NEAR(j.value("joint-cohesion"), 2.5e4, 1e-9);
    // Flag 2: bilinear, yet the second-line tables are never read; flag 1 reads them.
    for (long long flag : {1ll, 2ll}) {
        ElementHost b{ModelSoftUbiquitous(0)};
        b.zone().tables["c2"] = Table{{0.0, 7e5}};
        b.set("cohesion-2", 5e5).set("table-cohesion-2", std::string("c2"));
        b.set("flag-bilinear", flag);
        b.initialize();
        EXPECT_EQ(b.value("cohesion-2"), flag == 1 ? 7e5 : 5e5) << flag;
    }
}

// "flag-bilinear-joint" -1 leaves the joints out: a joint that would slip does not, its past
// bits stay, no joint strain and in large strain no turn of the normal. Both flags negative
// still answer elastically.
TEST(SofteningUbiquitous, NegativeFlagsSwitchPartsOff)
{
    Strength s;
    s.jc = 1e3, s.jphi = 10;
    for (long long flag : {0ll, -1ll}) {
        ElementHost h{ModelSoftUbiquitous(0)};
        setStrength(h, s);
        setAcross(h);
        h.set("flag-bilinear-joint", flag);
        h.zone().large = true;
        h.zone().rotation = DVect3(1e-3, 0, 0);
        const base::Property normal = h.get("normal");
        h.setStress(SymTensor(-1e6, -1e5, -1e5));
        h.setState(0x80 | 0x10);
        h.step(SymTensor());
        if (flag == 0) {
            EXPECT_EQ(h.state(), jointShear | 0x40 | 0x80) << h.stateText();
            EXPECT_GT(h.value("strain-shear-plastic-joint"), 0.0);
            EXPECT_NE(h.get("normal"), normal);
        } else {
            EXPECT_EQ(h.state(), 0x80u | 0x10u) << h.stateText();
            EXPECT_EQ(h.stress(), SymTensor(-1e6, -1e5, -1e5));
            EXPECT_EQ(h.value("strain-shear-plastic-joint"), 0.0);
            EXPECT_EQ(h.get("normal"), normal);
        }
    }
    // Both parts off: no yield anywhere, yet the elastic response of K and G.
    ElementHost h{ModelSoftUbiquitous(0)};
    s = Strength();
    s.c = 1, s.phi = 30, s.jc = 1, s.jphi = 10;
    setStrength(h, s);
    h.set("flag-bilinear", -1ll).set("flag-bilinear-joint", -1ll);
    h.step(SymTensor(-1e-3, 0, 0, 2e-4, 0, 0));
    EXPECT_NEAR(h.stress().d11_, -e1 * 1e-3, 1e-3);
    EXPECT_NEAR(h.stress().d22_, -e2 * 1e-3, 1e-3);
    EXPECT_NEAR(h.stress().d12_, 2 * G * 2e-4, 1e-3);
    EXPECT_EQ(h.state() & 0x33, 0u);
}

TEST(SofteningUbiquitous, RunAllocatesNothing)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10, s.t = 5e4, s.jc = 5e4, s.jphi = 25, s.jt = 1e4;
    ElementHost h{ModelSoftUbiquitous(0), 2};
    setStrength(h, s);
    setAcross(h);
    h.zone().tables["c"] = Table{{0.0, 1e5}, {1.0, 5e4}};
    h.set("table-cohesion", std::string("c")).set("table-joint-cohesion", std::string("c"));
    h.set("cohesion-2", 5e5).set("friction-2", 20.0).set("flag-bilinear", 1ll);
    h.step(SymTensor(-1e-4, 2e-5, 0, 1e-5, 0, 0));
    models::State& z = h.zone();
    z.stnE_ = SymTensor(-1e-4, 2e-5, 0, 1e-5, 0, 0);
    AllocationCount count;
    for (int i = 0; i < 10000; ++i) {
        z.sub_zone_ = i % 2;
        h.model().run(h.dim(), &z);
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_NE(z.state_ & 0x11, 0u);
}

} // namespace
} // namespace softubiquitous_test
