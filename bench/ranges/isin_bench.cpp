// Range::isIn over 10^6 points for a sphere, a cylinder, a plane and a box, on 1 to N threads,
// beside the same test written inline in a plain loop. Items per second are points tested.
#include "kernel/src/rangeelements.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace kelvorxd;

constexpr size_t pointCount = 1000000;

const std::vector<DVect>& benchPoints()
{
    static const std::vector<DVect> points = [] {
        std::mt19937_64 gen(7);
        std::uniform_real_distribution<double> u(-100.0, 100.0);
        std::vector<DVect> p(pointCount);
        for (DVect& q : p)
            for (unsigned k = 0; k < KELVOR_DIM; ++k)
                q[k] = u(gen);
        return p;
    }();
    return points;
}

struct BenchRanges {
    BenchRanges() { registration::addRangeElements(registry, nullptr); }
    std::unique_ptr<Range> make(const char* text) const
    {
        Parse p(kelvor::InputLine(QString::fromUtf8(text), QStringLiteral("bench"), 1, false,
                                  false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    RangeElementRegistry registry;
};

const char* phraseOf(int kind)
{
#if KELVOR_DIM == 3
    static const char* phrases[] = {"sphere center (1,2,3) radius 50",
                                    "cylinder end-1 (0,0,-50) end-2 (0,0,50) radius 10 40",
                                    "plane origin (1,1,1) normal (1,1,1) above",
                                    "position (-50,-50,-50) (50,50,50)"};
#else
    static const char* phrases[] = {"circle center (1,2) radius 50", "circle radius 10 40",
                                    "plane origin (1,1) normal (1,1) above",
                                    "position (-50,-50) (50,50)"};
#endif
    return phrases[kind];
}

// The same tests written out.
bool inlineTest(int kind, const DVect& p)
{
    switch (kind) {
    case 0: {
#if KELVOR_DIM == 3
        const DVect d = p - DVect(1, 2, 3);
#else
        const DVect d = p - DVect(1, 2);
#endif
        return dot(d, d) <= 2500.0;
    }
    case 1: {
#if KELVOR_DIM == 3
        const DVect b(0, 0, -50);
        const DVect a(0, 0, 100);
        const double t = dot(a, p - b) / dot(a, a);
        if (t < 0.0 || t > 1.0)
            return false;
        const DVect d = p - (b + t * a);
        const double d2 = dot(d, d);
#else
        const double d2 = dot(p, p);
#endif
        return d2 >= 100.0 && d2 <= 1600.0;
    }
    case 2: {
#if KELVOR_DIM == 3
        const DVect n = DVect(1, 1, 1) / std::sqrt(3.0);
        return dot(n, p) - dot(n, DVect(1, 1, 1)) >= 0.0;
#else
        const DVect n = DVect(1, 1) / std::sqrt(2.0);
        return dot(n, p) - dot(n, DVect(1, 1)) >= 0.0;
#endif
    }
    default:
        for (unsigned k = 0; k < KELVOR_DIM; ++k)
            if (!(p[k] >= -50.0 && p[k] <= 50.0))
                return false;
        return true;
    }
}

template <typename Test>
size_t countOn(int threads, Test&& test)
{
    const auto& points = benchPoints();
    std::atomic<size_t> total{0};
    std::vector<std::thread> pool;
    const size_t chunk = (points.size() + size_t(threads) - 1) / size_t(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const size_t begin = size_t(t) * chunk;
            const size_t end = std::min(points.size(), begin + chunk);
            size_t n = 0;
            for (size_t i = begin; i < end; ++i)
                n += test(points[i]) ? 1 : 0;
            total += n;
        });
    }
    for (auto& th : pool)
        th.join();
    return total.load();
}

void BM_RangeIsIn(benchmark::State& state)
{
    static const BenchRanges ranges;
    const auto range = ranges.make(phraseOf(int(state.range(0))));
    const int threads = int(state.range(1));
    benchPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            countOn(threads, [&](const DVect& p) { return range->isIn(p, nullptr); }));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

void BM_InlineTest(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int threads = int(state.range(1));
    benchPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            countOn(threads, [kind](const DVect& p) { return inlineTest(kind, p); }));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

void benchArgs(benchmark::internal::Benchmark* b)
{
    const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    b->ArgNames({"kind", "threads"});
    for (int kind = 0; kind < 4; ++kind) {
        b->Args({kind, 1});
        if (n > 1)
            b->Args({kind, n});
    }
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RangeIsIn)->Apply(benchArgs);
BENCHMARK(BM_InlineTest)->Apply(benchArgs);

} // namespace
