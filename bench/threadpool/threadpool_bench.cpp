// A parallel loop over 10^3 to 10^6 model objects in an object container, each object getting
// the same small fixed amount of arithmetic, on 1, 2, 4 and 8 threads: the container's own loop
// (multiLoopData on the thread pool) against OpenMP over the same container, walking the same
// blocks of the container's division (static: blocks shared out in advance; dynamic: handed
// out one at a time, as the pool does), and a plain serial loop over the container. Times are
// wall-clock. The small sizes show where the loop stops running in parallel
// (MultiWrapper::serialBelow_).
#include "shared/src/multicontainer.h"

#include "utility/src/container.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <map>
#include <memory>

namespace {

using namespace kelvor;

class Obj : public ThingID, public Link<Obj> {
public:
    static constexpr TType type_ = 1900000102;
    TType getType() const override { return type_; }
    const void* convertToType(const TType& t) const override
    {
        return t == type_ ? static_cast<const Obj*>(this) : ThingID::convertToType(t);
    }
    double a = 1.0, b = 0.5, out = 0.0;
};

// About 20 ns of dependent arithmetic per object.
inline void work(Obj& o)
{
    double v = o.a;
    for (int i = 0; i < 16; ++i)
        v = v * 0.9999999 + o.b;
    o.out = v;
}

using List = MultiContainer<Obj, Container<Obj>>;
using It = List::iterator;

List& list(int size)
{
    static std::map<int, std::unique_ptr<List>> lists;
    std::unique_ptr<List>& l = lists[size];
    if (!l) {
        l = std::make_unique<List>();
        for (int i = 0; i < size; ++i)
            l->push_back(new Obj, 0)->a = 1.0 + i * 1e-6;
    }
    return *l;
}

const int sizes[] = {1000, 2000, 5000, 10000, 100000, 1000000};

void sizesOnly(benchmark::internal::Benchmark* b)
{
    for (int n : sizes)
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void sizesAndThreads(benchmark::internal::Benchmark* b)
{
    for (int n : sizes)
        for (int t : {1, 2, 4, 8})
            b->Args({n, t});
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void Serial(benchmark::State& state)
{
    List& l = list(int(state.range(0)));
    for (auto _ : state) {
        for (Obj& o : l)
            work(o);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Serial)->Apply(sizesOnly);

void Pool(benchmark::State& state)
{
    List& l = list(int(state.range(0)));
    ThreadPool::setThreadCount(static_cast<std::uint32_t>(state.range(1)));
    int unused = 0;
    for (auto _ : state) {
        l.multiLoopData(
            [](It& begin, It& end, std::uint32_t, std::uint32_t, int*) {
                for (It it = begin; it != end; ++it)
                    work(*it);
            },
            &unused);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Pool)->Apply(sizesAndThreads);

// The container's division for n threads, as the pool's loop makes it.
std::uint64_t divide(List& l, int threads)
{
    l.setDivision(std::uint32_t(threads));
    return l.getNumberOfBlocks(0);
}

void OpenMPStatic(benchmark::State& state)
{
    List& l = list(int(state.range(0)));
    const int n = static_cast<int>(state.range(1));
    const auto blocks = static_cast<std::int64_t>(divide(l, n));
    for (auto _ : state) {
#pragma omp parallel for num_threads(n) schedule(static)
        for (std::int64_t k = 0; k < blocks; ++k)
            for (It it = l.beginBlock(std::uint64_t(k)), end = l.endBlock(std::uint64_t(k));
                 it != end; ++it)
                work(*it);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenMPStatic)->Apply(sizesAndThreads);

void OpenMPDynamic(benchmark::State& state)
{
    List& l = list(int(state.range(0)));
    const int n = static_cast<int>(state.range(1));
    const auto blocks = static_cast<std::int64_t>(divide(l, n));
    for (auto _ : state) {
#pragma omp parallel for num_threads(n) schedule(dynamic, 1)
        for (std::int64_t k = 0; k < blocks; ++k)
            for (It it = l.beginBlock(std::uint64_t(k)), end = l.endBlock(std::uint64_t(k));
                 it != end; ++it)
                work(*it);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenMPDynamic)->Apply(sizesAndThreads);

} // namespace
