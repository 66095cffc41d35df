// Time of one run call of "anisotropic" (an elastic step) and of "ubiquitous-anisotropic" (an
// elastic and a yielding step of the matrix), to set beside the "elastic" and "mohr-coulomb"
// rows: one object stepped over and over, and zones of distinct objects and records stepped on
// 1 and all cores, each thread with zones of its own. Every call starts from the same stress.
#include "benchstate.h"

#include "models/anisotropic/modelanisotropic.h"
#include "models/canisotropic/modelcanisotropic.h"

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

enum Kind : int { Anisotropic, UbiquitousAnisotropic };
enum Step : int { Elastic, Yielding };

ConstitutiveModel* make(Kind kind)
{
    ConstitutiveModel* m = nullptr;
    if (kind == Anisotropic) {
        m = new models::ModelAnisotropic(0);
    } else {
        m = new models::ModelCanisotropic(0);
        const models::uint32 j = models::ModelAnisotropic::propertyTotal_;
        m->setProperty(j + 1, 1e5, 0);  // joint cohesion
        m->setProperty(j + 2, 25.0, 0); // joint friction
        m->setProperty(j + 4, 1e9, 0);  // joint tension, lowered to the apex
        m->setProperty(j + 5, 1e5, 0);  // cohesion
        m->setProperty(j + 6, 30.0, 0); // friction
        m->setProperty(j + 7, 10.0, 0); // dilation
    }
    m->setProperty(1, 4e8, 0);  // young-plane
    m->setProperty(2, 2e8, 0);  // young-normal
    m->setProperty(3, 0.2, 0);  // poisson-plane
    m->setProperty(4, 0.25, 0); // poisson-normal
    m->setProperty(5, 1e8, 0);  // shear-normal
#if KELVOR_DIM == 3
    m->setProperty(6, 35.0, 0);  // dip
    m->setProperty(7, 120.0, 0); // dip-direction
#endif
    return m;
}

SymTensor startOf(Step step)
{
    if (step == Elastic)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    return SymTensor(-2e6, -1e5, -3e5, 1e5, 2e5, -3e4);
}

struct Zone : BenchZone {
    Zone(Kind kind, Step step) : BenchZone(make(kind), startOf(step), step == Yielding) {}
    bool yielded() const { return stateHas(0x33u); }
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Kind(s.range(0)), Step(s.range(1)));
}

void BM_AnisoRunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::yielded);
}

void BM_AnisoRunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void kinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "yield"});
    b->Args({Anisotropic, Elastic});
    b->Args({UbiquitousAnisotropic, Elastic});
    b->Args({UbiquitousAnisotropic, Yielding});
}

BENCHMARK(BM_AnisoRunOneObject)->Apply(kinds);
BENCHMARK(BM_AnisoRunZones)
    ->Apply(kinds)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
