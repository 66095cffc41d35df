// The plot legend's heading, offscreen: the search for the largest of the ten font fractions
// that fits nine tenths of the legend's width, for the program's own label (short, fits at the
// first trial) and for a long one that fits at none (all ten trials), at the legend widths of
// an 800x600 and a 3840x2160 plot (a quarter of the width). Each iteration is one search, as
// every paint of a plot with its legend on does once.
#include "guilib/src/legend.h"

#include "viewframe/src/attributes.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace kelvorxd;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
    int argc = 1;
    char name[13] = "legend_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};

World& world()
{
    static World w;
    return w;
}

void fit(benchmark::State& state, const QString& text)
{
    world();
    // The heading's look as a fresh legend has it.
    AttLine outline;
    Legend legend(&outline, nullptr, false);
    const AttText& heading = legend.heading();
    const int width = int(state.range(0));
    const QImage device(4, 4, QImage::Format_RGB32);
    int fitted = 0;
    for (auto _ : state) {
        const auto font = Legend::fitHeadingFont(heading, text, width, &device);
        fitted += font ? 1 : 0;
        benchmark::DoNotOptimize(font);
    }
    state.counters["fits"] = fitted == 0 ? 0.0 : 1.0;
}

void BM_HeadingShort(benchmark::State& state)
{
    fit(state, Legend::headingText());
}
void BM_HeadingLong(benchmark::State& state)
{
    fit(state, QString(240, QLatin1Char('W')));
}

} // namespace

BENCHMARK(BM_HeadingShort)->Arg(200)->Arg(960)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadingLong)->Arg(200)->Arg(960)->Unit(benchmark::kMicrosecond);
