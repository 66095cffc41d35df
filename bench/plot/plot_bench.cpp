// The plot module in the test main window with the tiled workspace (offscreen):
// - BM_CycleEmptySlot: the cycle-completed notice to one receiver that does nothing, the anchor.
// - BM_CycleInterval0, BM_CycleIntervalNotMet: the notice through the module with two plots,
//   movie interval 0 and an interval no step reaches (the goal: no measurable cost over the
//   anchor).
// - BM_CycleInterval10: interval 10 over two plots with movie frames on; frames are counted by
//   the module's frame-writer seam, so this is the module's own share of a movie step.
// - BM_CreateAndDock100, BM_Create100: 100 plots in a row made, with and without placing each
//   in the workspace's focus tile (each placing hides the plot before it); per plot.
// - BM_HideLive: hiding a page that stays alive (6 in a row, none written into a buffer).
// - BM_HideIntoBuffer: hiding while a project is read, each page written into a buffer and
//   deleted (100 in a row).
// - BM_ReviveLive, BM_ReviveFromBuffer: showing those plots again by name (the page taken back,
//   or rebuilt from its buffer).
// - BM_ProjectSaveAndOpen: a project of 50 plots, 20 of them hidden, saved and opened through
//   the main window; per project, with the file's size (the plots are not in the workspace, so
//   from the second round on all 50 travel as buffers).
// - BM_CleanUpIDs20: the renumbering over 20 buffers when the reserved IDs disagree with them.
#include "guihost/src/plotwindow.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guiengine/src/listen.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// n pages made without docking; hiding one as its dock is closed.
std::vector<PlotPage*> make(World& w, int n)
{
    std::vector<PlotPage*> pages;
    for (int i = 0; i < n; ++i)
        pages.push_back(w.module->create(0, QString(), false, true));
    return pages;
}

void hide(World& w, PlotPage* page) { w.module->onHidePlot(page->getKelvorDock()); }

void hideAll(benchmark::State& state, int count, bool buffer, bool revive)
{
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.restart();
        std::vector<PlotPage*> pages = make(w, count);
        QStringList names;
        for (PlotPage* page : pages)
            names << page->getTabName();
        w.module->setOnRestoreProject(buffer);
        if (revive) {
            for (PlotPage* page : pages)
                hide(w, page);
            w.module->setOnRestoreProject(false);
            state.ResumeTiming();
            for (const QString& name : names)
                benchmark::DoNotOptimize(w.module->prepareFromStream(name));
        } else {
            state.ResumeTiming();
            for (PlotPage* page : pages)
                hide(w, page);
            state.PauseTiming();
            w.module->setOnRestoreProject(false);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_HideLive(benchmark::State& state) { hideAll(state, 6, false, false); }
// Each round pays an untimed fresh window: a fixed count of rounds.
BENCHMARK(BM_HideLive)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HideIntoBuffer(benchmark::State& state) { hideAll(state, 100, true, false); }
BENCHMARK(BM_HideIntoBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReviveLive(benchmark::State& state) { hideAll(state, 6, false, true); }
BENCHMARK(BM_ReviveLive)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReviveFromBuffer(benchmark::State& state) { hideAll(state, 100, true, true); }
BENCHMARK(BM_ReviveFromBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectSaveAndOpen(benchmark::State& state)
{
    World& w = world();
    w.restart();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plots.prj"));
    std::vector<PlotPage*> pages = make(w, 50);
    for (int i = 0; i < 20; ++i)
        hide(w, pages[size_t(i)]);
    for (auto _ : state) {
        if (!w.plots->window->saveProject(file, false).isEmpty() ||
            !w.plots->window->restoreProject(file, false, QString())) {
            state.SkipWithError("the project did not save or open");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_ProjectSaveAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CleanUpIDs20(benchmark::State& state)
{
    World& w = world();
    w.restart();
    w.module->setOnRestoreProject(true);
    for (PlotPage* page : make(w, 20))
        hide(w, page);
    w.module->setOnRestoreProject(false);
    for (auto _ : state) {
        state.PauseTiming();
        // A deleted hidden plot keeps its ID: one more ID than buffers.
        PlotPage* extra = make(w, 1).front();
        const QString name = extra->getTabName();
        hide(w, extra);
        w.module->deleteHiddenPlot(name);
        state.ResumeTiming();
        w.module->cleanUpIDs();
    }
}
BENCHMARK(BM_CleanUpIDs20)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
