// The plot page's pictures and data under an X server with software GL (run it with
// xvfb-run): an off-screen capture with its overlays written as PNG at 1024x768, 1920x1080 and
// 3840x2160 (ms per image, the cost of each movie frame), and the CSV export of a chart of 10^6
// points (the drawing pass on the dummy target plus the table, ms).
#include "drawitem/src/iplotdata.h"
#include "drawitem/src/plotitem.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/rendertarget.h"
#include "viewshape/src/display.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

struct World {
    World()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        Display::prepareApplication();
        app = new KelvorApplication(argc, argv);
        module = new PlotModule;
        defaults = new PlotPageProperties(nullptr, true);
    }
    int argc = 1;
    char name[16] = "plotimage_bench";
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

// A chart of n points: a filled rectangle drawn, n (x, y) records as its data.
class PointsChart : public PlotItem {
public:
    explicit PointsChart(int n) : n_(n) {}
    uint32_t render(RenderTarget* t, int alpha, uint32_t firstPick) override
    {
        const QSize w = t->getWindowSize();
        t->pushAll();
        t->setupTwoDimensionalTransformation(0.5);
        t->setColor(QColor(200, 30, 40), alpha);
        t->renderRectangle(QPoint(0, 0), QPoint(w.width() / 2, w.height() / 2));
        t->popAll();
        return firstPick;
    }
    QString getPluginName() const override { return QStringLiteral("Points"); }
    IString getName() const override { return IString("Points"); }
    QString getKeyword() const override { return QStringLiteral("points"); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* p = new PointsChart(n_);
        p->setParent(parent);
        return p;
    }
    bool isDataAvailable() const override { return true; }
    void getData(IPlotData& data) const override
    {
        data.addColumnHeadings({QStringLiteral("x"), QStringLiteral("y")});
        for (int i = 0; i < n_; ++i)
            data.addRecord({double(i), double(i) * 0.5});
    }

private:
    int n_;
};

std::unique_ptr<PlotPage> chartPage(int points)
{
    auto page = std::make_unique<PlotPage>(0, true, nullptr);
    page->initialize(QStringLiteral("Bench"));
    page->getDisplay()->resize(800, 600);
    page->add(new PointsChart(points));
    return page;
}

void BM_CaptureAndPng(benchmark::State& state)
{
    world();
    QTemporaryDir dir;
    std::unique_ptr<PlotPage> page = chartPage(0);
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("frame.png"));
    for (auto _ : state) {
        if (!page->saveImageToFile(size, file, 0)) {
            state.SkipWithError("no image");
            break;
        }
    }
}
BENCHMARK(BM_CaptureAndPng)
    ->Args({1024, 768})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

void BM_CsvOfAMillionPoints(benchmark::State& state)
{
    world();
    QTemporaryDir dir;
    std::unique_ptr<PlotPage> page = chartPage(1000000);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("chart.csv"));
    for (auto _ : state) {
        if (!page->exportToCSV(file)) {
            state.SkipWithError("no table");
            break;
        }
    }
}
BENCHMARK(BM_CsvOfAMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
