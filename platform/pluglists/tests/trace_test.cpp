// Tests of the trace list with the walking kind: the walk of positions, velocities and
// validity in step order, a trace added later, purge and lookups.
#include "fakekinds.h"

#include <gtest/gtest.h>

namespace {

using kelvorxd::ParticleTrace;
using kelvorxd::ParticleTraceList;
using listtest::WalkingTrace;

TEST(ParticleTraceList, TheWalkGivesEachTracesSamplesAndALaterTraceIsInvalidInOlderOnes)
{
    ParticleTraceList list;
    list.registerParticleTrace(new WalkingTrace());
    kelvorxd::Parse p(kelvor::InputLine("walk", "test.dat", 1, false, false));
    // parse only makes the trace and names it; it joins the list, and is sampled, once
    // addParticleTrace has taken it.
    ParticleTrace* a = list.addParticleTrace(list.parse(p, "a"));
    ASSERT_NE(a, nullptr);
    kelvorxd::Parse other(kelvor::InputLine("fly", "test.dat", 1, false, false));
    // A keyword no kind takes gives null instead of an exception, and the token index is still 0,
    // so the caller can read the same word in another way.
    EXPECT_EQ(list.parse(other, "b"), nullptr);
    EXPECT_EQ(other.getTokenIndex(), 0);
    list.storeAll(5);
    // Added after the first record, so that record has one entry and the next has two.
    ParticleTrace* b = list.addParticleTrace(new WalkingTrace());
    list.storeAll(6);

    QVector<DVect> positions, velocities;
    QVector<bool> valid;
    int step = 0;
    std::int64_t pos = list.getData(0, &positions, &velocities, &valid, &step);
    ASSERT_EQ(pos, 1);
    EXPECT_EQ(step, 5);
    EXPECT_EQ(valid, QVector<bool>{true});
    pos = list.getData(pos, &positions, &velocities, &valid, &step);
    ASSERT_EQ(pos, 2);
    EXPECT_EQ(valid, (QVector<bool>{true, true}));
    // The walker's x equals its number of samples here: the first trace is at its second, the
    // later one at its first.
    EXPECT_DOUBLE_EQ(positions[0].x(), 2.0);
    EXPECT_DOUBLE_EQ(positions[1].x(), 1.0);
    EXPECT_DOUBLE_EQ(velocities[1].y(), 2.0);
    EXPECT_EQ(list.getData(pos, &positions, &velocities, &valid, &step), 0);
    // Back at the first record, the longer arrays read invalid beyond it.
    list.getData(0, &positions, nullptr, &valid, nullptr);
    EXPECT_EQ(valid, (QVector<bool>{true, false}));
    // One record was stored before this trace was added, so its samples begin at record 1,
    // counting from 0.
    EXPECT_EQ(b->getStartPosition(), 1);
    EXPECT_DOUBLE_EQ(a->getTraceExtent().tx2_, 2.0);

    // Lookup ignores case for the name "a" given at parse; "2" matches no stored name and falls
    // back to the ID.
    EXPECT_EQ(list.lookup("A"), a);
    EXPECT_EQ(list.lookup("2"), b);
    EXPECT_EQ(b->getName(), IString("2"));
    EXPECT_EQ(b->getLabel(), "Walker");
    EXPECT_EQ(list.lookupWithNumber(1), a);

    list.purge();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.getData(0, nullptr, nullptr, nullptr, nullptr), 0);
    // Purging empties the trace's extent along with the records, while both traces stay in the
    // list.
    EXPECT_TRUE(a->getTraceExtent().isEmpty());
    list.removeAll();
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
