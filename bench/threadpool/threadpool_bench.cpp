// A parallel loop over 10^6 model objects in an object container, each object
// getting the same small fixed amount of arithmetic, on 1, 2, 4 and all
// processors: the container's own loop (multiLoopData on the thread pool)
// against OpenMP over the same objects in the same order, and a plain serial
// loop for reference. Times are wall-clock; speed-up = time on 1 thread / time
// on n threads of the same variant.
#include "shared/src/multicontainer.h"

#include "utility/src/container.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <vector>

namespace {

using namespace kelvor;

constexpr int N = 1000000;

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

struct Fixture {
    Fixture()
    {
        for (int i = 0; i < N; ++i) {
            Obj* o = list.push_back(new Obj, 0);
            o->a = 1.0 + i * 1e-6;
            order.push_back(o);
        }
    }
    List list;
    std::vector<Obj*> order; // the list's objects in list order, for OpenMP
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The thread counts: 1, 2, 4 and all processors.
void threads(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(ThreadPool::numberOfProcessors());
    for (int n : {1, 2, 4})
        if (n < all)
            b->Arg(n);
    b->Arg(all);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Serial(benchmark::State& state)
{
    List& list = fixture().list;
    for (auto _ : state) {
        for (Obj& o : list)
            work(o);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(Serial)->Unit(benchmark::kMillisecond)->UseRealTime();

void PoolLoop(benchmark::State& state)
{
    List& list = fixture().list;
    ThreadPool::setThreadCount(static_cast<std::uint32_t>(state.range(0)));
    using It = List::iterator;
    int unused = 0;
    for (auto _ : state) {
        list.multiLoopData(
            [](It& begin, It& end, std::uint32_t, std::uint32_t, int*) {
                for (It it = begin; it != end; ++it)
                    work(*it);
            },
            &unused);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(PoolLoop)->Apply(threads);

void OpenMPStatic(benchmark::State& state)
{
    std::vector<Obj*>& order = fixture().order;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
#pragma omp parallel for num_threads(n) schedule(static)
        for (int i = 0; i < N; ++i)
            work(*order[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(OpenMPStatic)->Apply(threads);

// Blocks of 1000 handed out on demand, as the pool's loop does.
void OpenMPDynamic(benchmark::State& state)
{
    std::vector<Obj*>& order = fixture().order;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
#pragma omp parallel for num_threads(n) schedule(dynamic, 1000)
        for (int i = 0; i < N; ++i)
            work(*order[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(OpenMPDynamic)->Apply(threads);

} // namespace
