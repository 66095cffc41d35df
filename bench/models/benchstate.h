// What the model benchmarks share: the zone record, with every query of models::State answered
// by a constant (volume 1 for the sub-zone and the zone; the creep time step and switch, the
// density and the effective zone stress as set), as cheaply as a host could; a zone stepped
// from the same stress each call; and the timing loops with their counters.
#pragma once

#include "models/src/constitutivemodel.h"
#include "models/src/state.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace models::bench {

class BenchState final : public State {
public:
    // Creep in use with this time step when creep is true.
    double timeStep = 0.0;
    bool creep = false;
    double density = 0.0;
    SymTensor effectiveZoneStress;

    double getSubZoneVolume() const override { return 1.0; }
    double getZoneVolume(bool) const override { return 1.0; }
    DVect3 getRotation() const override { return DVect3(); }
    double getDensity() const override { return density; }
    void setDensity(const double& d) override { density = d; }
    double getTemperature() const override { return 0.0; }
    double getTimeStep() const override { return timeStep; }
    double getPorosity() const override { return 0.0; }
    bool isLarge() const override { return false; }
    bool isThermal() const override { return false; }
    bool isCreep() const override { return creep; }
    bool isFluid() const override { return false; }
    bool isThermalInUse() const override { return false; }
    bool isCreepInUse() const override { return creep; }
    bool isFluidInUse() const override { return false; }
    SymTensor getEffectiveZoneStress() const override { return effectiveZoneStress; }
    double getAveragePP() const override { return 0.0; }
    double getTMUtility(unsigned) const override { return 0.0; }
    double getFMUtility(unsigned) const override { return 0.0; }
    void* getTableIndexFromID(const std::string&) const override { return nullptr; }
    double getYFromX(void*, const double&) const override { return 0.0; }
    double getSlopeFromX(void*, const double&) const override { return 0.0; }
    kelvor::IProgram* getIProgram() const override { return nullptr; }
    IGenericZone* getIZone() const override { return nullptr; }
    IGenericTet* getITet() const override { return nullptr; }
    std::uint64_t getZoneID() const override { return 1; }
    std::uint64_t getTetID() const override { return 1; }
};

struct ModelDestroy {
    void operator()(ConstitutiveModel* m) const { m->destroy(); }
};

// One zone of one model (owned): every call starts from the stress `start` with the same
// strain increment. The first call runs at construction, so that the model is initialised
// before timing. A creep time step above 0 puts creep in use with it. `wanted` says what the
// benchmark's step is to do (asked of the benchmark's own predicate after timing).
struct BenchZone {
    BenchZone(ConstitutiveModel* m, const SymTensor& startStress, bool wantedResult,
              double creepTimeStep = 0.0,
              const SymTensor& strain = SymTensor(1e-9, -2e-9, 5e-10, 1e-9, 0.0, -1e-9))
        : model(m), start(startStress)
    {
        state.stnE_ = strain;
        state.total_sub_zones_ = 1;
        state.overlay_ = 1;
        state.creep = creepTimeStep > 0.0;
        state.timeStep = creepTimeStep;
        call();
        wanted = wantedResult;
    }
    void call()
    {
        state.stnS_ = start;
        model->run(KELVOR_DIM, &state);
    }
    // Whether the last call set any of the state bits in mask.
    bool stateHas(unsigned mask) const { return (state.state_ & mask) != 0; }

    std::unique_ptr<ConstitutiveModel, ModelDestroy> model;
    SymTensor start;
    BenchState state;
    bool wanted = false;
};

// per_run: the time of one call on one thread (averaged over the threads); items_per_second:
// the calls of all threads together.
inline void perRun(benchmark::State& s, std::int64_t calls)
{
    s.counters["per_run"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate |
                                                                  benchmark::Counter::kInvert |
                                                                  benchmark::Counter::kAvgThreads);
    s.SetItemsProcessed(calls);
}

// Times one zone's step per iteration. make(s) builds the zone from the benchmark's arguments
// (a std::unique_ptr to a type with call(), state and wanted); the run is an error when
// happened, asked after the timing, differs from wanted: the step did not do what its name says.
template <class Make, class Zone>
void timeOneZone(benchmark::State& s, Make make, bool (Zone::*happened)() const)
{
    const std::unique_ptr<Zone> zone = make(s);
    for (auto _ : s) {
        zone->call();
        benchmark::DoNotOptimize(zone->state.stnS_);
    }
    if (((*zone).*happened)() != zone->wanted)
        s.SkipWithError("the step does not do what its name says");
    perRun(s, s.iterations());
}

// Each thread steps its own 4096 zones, built by make(s), once per iteration.
template <class Make> void timeZones(benchmark::State& s, Make make)
{
    constexpr int zones = 4096;
    std::vector<decltype(make(s))> mine;
    mine.reserve(zones);
    for (int i = 0; i < zones; ++i)
        mine.push_back(make(s));
    for (auto _ : s) {
        for (auto& z : mine)
            z->call();
        benchmark::ClobberMemory();
    }
    perRun(s, s.iterations() * zones);
}

} // namespace models::bench
