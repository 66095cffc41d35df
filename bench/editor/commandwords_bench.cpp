// Building the editor's command-word table against the real engine's grammar: the time from
// an initialised engine to a built table (each leading part of 15 words asked three ways).
#include "zazevavir/tests/fakeprogram.h"

#include "guilib/src/commandwords.h"
#include "zazevavir/src/ruvavuvar.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Destroy {
    void operator()(zazevavir::RuvavuVAR* p) const { p->destroy(); }
};

void BM_BuildCommandWords(benchmark::State& state)
{
    shared::test::SettingsRedirect settings;
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : state) {
        CommandWords words;
        words.build(engine->getIKernel());
        benchmark::DoNotOptimize(words.isBuilt());
    }
}
BENCHMARK(BM_BuildCommandWords)->Unit(benchmark::kMillisecond);

} // namespace
