// The "plot" command through the engine's parser, offscreen, in the test main window with the
// tiled workspace:
// - BM_PlotCommands: a mix of "create" of an existing plot (cleared), "legend", "item create
//   axes" and "export datafile" (into a temporary folder) on one plot; per command. Without a
//   program the two event polls of "create" cost nothing here.
#include "guihost/src/plotwindow.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "module/src/parse.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

void BM_PlotCommands(benchmark::State& state)
{
    static guitest::SuiteApplication<KelvorApplication> app;
    static const bool started = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.start("plotcommand_bench");
        return true;
    }();
    benchmark::DoNotOptimize(started);
    auto plots = std::make_unique<test::PlotWindow>();
    QTemporaryDir dir;
    const QStringList lines{
        QStringLiteral("create \"Bench\""),
        QStringLiteral("legend placement right size 30 50"),
        QStringLiteral("item create axes transparency 20"),
        QStringLiteral("export datafile filename \"%1\"").arg(dir.filePath(QStringLiteral("bench.dat"))),
    };
    int64_t commands = 0;
    for (auto _ : state) {
        for (const QString& line : lines) {
            Parse parse(kelvor::InputLine(line, QStringLiteral("Bench"), 1, false, false));
            plots->module->plotCommand(parse);
        }
        commands += lines.size();
    }
    state.SetItemsProcessed(commands);
}
BENCHMARK(BM_PlotCommands)->Unit(benchmark::kMicrosecond);

} // namespace
