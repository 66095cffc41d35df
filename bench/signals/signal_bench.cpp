// Emission cost of a signal with 0, 1, 32, 33 and 1000 member-function receivers, on one
// thread and with eight threads emitting the same signal (which serialises them).
#include "shared/src/signal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// count is a plain long, so emission from eight threads relies on the signal running the receivers
// one thread at a time.
struct Receiver : shared::Connector {
    long count = 0;
    void onValue(int v) { count += v; }
};

struct Fixture {
    explicit Fixture(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Held by pointer so that a receiver keeps its address when the vector grows; the
            // signal was connected to that address.
            receivers.push_back(std::make_unique<Receiver>());
            signal.connect(receivers.back().get(), &Receiver::onValue);
        }
    }
    std::vector<std::unique_ptr<Receiver>> receivers;
    shared::Signal<int> signal;
};

void BM_Emit(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        f.signal(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Emit)->Arg(0)->Arg(1)->Arg(32)->Arg(33)->Arg(1000);

void BM_EmitSuppressed(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    f.signal.suppress(true);
    for (auto _ : state)
        f.signal(1);
}
BENCHMARK(BM_EmitSuppressed)->Arg(1000);

// Thread 0 creates and deletes the fixture outside the loop. The library holds all threads at the
// loop's start and end, so none of them emits before it exists or after it is gone.
Fixture* shared8 = nullptr;

void BM_EmitEightThreads(benchmark::State& state)
{
    if (state.thread_index() == 0)
        shared8 = new Fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        shared8->signal(1);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        delete shared8;
        shared8 = nullptr;
    }
}
BENCHMARK(BM_EmitEightThreads)->Arg(0)->Arg(1)->Arg(32)->Arg(33)->Arg(1000)->Threads(8)->UseRealTime();

} // namespace
