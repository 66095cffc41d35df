// Signals: the connect variants, removal, forwarding, suppression and teardown of either end.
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

namespace {

// Overrides one member only, so the log tells a virtual call ("derived") from a call of the
// inherited member ("int").
class Derived : public Recorder {
public:
    void onVirtual(int v) override { log.push_back("derived " + std::to_string(v)); }
};

} // namespace

TEST(Signal, EveryConnectKindCallsInConnectionOrder)
{
    Signal<int> sig;
    Recorder r;
    Derived d;
    Recorder plain; // stands for an object that is not the recorded receiver
    Log fn;
    sig(1); // no connections: nothing happens
    sig.connect(&r, &Recorder::onInt);
    sig.connect(r, &Recorder::onInt);
    sig.connect1(&r, &Recorder::onFirst);
    // The member takes no parameters: the emitted value is dropped for it.
    sig.connect0(&r, &Recorder::onNothing);
    sig.connect(&d, &Recorder::onVirtual); // dispatches virtually
    sig.connect(&d, &Recorder::onInt);     // a member of a base
    // The member runs on plain, but the connection is listed under r. That is why plain falls
    // silent after the disconnect of r below.
    sig.connect(static_cast<ConnectorBase*>(&r), &plain, &Recorder::onInt);
    sig.connect(&r, [&fn](int v) { fn.push_back("fn " + std::to_string(v)); });
    sig(7);
    // Emits just as the call operator does, so each log below holds the same entries for 7 and for
    // 8.
    sig.execute(8);
    EXPECT_EQ(r.log, (Log{"int 7", "int 7", "first 7", "nothing", "int 8", "int 8", "first 8",
                          "nothing"}));
    EXPECT_EQ(d.log, (Log{"derived 7", "int 7", "derived 8", "int 8"}));
    EXPECT_EQ(plain.log, (Log{"int 7", "int 8"}));
    EXPECT_EQ(fn, (Log{"fn 7", "fn 8"}));

    sig.disconnect(&r); // also ends the connections recorded for r
    sig(9);
    EXPECT_EQ(r.log.size(), 8u);
    EXPECT_EQ(plain.log.size(), 2u);
    EXPECT_EQ(fn.size(), 2u);
    // Two entries for each of the three emissions 7, 8 and 9: d keeps its connections when r loses
    // its own.
    EXPECT_EQ(d.log.size(), 6u);
    EXPECT_EQ(receiverCount(r), 0u);
    EXPECT_EQ(receiverCount(d), 2u);
}

// Equal connections are not merged: each is called, each is listed at the receiver, and one
// disconnect of the receiver ends both.
TEST(Signal, SameMemberTwiceMakesTwoConnections)
{
    Signal<int, const std::string&> sig;
    Recorder r;
    sig.connect(&r, &Recorder::onPair);
    sig.connect(&r, &Recorder::onPair);
    sig(1, "a");
    EXPECT_EQ(r.log, (Log{"1 a", "1 a"}));
    EXPECT_EQ(receiverCount(r), 2u);
    sig.disconnect(&r);
    sig(2, "b");
    EXPECT_EQ(r.log.size(), 2u);
    EXPECT_FALSE(sig.anyConnected());
    EXPECT_EQ(receiverCount(r), 0u);
}

namespace {

// Reaches the one-connection removal, which only a signal's own side uses.
template <typename... P>
struct OpenSignal : Signal<P...> {
    using shared::SignalBase::remove;
};

// A signal face that records the removals a receiver's teardown asks of it.
struct RecordingSignal : shared::SignalBase {
    // The arguments of one removal together with the signal that was asked.
    struct Call {
        const RecordingSignal* signal;
        ConnectorBase* receiver;
        bool lockReceiver;
    };
    // Shared by all instances, so that the order of calls across several signals is kept. A test
    // has to clear it before use.
    static inline std::vector<Call> calls;

    void attach(ConnectorBase* r, shared::CallableBase* c) { addToConnector(r, c); }
    // Not recorded: only the overload that removes a whole receiver is of interest here.
    bool remove(ConnectorBase*, shared::CallableBase*, bool) override { return false; }
    bool remove(ConnectorBase* r, bool lockReceiver) override
    {
        calls.push_back({this, r, lockReceiver});
        return true;
    }
    // The lock is always granted, so a receiver's teardown meets no contention with these signals.
    bool tryLockForReceiver() const override { return true; }
    void unlockForReceiver() const override {}
};

// Does nothing when called; the test needs only distinct callables to attach.
struct Nothing : shared::Callable<> {
    void execute() override {}
};

} // namespace

