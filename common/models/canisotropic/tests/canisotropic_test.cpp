// Single-point tests of "ubiquitous-anisotropic" against closed forms of Mohr-Coulomb
// plasticity of the matrix and of the joints, mostly in the isotropic limit of the elasticity
// (E1 = E3, v12 = v13, G13 = E / (2 (1 + v))), where the quasi-stress returns are exact:
// triaxial and true-triaxial shear, the tension cases, the matrix and joint apexes, joint slip
// on planes of any orientation, the corner flows, the property checks and the large-strain
// update of the joint normal. Tension positive; p1 <= p2 <= p3.
#include "models/canisotropic/modelcanisotropic.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "base/src/orientation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

namespace canisotropic_test {
namespace {

using namespace models::test;
using models::ModelAnisotropic;
using models::ModelCanisotropic;

constexpr double deg = 0.017453292519943295;
constexpr double E = 3e9, nu = 0.25, G = E / (2 * (1 + nu));
// The isotropic constants: s11 = e1 de11 + e2 (de22 + de33).
constexpr double e1 = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
constexpr double e2 = E * nu / ((1 + nu) * (1 - 2 * nu));

struct Strength {
    double c = 1e5, phi = 30, psi = 0, t = DBL_MAX;
    double jc = 1e30, jphi = 0, jpsi = 0, jt = 1e30;
    bool brittle = false;
};

struct Caniso : ElementHost {
    explicit Caniso(const Strength& s, double dip = 0, double dd = 90)
        : ElementHost(ModelCanisotropic(0))
    {
        elastic(E, E, nu, nu, G);
        set("cohesion", s.c).set("friction", s.phi).set("dilation", s.psi).set("tension", s.t);
        set("joint-cohesion", s.jc).set("joint-friction", s.jphi).set("joint-dilation", s.jpsi);
        set("joint-tension", s.jt).set("flag-brittle", s.brittle);
        orient(dip, dd);
    }
    Caniso& elastic(double ep, double en, double np, double nn, double g)
    {
        set("young-plane", ep).set("young-normal", en).set("poisson-plane", np);
        set("poisson-normal", nn).set("shear-normal", g);
        return *this;
    }
    void orient(double dip, double dd)
    {
#if KELVOR_DIM == 3
        set("dip", dip).set("dip-direction", dd);
#else
        (void)dip;
        (void)dd;
#endif
    }
};


constexpr models::uint64 matrixBits = 0x3, jointShear = 0x10, jointTension = 0x20;

TEST(UbiquitousAnisotropic, Card)
{
    const std::string joints = ",joint-cohesion,joint-friction,joint-dilation,joint-tension,"
                               "cohesion,friction,dilation,tension,flag-brittle,flag-switch";
    expectModelCard(ModelCanisotropic(0),
                    {"ubiquitous-anisotropic", "Ubiquitous Joint with Anisotropic Elastic",
                     ModelAnisotropic(0).getProperties() + joints,
                     "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,"
                     "j-tension-p",
                     IsOriented, 0.0});
    ElementHost h{ModelCanisotropic(0)};
    const models::uint32 m = KELVOR_DIM == 3 ? 12 : 9;
    EXPECT_EQ(h.index("joint-cohesion"), m + 1);
    EXPECT_EQ(h.index("flag-switch"), m + 10);
    h.set("flag-switch", 3LL).set("flag-brittle", true);
    EXPECT_EQ(h.get("flag-switch").type(), base::Property::Int);
    EXPECT_EQ(h.get("flag-switch").to<long long>(), 3);
    EXPECT_EQ(h.get("flag-brittle").type(), base::Property::Bool);
    // Defaults: the matrix is unlimited.
    EXPECT_EQ(h.value("cohesion"), DBL_MAX);
    EXPECT_EQ(h.value("tension"), DBL_MAX);
}

TEST(UbiquitousAnisotropic, AFreshMatrixNeverYields)
{
    ElementHost h{ModelCanisotropic(0)};
    h.set("young-plane", E).set("young-normal", E / 3).set("poisson-plane", nu);
    h.set("poisson-normal", 0.1).set("shear-normal", G).set("joint-cohesion", 1e30);
    h.set("joint-tension", 1e30);
    const SymTensor trials[] = {SymTensor(1e12, 1e12, 1e12), SymTensor(-1e12, 0, 1e11, 3e11),
                                SymTensor(-5e11, -5e11, 5e11, 0, 4e11, -2e11)};
    for (const SymTensor& s : trials) {
        EXPECT_EQ(freshReturn(h, s), s);
        EXPECT_EQ(h.state() & matrixBits, 0u) << h.stateText();
    }
    EXPECT_EQ(h.value("tension"), DBL_MAX);
    // No friction and no cohesion: no tensile strength either.
    h.set("cohesion", 0.0);
    h.initialize();
    EXPECT_EQ(h.value("tension"), 0.0);
}

TEST(UbiquitousAnisotropic, PropertyChecksInOrder)
{
    struct Case {
        Strength s;
        double nuNormal;
        std::string error;
    };
    const std::string moduli = "caniso model - Invalid moduli.\n";
    const Case cases[] = {
        {{-1, 30, 0}, nu, "Mohr-Coulomb type model: cohesion is not allowed less than 0."},
        {{1e5, 90, 0}, nu,
         "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90."},
        {{1e5, -1, -2}, nu,
         "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90."},
        {{1e5, 30, 31}, nu,
         "Mohr-Coulomb type model: dilationn angle is not allowed greater than friction angle."},
        {{1e5, 30, 30}, nu, "no error"},
        {{1e5, 30, 0, DBL_MAX, -1}, nu,
         "Ubiquitous-Joint type model: joint cohesion is not allowed less than 0."},
        {{1e5, 30, 0, DBL_MAX, 1e5, 90}, nu,
         "Ubiquitous-Joint type model: joint friction angle is not in the valid range of 0 to "
         "90."},
        {{1e5, 30, 0, DBL_MAX, 1e5, 20, 21}, nu,
         "Ubiquitous-Joint type model: joint dilationn angle is not allowed greater than joint "
         "friction angle."},
        {{1e5, 30, 0, DBL_MAX, 1e5, 20, 20}, nu, "no error"},
        // The elastic checks come first, then the laterally restrained normal stiffness.
        {{-1, 30, 0}, 0.5, "Anisotropic Model - Invalid Poisson ratio."},
        {{-1, 30, 0}, 0.45, moduli},
    };
    for (const Case& c : cases) {
        Caniso h(c.s);
        h.elastic(4e9, 1e9, 0.2, c.nuNormal, G);
        EXPECT_EQ(errorOf(h), c.error) << c.s.c << " " << c.s.phi << " " << c.s.psi << " "
                                       << c.s.jc << " " << c.s.jphi << " " << c.s.jpsi;
    }
}

// Isotropic limit: shear yield at N_phi p3 - p1 = 2 c sqrt(N_phi), for triaxial trials (p2 =
// p3, a corner of the surface) and true-triaxial ones; a yielding trial ends on the surface
// with the principal axes kept.
TEST(UbiquitousAnisotropic, MatrixShearInTheIsotropicLimit)
{
    struct Case {
        double c, phi, psi, p3, p2; // p2 = p3: triaxial
    };
    const Case cases[] = {
        {1e5, 30, 0, -1e6, -1e6}, {2e6, 40, 10, -5e5, -5e5}, {0, 10, 10, -3e6, -3e6},
        {1e5, 30, 5, -1e6, -2e6}, {5e5, 20, 0, -2e5, -1.5e6},
    };
    for (const Case& c : cases) {
        Strength s;
        s.c = c.c, s.phi = c.phi, s.psi = c.psi;
        const double n = nOf(c.phi), strength = n * -c.p3 + 2 * c.c * std::sqrt(n);
        for (double ratio : {0.999, 1.05, 1.5}) {
            Caniso h(s, 37, 110);
            // Principal values: p1 = -ratio strength (axis y), p2 (axis x), p3 (axis z).
            const SymTensor t(c.p2, -ratio * strength, c.p3);
            const SymTensor r = freshReturn(h, t);
            const std::string at = std::to_string(c.phi) + " " + std::to_string(ratio);
            if (ratio < 1) {
                EXPECT_EQ(r, t) << at;
                EXPECT_EQ(h.state(), 0u) << at << " " << h.stateText();
                continue;
            }
            EXPECT_EQ(h.state(), 0x1u) << at << " " << h.stateText();
            EXPECT_NEAR(r.d12_, 0, 1e-6 * strength) << at;
            EXPECT_NEAR(r.d13_, 0, 1e-6 * strength) << at;
            const double p1 = r.d22_, p3 = std::max(r.d11_, r.d33_);
            EXPECT_NEAR(n * p3 - p1 - 2 * c.c * std::sqrt(n), 0, 1e-9 * strength) << at;
            if (c.p2 == c.p3) {
                EXPECT_NEAR(r.d11_, r.d33_, 1e-9 * strength) << at;
            }
            // The flow rule: tr(ds) = -lambda 3K (N_psi - 1), so without dilation the mean
            // stress stays.
            if (c.psi == 0) {
                EXPECT_NEAR(r.trace(), t.trace(), 1e-9 * strength) << at;
            }
        }
    }
}

// Isotropic limit: case 2 moves p3 to t and p1, p2 by -e2/e1 of the excess; case 3 moves p2
// and p3 to t and p1 by -e2 (f2 + f3)/(e1 + e2); case 4 ends isotropic at t; brittle at 0.
TEST(UbiquitousAnisotropic, MatrixTensionInTheIsotropicLimit)
{
    struct Case {
        double p1, p2, p3;
        bool brittle;
        double w1, w2, w3; // expected principal values
    };
    const double t = 1e5;
    const double f = 3e5 - t, f2 = 2e5 - t;
    const Case cases[] = {
        {-2e5, -1e5, 3e5, false, -2e5 - f * e2 / e1, -1e5 - f * e2 / e1, t},
        {-2e5, 2e5, 3e5, false, -2e5 - e2 * (f + f2) / (e1 + e2), t, t},
        {2e5, 2.5e5, 3e5, false, t, t, t},
        {2e5, 2.5e5, 3e5, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Strength s;
        s.c = 1e6, s.phi = 30, s.t = t, s.brittle = c.brittle;
        Caniso h(s);
        // Principal axes y, z, x for p1, p2, p3.
        const SymTensor r = freshReturn(h, SymTensor(c.p3, c.p1, c.p2));
        EXPECT_EQ(h.state(), 0x2u) << c.p1 << " " << h.stateText();
        EXPECT_NEAR(r.d22_, c.w1, 1e-6) << c.p1;
        EXPECT_NEAR(r.d33_, c.w2, 1e-6) << c.p1;
        EXPECT_NEAR(r.d11_, c.w3, 1e-6) << c.p1;
        EXPECT_NEAR(std::abs(r.d12_) + std::abs(r.d13_) + std::abs(r.d23_), 0, 1e-6) << c.p1;
        EXPECT_EQ(h.value("tension"), c.brittle ? 0.0 : t);
    }
}

// A trial at or beyond the matrix apex c / tan(phi) ends at the isotropic apex stress with
// "tension-n", also after a shear return; no stress beyond the apex is left with the bit.
TEST(UbiquitousAnisotropic, MatrixApex)
{
    Strength s;
    s.c = 1e5, s.phi = 30;
    const double apex = 1e5 / std::tan(30 * deg);
    const SymTensor trials[] = {SymTensor(2e5, 3e5, 4e5, 1e4), SymTensor(-5e6, 0, 2e5),
                                SymTensor(apex, apex, apex)};
    for (const SymTensor& t : trials) {
        Caniso h(s);
        const SymTensor r = freshReturn(h, t);
        EXPECT_TRUE(h.has("tension-n")) << t.d11_ << " " << h.stateText();
        for (const double v : {r.d11_, r.d22_, r.d33_})
            EXPECT_NEAR(v, apex, 1e-9 * apex) << t.d11_;
        EXPECT_NEAR(std::abs(r.d12_) + std::abs(r.d13_) + std::abs(r.d23_), 0, 1e-9 * apex);
    }
}

SymTensor outer(const DVect3& a, const DVect3& b)
{
    return SymTensor(a.x() * b.x(), a.y() * b.y(), a.z() * b.z(),
                     0.5 * (a.x() * b.y() + a.y() * b.x()), 0.5 * (a.x() * b.z() + a.z() * b.x()),
                     0.5 * (a.y() * b.z() + a.z() * b.y()));
}

// Joint slip: on a plane of any orientation with unit normal n and a unit a in the plane,
// a trial -sn n n + tau (a n + n a) slips when tau > cj + sn tan(phi_j), and ends on
// tau = cj - sigma tan(phi_j), with sigma = -sn + dsigma, dsigma = -fsj tan(psi_j) e1 /
// (e1 tan(phi_j) tan(psi_j) + 2G) (0 without dilation). In a section the plane is given by
// its angle (the dip column), and a lies in the section.
TEST(UbiquitousAnisotropic, JointSlip)
{
    struct Case {
        double jc, jphi, jpsi, sn, dip, dd;
    };
    const Case cases[] = {
        {1e5, 30, 0, 1e6, 0, 90}, {0, 20, 0, 2e6, 30, 60},  {2e5, 35, 10, 5e5, 70, 200},
        {1e5, 25, 25, 1e6, 90, 0}, {3e5, 0, 0, 1e6, 45, 315},
    };
    for (const Case& c : cases) {
        Strength s;
        s.c = 1e30, s.phi = 0, s.t = 1e30;
        s.jc = c.jc, s.jphi = c.jphi, s.jpsi = c.jpsi, s.jt = 1e30;
        const double q = std::tan(c.jphi * deg);
        const double strength = c.jc + c.sn * q;
        for (double ratio : {0.99, 1.2, 2.0}) {
            Caniso h(s, c.dip, c.dd);
#if KELVOR_DIM == 3
            const DVect3 n = h.get("normal").to<DVect3>();
            const Axes3D ax = Axes3D::make(n, true, 0.0);
            const DVect3 a = (ax.e1() * 0.6 + ax.e2() * 0.8).unit();
#else
            h.set("angle", c.dip);
            const DVect2 n2 = h.get("normal").to<DVect2>();
            const DVect3 n(n2.x(), n2.y(), 0), a(-n2.y(), n2.x(), 0);
#endif
            ASSERT_NEAR(n.mag(), 1, 1e-12);
            const SymTensor t = outer(n, n) * -c.sn + outer(a, n) * (2 * ratio * strength);
            const SymTensor r = freshReturn(h, t);
            const std::string at = std::to_string(c.dip) + "/" + std::to_string(c.dd) + " " +
                                   std::to_string(ratio);
            if (ratio < 1) {
                EXPECT_EQ(h.state(), 0u) << at << " " << h.stateText();
                continue;
            }
            EXPECT_EQ(h.state(), jointShear) << at << " " << h.stateText();
            const DVect3 rn = r * n;
            const double sigma = dot(n, rn);
            const DVect3 shear = rn - n * sigma;
            const double fsj = strength * (ratio - 1);
            const double p = std::tan(c.jpsi * deg);
            EXPECT_NEAR(sigma, -c.sn - fsj * p * e1 / (e1 * q * p + 2 * G), 1e-6 * c.sn) << at;
            EXPECT_NEAR(shear.mag(), c.jc - sigma * q, 1e-6 * c.sn) << at;
            // The shear keeps its direction in the plane.
            EXPECT_NEAR(dot(shear.unit(), a), 1, 1e-9) << at;
        }
    }
}

#if KELVOR_DIM == 3
// The joint apex cj / tan(phi_j): a slip that leaves the normal stress beyond it ends there,
// without shear, and the apex alone sets "j-tension-n".
TEST(UbiquitousAnisotropic, JointApex)
{
    Strength s;
    s.c = 1e30, s.phi = 0, s.t = 1e30;
    s.jc = 1e5, s.jphi = 30, s.jpsi = 0, s.jt = 1e30;
    const double apex = 1e5 / std::tan(30 * deg);
    Caniso h(s);
    h.initialize();
    EXPECT_NEAR(h.value("joint-tension"), apex, 1e-9 * apex);
    const SymTensor r = freshReturn(h, SymTensor(0, 0, 2e5, 0, 1e6, 0));
    EXPECT_EQ(h.state(), jointShear | jointTension) << h.stateText();
    EXPECT_NEAR(r.d33_, apex, 1e-9 * apex);
    EXPECT_NEAR(r.d13_, 0, 1e-9 * apex);
    EXPECT_NEAR(r.d23_, 0, 1e-9 * apex);
    EXPECT_NEAR(r.d11_, e2 * (apex - 2e5) / e1, 1e-9 * apex);
    EXPECT_NEAR(r.d22_, r.d11_, 1e-9 * apex);
    // Joint tension below the apex: its own bit, the normal stress at the limit.
    s.jt = 5e4;
    Caniso g(s);
    const SymTensor q = freshReturn(g, SymTensor(0, 0, 1e5, 0, 1e3, 0));
    EXPECT_EQ(g.state(), jointTension) << g.stateText();
    EXPECT_NEAR(q.d33_, 5e4, 1e-6);
    EXPECT_NEAR(q.d11_, -5e4 * e2 / e1, 1e-6);
    EXPECT_NEAR(q.d13_, 1e3, 1e-6);
}
#endif

// At the corners of the surface the flow splits between the two equal principal values; with
// "flag-switch" the split follows the anisotropy, 1/2 each in the isotropic limit, and with
// "poisson-normal" 0 the stress stays finite.
TEST(UbiquitousAnisotropic, CornerFlows)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10;
    const SymTensor corners[] = {SymTensor(-1e6, -5e6, -1e6), SymTensor(-5e6, -5e6, -1e6)};
    for (const SymTensor& t : corners) {
        Caniso plain(s, 20, 70), switched(s, 20, 70);
        switched.set("flag-switch", 1LL);
        const SymTensor a = freshReturn(plain, t), b = freshReturn(switched, t);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_NEAR(a(i, j), b(i, j), 1e-6) << i << j;
        EXPECT_EQ(plain.state(), 0x1u);
        // The corner stays a corner.
        EXPECT_NEAR(a.d11_, t.d11_ == t.d33_ ? a.d33_ : a.d22_, 1e-6);
    }
    for (const SymTensor& t : corners) {
        Caniso h(s, 20, 70);
        h.elastic(4e9, 1e9, 0.2, 0.0, 5e8).set("flag-switch", 1LL);
        const SymTensor r = freshReturn(h, t);
        EXPECT_EQ(h.state(), 0x1u) << h.stateText();
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_TRUE(std::isfinite(r(i, j))) << i << j;
        EXPECT_NE(r, t);
    }
}

#if KELVOR_DIM == 3
// Large strain: the joint normal moves by W n - (E n - (n.E n) n) per step (sub-zones
// averaged), not normalised; dip and dip direction follow; the stiffness stays.
TEST(UbiquitousAnisotropic, LargeStrainMovesTheNormal)
{
    Strength s;
    const double r0 = 1e-3, r1 = -2e-3, r2 = 5e-4;
    const SymTensor de(1e-3, -2e-3, 3e-3, 1e-3, 0, -1e-3);
    for (unsigned subs : {1u, 4u}) {
        ElementHost h{ModelCanisotropic(0), subs};
        Caniso ref(s, 30, 90);
        h.model().copy(&ref.model());
        h.zone().large = true;
        h.zone().rotation = DVect3(r0, r1, r2);
        h.initialize();
        const auto& m = dynamic_cast<const ModelAnisotropic&>(h.model());
        const double k22 = m.stiffness(2, 2);
        const DVect3 n = h.get("normal").to<DVect3>();
        h.step(de);
        const DVect3 wn(r0 * n.y() + r1 * n.z(), -r0 * n.x() + r2 * n.z(),
                        -r1 * n.x() - r2 * n.y());
        const DVect3 en = de * n;
        const DVect3 want = n + wn - (en - n * dot(n, en));
        const DVect3 got = h.get("normal").to<DVect3>();
        EXPECT_NEAR((got - want).mag(), 0, 1e-12) << subs;
        const DVect2 dipdd = Orientation3::getDipDDFromNorm(want);
        EXPECT_NEAR(h.value("dip"), dipdd.x() / deg, 1e-9) << subs;
        EXPECT_NEAR(h.value("dip-direction"), dipdd.y() / deg, 1e-9) << subs;
        EXPECT_EQ(m.stiffness(2, 2), k22);
    }
}
#endif

TEST(UbiquitousAnisotropic, CopyAndRunAllocateNothing)
{
    Strength s;
    s.c = 1e5, s.phi = 30, s.psi = 10, s.jc = 1e5, s.jphi = 25, s.jt = 1e4;
    Caniso h(s, 35, 120);
    h.set("flag-switch", 1LL);
    ModelCanisotropic c(0);
    c.copy(&h.model());
    ElementHost other{c};
    other.model().copy(&c);
    const SymTensor t(-5e6, -1e6, -1e6, 3e5, 2e5, -1e5);
    EXPECT_EQ(freshReturn(h, t), freshReturn(other, t));
    EXPECT_EQ(h.state(), other.state());
    EXPECT_NE(h.state() & 0x11, 0u);

    models::State& z = h.zone();
    z.stnE_ = SymTensor(-1e-4, 2e-5, 0, 1e-5, 0, 0);
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace canisotropic_test
