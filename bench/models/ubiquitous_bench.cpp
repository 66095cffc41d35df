// Time of one run call of "ubiquitous-joint" in an elastic step and in a step in which the
// joint slips, to set beside the "elastic" and "mohr-coulomb" rows: one object stepped over
// and over, and zones of distinct objects and records stepped on 1 and all cores, each thread
// with zones of its own. Every call starts from the same stress.
#include "benchstate.h"

#include "models/ubiquitous/modelubiquitous.h"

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

enum Step : int { Elastic, JointSlip };

ConstitutiveModel* make()
{
    auto* m = new models::ModelUbiquitous(0);
    m->setProperty(1, 2e8, 0);   // bulk
    m->setProperty(2, 1e8, 0);   // shear
    m->setProperty(5, 1e6, 0);   // cohesion
    m->setProperty(6, 30.0, 0);  // friction
    m->setProperty(7, 10.0, 0);  // dilation
    m->setProperty(8, 1e6, 0);   // tension
    m->setProperty(10, 1e5, 0);  // joint cohesion
    m->setProperty(11, 25.0, 0); // joint friction
    m->setProperty(12, 5.0, 0);  // joint dilation
    m->setProperty(13, 1e9, 0);  // joint tension, lowered to the apex
#if KELVOR_DIM == 3
    m->setProperty(14, 35.0, 0);  // dip
    m->setProperty(15, 120.0, 0); // dip-direction
#else
    m->setProperty(17, 35.0, 0); // angle
#endif
    return m;
}

SymTensor startOf(Step step)
{
    if (step == Elastic)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    return SymTensor(-1e6, -1e5, -3e5, 4e5, 3e5, -3e4);
}

struct Zone : BenchZone {
    explicit Zone(Step step) : BenchZone(make(), startOf(step), step == JointSlip) {}
    bool slipped() const { return stateHas(0x30u); }
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Step(s.range(0)));
}

void BM_UbiquitousRunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::slipped);
}

void BM_UbiquitousRunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void steps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"slip"});
    b->Args({Elastic});
    b->Args({JointSlip});
}

BENCHMARK(BM_UbiquitousRunOneObject)->Apply(steps);
BENCHMARK(BM_UbiquitousRunZones)
    ->Apply(steps)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