TEST(Signal, RemovingOneConnectionLeavesItsTwin)
{
    OpenSignal<int> sig;
    Recorder r, other;
    sig.connect(&r, &Recorder::onInt);
    sig.connect(&r, &Recorder::onInt);
    // The receiver's list gives the callables in connection order. Receiver and callable together
    // name one connection, and a removal must match both.
    auto callables = signaltest::receiverCallables(r);
    ASSERT_EQ(callables.size(), 2u);
    EXPECT_TRUE(sig.remove(&r, callables[0], true));
    EXPECT_FALSE(sig.remove(&r, callables[0], true));     // gone already
    EXPECT_FALSE(sig.remove(&other, callables[1], true)); // not that receiver's
    sig(1);
    EXPECT_EQ(r.log, (Log{"int 1"}));
    EXPECT_EQ(receiverCount(r), 1u);

    Log fn;
    sig.connect(&other, [&fn](int v) { fn.push_back("a " + std::to_string(v)); });
    sig.connect(&other, [&fn](int v) { fn.push_back("b " + std::to_string(v)); });
    sig.connect(&other, [&fn](int v) { fn.push_back("c " + std::to_string(v)); });
    callables = signaltest::receiverCallables(other);
    // The middle one of three goes, which shows that the remaining two keep their order.
    EXPECT_TRUE(sig.remove(&other, callables[1], true));
    sig(2);
    EXPECT_EQ(fn, (Log{"a 2", "c 2"}));
}

TEST(Signal, DestroyedReceiverLeavesEachSignalOnce)
{
    RecordingSignal::calls.clear();
    // Elements of one array have ascending addresses, so the index can stand for the address order
    // checked below. The array and the callables are declared outside the block because the
    // receiver's destructor still calls these signals.
    auto fakes = std::make_unique<RecordingSignal[]>(3);
    Nothing c1, c2, c3, c4;
    {
        Recorder r;
        // Attached in the order 2, 0, 2, 1: neither sorted nor free of repeats. The four
        // connections must come back as three removals, for 0, 1 and 2.
        fakes[2].attach(&r, &c1);
        fakes[0].attach(&r, &c2);
        fakes[2].attach(&r, &c3); // twice to one signal
        fakes[1].attach(&r, &c4);
        ASSERT_EQ(receiverCount(r), 4u);
    }
    ASSERT_EQ(RecordingSignal::calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RecordingSignal::calls[i].signal, &fakes[i]); // ascending addresses
        // The teardown passes false here, unlike the direct removals in the test above, which pass
        // true.
        EXPECT_FALSE(RecordingSignal::calls[i].lockReceiver);
    }

    // With real signals every connection and callable goes.
    Signal<int> a, b;
    Signal<> c;
    {
        Recorder r;
        a.connect(&r, [x = Counted()](int) {});
        b.connect(&r, [x = Counted()](int) {});
        b.connect(&r, [x = Counted()](int) {});
        c.connect(&r, [x = Counted()]() {});
        // One for each connection; the temporary lambdas and their copies are gone by now.
        EXPECT_EQ(Counted::live, 4);
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(a.anyConnected());
    EXPECT_FALSE(b.anyConnected());
    EXPECT_FALSE(c.anyConnected());
}

TEST(Signal, DestroyedSignalLeavesItsReceivers)
{
    // Declared outside the block, so the signal dies first and has to take itself out of the
    // receiver's list.
    Recorder r;
    {
        Signal<int> sig;
        sig.connect(&r, &Recorder::onInt);
        sig.connect(&r, [x = Counted()](int) {});
        EXPECT_EQ(receiverCount(r), 2u);
    }
    EXPECT_EQ(receiverCount(r), 0u);
    EXPECT_EQ(Counted::live, 0);
}

// A forwarded signal runs at its own place in the connection order: "int 3" first, then the
// target's "base 3", then the bare signal's "nothing", and only then the first signal's last
// connection.
TEST(Signal, ForwardingCallsTheTargetInPlace)
{
    Signal<int> first, target;
    Signal<> bare;
    Recorder r;
    first.connect(&r, &Recorder::onInt);
    first.connect(target);
    first.connect0(bare);
    first.connect(&r, &Recorder::onFirst);
    target.connect(&r, &Recorder::onVirtual);
    bare.connect0(&r, &Recorder::onNothing);
    first(3);
    EXPECT_EQ(r.log, (Log{"int 3", "base 3", "nothing", "first 3"}));

    // The result says whether a forwarding was there to remove, so the second attempt gives false.
    EXPECT_TRUE(first.disconnect(bare));
    EXPECT_FALSE(first.disconnect(bare));
    r.log.clear();
    first(4);
    EXPECT_EQ(r.log, (Log{"int 4", "base 4", "first 4"}));

    // Destroying the target first removes the forwarding from the first signal.
    auto t = std::make_unique<Signal<int>>();
    Signal<int> source;
    source.connect(*t);
    EXPECT_TRUE(source.anyConnected());
    t.reset();
    EXPECT_FALSE(source.anyConnected());
    // Emitting must not reach the destroyed target.
    source(1);

    // Destroying the first signal first removes the pair from the target's receiver list.
    Signal<int> tgt;
    auto s = std::make_unique<Signal<int>>();
    s->connect(tgt);
    // A signal used as a target is itself a receiver, so the forwarding shows up in its list.
    EXPECT_EQ(receiverCount(tgt), 1u);
    s.reset();
    EXPECT_EQ(receiverCount(tgt), 0u);
}

