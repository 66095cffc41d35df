// Signals changed from inside their own emission: connections removed or made, receivers and
// the signal itself destroyed, nested emissions. Run under the sanitizers: a callable called or
// deleted too early shows up there.
#include "shared/src/signal.h"

#include "signaltestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using shared::Connector;
using shared::ConnectorBase;
using shared::Signal;
using signaltest::Counted;
using signaltest::receiverCount;
using signaltest::Recorder;
using Log = std::vector<std::string>;

// The first callable removes itself while it runs and must still finish. The second receiver,
// later in the same emission, must be reached all the same.
TEST(SignalEmission, CallableRemovingItsOwnConnectionFinishesItsCall)
{
    Signal<int> sig;
    Connector self;
    Recorder after;
    Log out;
    // Its captured text is used after the disconnect: the callable must still be alive.
    sig.connect(&self, [&sig, &self, &out, name = std::string(40, 'n')](int v) {
        sig.disconnect(&self);
        // Forty characters are more than the usual small-string buffers hold, so the captured text
        // lives on the heap, where a sanitizer notices a read after the callable was deleted.
        out.push_back(name.substr(0, 1) + std::to_string(v));
    });
    sig.connect(&after, &Recorder::onInt);
    sig(5);
    EXPECT_EQ(out, (Log{"n5"}));
    EXPECT_EQ(after.log, (Log{"int 5"}));
    sig(6);
    // The second emission adds nothing to out, which stays at one entry, while the untouched
    // receiver reaches two.
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(after.log.size(), 2u);
    EXPECT_EQ(receiverCount(self), 0u);
}

TEST(SignalEmission, DisconnectingAnotherReceiverSkipsIt)
{
    Signal<int> sig;
    ConnectorBase first;
    Recorder victim, last;
    // The count is never negative, so -1 would show that the callable taking the reading did not
    // run.
    int liveDuringEmission = -1;
    // Connected first and so called first: both connections of the victim are gone before the
    // emission gets to them.
    sig.connect(&first, [&](int) { sig.disconnect(&victim); });
    sig.connect(&victim, &Recorder::onInt);
    sig.connect(&victim, [x = Counted()](int) { ADD_FAILURE() << "removed callable called"; });
    sig.connect(&last, [&](int) { liveDuringEmission = Counted::live; });
    sig.connect(&last, &Recorder::onInt);
    sig(1);
    EXPECT_TRUE(victim.log.empty());
    EXPECT_EQ(last.log, (Log{"int 1"}));
    EXPECT_EQ(liveDuringEmission, 1); // deleted only when the emission ended
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(receiverCount(victim), 0u);
}

TEST(SignalEmission, DestroyingAnotherReceiverSkipsIt)
{
    Signal<int> sig;
    ConnectorBase first;
    Recorder last;
    auto victim = std::make_unique<Recorder>();
    // Here no disconnect is called. The receiver's destructor alone has to take both its
    // connections out of the running emission.
    sig.connect(&first, [&](int) { victim.reset(); });
    sig.connect(victim.get(), &Recorder::onInt);
    sig.connect(victim.get(), [x = Counted()](int) { ADD_FAILURE() << "dead receiver called"; });
    sig.connect(&last, &Recorder::onInt);
    sig(1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(last.log, (Log{"int 1"}));
    EXPECT_EQ(Counted::live, 0);
    // A second emission checks that nothing of the dead receiver stayed behind in the list.
    sig(2);
    EXPECT_EQ(last.log, (Log{"int 1", "int 2"}));
}

TEST(SignalEmission, ConnectDuringEmissionTakesEffectNextTime)
{
    Signal<int> sig;
    ConnectorBase first;
    Recorder late;
    bool connected = false;
    // The flag lets only the first emission connect. Without it the second would add another
    // connection for the same receiver.
    sig.connect(&first, [&](int) {
        if (!connected)
            sig.connect(&late, &Recorder::onInt);
        connected = true;
    });
    sig(1);
    EXPECT_TRUE(late.log.empty());
    sig(2);
    EXPECT_EQ(late.log, (Log{"int 2"}));
}

// The trace: value 1 logs "outer 1" and emits 2, which logs "outer 2" and "remover 2" and removes
// the victim. Back in the outer emission "remover 1" follows, and the victim is skipped there as
// well, although it was connected when that emission began.
TEST(SignalEmission, NestedEmissionRemovalReachesTheOuterSnapshot)
{
    Signal<int> sig;
    ConnectorBase nester, victimOwner;
    Recorder victim;
    Log order;
    int liveAfterInner = -1;
    sig.connect(&nester, [&](int v) {
        order.push_back("outer " + std::to_string(v));
        if (v == 1) {
            sig(2); // the inner emission removes the victim
            liveAfterInner = Counted::live;
        }
    });
    sig.connect(&victimOwner, [&](int v) {
        order.push_back("remover " + std::to_string(v));
        if (v == 2)
            sig.disconnect(&victim);
    });
    sig.connect(&victim, [&, x = Counted()](int v) { order.push_back("victim " + std::to_string(v)); });
    sig(1);
    EXPECT_EQ(order, (Log{"outer 1", "outer 2", "remover 2", "remover 1"}));
    EXPECT_EQ(liveAfterInner, 1); // kept until the outermost emission ends
    EXPECT_EQ(Counted::live, 0);
}

// The emission must not touch the signal once the callable has destroyed it, and must still clean
// up what it kept alive.
TEST(SignalEmission, SignalDestroyedByItsOwnCallable)
{
    auto sig = std::make_unique<Signal<int>>();
    ConnectorBase owner;
    Recorder r;
    int liveInCallable = -1;
    sig->connect(&r, &Recorder::onInt);
    sig->connect(&owner, [&, x = Counted(), text = std::string(40, 't')](int) {
        sig.reset();
        liveInCallable = Counted::live;
        EXPECT_EQ(text.size(), 40u); // the running callable is still alive
    });
    sig->connect(&r, [x = Counted()](int) { ADD_FAILURE() << "called after the signal died"; });
    (*sig)(1);
    EXPECT_EQ(sig, nullptr);
    // One count belongs to the running callable, the other to the connection after it. Both
    // outlive the signal until the emission ends.
    EXPECT_EQ(liveInCallable, 2);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(r.log, (Log{"int 1"}));
    EXPECT_EQ(receiverCount(r), 0u);
    EXPECT_EQ(receiverCount(owner), 0u);
}

// Value 1 emits 2 from inside, and value 2 destroys the signal. Both levels then have to stop
// before the second connection, hence two calls in all: one outer, one inner.
TEST(SignalEmission, SignalDestroyedInsideANestedEmission)
{
    auto sig = std::make_unique<Signal<int>>();
    ConnectorBase owner;
    int calls = 0;
    sig->connect(&owner, [&](int v) {
        ++calls;
        if (v == 1)
            (*sig)(2);
        else
            sig.reset();
    });
    sig->connect(&owner, [](int) { ADD_FAILURE() << "called after the signal died"; });
    (*sig)(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(sig, nullptr);
}

// The source calls the target, whose callable removes that very forwarding. The source goes on to
// its next connection, so r still gets its value.
TEST(SignalEmission, ForwardedEmissionMayRemoveTheForwarding)
{
    Signal<int> source, target;
    Recorder r;
    target.connect(&r, [&](int) { source.disconnect(target); });
    source.connect(target);
    source.connect(&r, &Recorder::onInt);
    source(1);
    // False means there was no such forwarding left to remove.
    EXPECT_FALSE(source.disconnect(target));
    EXPECT_EQ(r.log, (Log{"int 1"}));
}
