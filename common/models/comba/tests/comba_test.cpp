// Single-point tests of "columnar-basalt" against closed forms: the moduli and the stiffness
// of the jointed mass, the property links and checks, the joint shear, apex and tension
// returns with the choice of the failing set, joint creep, joint softening with the
// amplification of the dilation, and a step without heap allocation. Tension positive.
#include "models/comba/modelcomba.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include "models/src/modelutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace comba_test {
namespace {

using namespace models::test;
using models::ModelComba;

constexpr double deg = 0.017453292519943295;
constexpr double E = 1e9, nu = 0.25;
// The masks follow the order of the names in getStates(): j-shear-n is the fifth, so bit 4, and
// j-tension-n the sixth, so bit 5.
constexpr models::uint64 jointShear = 0x10, jointTension = 0x20;

const ModelComba& comba(const ElementHost& h)
{
    return dynamic_cast<const ModelComba&>(h.model());
}

// An elastic matrix (no matrix failure) with set 1 of normal n and the given strength.
void setup(ElementHost& h, DVect3 n, double c, double phi, double psi, double t, double kn = 1e9,
           double ks = 1e9)
{
    // Matrix failure is on by default and is switched off here; a test that wants it, or another
    // spacing than 1, sets the property again after this call.
    h.set("young", E).set("poisson", nu).set("flag-matrix-plastic", false);
    h.set("space-1", 1.0).set("stiffness-normal-1", kn).set("stiffness-shear-1", ks);
    h.set("normal-x-1", n.x()).set("normal-y-1", n.y()).set("normal-z-1", n.z());
    h.set("joint-cohesion-1", c).set("joint-friction-1", phi).set("joint-dilation-1", psi);
    h.set("joint-tension-1", t);
}

TEST(Comba, Card)
{
    ModelComba m(0);
    expectModelCard(m, {"columnar-basalt", "Columnar-Basalt", m.getProperties(),
                        "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,"
                        "j-tension-p",
                        IsCreep | PropertyScaling, 0.0});
    ElementHost h{ModelComba(0)};
    EXPECT_EQ(h.index("young"), 1u);
    EXPECT_EQ(h.index("stiffness-shear-4"), 14u);
    EXPECT_EQ(h.index("joint-tension-4"), 50u);
    EXPECT_EQ(h.index("table-amplification"), 67u);
    EXPECT_EQ(h.index("flag-matrix-plastic"), 83u);
    EXPECT_EQ(h.index("creep-exponent-4"), 95u);
    EXPECT_TRUE(h.get("flag-matrix-plastic").to<bool>());
    for (models::uint32 i = 1; i <= 95; ++i) {
        // Skipped are the flag at 83, which is true by default, and the table identifiers at 51 to
        // 67: four for each of four sets and the amplification table, 17 in all.
        if (i != 83 && !(i >= 51 && i <= 67)) {
            EXPECT_EQ(m.getProperty(i).to<double>(), 0.0) << i;
        }
    }
    EXPECT_EQ(m.getProperty(96).to<double>(), 0.0);
}

TEST(Comba, DipAndNormalFollowEachOther)
{
    ElementHost h{ModelComba(0)};
    h.set("dip-2", 90.0);
    const DVect3 n(h.value("normal-x-2"), h.value("normal-y-2"), h.value("normal-z-2"));
    EXPECT_NEAR(std::abs(n.z()), 0.0, 1e-12);
    EXPECT_NEAR(n.mag(), 1.0, 1e-12);
    h.set("normal-x-2", 0.0).set("normal-y-2", 0.0).set("normal-z-2", 1.0);
    EXPECT_NEAR(h.value("dip-2"), 0.0, 1e-12);
    // Restoring stores the one member only.
    ModelComba& m = dynamic_cast<ModelComba&>(h.model());
    // The third argument is a nonzero restore version. Otherwise a dip of 45 would turn the normal
    // away from z; here each stored value has to come back independently of the others.
    m.setProperty(20, 45.0, 1);
    EXPECT_EQ(h.value("dip-2"), 45.0);
    EXPECT_EQ(h.value("normal-z-2"), 1.0);
}

TEST(Comba, Moduli)
{
    struct Case {
        double S, kn, ks, shear, bulk;
    };
    // A spacing of 0 leaves the matrix moduli. With spacing 1 the shear compliances add to 2.5e-9
    // + 1e-9, giving 2.86e8; with spacing 2 the joint's part halves, giving 3.33e8. The bulk
    // modulus stays at 6.67e8, since sets 2 to 4 are absent and do not reduce E.
    const Case cases[] = {
        {0.0, 1e9, 1e9, E / (2 * (1 + nu)), E / (3 * (1 - 2 * nu))},
        {1.0, 1e9, 1e9, 1.0 / (1.0 / 0.4e9 + 1.0 / 1e9), E / (3 * 0.5)},
        {2.0, 0.0, 1e9, 1.0 / (1.0 / 0.4e9 + 1.0 / 2e9), E / (3 * 0.5)},
    };
    for (const Case& c : cases) {
        ModelComba m(0);
        m.setProperty(1, E, 0);
        m.setProperty(2, nu, 0);
        m.setProperty(3, c.S, 0);
        m.setProperty(7, c.kn, 0);
        m.setProperty(8, c.ks, 0);
        EXPECT_NEAR(m.getShearModulus(), c.shear, 1e-6 * c.shear) << c.S;
        EXPECT_NEAR(m.getBulkModulus(), c.bulk, 1e-6 * c.bulk) << c.S;
        EXPECT_NEAR(m.getConfinedModulus(), c.bulk + 4.0 / 3.0 * c.shear, 1e-6 * c.bulk);
    }
    // With all four sets reducing E, the bulk modulus takes the largest of them.
    ModelComba m(0);
    m.setProperty(1, E, 0);
    m.setProperty(2, nu, 0);
    for (models::uint32 j = 0; j < 4; ++j) {
        m.setProperty(3 + j, 1.0, 0);
        m.setProperty(7 + 2 * j, 1e9 * (j + 1), 0);
    }
    // Each set in series with the matrix gives E kn / (E + kn) at spacing 1: 5e8, 6.67e8, 7.5e8
    // and 8e8. The last is the largest, and 8e8 / 1.5 = 5.33e8.
    EXPECT_NEAR(m.getBulkModulus(), E * 4e9 / 5e9 / 1.5, 1.0);
}

TEST(Comba, Stiffness)
{
    {
        ElementHost h{ModelComba(0)};
        h.set("young", E).set("poisson", nu);
        h.initialize();
        const auto& D = comba(h).stiffness();
        // The isotropic values: K + 4G/3 = 1.2e9 on the diagonal, K - 2G/3 = 4e8 beside it, and G
        // rather than 2G in shear because the matrix acts on engineering shear strains.
        EXPECT_NEAR(D[0][0], 1.2e9, 1.0);
        EXPECT_NEAR(D[0][1], 4e8, 1.0);
        EXPECT_NEAR(D[3][3], 4e8, 1.0);
        EXPECT_NEAR(D[0][3], 0.0, 1e-3);
        EXPECT_NEAR(D[2][5], 0.0, 1e-3);
    }
    {
        // Normal z: the shear 13, 23 and the normal 33 compliances gain the joint's.
        constexpr double kn = 2e9, ks = 3e8, S = 0.5;
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), 1e6, 30, 0, 1e6, kn, ks);
        h.set("space-1", S);
        h.initialize();
        ModelComba::Matrix c;
        for (unsigned i = 0; i < 6; ++i)
            for (unsigned k = 0; k < 6; ++k)
                c[i][k] = comba(h).stiffness()[i][k];
        // The inverse is the compliance, where matrix and joint simply add. A failed inversion
        // would leave c half reduced, so the test ends here in that case.
        ASSERT_TRUE(ModelComba::xmatinv(c));
        const double G = E / (2 * (1 + nu));
        // At a spacing of 0.5 the joint's shear stiffness of 3e8 counts as 1.5e8, so this is 1 /
        // (2.5e-9 + 6.67e-9) = 1.09e8.
        const double a55 = 1.0 / (1.0 / G + 1.0 / (ks * S));
        EXPECT_NEAR(comba(h).stiffness()[4][4], a55, 1e-6 * a55);
        EXPECT_NEAR(comba(h).stiffness()[5][5], a55, 1e-6 * a55);
        EXPECT_NEAR(comba(h).stiffness()[3][3], G, 1e-6 * G);
        EXPECT_NEAR(c[2][2], 1.0 / E + 1.0 / (kn * S), 1e-6 / E);
        EXPECT_NEAR(c[0][0], 1.0 / E, 1e-6 / E);
        // The local stiffness of the set is the global one seen in its axes.
        const auto& L = comba(h).localStiffness(0);
        EXPECT_NEAR(L[4][4] + L[5][5], 2 * a55, 1e-6 * a55);
    }
}

