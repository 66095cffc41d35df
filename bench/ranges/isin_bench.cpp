// Range::isIn over 10^6 points for a sphere, a cylinder, a plane and a box, on 1 to N threads,
// beside the same test written inline in a plain loop; the sphere through a named-range
// element beside the sphere's range tested directly (the first look-up timed on its own); the
// name element over 10^6 named objects beside the sphere over the same objects; a view-drawn
// 20-vertex polygon, parallel, perspective and in extent mode (a box about each point), beside
// the sphere. Items per second are points or objects tested.
#include "kernel/src/rangeelementnamed.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"

#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"

#include "module/src/parse.h"
#include "utility/src/thing.h"

#include <deque>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kelvorxd;

// Both the points and the named objects number this many, and the item counts are computed from
// it, so the three change together.
constexpr size_t pointCount = 1000000;

// The points are made on the first call and kept. The benchmarks call this ahead of their timing
// loops so that the million draws are not measured.
const std::vector<DVect>& benchPoints()
{
    static const std::vector<DVect> points = [] {
        // The fixed seed gives each run the same points, so timings of different ranges compare
        // like with like.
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
    RangeListNamed named; // before the prototypes, which follow its signals
    RangeListProject project;
    // Parses a phrase such as "name rock clay" into a new Range that the caller owns. The
    // constructor has registered the range elements by then, so the parser can find them.
    std::unique_ptr<Range> make(const char* text) const
    {
        Parse p(kelvor::InputLine(QString::fromUtf8(text), QStringLiteral("bench"), 1, false,
                                  false));
        auto r = std::make_unique<Range>();
        RangeList::parse(r.get(), p, nullptr, true);
        return r;
    }
    // Members are destroyed in reverse order, so the registry goes first, while the two lists
    // above still exist.
    RangeElementRegistry registry;
};

// kind runs from 0 to 3 and is used as an index unchecked. inlineTest follows the same order with
// the same numbers, so a changed phrase needs the matching case changed there.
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
        // Squared lengths are compared, which spares a square root: radius 50 becomes 2500. A
        // point exactly on the surface counts as inside.
        return dot(d, d) <= 2500.0;
    }
    case 1: {
#if KELVOR_DIM == 3
        const DVect b(0, 0, -50);
        const DVect a(0, 0, 100);
        // t is the place along the axis, 0 at end-1 and 1 at end-2. For p = (30,0,25) it is 100 *
        // 75 / 10000 = 0.75; a point beyond either end falls outside 0 to 1 and is rejected.
        const double t = dot(a, p - b) / dot(a, a);
        if (t < 0.0 || t > 1.0)
            return false;
        // b + t * a is the axis point nearest to p, so d is the radial offset. For p = (30,0,25)
        // that is (30,0,0), and d2 = 900 lies between 100 and 1600: inside.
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
        // The left side is the signed distance from the plane, positive on the side the normal
        // points to. For (2,2,2) it is 6/sqrt(3) - 3/sqrt(3), about 1.73, so the point is above.
        return dot(n, p) - dot(n, DVect(1, 1, 1)) >= 0.0;
#else
        const DVect n = DVect(1, 1) / std::sqrt(2.0);
        return dot(n, p) - dot(n, DVect(1, 1)) >= 0.0;
#endif
    }
    default:
        // The condition is negated as a whole so that a NaN coordinate, which fails both
        // comparisons, is rejected.
        for (unsigned k = 0; k < KELVOR_DIM; ++k)
            if (!(p[k] >= -50.0 && p[k] <= 50.0))
                return false;
        return true;
    }
}

