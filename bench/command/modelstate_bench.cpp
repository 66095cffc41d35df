// The model-state report the program polls (Kernel::getModelStateInformation, built on a worker
// thread): with 1,000 script symbols, and with 1,000 symbols, 100 histories and 100 tables of
// 100 points. The
// time per call is the figure (target: under 5 ms).
#include "pluglists/include/table.h"
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"
#include "zazevavir/src/ruvavuvar.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchengine::Destroy;
using benchengine::Input;
using benchengine::Output;

// Sets up one engine and times repeated reports on it. The tables argument is the number of
// histories as well as of tables, so 0 leaves the symbols alone.
void modelState(benchmark::State& state, int tables)
{
    // The order of these declarations matters: locals are destroyed in reverse, so the engine goes
    // first, while the input and output handed to initialize() and the settings redirection still
    // exist.
    shared::test::SettingsRedirect settings;
    Input input;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    // A nonzero result means the start failed.
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    QList<kelvor::InputLine> lines;
    for (int i = 0; i < 1000; ++i)
        lines << kelvor::InputLine(QStringLiteral("@s%1 = %1").arg(i), QStringLiteral("Bench"),
                                   uint32_t(i + 1), false, false);
    engine->processCommands(lines, QString(), false);
    QList<kelvor::InputLine> histories;
    // With tables at 0 the list stays empty and processCommands is given no lines.
    for (int h = 0; h < tables; ++h)
        histories << kelvor::InputLine(QStringLiteral("model history dt"), QStringLiteral("Bench"),
                                       uint32_t(h + 1), false, false);
    engine->processCommands(histories, QString(), false);
    for (int t = 0; t < tables; ++t) {
        kelvorxd::Table* table =
            kelvorxd::TableList::global_->findOrCreateWithName(QStringLiteral("t%1").arg(t));
        // The points lie on y = x / 2, from (0, 0) to (99, 49.5).
        for (int p = 0; p < 100; ++p)
            table->add(DVect2(p, p * 0.5));
    }
    size_t entries = 0;
    for (auto _ : state) {
        // The report lives for one pass, so releasing it is timed along with building it.
        const kelvor::StateInfoOutput info = engine->getModelStateInformation();
        entries = size_t(info.size());
        benchmark::DoNotOptimize(entries);
    }
    // The 1,000 symbols are common to both variants, so they serve as the lower bound; the counter
    // shows the full count.
    if (entries < 1000)
        state.SkipWithError("the report is missing the symbols");
    state.counters["entries"] = double(entries);
}

void BM_ModelStateSymbols(benchmark::State& state)
{
    modelState(state, 0);
}
void BM_ModelStateSymbolsHistoriesTables(benchmark::State& state)
{
    modelState(state, 100);
}
BENCHMARK(BM_ModelStateSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelStateSymbolsHistoriesTables)->Unit(benchmark::kMillisecond);

} // namespace
