// The engine's start-up as the program runs it: createInstance, IKernel::initialize and
// IProgram::destroy through the engine library's exports. No module plug-in file is there, so
// every module load fails and warns (the warnings are counted, not printed). Times are per
// start-up, in milliseconds; the parts are timed separately as well.
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"
#include "zazevavir/src/exports.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using benchengine::Input;
using benchengine::Output;

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_StartUp(benchmark::State& state)
{
    shared::test::SettingsRedirect settings;
    double create = 0, initialize = 0, destroy = 0;
    int warnings = 0;
    for (auto _ : state) {
        Input input;
        Output output;
        const auto t0 = Clock::now();
        auto* program = static_cast<kelvor::IProgram*>(createInstance());
        const auto t1 = Clock::now();
        if (!program) {
            state.SkipWithError("createInstance gave no engine");
            return;
        }
        const bool failed = program->getIKernel()->initialize(&input, &output);
        const auto t2 = Clock::now();
        program->destroy();
        const auto t3 = Clock::now();
        if (failed || output.errors) {
            state.SkipWithError("the engine did not start");
            return;
        }
        create += ms(t1 - t0);
        initialize += ms(t2 - t1);
        destroy += ms(t3 - t2);
        warnings = output.warnings;
    }
    const double n = double(state.iterations());
    state.counters["create_ms"] = create / n;
    state.counters["initialize_ms"] = initialize / n;
    state.counters["destroy_ms"] = destroy / n;
    state.counters["warnings"] = warnings;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

} // namespace