// Cuts the points into one contiguous chunk per thread and adds up the hits. threads must be at
// least 1, as it is a divisor. All threads call the one test object, so it must bear concurrent
// calls. One thread is still a started thread, so start and join are part of each measurement.
template <typename Test>
size_t countOn(int threads, Test&& test)
{
    const auto& points = benchPoints();
    std::atomic<size_t> total{0};
    std::vector<std::thread> pool;
    // Rounded up so that no point is left over: 3 threads get 333334, 333334 and 333332 points,
    // the last chunk being cut short by the min below.
    const size_t chunk = (points.size() + size_t(threads) - 1) / size_t(threads);
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest may
        // be captured by reference since the threads are joined before this function returns.
        pool.emplace_back([&, t] {
            const size_t begin = size_t(t) * chunk;
            const size_t end = std::min(points.size(), begin + chunk);
            // Each thread counts in its own variable and touches the shared atomic once, so the
            // threads do not contend for it at every point.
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
    // Parsed ahead of the timing loop, so only the tests are measured.
    const auto range = ranges.make(phraseOf(int(state.range(0))));
    const int threads = int(state.range(1));
    benchPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            countOn(threads, [&](const DVect& p) { return range->isIn(p, nullptr); }));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

// Runs through the same countOn as BM_RangeIsIn, so thread costs are alike on both sides and the
// difference is that of the test itself.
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
    // hardware_concurrency may return 0 when the count is unknown; max turns that into 1, and the
    // second set of arguments is then left out as a duplicate.
    const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    b->ArgNames({"kind", "threads"});
    for (int kind = 0; kind < 4; ++kind) {
        b->Args({kind, 1});
        if (n > 1)
            b->Args({kind, n});
    }
    // Wall-clock time is used because the work is done in countOn's threads while the benchmark's
    // own thread waits in join, using little processor time.
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The sphere range reached through "named-range ball": argument 0 the named element, 1 the
// sphere's range itself.
void BM_NamedRange(benchmark::State& state)
{
    static BenchRanges ranges;
    // The library may call this function several times with different iteration counts; the static
    // initialiser puts "ball" into the list only once.
    static Range* ball = [] {
        Range* r = ranges.named.push_back(new Range(QStringLiteral("ball")));
        r->copy(*ranges.make(phraseOf(0)));
        return r;
    }();
    const auto named = ranges.make("named-range ball");
    const Range* tested = state.range(0) == 0 ? named.get() : ball;
    const int threads = int(state.range(1));
    benchPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            countOn(threads, [&](const DVect& p) { return tested->isIn(p, nullptr); }));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

// The first test of a new named-range element: the look-up by name among 1,000 ranges.
void BM_NamedRangeFirstLookUp(benchmark::State& state)
{
    static BenchRanges ranges;
    // A static guard again: without it each further call of this function would add another 1,000
    // ranges with the same names.
    static const bool filled = [] {
        for (int i = 0; i < 1000; ++i)
            ranges.named.push_back(new Range(QStringLiteral("range%1").arg(i)));
        return true;
    }();
    (void)filled;
    for (auto _ : state) {
        state.PauseTiming();
        // The list holds range0 to range999, so the name asked for belongs to the last one added.
        // Parsing and renaming stay outside the timing.
        auto r = ranges.make("named-range range999");
        // The cast is unchecked and relies on the phrase above yielding a named-range element as
        // element 0.
        auto* e = static_cast<RangeElementNamedBase*>(r->getElement(0u));
        e->setFilterName(QStringLiteral("x"));
        e->setFilterName(QStringLiteral("RANGE999"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(r->isIn(DVect(), nullptr));
    }
}

class NamedThing : public kelvor::ThingID {
public:
    NamedThing(const DVect& at, IString name) : at_(at), name_(std::move(name)) {}
    DVect getLocation() const override { return at_; }
    IString getName() const override { return name_; }

private:
    DVect at_;
    IString name_;
};

// A deque grows without moving the elements it already holds, unlike a vector. The objects stand
// at the benchmark points, so the sphere meets the same locations as in BM_RangeIsIn.
const std::deque<NamedThing>& benchThings()
{
    static const std::deque<NamedThing> things = [] {
        const char* names[] = {"Rock", "soil", "Fill", "water", "CLAY"};
        std::deque<NamedThing> t;
        const auto& points = benchPoints();
        // The names repeat every five objects, so "Rock" and "CLAY" together make up 400,000 of
        // the million, differing from the words of the phrase in letter case.
        for (size_t i = 0; i < pointCount; ++i)
            t.emplace_back(points[i], IString(names[i % 5]));
        return t;
    }();
    return things;
}

// Argument 0: "name rock clay" over the objects; 1: the sphere over the same objects.
void BM_NameElement(benchmark::State& state)
{
    static const BenchRanges ranges;
    const auto range = ranges.make(state.range(0) == 0 ? "name rock clay" : phraseOf(0));
    const auto& things = benchThings();
    for (auto _ : state) {
        size_t n = 0;
        // Tests the object, not a bare point, and on the benchmark's own thread, so no thread
        // start is included here.
        for (const NamedThing& t : things)
            n += range->isIn(&t) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

void namedArgs(benchmark::internal::Benchmark* b)
{
    const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    b->ArgNames({"direct", "threads"});
    for (int direct = 0; direct < 2; ++direct) {
        b->Args({direct, 1});
        if (n > 1)
            b->Args({direct, n});
    }
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// A regular 20-gon of radius 60 in the plane z = 0 (the model plane in 2D); argument 0: kind
// (0 parallel, 1 seen from (0,0,500), 2 extent mode: the box of half-width 1 about each
// point, 3 the sphere of BM_RangeIsIn on the same boxes).
std::string polygonPhrase(int kind)
{
    if (kind == 3)
        return std::string(phraseOf(0)) + " extent";
    std::string text = "polygon";
#if KELVOR_DIM == 3
    // Left out in 2D, where kind 1 would give the same phrase as kind 0; drawnArgs skips that kind
    // for this reason.
    if (kind == 1)
        text += " origin (0,0,500)";
#endif
    text += " vertices";
    for (int i = 0; i < 20; ++i) {
        // Vertices lie 18 degrees apart: i = 5 gives 90 degrees, the point (0,60). to_string
        // writes six fixed decimals, so the tiny rounding residue of the cosine comes out as
        // 0.000000 and not with an exponent.
        const double a = 2.0 * M_PI * i / 20.0;
        text += " (" + std::to_string(60.0 * std::cos(a)) + "," + std::to_string(60.0 * std::sin(a));
        text += KELVOR_DIM == 3 ? ",0)" : ")";
    }
    if (kind == 2)
        text += " extent";
    return text;
}

// An object whose box is set before each test; one per thread.
class BoxThing : public kelvor::ThingID {
public:
    DExtent getExtent() const override { return box_; }
    DExtent box_;
};

void BM_DrawnPolygon(benchmark::State& state)
{
    static const BenchRanges ranges;
    const int kind = int(state.range(0));
    const int threads = int(state.range(1));
    const auto range = ranges.make(polygonPhrase(kind).c_str());
    benchPoints();
    if (kind < 2) {
        for (auto _ : state)
            benchmark::DoNotOptimize(
                countOn(threads, [&](const DVect& p) { return range->isIn(p, nullptr); }));
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(countOn(threads, [&](const DVect& p) {
                // The box is rewritten for each point, so an object shared between threads would
                // be a data race.
                thread_local BoxThing box;
#if KELVOR_DIM == 3
                const DVect half(1, 1, 1);
#else
                const DVect half(1, 1);
#endif
                // The point (10,20,30) gives the box from (9,19,29) to (11,21,31).
                box.box_ = DExtent(p - half, p + half);
                return range->isIn(&box);
            }));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pointCount));
}

void drawnArgs(benchmark::internal::Benchmark* b)
{
    const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    b->ArgNames({"kind", "threads"});
    for (int kind = 0; kind < 4; ++kind) {
        if (KELVOR_DIM == 2 && kind == 1)
            continue;
        b->Args({kind, 1});
        if (n > 1)
            b->Args({kind, n});
    }
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The functions given to Apply must supply as many arguments as the benchmark reads through
// state.range, here the kind and the thread count.
BENCHMARK(BM_RangeIsIn)->Apply(benchArgs);
BENCHMARK(BM_DrawnPolygon)->Apply(drawnArgs);
BENCHMARK(BM_InlineTest)->Apply(benchArgs);
BENCHMARK(BM_NamedRange)->Apply(namedArgs);
BENCHMARK(BM_NamedRangeFirstLookUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameElement)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