TEST(Comba, InitializeChecks)
{
    struct Case {
        double young, poisson, kn;
        std::string table;
        std::string error;
    };
    // The negative stiffness belongs to set 3, whose spacing is 0, and is still rejected. A
    // Poisson ratio of 0.5 passes the range check, but its compliance has no inverse. For E = 1e16
    // the first pivot is 1e-16, below the machine epsilon of 2.2e-16, and counts as singular.
    // Missing friction tables matter once an amplification table is named; without one, as in the
    // last row, they are accepted.
    const Case cases[] = {
        {0.0, 0.25, 0.0, "", "Comba Model - Invalid Young's modulus."},
        {E, 0.25, -1.0, "", "Comba Model - Invalid joint stiffness."},
        {E, 0.6, 0.0, "", "Comba Model - Invalid Poisson ratio."},
        {E, -1.0, 0.0, "", "Comba Model - Invalid Poisson ratio."},
        {E, 0.5, 0.0, "", "Comba Model - singular compliance matrix."},
        {1e16, 0.0, 0.0, "", "Comba Model - singular compliance matrix."},
        {E, 0.25, 0.0, "amp", "Comba Model - Friction table for Joint 2 is missing."},
        {E, 0.25, 0.0, "", "no error"},
    };
    for (const Case& c : cases) {
        ElementHost h{ModelComba(0)};
        h.zone().tables["amp"] = Table{{0.0, 1.0}, {90.0, 1.0}};
        h.zone().tables["f"] = Table{{0.0, 30.0}};
        h.set("young", c.young).set("poisson", c.poisson).set("stiffness-normal-3", c.kn);
        h.set("table-amplification", c.table);
        h.set("space-1", 1.0).set("table-joint-friction-1", std::string("f"));
        h.set("space-2", 1.0).set("space-4", 1.0);
        EXPECT_EQ(errorOf(h), c.error) << c.young << " " << c.poisson;
    }
}

