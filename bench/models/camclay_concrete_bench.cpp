// Time of one run call of "modified-cam-clay" and "concrete" in a yielding step, to set beside
// the "elastic" and yielding "mohr-coulomb" rows: one object stepped over and over, and zones
// of distinct objects stepped on 1 and all cores. Every call starts from the same stress; the
// strain increment is small, so the hardening between calls keeps the step yielding.
#include "benchstate.h"

#include "models/camclay/modelcamclay.h"
#include "models/concrete/modelconcrete.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum Kind : int { CamClay, ConcreteTension, ConcreteShear };

ConstitutiveModel* make(Kind kind)
{
    if (kind == CamClay) {
        auto* m = new models::ModelCamClay(0);
        m->setProperty(3, 1e12, 0); // bulk-maximum
        m->setProperty(4, 0.3, 0);  // poisson
        m->setProperty(5, 0.02, 0); // kappa
        m->setProperty(6, 0.2, 0);  // lambda
        m->setProperty(7, 1.0, 0);  // ratio-critical-state
        m->setProperty(8, 1e5, 0);  // pressure-preconsolidation
        m->setProperty(10, 3.0, 0); // specific-volume-reference
        m->setProperty(13, 8e4, 0); // pressure-effective
        return m;
    }
    auto* m = new models::ModelConcrete(0);
    m->setProperty(1, 16.7e9, 0);
    m->setProperty(2, 12.5e9, 0);
    m->setProperty(5, 30e6, 0);
    m->setProperty(6, 15e6, 0);
    m->setProperty(7, 1e4, 0);
    m->setProperty(8, 100.0, 0);
    m->setProperty(9, 0.1, 0);
    m->setProperty(10, 3e6, 0);
    m->setProperty(11, 3e6, 0);
    m->setProperty(12, 100.0, 0);
    m->setProperty(13, 100.0, 0);
    m->setProperty(14, 0.1, 0);
    return m;
}

SymTensor startOf(Kind kind)
{
    if (kind == CamClay) // q = 4.9e4 at p = 8e4, outside q = 4e4 of the ellipse
        return SymTensor(-8e4, -8e4, -8e4, 2.83e4, 0.0, 0.0);
    if (kind == ConcreteTension)
        return SymTensor(6e6, 1e6, 1e6, 1e5, 0.0, 0.0);
    return SymTensor(-40e6, -1e6, 0.0, 2e6, 0.0, 0.0);
}

struct Zone : BenchZone {
    explicit Zone(Kind kind)
        : BenchZone(make(kind), startOf(kind), true, 0.0,
                    SymTensor(-1e-9, 5e-10, 2e-10, 1e-9, 0.0, -1e-9))
    {
    }
    // A yielding step: "shear-n"/"tension-n" (concrete) or "volume-n" (cam-clay).
    bool did() const { return stateHas(0x103u); }
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Kind(s.range(0)));
}

void BM_CamClayConcreteRunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::did);
}

void BM_CamClayConcreteRunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void kinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model"});
    b->Args({CamClay});
    b->Args({ConcreteTension});
    b->Args({ConcreteShear});
}

BENCHMARK(BM_CamClayConcreteRunOneObject)->Apply(kinds);
BENCHMARK(BM_CamClayConcreteRunZones)
    ->Apply(kinds)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
