// Tests of "null": no properties, no response, and every record field left alone.
#include "models/null/modelnull.h"

#include "matlawutil/host/elementhost.h"
#include "matlawutil/host/modelcard.h"
#include "models/elastic/modelelastic.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace models::test;
using models::ModelNull;

TEST(Null, Card)
{
    expectModelCard(ModelNull(0), {"null", "Null", "", "", IsNull, base::Property(0LL)});
}

TEST(Null, PropertiesReadIntZeroAndAreIgnored)
{
    // A fresh model serves all four reads, and the last index, 1000, lies far past any real list.
    // The type is checked apart from the value because other models answer an unknown index with
    // the double 0.0.
    ModelNull m(0);
    for (models::uint32 index : {0u, 1u, 4u, 1000u}) {
        EXPECT_EQ(m.getProperty(index).type(), base::Property::Int);
        EXPECT_EQ(m.getProperty(index), base::Property(0LL));
    }
    // The marker is set to 3 by hand, since a new model starts at 0 and a reset could not be seen.
    m.setValid(3);
    m.setProperty(1, 5.0, 0);
    EXPECT_TRUE(m.isValid(3)) << "setProperty does not reset the marker";
    EXPECT_EQ(m.getBulkModulus(), 0.0);
    EXPECT_EQ(m.getShearModulus(), 0.0);
    EXPECT_EQ(m.getConfinedModulus(), 0.0);
}

TEST(Null, RunLeavesTheRecordUntouched)
{
    ModelNull m(0);
    HostState z;
    z.stnS_ = SymTensor(-1.0, -2.0, -3.0, 0.5, 0.25, 0.125);
    z.stnE_ = SymTensor(1e-3, 1e-3, 1e-3, 1e-3);
    z.state_ = 0x5;
    z.viscous_ = false;
    z.modulus_changed_ = true;
    z.modulus_reduction_factor_ = 0.5;
    z.working_[3] = 7.0;
    z.condition_ = models::State::D2;
    // Taken after the fields get nonzero or otherwise recognisable values, so that a call that
    // cleared the record would differ from the copy.
    HostState before = z;
    m.initialize(3, &z);
    m.run(3, &z);
    // A second dimension, still without any initialization in between.
    m.run(2, &z);
    EXPECT_EQ(z.stnS_, before.stnS_);
    EXPECT_EQ(z.stnE_, before.stnE_);
    EXPECT_EQ(z.state_, before.state_);
    EXPECT_EQ(z.viscous_, before.viscous_);
    EXPECT_EQ(z.modulus_changed_, before.modulus_changed_);
    EXPECT_EQ(std::memcmp(z.working_, before.working_, sizeof z.working_), 0);
    EXPECT_TRUE(m.isValid(0)) << "not even the marker";

    // Through the host: the stress of every sub-zone stays.
    ElementHost h(ModelNull(0), 3);
    h.setStress(SymTensor(-5.0, -5.0, -5.0));
    // Strain is applied in every step, so a model with any stiffness would move the stress away
    // from -5.
    h.steps(SymTensor(1e-2, 0, 0), 3);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(h.stress(i), SymTensor(-5.0, -5.0, -5.0));
}

TEST(Null, CopyTakesAnySource)
{
    ModelNull m(0);
    const models::ModelElastic elastic(0);
    m.setValid(3);
    // An elastic source is accepted because the override makes no type check of its own.
    m.copy(&elastic);
    m.copy(nullptr);
    // The marker set to 3 above is back at 0: a copy has to be initialized again, even when its
    // source was null.
    EXPECT_TRUE(m.isValid(0));
    ModelNull c(m);
    c = m;
    EXPECT_TRUE(c.isNull());
}

} // namespace
