// Time of one run call of the elastic model (one sub-zone step in the general condition):
// one object stepped over and over, and zones of distinct objects and records stepped on 1,
// 2, 4 and all cores, each thread with zones of its own. "per_run" is the wall-clock time of
// one call on one thread; items_per_second counts the calls of all threads.
#include "models/elastic/modelelastic.h"
#include "models/src/state.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using models::ModelElastic;
using models::State;

// A zone record that answers every query with a constant; the elastic model asks none.
class BenchState final : public State {
public:
    double getSubZoneVolume() const override { return 1.0; }
    double getZoneVolume(bool) const override { return 1.0; }
    DVect3 getRotation() const override { return DVect3(); }
    double getDensity() const override { return 0.0; }
    void setDensity(const double&) override {}
    double getTemperature() const override { return 0.0; }
    double getTimeStep() const override { return 0.0; }
    double getPorosity() const override { return 0.0; }
    bool isLarge() const override { return false; }
    bool isThermal() const override { return false; }
    bool isCreep() const override { return false; }
    bool isFluid() const override { return false; }
    bool isThermalInUse() const override { return false; }
    bool isCreepInUse() const override { return false; }
    bool isFluidInUse() const override { return false; }
    SymTensor getEffectiveZoneStress() const override { return SymTensor(); }
    double getAveragePP() const override { return 0.0; }
    double getTMUtility(unsigned) const override { return 0.0; }
    double getFMUtility(unsigned) const override { return 0.0; }
    void* getTableIndexFromID(const std::string&) const override { return nullptr; }
    double getYFromX(void*, const double&) const override { return 0.0; }
    double getSlopeFromX(void*, const double&) const override { return 0.0; }
    kelvor::IProgram* getIProgram() const override { return nullptr; }
    models::IGenericZone* getIZone() const override { return nullptr; }
    models::IGenericTet* getITet() const override { return nullptr; }
    std::uint64_t getZoneID() const override { return 1; }
    std::uint64_t getTetID() const override { return 1; }
};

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

// per_run: the time of one call on one thread (averaged over the threads); items_per_second:
// the calls of all threads together.
void perRun(benchmark::State& s, std::int64_t calls)
{
    s.counters["per_run"] = benchmark::Counter(
        double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert |
                           benchmark::Counter::kAvgThreads);
    s.SetItemsProcessed(calls);
}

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
