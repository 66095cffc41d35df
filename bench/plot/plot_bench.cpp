// The plot module in the test main window with the tiled workspace (offscreen):
// - BM_CycleEmptySlot: the cycle-completed notice to one receiver that does nothing, the anchor.
// - BM_CycleInterval0, BM_CycleIntervalNotMet: the notice through the module with two plots,
//   movie interval 0 and an interval no step reaches (the goal: no measurable cost over the
//   anchor).
// - BM_CycleInterval10: interval 10 over two plots with movie frames on; frames are counted by
//   the module's frame-writer seam, so this is the module's own share of a movie step.
// - BM_CreateAndDock100, BM_Create100: 100 plots in a row made, with and without placing each
//   in the workspace's focus tile (each placing hides the plot before it); per plot.
#include "guihost/src/plotwindow.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guiengine/src/listen.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

struct Receiver : shared::Connector {
    void onStep(uint64_t step) { benchmark::DoNotOptimize(step); }
};

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.start("plot_bench");
        restart();
    }
    // A fresh module and window: no plots, the numbering from 1.
    void restart()
    {
        plots.reset();
        plots = std::make_unique<test::PlotWindow>();
        module = plots->module;
    }
    void twoPlots(bool movie)
    {
        restart();
        for (int i = 0; i < 2; ++i)
            module->create(0, QString(), false, true)->getProperties()->setMovie(movie);
    }
    guitest::SuiteApplication<KelvorApplication> app;
    std::unique_ptr<test::PlotWindow> plots;
    PlotModule* module = nullptr;
};

World& world()
{
    static World w;
    return w;
}

void BM_CycleEmptySlot(benchmark::State& state)
{
    world();
    shared::Signal<uint64_t> notice;
    Receiver receiver;
    notice.connect(&receiver, &Receiver::onStep);
    uint64_t step = 0;
    for (auto _ : state)
        notice(++step);
}
BENCHMARK(BM_CycleEmptySlot);

void cycle(benchmark::State& state, int interval, bool movie)
{
    World& w = world();
    w.twoPlots(movie);
    GlobalPlotPageProperties::global_->setMovieInterval(interval);
    int64_t frames = 0;
    PlotModule::movieFrameWriter_ = [&frames](PlotPage&) { ++frames; };
    uint64_t step = 0;
    for (auto _ : state)
        Listen::global_->cycleCompleted(++step);
    PlotModule::movieFrameWriter_ = nullptr;
    state.counters["frames"] = double(frames);
}

void BM_CycleInterval0(benchmark::State& state) { cycle(state, 0, true); }
BENCHMARK(BM_CycleInterval0);

void BM_CycleIntervalNotMet(benchmark::State& state) { cycle(state, 2000000000, true); }
BENCHMARK(BM_CycleIntervalNotMet);

void BM_CycleInterval10(benchmark::State& state) { cycle(state, 10, true); }
BENCHMARK(BM_CycleInterval10);

void create100(benchmark::State& state, bool dock)
{
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.restart();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            if (dock)
                w.module->createAndPushToMainWindow(0, QString(), false, true);
            else
                w.module->create(0, QString(), false, true);
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_CreateAndDock100(benchmark::State& state) { create100(state, true); }
BENCHMARK(BM_CreateAndDock100)->Unit(benchmark::kMillisecond);

void BM_Create100(benchmark::State& state) { create100(state, false); }
BENCHMARK(BM_Create100)->Unit(benchmark::kMillisecond);

} // namespace
