// Time of one run call of the elastic model (one sub-zone step in the general condition):
// one object stepped over and over, and zones of distinct objects and records stepped on 1,
// 2, 4 and all cores, each thread with zones of its own. "per_run" is the wall-clock time of
// one call on one thread; items_per_second counts the calls of all threads.
#include "benchstate.h"

#include "models/elastic/modelelastic.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using models::ModelElastic;
using models::bench::BenchState;
using models::bench::perRun;

struct Zone {
    Zone()
    {
        model.setProperty(3, 1e9, 0);
        model.setProperty(4, 0.25, 0);
        state.stnE_ = SymTensor(1e-9, -2e-9, 5e-10, 1e-9, 0.0, -1e-9);
        state.total_sub_zones_ = 1;
        state.overlay_ = 1;
        model.run(3, &state); // initialised before timing
    }
    ModelElastic model{0};
    BenchState state;
};

void BM_ElasticRunOneObject(benchmark::State& s)
{
    Zone zone;
    for (auto _ : s) {
        zone.model.run(3, &zone.state);
        benchmark::DoNotOptimize(zone.state.stnS_);
    }
    perRun(s, s.iterations());
}
BENCHMARK(BM_ElasticRunOneObject);

// Each thread steps its own 4096 zones (about 1.2 MB of models and records) once per
// iteration.
void BM_ElasticRunZones(benchmark::State& s)
{
    constexpr int zones = 4096;
    std::vector<std::unique_ptr<Zone>> mine;
    mine.reserve(zones);
    for (int i = 0; i < zones; ++i)
        mine.push_back(std::make_unique<Zone>());
    for (auto _ : s) {
        for (auto& z : mine)
            z->model.run(3, &z->state);
        benchmark::ClobberMemory();
    }
    perRun(s, s.iterations() * zones);
}
BENCHMARK(BM_ElasticRunZones)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
