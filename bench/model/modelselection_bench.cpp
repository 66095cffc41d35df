// The Model page's selection paths under Xvfb (Mesa's software GL; run it with xvfb-run), on a
// page whose 1024x768 view holds the demo balls, 10,000 demo markers and axes up to 50 plot
// items:
// - BM_PlainClick: a plain click on a ball from the press on: the pick pass drawn again, the
//   clicked item found (radius 2) and the page's call of the connection.
// - BM_PlainClickPicked: the same once the pick pass is done: the page's share.
// - BM_UpdateCursorPerKey: a key press on the page with its cursor update.
// - BM_MeasureMove: the Measure tool's getModeFromPosition over a ball (the surface point
//   read from the picking pass's depth).
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modeltools.h"
#include "drawitem/src/plotitemregistry.h"
#include "shared/tests/testsettings.h"
#include "viewshape/demo/demoball.h"
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/display.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

constexpr int plotItems = 50;
constexpr uint32_t markers = 10000;

struct World {
    World()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        Display::prepareApplication();
        // Kept to the end of the process: the GL goes down with the window system.
        app = new KelvorApplication(argc, argv);
        kelvorRegisterViewDemo();
        page = new KelvorModelPage(nullptr);
        page->finishConstruction();
        page->setActive(true);
        display = page->currentModelDisplay();
        display->resize(1024, 768);
        display->add(new DemoPointsItem(nullptr, 0, markers), true);
        const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
        while (axes && display->size() < plotItems)
            display->add(axes->safeClone(page, axes->getType()), false);
        display->getView()->resetView(true, false);
        for (int i = 0; i < display->size(); ++i)
            if (auto* item = qobject_cast<DemoBallPlotItem*>(display->get(i)))
                balls = item;
        const DVect3 at = display->getView()->project(demoball::centre(27));
        ball = QPoint(int(at.x()), int(at.y()));
    }
    int argc = 1;
    char name[21] = "modelselection_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    KelvorApplication* app = nullptr;
    KelvorModelPage* page = nullptr;
    ModelDisplay* display = nullptr;
    DemoBallPlotItem* balls = nullptr;
    QPoint ball;
};

World& world()
{
    static World w;
    return w;
}

void click(World& w)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(w.ball), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    PlotItem* item = w.display->clickedPlotItem(w.ball);
    quint64 id = 0;
    quint64 sub = 0;
    QString slot;
    StandardColorBy colorBy = scbColorByNone;
    if (auto* model = qobject_cast<ModelPlotItem*>(item))
        model->getObjectAtMousePos(w.display->getRenderTarget(), w.ball, &id, &sub, &slot, &colorBy);
    w.page->plotItemClicked(item, &event, id, quint32(sub), slot, colorBy);
}

void BM_PlainClick(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.display->update(); // the pick pass is drawn again
        click(w);
    }
    state.counters["found"] = w.display->clickedPlotItem(w.ball) == w.balls;
    state.counters["plotItems"] = w.display->size();
}
BENCHMARK(BM_PlainClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainClickPicked(benchmark::State& state)
{
    World& w = world();
    click(w);
    for (auto _ : state)
        click(w);
}
BENCHMARK(BM_PlainClickPicked)->Unit(benchmark::kMicrosecond);

void BM_UpdateCursorPerKey(benchmark::State& state)
{
    World& w = world();
    w.page->setCurrentManipulateTarget(w.balls);
    for (auto _ : state) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(w.page, &event);
    }
}
BENCHMARK(BM_UpdateCursorPerKey)->Unit(benchmark::kMicrosecond);

void BM_MeasureMove(benchmark::State& state)
{
    World& w = world();
    InteractiveTargetModelMeasure* tool = w.page->measureTool();
    RenderTarget* target = w.display->getRenderTarget();
    int mode = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mode = tool->getModeFromPosition(target, w.ball, false));
    state.counters["mode"] = mode;
}
BENCHMARK(BM_MeasureMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
