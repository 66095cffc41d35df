// Signals and the spin lock across threads: serialised emissions, edits from other threads,
// and the two ends of connections destroyed at the same time. Meant for ThreadSanitizer.
#include "base/src/spinlock.h"
#include "shared/src/signal.h"

#include "signaltestutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using shared::ConnectorBase;
using shared::Signal;
using signaltest::Counted;
using signaltest::receiverCount;

// Four threads add 20000 each. A lost update would leave the sum below 80000.
TEST(SpinLock, ExcludesOtherThreads)
{
    SpinLock lock;
    long counter = 0; // plain: only the lock keeps the threads apart
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.lock();
                ++counter;
                lock.unlock();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_TRUE(lock.try_lock());
    // The lock is not recursive: a second attempt fails even on the thread that holds it.
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}

TEST(SignalThreads, EmissionsOfOneSignalRunOneAfterAnother)
{
    Signal<int> sig;
    ConnectorBase owner;
    long total = 0; // plain: the signal's mutex serialises the callables
    std::atomic<int> inside{0};
    bool overlapped = false;
    sig.connect(&owner, [&](int v) {
        // The result is the count before the addition, so anything but 0 means that another thread
        // is inside the callable at this moment.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        total += v;
        inside.fetch_sub(1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
                sig(1);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlapped);
    // Four threads, 5000 emissions each, value 1: no emission is dropped when several threads
    // compete.
    EXPECT_EQ(total, 20000);
}

TEST(SignalThreads, ConnectAndDisconnectWhileAnotherThreadEmits)
{
    Signal<int> sig;
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread emitter([&] {
        while (!stop)
            sig(1);
    });
    // Even rounds remove the connection with a disconnect, odd rounds leave it to the receiver's
    // destructor at the end of the round. How many calls happen depends on the scheduling, so
    // their number is not checked.
    for (int round = 0; round < 300; ++round) {
        ConnectorBase r;
        sig.connect(&r, [&calls, x = Counted()](int) { ++calls; });
        if (round % 2 == 0)
            sig.disconnect(&r);
    } // the others leave through the receiver's destructor
    stop = true;
    emitter.join();
    // Checked after the join, when no emission is left that could keep a removed callable alive.
    EXPECT_FALSE(sig.anyConnected());
    EXPECT_EQ(Counted::live, 0);
}

TEST(SignalThreads, SuppressedEmissionTakesNoLock)
{
    Signal<int> sig;
    ConnectorBase owner;
    bool returned = false;
    sig.connect(&owner, [&](int v) {
        // Only the emission of 1 runs the test body. A 2 that got through would otherwise start
        // yet another emission.
        if (v != 1)
            return;
        // This thread holds the mutex now; a suppressed emission elsewhere must not wait.
        sig.suppress(true);
        // Must be another thread: as the nested emissions show, the thread already emitting can
        // enter the signal again.
        auto other = std::async(std::launch::async, [&] { sig(2); });
        returned = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    });
    sig(1);
    EXPECT_TRUE(returned);
}

namespace {

struct Node : shared::Connector {
    long hits = 0;
    void hit(int) { ++hits; }
};

} // namespace

// Receivers on one thread and signals on another go at the same moment.
TEST(SignalThreads, ReceiversAndSignalsDestroyedConcurrently)
{
    // Each round makes 6 x 6 x 2 = 72 connections to nodes and 5 forwardings, and the many rounds
    // vary how the two teardowns meet.
    const int rounds = 150;
    const int width = 6;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<Node>> nodes;
        std::vector<std::unique_ptr<Signal<int>>> signals;
        for (int i = 0; i < width; ++i) {
            nodes.push_back(std::make_unique<Node>());
            signals.push_back(std::make_unique<Signal<int>>());
        }
        for (int s = 0; s < width; ++s) {
            for (int n = 0; n < width; ++n) {
                signals[s]->connect(nodes[n].get(), &Node::hit);
                signals[s]->connect(nodes[n].get(), [x = Counted()](int) {});
            }
            if (s + 1 < width)
                signals[s]->connect(*signals[s + 1]); // forwarding pairs go too
        }
        (*signals[0])(1);
        // A starting gate: each thread adds one and spins until both have arrived, so that neither
        // teardown is over before the other begins.
        std::atomic<int> ready{0};
        auto go = [&ready] {
            ++ready;
            while (ready.load() < 2) {
            }
        };
        std::thread a([&] {
            go();
            for (auto& n : nodes)
                n.reset();
        });
        std::thread b([&] {
            go();
            // From the back, so each target goes before the signal that forwards to it, while the
            // nodes go from the front.
            for (auto it = signals.rbegin(); it != signals.rend(); ++it)
                it->reset();
        });
        a.join();
        b.join();
    }
    // Over all rounds 150 x 36 = 5400 counted connections were made. One deleted twice or not at
    // all would leave the count off zero.
    EXPECT_EQ(Counted::live, 0);
}

// A forwarding target destroyed while its source emits on another thread.
TEST(SignalThreads, ForwardingTargetDestroyedWhileSourceEmits)
{
    for (int round = 0; round < 100; ++round) {
        Signal<int> source;
        auto target = std::make_unique<Signal<int>>();
        std::atomic<long> calls{0};
        ConnectorBase owner;
        target->connect(&owner, [&calls](int) { ++calls; });
        source.connect(*target);
        // Set after the first complete emission, so the target is not destroyed before the emitter
        // is really at work.
        std::atomic<bool> started{false};
        std::thread emitter([&] {
            for (int i = 0; i < 200; ++i) {
                source(1);
                started = true;
            }
        });
        while (!started) {
        }
        // The target has to take itself out of the source while the source may be calling it.
        target.reset();
        emitter.join();
        EXPECT_FALSE(source.anyConnected());
    }
}