TEST(Signal, SuppressedSignalCallsNothingUntilCleared)
{
    Signal<int> sig;
    Recorder r;
    sig.connect(&r, &Recorder::onInt);
    // The result is the former state: false here, and true when the suppression is cleared below.
    EXPECT_FALSE(sig.suppress(true));
    EXPECT_TRUE(sig.suppressed());
    sig.connect(&r, &Recorder::onFirst); // made while suppressed
    sig(1);
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(sig.suppress(false));
    sig(2);
    // The emission of 1 is lost, not postponed. The connection made during the suppression works
    // from now on.
    EXPECT_EQ(r.log, (Log{"int 2", "first 2"}));
}

// The value goes from 1 to 2 in the first callable, is seen as 2 and multiplied to 20 in the
// second, and is seen as 20 in the third.
TEST(Signal, PointerArgumentsAreSharedByAllCallables)
{
    Signal<int*, bool*> sig;
    ConnectorBase owner;
    std::vector<int> seen;
    sig.connect(&owner, [](int* v, bool* done) {
        *v += 1;
        *done = true;
    });
    sig.connect(&owner, [&seen](int* v, bool*) {
        seen.push_back(*v);
        *v *= 10;
    });
    // A -1 in the list would mean that the flag set by the first callable did not arrive.
    sig.connect(&owner, [&seen](int* v, bool* done) { seen.push_back(*done ? *v : -1); });
    int value = 1;
    bool done = false;
    sig(&value, &done);
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    EXPECT_EQ(value, 20);
}

TEST(Signal, ConnectorAnnouncesItsDestruction)
{
    Signal<int> sig;
    Recorder watcher;
    std::vector<const Connector*> gone;
    auto r = std::make_unique<Recorder>();
    // Taken beforehand, since r is empty after the reset. It is only compared, never followed.
    const Connector* address = r.get();
    sig.connect(r.get(), &Recorder::onInt);
    // The announcement has to come before the receiver leaves its signals, so that a watcher still
    // finds it connected.
    r->aboutToDestruct.connect(&watcher, [&](Connector* c) {
        gone.push_back(c);
        EXPECT_TRUE(sig.anyConnected()); // still in its signals
    });
    r.reset();
    EXPECT_EQ(gone, (std::vector<const Connector*>{address}));
    EXPECT_FALSE(sig.anyConnected());
    // The watcher was connected to the signal inside the destroyed object, which left the
    // watcher's list as it died.
    EXPECT_EQ(receiverCount(watcher), 0u);

    auto quiet = std::make_unique<Recorder>();
    quiet->aboutToDestruct.connect(&watcher, [&](Connector* c) { gone.push_back(c); });
    quiet->aboutToDestruct.suppress(true);
    quiet.reset();
    // Still the one entry from before: a suppressed announcement is not made.
    EXPECT_EQ(gone.size(), 1u);
}

TEST(Signal, CopiesStartUnconnected)
{
    Signal<int> sig;
    Recorder r;
    sig.connect(&r, &Recorder::onInt);
    Signal<int> copy(sig);
    EXPECT_FALSE(copy.anyConnected());
    // Copied while r's log is still empty, so text in the copy's log could only come from an
    // emission reaching it.
    Recorder rc(r);
    EXPECT_EQ(receiverCount(rc), 0u);
    // Assignment, like copying, brings over no connections.
    copy = sig;
    EXPECT_FALSE(copy.anyConnected());
    sig(1);
    EXPECT_EQ(r.log, (Log{"int 1"}));
    EXPECT_TRUE(rc.log.empty());
}

// The exception reaches the emitter and the callables after the throwing one are skipped. The
// signal must release what it held on the way out, or the next emission could not run.
TEST(Signal, ThrowingCallableEndsTheEmission)
{
    Signal<int> sig;
    ConnectorBase owner;
    int after = 0;
    sig.connect(&owner, [](int v) {
        if (v < 0)
            throw std::runtime_error("bad");
    });
    sig.connect(&owner, [&after](int) { ++after; });
    EXPECT_THROW(sig(-1), std::runtime_error);
    EXPECT_EQ(after, 0);
    sig(1); // unlocked and usable again
    EXPECT_EQ(after, 1);
}
