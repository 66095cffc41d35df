// Single-point tests of "orthotropic": its stiffness against the anisotropic model's for
// transversely isotropic constants, the rotation about the normal (180 degrees changes
// nothing, 90 degrees exchanges material directions 1 and 2), the property checks and the
// failure of a singular compliance.
#include "models/orthotropic/modelorthotropic.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace models::test;
using models::ModelAnisotropic;
using models::ModelOrthotropic;

struct Ortho {
    double e1 = 4e9, e2 = 2e9, e3 = 1e9, nu12 = 0.2, nu13 = 0.3, nu23 = 0.1;
    double g12 = 9e8, g13 = 5e8, g23 = 3e8;
    double dip = 0, dd = 90, rot = 0;
};

struct OrthoHost : ElementHost {
    explicit OrthoHost(const Ortho& p) : ElementHost(ModelOrthotropic(0))
    {
        set("young-1", p.e1).set("young-2", p.e2).set("young-3", p.e3);
        set("poisson-12", p.nu12).set("poisson-13", p.nu13).set("poisson-23", p.nu23);
        set("shear-12", p.g12).set("shear-13", p.g13).set("shear-23", p.g23);
        set("dip", p.dip).set("dip-direction", p.dd).set("rotation", p.rot);
    }
};

double k(ElementHost& h, unsigned i, unsigned j)
{
    return dynamic_cast<const ModelAnisotropic&>(h.model()).stiffness(i, j);
}

double largest(ElementHost& h)
{
    double m = 0;
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            m = std::max(m, std::abs(k(h, i, j)));
    return m;
}

void expectSameStiffness(ElementHost& a, ElementHost& b, const std::string& what)
{
    a.initialize();
    b.initialize();
    const double scale = largest(a);
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            EXPECT_NEAR(k(a, i, j), k(b, i, j), 1e-12 * scale) << what << " K" << i << j;
}

const double orientations[][2] = {{0, 90}, {30, 45}, {90, 0}, {60, 200}, {17, 333}};

TEST(Orthotropic, Card)
{
    expectModelCard(ModelOrthotropic(0),
                    {"orthotropic", "Orthotropic Elastic",
                     "young-1,young-2,young-3,poisson-12,poisson-13,poisson-23,shear-12,shear-13,"
                     "shear-23,dip,dip-direction,normal-x,normal-y,normal-z,normal,angle,rotation,",
                     "", IsOriented, 0.0});
    ModelOrthotropic m(0);
    EXPECT_EQ(m.getProperty(18), base::Property(0.0));
    m.setProperty(17, 12.5, 0);
    EXPECT_EQ(m.getProperty(17), base::Property(12.5));
}

// E2 = E1, v23 = v13, G23 = G13, G12 = E1 / (2 (1 + v12)) and no rotation: the anisotropic
// model's stiffness.
TEST(Orthotropic, TransverselyIsotropicConstantsGiveTheAnisotropicStiffness)
{
    const double e1 = 4e9, e3 = 1e9, nu12 = 0.2, nu13 = 0.3, g13 = 5e8;
    for (const auto& o : orientations) {
        OrthoHost ortho({e1, e1, e3, nu12, nu13, nu13, e1 / (2 * (1 + nu12)), g13, g13, o[0],
                         o[1], 0});
        ElementHost aniso{ModelAnisotropic(0)};
        aniso.set("young-plane", e1).set("young-normal", e3).set("poisson-plane", nu12);
        aniso.set("poisson-normal", nu13).set("shear-normal", g13);
        aniso.set("dip", o[0]).set("dip-direction", o[1]);
        expectSameStiffness(ortho, aniso, std::to_string(o[0]) + "/" + std::to_string(o[1]));
    }
}