TEST(Comba, Scaling)
{
    ModelComba m(0);
    m.setProperty(36, 60.0, 0);
    m.setProperty(35, 2.0, 0);
    // An angle is scaled through its tangent: atan(2 tan 60) = atan(3.464) = 73.898 degrees, while
    // the other strength value doubles from 2 to 4.
    m.scaleProperties(2.0, {36, 35, 1});
    EXPECT_NEAR(m.getProperty(36).to<double>(), 73.898, 1e-3);
    EXPECT_EQ(m.getProperty(35).to<double>(), 4.0);
    // The huge factor would give almost 90 degrees, where the tangent has no bound; the result
    // stops at 89.
    m.scaleProperties(1e9, {36});
    EXPECT_EQ(m.getProperty(36).to<double>(), 89.0);
}

// A trial stress of confinement 1e6 and shear 2e6 on the set, past its Coulomb line; with a
// matrix weak in tension, the matrix fails first and the joint return uses the isotropic
// constants.
TEST(Comba, JointShearReturnsOntoCoulombLine)
{
    constexpr double c = 1e5, phi = 30;
    const double s45 = std::sqrt(0.5);
    for (const bool matrix : {false, true}) {
        for (const DVect3 n : {DVect3(0, 0, 1), DVect3(s45, 0, s45), DVect3(0.6, 0.0, 0.8)}) {
            ElementHost h{ModelComba(0)};
            setup(h, n, c, phi, 10, 1e30);
            if (matrix) {
                // The cohesion of 1e12 rules out matrix shear, so only the tension cut-off can
                // act: the largest principal trial stress is -1e6 + 2e6 = 1e6, above the strength
                // of 5e5.
                h.set("flag-matrix-plastic", true).set("cohesion", 1e12).set("friction", 0.0);
                h.set("tension", 5e5);
            }
            // A unit vector in the joint plane, so the added stress is pure shear on the set and
            // leaves its normal stress at -1e6.
            const DVect3 u = cross(n, DVect3(0, 1, 0)).unit();
            h.setStress(SymTensor(-1e6, -1e6, -1e6) + 2e6 * models::dyad(u, n));
            h.setState(0);
            // A zero strain increment makes the stress just set the trial stress itself.
            h.step(SymTensor());
            const SymTensor& s = h.stress();
            const DVect3 t = s * n;
            const double sn = dot(t, n);
            const double tau = (t - sn * n).mag();
            EXPECT_EQ(h.state() & 0x3, matrix ? 0x2u : 0x0u) << n.x();
            EXPECT_TRUE(h.state() & jointShear) << matrix;
            // The limit is evaluated with the normal stress after the return, because the dilation
            // of 10 degrees makes it change along with the shear.
            EXPECT_NEAR(tau, c - sn * std::tan(phi * deg), 1e-6 * c) << matrix << " " << n.x();
        }
    }
}

