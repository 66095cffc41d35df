// Time of one run call of "qedra" in an elastic step, a step in which the rock mass yields and
// one in which the joints slip too, to set beside the "elastic" and yielding "mohr-coulomb"
// rows. A zone is five sub-zones stepped in order, so that the Hoek-Brown fit of the first
// sub-zone and the updates of the last count once per zone; per_run is the time of one of the
// five calls. One zone stepped over and over, and zones of distinct objects stepped on 1 and all
// cores. Every call starts from the same stress.
#if KELVOR_DIM == 3
#include "benchstate.h"

#include "models/qedra/modelqedra.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

using models::bench::BenchState;
using models::bench::ModelDestroy;
using models::bench::perRun;

enum QedraStep : int { QedraElastic, QedraYield, QedraJoints };

constexpr unsigned qedraSubZones = 5;

struct QedraZone {
    explicit QedraZone(QedraStep step) : model(new models::ModelQEDRA())
    {
        models::ConstitutiveModel& m = *model;
        m.setProperty(19, 60.0, 0);  // GSI
        m.setProperty(20, 100e6, 0); // intact strength
        m.setProperty(21, 12.0, 0);  // mi
        m.setProperty(22, 20e9, 0);  // intact Young's modulus
        m.setProperty(25, 1.0, 0);   // critical-strain multiplier
        m.setProperty(26, -1.0, 0);  // automatic dilation
        if (step == QedraJoints) {
            m.setProperty(29, true, 0); // joints
            m.setProperty(10, 1e5, 0);  // joint cohesion
            m.setProperty(11, 30.0, 0); // joint friction
            m.setProperty(14, 45.0, 0); // dip
            m.setProperty(15, 90.0, 0); // dip direction
        }
        state.density = 2500.0;
        state.effectiveZoneStress = SymTensor(-5e6, -5e6, -5e6);
        state.total_sub_zones_ = qedraSubZones;
        state.overlay_ = 1;
        state.stnE_ = SymTensor(-1e-9, 5e-10, 2e-10, 1e-9, 0.0, -1e-9);
        start = step == QedraElastic ? SymTensor(-10e6, -5e6, -5e6, 1e5, 0.0, 0.0)
                                     : SymTensor(-60e6, -5e6, -5e6, 1e6, 2e6, 0.0);
        wanted = step != QedraElastic;
        joints = step == QedraJoints;
        call();
    }
    void call()
    {
        for (unsigned s = 0; s < qedraSubZones; ++s) {
            state.sub_zone_ = s;
            state.stnS_ = start;
            model->run(3, &state);
        }
    }
    bool yielded() const { return (state.state_ & (joints ? 0x30u : 0x3u)) != 0; }

    std::unique_ptr<models::ConstitutiveModel, ModelDestroy> model;
    BenchState state;
    SymTensor start;
    bool wanted = false;
    bool joints = false;
};

void BM_QedraRunOneZone(benchmark::State& s)
{
    QedraZone zone(QedraStep(s.range(0)));
    for (auto _ : s) {
        zone.call();
        benchmark::DoNotOptimize(zone.state.stnS_);
    }
    if (zone.yielded() != zone.wanted)
        s.SkipWithError("the step does not do what its name says");
    perRun(s, s.iterations() * qedraSubZones);
}

// Each thread steps its own 4096 zones once per iteration.
void BM_QedraRunZones(benchmark::State& s)
{
    constexpr int zones = 4096;
    std::vector<std::unique_ptr<QedraZone>> mine;
    mine.reserve(zones);
    for (int i = 0; i < zones; ++i)
        mine.push_back(std::make_unique<QedraZone>(QedraStep(s.range(0))));
    for (auto _ : s) {
        for (auto& z : mine)
            z->call();
        benchmark::ClobberMemory();
    }
    perRun(s, s.iterations() * zones * qedraSubZones);
}

void qedraSteps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"step"});
    for (int step : {QedraElastic, QedraYield, QedraJoints})
        b->Args({step});
}

BENCHMARK(BM_QedraRunOneZone)->Apply(qedraSteps);
BENCHMARK(BM_QedraRunZones)
    ->Apply(qedraSteps)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
#endif