// A half turn about the normal maps the material axes onto themselves; a quarter turn
// exchanges directions 1 and 2: E1 <-> E2, v13 <-> v23, G13 <-> G23, and v12 becomes
// v12 E1 / E2 (the compliance keeps S12 = -v12 / E2).
TEST(Orthotropic, RotationAboutTheNormal)
{
    for (const auto& o : orientations) {
        const std::string at = std::to_string(o[0]) + "/" + std::to_string(o[1]);
        Ortho p;
        p.dip = o[0];
        p.dd = o[1];
        Ortho half = p;
        half.rot = 180;
        OrthoHost a(p), b(half);
        expectSameStiffness(a, b, at + " rotation 180");

        Ortho quarter = p;
        quarter.rot = 90;
        Ortho swapped = p;
        swapped.e1 = p.e2;
        swapped.e2 = p.e1;
        swapped.nu12 = p.nu12 * p.e1 / p.e2;
        swapped.nu13 = p.nu23;
        swapped.nu23 = p.nu13;
        swapped.g13 = p.g23;
        swapped.g23 = p.g13;
        OrthoHost c(quarter), d(swapped);
        expectSameStiffness(c, d, at + " rotation 90");
    }
}

TEST(Orthotropic, PropertyChecksAtTheFirstStep)
{
    const std::string young = "Orthotropic Model - Invalid Young's modulus.";
    const std::string shear = "Orthotropic Model - Invalid shear modulus.";
    const std::string poisson = "Orthotropic Model - Invalid Poisson ratio.";
    const std::string singular = "Orthotropic Model - singular elastic matrix.";
    struct Case {
        Ortho p;
        std::string error;
    };
    const auto with = [](auto change) {
        Ortho p;
        change(p);
        return p;
    };
    const Case cases[] = {
        {with([](Ortho& p) { p.e2 = 0; }), young},
        {with([](Ortho& p) { p.e3 = -1e9; }), young},
        {with([](Ortho& p) { p.g23 = 0; }), shear},
        {with([](Ortho& p) { p.g12 = -1; }), shear},
        {with([](Ortho& p) { p.nu23 = 0.51; }), poisson},
        {with([](Ortho& p) { p.nu12 = -1; }), poisson},
        {with([](Ortho& p) { p.nu13 = -1.5; }), poisson},
        // 0.5 passes, and is harmless while the other ratios leave the material compressible.
        {with([](Ortho& p) {
             p.e1 = p.e2 = p.e3 = 1e9;
             p.nu12 = 0.5;
             p.nu13 = p.nu23 = 0;
         }),
         "no error"},
        {with([](Ortho& p) { p.nu13 = -0.99; }), "no error"},
        // All three at 0.5 with equal moduli: incompressible, the compliance has no inverse.
        {with([](Ortho& p) {
             p.e1 = p.e2 = p.e3 = 1e9;
             p.nu12 = p.nu13 = p.nu23 = 0.5;
         }),
         singular},
    };
    for (const Case& c : cases) {
        OrthoHost h(c.p);
        EXPECT_EQ(errorOf(h), c.error) << c.p.e1 << " " << c.p.e2 << " " << c.p.e3 << " "
                                       << c.p.nu12 << " " << c.p.nu13 << " " << c.p.nu23 << " "
                                       << c.p.g12 << " " << c.p.g13 << " " << c.p.g23;
    }
}

// Shear max(G12, G13, G23); bulk max(E) / (3 (1 - 2 max(v))); the confined modulus of the
// base uses these two.
TEST(Orthotropic, Moduli)
{
    OrthoHost h({});
    const models::ConstitutiveModel& m = h.model();
    EXPECT_DOUBLE_EQ(m.getShearModulus(), 9e8);
    EXPECT_DOUBLE_EQ(m.getBulkModulus(), 4e9 / (3 * 0.4));
    EXPECT_DOUBLE_EQ(m.getConfinedModulus(), 4e9 / 1.2 + 4.0 / 3.0 * 9e8);
}

TEST(Orthotropic, CopyAndRunAllocateNothing)
{
    Ortho p;
    p.dip = 35;
    p.dd = 120;
    p.rot = 25;
    OrthoHost h(p);
    ModelOrthotropic c(0);
    c.copy(&h.model());
    ElementHost other{c};
    other.model().copy(&c);
    const SymTensor e(1e-4, -2e-5, 3e-5, 1e-5, -4e-5, 2e-5);
    h.step(e);
    other.step(e);
    EXPECT_EQ(h.stress(), other.stress());

    models::State& s = h.zone();
    s.stnE_ = e;
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &s);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