TEST(Comba, JointApexAndTension)
{
    constexpr double c = 1e5, phi = 30;
    const double a = c / std::tan(phi * deg);
    {
        // Shear with the joint opened in tension past the apex: no shear is left.
        ElementHost h{ModelComba(0)};
        // The negative dilation makes the shear correction raise the normal stress. At 0.99 of the
        // apex the line leaves a strength of 1e3 against a shear of 3.16e5, so the correction
        // crosses the apex.
        setup(h, DVect3(0, 0, 1), c, phi, -40, 1e30);
        h.setStress(SymTensor(0, 0, 0.99 * a, 0, 3e5, 1e5));
        h.setState(0);
        h.step(SymTensor());
        EXPECT_TRUE(h.state() & (jointShear | jointTension));
        EXPECT_NEAR(h.stress().d13_, 0.0, 1e-6 * c);
        EXPECT_NEAR(h.stress().d23_, 0.0, 1e-6 * c);
    }
    {
        // Tension across a set: the normal stress returns to the tensile strength.
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), c, phi, 0, 1e4);
        h.setStress(SymTensor(0, 0, 5e4, 0, 0, 0));
        h.setState(0);
        h.step(SymTensor());
        EXPECT_TRUE(h.state() & jointTension);
        EXPECT_NEAR(h.stress().d33_, 1e4, 1e-6);
    }
    {
        // A tension value equal to the shear value gives shear.
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), 1e4, 0, 0, 1e4);
        // Without friction the shear value is 2e4 - 1e4 and the tension value 2e4 - 1e4, an exact
        // tie.
        h.setStress(SymTensor(0, 0, 2e4, 0, 2e4, 0));
        h.setState(0);
        h.step(SymTensor());
        EXPECT_EQ(h.state() & (jointShear | jointTension), jointShear);
    }
    {
        // No shear to correct (a negative cohesion puts an unsheared set past its line): the
        // bit is set and the stress stays.
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), 1e5, 0, 0, 1e30);
        h.set("joint-cohesion-1", -1.0);
        h.setStress(SymTensor(0, 0, 0, 0, 0, 0));
        h.setState(0);
        h.step(SymTensor());
        EXPECT_TRUE(h.state() & jointShear);
        EXPECT_EQ(h.stress().maxAbs(), 0.0);
    }
}

