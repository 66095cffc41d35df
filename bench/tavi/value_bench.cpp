// Costs of the scripting values on the paths compiled code takes most: copying values of the
// common types, writing list elements (in place and copy on write), and one intrinsic call
// through the library interface.
#include "tavi/src/main.h"
#include "tavi/src/library.h"

#include <benchmark/benchmark.h>

using tavi::Parameter;

static void BM_CopyInt(benchmark::State& state)
{
    const Parameter a(42);
    Parameter b;
    for (auto _ : state) {
        b = a;
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_CopyInt);

static void BM_CopyString(benchmark::State& state)
{
    const Parameter a("a text longer than the small-string buffer");
    // Starts as an integer, so the first copy changes the type and the later ones replace a string
    // with a string.
    Parameter b(1);
    for (auto _ : state) {
        b = a;
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_CopyString);

static void BM_CopyListHandle(benchmark::State& state)
{
    const Parameter a(tavi::List(1000));
    Parameter b;
    for (auto _ : state) {
        b = a;
        benchmark::DoNotOptimize(b);
        // Emptying the target makes each copy start from an empty value, and puts the release of
        // the handle in the timing too.
        b = Parameter();
    }
}
BENCHMARK(BM_CopyListHandle);

// The list has a single holder, so writes need no copy. The index cycles through the 1000
// elements: round 2345 writes 2345 to element 345.
static void BM_ListWriteInPlace(benchmark::State& state)
{
    tavi::List l(1000);
    std::int64_t i = 0;
    for (auto _ : state) {
        l.getForSet(i % 1000).setInt(i);
        ++i;
    }
}
BENCHMARK(BM_ListWriteInPlace);

// The outer list stays alive as a second holder, so the first write through the local handle has
// to copy the elements. Time is therefore expected to grow with n, although one element is
// changed.
static void BM_ListWriteCopyOnWrite(benchmark::State& state)
{
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const tavi::List shared(n);
    for (auto _ : state) {
        tavi::List l = shared;
        l.getForSet(0).setInt(1);
        benchmark::DoNotOptimize(l);
    }
    state.SetComplexityN(state.range(0));
}
// Runs sizes 8, 64, 512, 4096 and 8192 and fits a growth curve to their times.
BENCHMARK(BM_ListWriteCopyOnWrite)->Range(8, 8192)->Complexity();

namespace {
class Sum : public tavi::Library {
public:
    Sum() : tavi::Library(0, "flt := bench.sum(flt,flt)") {}
    void get(const tavi::GetArgument& arg, Parameter* result) override
    {
        // Converting both arguments lets an integer stand in for a float: 1.5 and 2 give 3.5.
        result->setDouble(arg[0].toDouble() + arg[1].toDouble());
    }
};
} // namespace

static void BM_IntrinsicCall(benchmark::State& state)
{
    tavi::Main main;
    tavi::Library* lib = main.registerLibrary(new Sum, false);
    tavi::LocalRuntime local;
    local.stack_ = {Parameter(1.5), Parameter(2)};
    Parameter result;
    for (auto _ : state) {
        // Calls through the base class pointer and builds the argument view anew each round, so
        // both costs are included.
        lib->get(tavi::GetArgument(local, 2, 0), &result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_IntrinsicCall);
