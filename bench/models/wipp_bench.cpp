// Time of one run call of the salt-creep models "wipp", "wipp-drucker" and "wipp-salt" in a
// creeping step (creep in use, four passes, a time step well inside each model's bound) and
// of "wipp-drucker" in a creeping step that yields, to set beside the "elastic" and
// "mohr-coulomb" rows: one object stepped over and over, and zones of distinct objects and
// records stepped on 1 and all cores, each thread with zones of its own. Every call starts
// from the same stress.
#include "benchstate.h"

#include "models/cwipp/modelcwipp.h"
#include "models/pwipp/modelpwipp.h"
#include "models/wipp/modelwipp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum WippKind : int { KindWipp, KindWippDrucker, KindWippSalt };
enum WippStep : int { WippCreep, WippYielding };

// Q, A, B, D, e*, R, N, T from the first of the eight indices: F = exp(-4), steady rates of
// some 1e-12 at 1e5 Pa.
void wippLaw(ConstitutiveModel* m, models::uint32 first)
{
    const double values[] = {4.0 * 8.314 * 300.0, 2.0, 100.0, 5e-26, 1e-13, 8.314, 3.0, 300.0};
    for (models::uint32 i = 0; i < 8; ++i)
        m->setProperty(first + i, values[i], 0);
}

ConstitutiveModel* wippMake(WippKind kind)
{
    ConstitutiveModel* m = nullptr;
    switch (kind) {
    case KindWipp:
        m = new models::ModelWipp(0);
        wippLaw(m, 5);
        break;
    case KindWippDrucker:
        m = new models::ModelPWipp(0);
        m->setProperty(5, 0.3, 0); // friction-drucker
        m->setProperty(6, 1e5, 0); // cohesion-drucker
        m->setProperty(7, 0.1, 0); // dilation-drucker
        m->setProperty(8, 1e9, 0); // tension, lowered to the apex
        wippLaw(m, 9);
        break;
    case KindWippSalt:
        m = new models::ModelCWipp(0);
        // Q, A, B, D, e*, R, N from 5 (index 12 taken over below), the temperature at 18.
        wippLaw(m, 5);
        m->setProperty(12, 2e10, 0);   // bulk-final
        m->setProperty(13, 1e10, 0);   // shear-final
        m->setProperty(14, 2160.0, 0); // density-final
        m->setProperty(15, 1e-12, 0);  // compaction-0
        m->setProperty(16, 1e-7, 0);   // compaction-1
        m->setProperty(17, 1e-3, 0);   // compaction-2
        m->setProperty(18, 300.0, 0);  // temperature
        m->setProperty(19, 1800.0, 0); // density-salt
        break;
    }
    m->setProperty(1, 2e8, 0);
    m->setProperty(2, 1e8, 0);
    return m;
}

SymTensor wippStartOf(WippStep step)
{
    if (step == WippCreep)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    return SymTensor(-2e6, -1e5, -3e5, 1e5, 2e5, -3e4);
}

struct WippZone : BenchZone {
    WippZone(WippKind kind, WippStep step)
        : BenchZone(wippMake(kind), wippStartOf(step), step == WippYielding, 100.0)
    {
    }
    bool yielded() const { return stateHas(3u); }
};

std::unique_ptr<WippZone> wippZoneOf(const benchmark::State& s)
{
    return std::make_unique<WippZone>(WippKind(s.range(0)), WippStep(s.range(1)));
}

void BM_WippRunOneObject(benchmark::State& s)
{
    timeOneZone(s, wippZoneOf, &WippZone::yielded);
}

void BM_WippRunZones(benchmark::State& s)
{
    timeZones(s, wippZoneOf);
}

void wippKinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "yield"});
    for (int kind : {KindWipp, KindWippDrucker, KindWippSalt})
        b->Args({kind, WippCreep});
    b->Args({KindWippDrucker, WippYielding});
}

BENCHMARK(BM_WippRunOneObject)->Apply(wippKinds);
BENCHMARK(BM_WippRunZones)
    ->Apply(wippKinds)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
