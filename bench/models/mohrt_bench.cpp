// Time of one run call of "mohr-coulomb-tension" (three-dimensional build only) beside the
// "mohr-coulomb" rows: an elastic step, a tensile failure that votes and forms a crack (the
// crack count set back to 0 by a fresh copy before each timed block is not possible without
// a re-initialisation, so the model forms its crack in the warm-up call and each timed call
// is then a tension return across the open crack), one object and zones on 1 and all cores.
#include "benchstate.h"

#if KELVOR_DIM == 3

#include "models/mohrt/modelmohrt.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum Step : int { Elastic, OpenCrack };

ConstitutiveModel* make()
{
    auto* m = new models::ModelMohrT(0);
    m->setProperty(1, 2e8, 0);  // bulk
    m->setProperty(2, 1e8, 0);  // shear
    m->setProperty(5, 1e6, 0);  // cohesion
    m->setProperty(6, 30.0, 0); // friction
    m->setProperty(7, 10.0, 0); // dilation
    m->setProperty(8, 1e5, 0);  // tension
    return m;
}

SymTensor startOf(Step step)
{
    if (step == Elastic)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    return SymTensor(5e5, -1e5, -3e5, 4e4, 3e4, -3e4);
}

struct Zone : BenchZone {
    // Initialised (and, when failing, cracked) before timing.
    explicit Zone(Step step) : BenchZone(make(), startOf(step), step == OpenCrack) {}
    bool cracked() const { return model->getProperty(12).to<long long>() > 0; }
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Step(s.range(0)));
}

void BM_MohrTRunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::cracked);
}

void BM_MohrTRunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void steps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"crack"});
    b->Args({Elastic});
    b->Args({OpenCrack});
}

BENCHMARK(BM_MohrTRunOneObject)->Apply(steps);
BENCHMARK(BM_MohrTRunZones)
    ->Apply(steps)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace

#endif
