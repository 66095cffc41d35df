// Single-point tests of "power-mohr": each step is the power-law creep step of "power" on the
// same moduli followed by the Mohr-Coulomb return of "mohr-coulomb" from the crept stress; the
// reference stresses may cross; the shared time-step bound.
#include "models/cpow/modelcpow.h"

#include "models/mohr/modelmohr.h"
#include "models/power/modelpower.h"

#include "matlawutil/host/allocations.h"
#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"

#include "models/src/tests/hoststeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cpow_test {
namespace {

using namespace models::test;
using models::ModelCPow;
using models::ModelMohr;
using models::ModelPower;

constexpr double K = 3e9, G = 1e9;

void setLaw(ElementHost& h, double rs1 = 0.0, double rs2 = 0.0)
{
    h.set("bulk", K).set("shear", G);
    h.set("constant-1", 1e-28).set("exponent-1", 3.0).set("constant-2", 1e-16);
    h.set("exponent-2", 1.0).set("stress-reference-1", rs1).set("stress-reference-2", rs2);
}

void setStrength(ElementHost& h)
{
    h.set("bulk", K).set("shear", G);
    h.set("cohesion", 5e5).set("friction", 30.0).set("dilation", 10.0).set("tension", 1e5);
}

void creep(ElementHost& h, double dt)
{
    h.zone().creep = true;
    h.zone().creepInUse = true;
    h.zone().timeStep = dt;
}

TEST(PowerMohr, Card)
{
    ModelCard card{"power-mohr",
                   "Power-Law with Mohr-Coulumb",
                   "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle,"
                   "constant-1,constant-2,exponent-1,exponent-2,stress-reference-1,"
                   "stress-reference-2",
                   "shear-n,tension-n,shear-p,tension-p",
                   IsKGEv | IsCreep,
                   0.0};
    // The scaling of "mohr-coulomb" stays, although the model reports none.
    card.scalesAnyway = true;
    expectModelCard(ModelCPow(0), card);
    ElementHost h{ModelCPow(0)};
    EXPECT_EQ(h.index("constant-1"), 10u);
    EXPECT_EQ(h.index("stress-reference-2"), 15u);
    EXPECT_TRUE(h.model().isPropertyAdvanced(9));
}

// Creep first, plasticity second, in the same step: the result is the Mohr-Coulomb return of
// the stress that "power" reaches, with the bits and viscous_ of that return. With can-fail
// clear it is the creep step alone.
TEST(PowerMohr, CreepThenPlasticity)
{
    const double dt = 2e3;
    const SymTensor de(-4e-4, 1e-4, 5e-5, 2e-4, -1e-4, 5e-5);
    struct Case {
        SymTensor start;
        models::uint64 bits; // of the return, when it can fail
    };
    const Case cases[] = {
        {SymTensor(-2e6, -1.8e6, -1.9e6, 1e5, 0, 0), 0x0},  // inside
        {SymTensor(-8e6, -2e6, -3e6, 5e5, 1e5, -2e5), 0x1}, // creeps, then shear
        {SymTensor(2e6, 0, -2e5, 1e5, 0, 0), 0x2},          // tension
        {SymTensor(2e6, 2e6, 2e6, 1e5, 0, 0), 0x2},         // beyond the apex
    };
    for (bool canFail : {true, false}) {
        for (const Case& k : cases) {
            const SymTensor& s = k.start;
            ElementHost c{ModelCPow(0)}, p{ModelPower(0)}, m{ModelMohr(0)};
            setLaw(c);
            setStrength(c);
            setLaw(p);
            setStrength(m);
            creep(c, dt);
            creep(p, dt);
            c.model().setCanFail(canFail);
            c.setStress(s);
            c.setState(0x3);
            c.step(de);
            p.setStress(s);
            p.step(de);
            const SymTensor want = canFail ? freshReturn(m, p.stress()) : p.stress();
            if (canFail) {
                EXPECT_EQ(m.state(), k.bits) << s.d11_ << " " << m.stateText();
            }
            const SymTensor got = c.stress();
            for (unsigned i = 0; i < 3; ++i)
                for (unsigned j = 0; j < 3; ++j)
                    EXPECT_NEAR(got(i, j), want(i, j), 1e-9 * 8e6) << s.d11_ << " " << i << j;
            // The past bits of the last step, and this step's return.
            EXPECT_EQ(c.state(), 0xCu | (canFail ? m.state() : 0u)) << c.stateText();
            EXPECT_EQ(c.viscous(), !canFail || m.viscous()) << s.d11_;
        }
    }
}

// Unlike "power", crossed reference stresses are accepted: between them no law acts.
TEST(PowerMohr, CrossedReferenceStresses)
{
    const SymTensor start(-1e6, -1e6, -1e6, 2e5, 0, 0); // q = sqrt(3) 2e5
    struct Case {
        double rs1, rs2;
        bool creeps;
    };
    const Case cases[] = {{4e5, 3e5, false}, {3e5, 1e5, true}, {6e5, 4e5, true}};
    for (const Case& c : cases) {
        ElementHost h{ModelCPow(0)};
        setLaw(h, c.rs1, c.rs2);
        setStrength(h);
        creep(h, 20.0);
        h.setStress(start);
        EXPECT_EQ(errorOf(h), "no error");
        EXPECT_EQ(h.stress() != start, c.creeps) << c.rs1 << " " << c.rs2;
    }
    // The time-step bound of "power".
    ElementHost h{ModelCPow(0)};
    setLaw(h);
    setStrength(h);
    creep(h, 1e9);
    h.setStress(start);
    EXPECT_EQ(errorOf(h), "Timestep too large for Power model.");
    EXPECT_EQ(h.stress(), start);
}

TEST(PowerMohr, RunAllocatesNothing)
{
    ElementHost h{ModelCPow(0)};
    setLaw(h);
    setStrength(h);
    creep(h, 1.0);
    h.step(SymTensor(-1e-4, 0, 0, 1e-4, 0, 0));
    models::State& z = h.zone();
    AllocationCount count;
    for (int i = 0; i < 10000; ++i)
        h.model().run(h.dim(), &z);
    EXPECT_EQ(count.allocations(), 0u);
}

} // namespace
} // namespace cpow_test