TEST(Comba, FailingSetChoice)
{
    struct Case {
        double space1, space2;
        bool set2Corrected;
    };
    // Sets 1 and 2 identical: set 2 is the one corrected (its axes are the working axes);
    // a set of spacing 0 is never a candidate.
    const Case cases[] = {{1.0, 1.0, true}, {1.0, 0.0, false}, {0.0, 1.0, true}};
    for (const Case& k : cases) {
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), 1e5, 0, 0, 1e30);
        h.set("space-1", k.space1);
        h.set("space-2", k.space2).set("stiffness-normal-2", 1e9).set("stiffness-shear-2", 1e9);
        h.set("normal-x-2", 0.0).set("normal-y-2", 0.0).set("normal-z-2", 1.0);
        h.set("joint-cohesion-2", 1e5).set("joint-tension-2", 1e30);
        h.setStress(SymTensor(0, 0, 0, 0, 3e5, 0));
        h.setState(0);
        h.step(SymTensor());
        if (k.space1 == 0.0 && k.space2 == 0.0)
            continue;
        EXPECT_TRUE(h.state() & jointShear);
        // Only one set is corrected per step: the shear lands on that set's line.
        EXPECT_NEAR(h.stress().d13_, 1e5, 1.0) << k.space1 << k.space2;
    }
}

TEST(Comba, CreepInCompressionOnly)
{
    constexpr double c = 1e6, phi = 30, A = 1e-3, n = 2.0, dt = 0.5;
    struct Case {
        double sn, tau, ratio;
        bool creeps;
    };
    // The limit at -1e6 is 1e6 + 5.77e5 = 1.577e6, so the shear is at 0.317 of it: above the
    // threshold ratios 0 and 0.2, below 0.5. The last two rows have tension and zero normal
    // stress, where creep must stay off.
    const Case cases[] = {
        {-1e6, 5e5, 0.0, true}, {-1e6, 5e5, 0.2, true}, {-1e6, 5e5, 0.5, false},
        {1e4, 5e5, 0.0, false}, {0.0, 5e5, 0.0, false},
    };
    for (const Case& k : cases) {
        ElementHost h{ModelComba(0)};
        setup(h, DVect3(0, 0, 1), c, phi, 0, 1e30);
        h.set("creep-limit-ratio-1", k.ratio).set("creep-coefficient-1", A);
        h.set("creep-exponent-1", n);
        h.zone().creepInUse = true;
        h.zone().timeStep = dt;
        h.setStress(SymTensor(0, 0, k.sn, 0, k.tau, 0));
        h.step(SymTensor());
        const double tmax = c - k.sn * std::tan(phi * deg);
        const double r = k.tau / tmax;
        const double a55 = comba(h).localStiffness(0)[4][4];
        // The threshold only decides whether creep runs; the rate uses the full ratio. The drop is
        // 2 x 2.86e8 x 1e-3 x 0.317^2 x 0.5 = 2.87e4, leaving 4.71e5.
        const double expected = k.creeps ? k.tau - 2.0 * a55 * A * std::pow(r, n) * dt : k.tau;
        EXPECT_NEAR(h.stress().d13_, expected, 1e-6 * k.tau) << k.sn << " " << k.ratio;
    }
}

TEST(Comba, SofteningAndAmplification)
{
    // Slip along x on a horizontal set; the amplification table is 0.5 at 0 and 1 at 90.
    struct Case {
        DVect3 direction;
        double factor;
    };
    // Slip against the direction must give the same factor as slip along it, and slip at right
    // angles reads the table at 90. The dilation of 20 degrees thus ends at 10, 10 and 20.
    const Case cases[] = {{DVect3(1, 0, 0), 0.5}, {DVect3(-1, 0, 0), 0.5}, {DVect3(0, 1, 0), 1.0}};
    for (const Case& k : cases) {
        for (const unsigned overlay : {1u, 2u}) {
            ElementHost h{ModelComba(0), 2, overlay};
            h.zone().tables["amp"] = Table{{0.0, 0.5}, {90.0, 1.0}};
            // Both strength tables are flat, so a change of the dilation can come only from the
            // amplification, which in turn requires the friction table.
            h.zone().tables["f"] = Table{{0.0, 30.0}, {1.0, 30.0}};
            h.zone().tables["d"] = Table{{0.0, 20.0}, {1.0, 20.0}};
            setup(h, DVect3(0, 0, 1), 1e5, 30, 20, 1e30);
            h.set("table-joint-friction-1", std::string("f"));
            h.set("table-joint-dilation-1", std::string("d"));
            h.set("table-amplification", std::string("amp"));
            h.set("normal-x-amplification", k.direction.x());
            h.set("normal-y-amplification", k.direction.y());
            h.set("normal-z-amplification", k.direction.z());
            h.setStress(SymTensor(0, 0, -1e5, 0, 5e5, 0));
            h.step(SymTensor());
            EXPECT_TRUE(h.zoneState() & jointShear);
            EXPECT_NEAR(h.value("joint-dilation-1"), 20.0 * k.factor, 1e-9) << k.direction.y();
            EXPECT_NEAR(h.value("joint-friction-1"), 30.0, 1e-9);
            EXPECT_GT(h.value("strain-shear-plastic-joint-1"), 0.0);
        }
    }
    // Overlay 2 halves the zone sum.
    double sums[2];
    for (const unsigned overlay : {1u, 2u}) {
        ElementHost h{ModelComba(0), 2, overlay};
        h.zone().zoneVolume = 2.0;
        setup(h, DVect3(0, 0, 1), 1e5, 0, 0, 1e30);
        h.setStress(SymTensor(0, 0, 0, 0, 5e5, 0));
        h.step(SymTensor());
        sums[overlay - 1] = h.value("strain-shear-plastic-joint-1");
    }
    EXPECT_GT(sums[0], 0.0);
    EXPECT_NEAR(sums[1], 0.5 * sums[0], 1e-12 * sums[0]);
}

