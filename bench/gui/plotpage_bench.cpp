// The plot page, offscreen, with 50 plot items: a plot file written and read back into a fresh
// page (ms per round, and the bytes written), and the painter pass that runs on every repaint,
// renderTitle then renderLegend, on a 1920x1080 image (ms per frame).
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "shared/tests/testsettings.h"
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/display.h"
#include "drawitem/src/plotitemregistry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Display::prepareApplication();
        app = new KelvorApplication(argc, argv);
        module = new PlotModule;
        defaults = new PlotPageProperties(nullptr, true);
        PlotItemRegistry::instance()->add(new DemoPointsItem);
    }
    int argc = 1;
    char name[15] = "plotpage_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    KelvorApplication* app = nullptr;
    PlotModule* module = nullptr;
    PlotPageProperties* defaults = nullptr;
};

World& world()
{
    static World w;
    return w;
}

// A page with 50 demo items of 20 markers each, its legend and both titles on.
std::unique_ptr<PlotPage> fiftyItems(const QString& name)
{
    auto page = std::make_unique<PlotPage>(0, true, nullptr);
    page->initialize(name);
    for (int i = 0; i < 50; ++i)
        page->add(new DemoPointsItem(nullptr, 0, 20));
    page->getProperties()->getJobTitle()->setBool(true);
    page->getProperties()->getViewTitle()->setBool(true);
    return page;
}

void BM_PlotFileSaveAndRestore(benchmark::State& state)
{
    world();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.plt"));
    std::unique_ptr<PlotPage> page = fiftyItems(QStringLiteral("Bench"));
    for (auto _ : state) {
        page->saveDisplay(file);
        PlotPage read(0, false, nullptr);
        read.initialize(QString());
        benchmark::DoNotOptimize(read.restoreDisplay(file));
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_PlotFileSaveAndRestore)->Unit(benchmark::kMillisecond);

void BM_TitleAndLegendPass(benchmark::State& state)
{
    world();
    std::unique_ptr<PlotPage> page = fiftyItems(QStringLiteral("Frame"));
    page->getDisplay()->resize(1920, 1080);
    page->getDisplay()->calcPortExtent();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        page->renderTitle(painter);
        page->renderLegend(painter);
    }
}
BENCHMARK(BM_TitleAndLegendPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
