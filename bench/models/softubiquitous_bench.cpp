// Time of one run call of "softening-ubiquitous" (one line per part, no tables) in an elastic
// step, a step in which the joint slips, and a step that returns the solid to the second line
// of a bilinear envelope, to set beside the "elastic", "mohr-coulomb" and "ubiquitous-joint"
// rows: one object stepped over and over, and zones of distinct objects and records stepped on
// 1 and all cores, each thread with zones of its own. Every call starts from the same stress;
// the parameter updates of both parts run in every call.
#include "benchstate.h"

#include "models/softubiquitous/modelsoftubiquitous.h"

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

enum SoftUbiStep : int { SoftUbiElastic, SoftUbiJointSlip, SoftUbiSecondLine };

ConstitutiveModel* softUbiMake(SoftUbiStep step)
{
    constexpr models::uint32 n = models::ModelSoftUbiquitous::baseProperties_;
    auto* m = new models::ModelSoftUbiquitous(0);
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
    if (step == SoftUbiSecondLine) {
        m->setProperty(10, 1e12, 0); // a joint that holds
        m->setProperty(5, 1e5, 0);   // line 1: c 1e5, 40 degrees
        m->setProperty(6, 40.0, 0);
        m->setProperty(n + 9, 5e5, 0); // line 2: c 5e5, 20 degrees
        m->setProperty(n + 10, 20.0, 0);
        m->setProperty(n + 21, 1ll, 0); // flag-bilinear
    }
    return m;
}

SymTensor softUbiStartOf(SoftUbiStep step)
{
    switch (step) {
    case SoftUbiElastic:
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    case SoftUbiJointSlip:
        return SymTensor(-1e6, -1e5, -3e5, 4e5, 3e5, -3e4);
    case SoftUbiSecondLine:
        break;
    }
    return SymTensor(-6e6, -2e6, -1.6e6, 3e5, 2e5, -1e5);
}

struct SoftUbiZone : BenchZone {
    explicit SoftUbiZone(SoftUbiStep step)
        : BenchZone(softUbiMake(step), softUbiStartOf(step), step != SoftUbiElastic)
    {
    }
    bool yielded() const { return stateHas(0x33u); }
};

std::unique_ptr<SoftUbiZone> softUbiZoneOf(const benchmark::State& s)
{
    return std::make_unique<SoftUbiZone>(SoftUbiStep(s.range(0)));
}

void BM_SoftUbiquitousRunOneObject(benchmark::State& s)
{
    timeOneZone(s, softUbiZoneOf, &SoftUbiZone::yielded);
}

void BM_SoftUbiquitousRunZones(benchmark::State& s)
{
    timeZones(s, softUbiZoneOf);
}

void softUbiSteps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"step"});
    for (int step : {SoftUbiElastic, SoftUbiJointSlip, SoftUbiSecondLine})
        b->Args({step});
}

BENCHMARK(BM_SoftUbiquitousRunOneObject)->Apply(softUbiSteps);
BENCHMARK(BM_SoftUbiquitousRunZones)
    ->Apply(softUbiSteps)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