TEST(Comba, SofteningCapsTensionAtTheApex)
{
    // The cohesion falls with plastic shear strain; the tensile strength follows the apex
    // c / tan(phi) down and a tension table only lowers it further.
    constexpr double phi = 30;
    ElementHost h{ModelComba(0)};
    h.zone().tables["c"] = Table{{0.0, 1e5}, {1e-3, 5e4}, {1.0, 5e4}};
    h.zone().tables["t"] = Table{{0.0, 1e30}};
    setup(h, DVect3(0, 0, 1), 1e5, phi, 0, 1e30);
    h.set("table-joint-cohesion-1", std::string("c"));
    h.set("table-joint-tension-1", std::string("t"));
    // Called before the stress is set to show that the cap already holds at the start: 1e30
    // becomes 1e5 / 0.577 = 1.73e5.
    h.initialize();
    EXPECT_NEAR(h.value("joint-tension-1"), 1e5 / std::tan(phi * deg), 1e-6);
    h.setStress(SymTensor(0, 0, -1e5, 0, 5e6, 0));
    h.step(SymTensor());
    ASSERT_TRUE(h.state() & jointShear);
    const double ep = h.value("strain-shear-plastic-joint-1");
    // The cohesion table read by hand at the new plastic strain: 5e-4, for instance, gives 7.5e4
    // and a tensile strength of 1.30e5; from 1e-3 on the values are 5e4 and 8.66e4.
    const double c = ep >= 1e-3 ? 5e4 : 1e5 - 5e4 * ep / 1e-3;
    EXPECT_GT(ep, 0.0);
    EXPECT_NEAR(h.value("joint-cohesion-1"), c, 1e-6);
    EXPECT_NEAR(h.value("joint-tension-1"), c / std::tan(phi * deg), 1e-6);
}

TEST(Comba, StepAllocatesNothing)
{
    ElementHost h{ModelComba(0)};
    setup(h, DVect3(0.6, 0, 0.8), 1e5, 30, 10, 1e4);
    h.set("cohesion", 1e6).set("friction", 30.0).set("flag-matrix-plastic", true);
    h.set("creep-coefficient-1", 1e-6).set("creep-exponent-1", 1.0);
    h.zone().creepInUse = true;
    h.zone().timeStep = 1.0;
    // The first step runs uncounted, as it also initializes the model, which binds tables and may
    // allocate.
    h.step(SymTensor());
    AllocationCount count;
    // The shear increment cycles through -1e-6, 0 and 1e-6 while the compression builds up to a
    // strain of about -1e-2, with creep and matrix failure switched on.
    for (int i = 0; i < 10000; ++i)
        h.step(SymTensor(-1e-6, 0, 0, 0, 1e-6 * ((i % 3) - 1), 0));
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace comba_test
