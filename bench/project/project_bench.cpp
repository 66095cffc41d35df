// The main window's project file with 16 tiles in the workspace and 1000 rows in the console
// module's Saved States list (offscreen, the program's main window without an engine):
// - BM_SaveProject: saveProject to a file (header, module records, layout, panes) through the
//   temporary file.
// - BM_OpenProject: restoreProject of that file (header check, every module's reset, the
//   records, the remap pass, restoreProjectComplete).
// The tiles are recorded once the workspace writes its layout into the project file; until
// then they only stand in the window.
#include "guihost/src/testmainwindow.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/tiledviewer.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace kelvorxd;

constexpr int tiles = 16;
constexpr int rows = 1000;

// The program's window without the start-up steps that bind the engine.
class BenchWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.start("project_bench");
        window = new BenchWindow;
        window->build();
        window->resize(1600, 1200);
        window->show();
        TiledViewer* viewer = window->getTiledViewer();
        // Sixteen tiles: each page split off the previous one, turning between right and below.
        for (int i = 0; viewer && i < tiles; ++i) {
            auto* page = new test::TestTilePage(QStringLiteral("Tile %1").arg(i));
            page->finishConstruction();
            auto* dock = new kelvor::KelvorDockWidget(page, nullptr);
            page->useDockWidget();
            viewer->addWidgetToFocusTile(*dock, i % 2 ? TiledViewer::right : TiledViewer::bottom);
        }
        fillList();
        path = dir.filePath(QStringLiteral("bench.prj"));
        if (!window->saveProject(path, false).isEmpty())
            std::abort();
        QCoreApplication::processEvents();
    }
    static void fillList()
    {
        auto& list = TerminalModule::instance()->getMutableSaveFileList();
        for (int i = 0; i < rows; ++i)
            list.addFile(QStringLiteral("/bench/states/state-%1.sav").arg(i));
    }
    guitest::SuiteApplication<KelvorApplication> app;
    BenchWindow* window = nullptr;
    QTemporaryDir dir;
    QString path;
};

World& world()
{
    static World w;
    return w;
}

void BM_SaveProject(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        const QString failed = w.window->saveProject(w.path, false);
        if (!failed.isEmpty())
            state.SkipWithError(failed.toStdString().c_str());
    }
    state.counters["bytes"] = double(QFileInfo(w.path).size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        if (!w.window->restoreProject(w.path, false, QString()))
            state.SkipWithError("the project did not open");
        // The header's progress dialog goes on the event loop.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(TerminalModule::instance()->getSaveFileList().rowCount());
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

} // namespace
