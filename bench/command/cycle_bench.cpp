// The solver loop's own cost: "model cycle 1000000" through the engine, results interval off,
// with an empty cycle sequence (no module) and with the test physics module "testa" (one cycle
// point, the fake ratio); and with the results interval on (step and clock modes) or the
// automatic model save on, with no file due during the run: the per-step cost of their
// checks. Items per second are steps per second; the cycling display goes to an output that
// discards it.
#include "kernel/src/commandmodule.h"
#include "kernel/src/modulelist.h"
#include "module/src/globals.h"
#include "module/src/inputitem.h"
#include "module/src/kernelsettings.h"
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"
#include "zazevavir/src/ruvavuvar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <tuple>

namespace {

using benchengine::Destroy;
using benchengine::Input;
using benchengine::Output;

constexpr int steps = 1000000;

// `setup` is a command run once before the timing; `ready` says whether it took effect.
using Ready = bool (*)(const zazevavir::RuvavuVAR&);

void runCycles(benchmark::State& state, const char* module, const char* setup = nullptr,
               Ready ready = nullptr)
{
    shared::test::SettingsRedirect settings;
    Input input;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    if (module) {
        auto loaded = kelvorxd::CommandModule::global_->modules().load(IString(module), 0, true);
        if (!std::get<0>(loaded)) {
            state.SkipWithError("the test physics module did not load");
            return;
        }
    }
    if (setup) {
        engine->processCommands(
            new kelvorxd::InputItemStringList(QStringList{QString::fromLatin1(setup)},
                                              QStringLiteral("bench")),
            QString(), false, false);
        if (ready && !ready(*engine)) {
            state.SkipWithError("the setting did not take effect");
            return;
        }
    }
    const kelvorxd::Globals& globals = kelvorxd::CommandModule::global_->globals();
    output.errors = 0;
    for (auto _ : state) {
        const uint64_t before = globals.totalCycles();
        const QString result = engine->processCommands(
            new kelvorxd::InputItemStringList(QStringList{QStringLiteral("model cycle 1000000")},
                                              QStringLiteral("bench")),
            QString(), false, false);
        benchmark::DoNotOptimize(result);
        if (globals.totalCycles() - before != uint64_t(steps)) {
            state.SkipWithError("the cycle command did not run its steps");
            return;
        }
    }
    if (output.errors != 0)
        state.SkipWithError("the cycle command reported an error");
    state.SetItemsProcessed(state.iterations() * steps);
}

void BM_CycleEmptySequence(benchmark::State& state)
{
    runCycles(state, nullptr);
}
BENCHMARK(BM_CycleEmptySequence)->Unit(benchmark::kMillisecond);

void BM_CycleTestModule(benchmark::State& state)
{
    runCycles(state, "testa");
}
BENCHMARK(BM_CycleTestModule)->Unit(benchmark::kMillisecond);

bool resultsIntervalOn(const zazevavir::RuvavuVAR& engine)
{
    return engine.getResultsIntervalOn();
}

// Interval on, no file due: every step runs the check and writes nothing.
void BM_CycleResultsIntervalStep(benchmark::State& state)
{
    runCycles(state, nullptr, "model results interval step 1000000000000", resultsIntervalOn);
}
BENCHMARK(BM_CycleResultsIntervalStep)->Unit(benchmark::kMillisecond);

void BM_CycleResultsIntervalClock(benchmark::State& state)
{
    runCycles(state, nullptr, "model results interval clock 1000 hours", resultsIntervalOn);
}
BENCHMARK(BM_CycleResultsIntervalClock)->Unit(benchmark::kMillisecond);

// Automatic model save on, its interval (24 hours) not passed: one clock read a step.
void BM_CycleAutoModelSave(benchmark::State& state)
{
    runCycles(state, nullptr, "program automatic-model-save active on interval 24",
              [](const zazevavir::RuvavuVAR&) {
                  const kelvorxd::Settings* settings = kelvorxd::Settings::instance();
                  return settings && settings->getAutoModelSave();
              });
}
BENCHMARK(BM_CycleAutoModelSave)->Unit(benchmark::kMillisecond);

} // namespace
