// Display items with 10^5 and 10^6 objects (markers, vectors, polygons of four corners):
// - BM_Generate<kind>/N: clearing the item and adding N objects (what an owner's generate
//   does); items per second are objects per second, and the fitted complexity shows whether
//   the time stays linear in N.
// - BM_RenderRecord<kind>/N: one render into the recording target.
// - BM_RenderGL<kind>/N: one render into the GL target off-screen (a 1024x768 framebuffer
//   under Xvfb, Mesa's software GL), glFinish included.
#include "drawitem/src/di2markers.h"
#include "drawitem/src/di2polygons.h"
#include "drawitem/src/di2vectors.h"

#include "viewframe/src/rendertargetgl.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFramebufferObject>
#include <QtGui/QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace kelvorxd;

// Fills three kinds of display item with objects on a square grid and times the filling, the
// recording and the GL drawing of each. Item type and fill function are template arguments, so one
// benchmark body serves all three kinds, and the macro at the end registers them. The render
// benchmarks fill their item once, before the loop, and take their view from the same object count
// as the grid. The GL set-up is made on the first GL benchmark and then shared. Points are given
// with three coordinates throughout; a build whose KELVOR_DIM is not 3 drops z here.
DVect benchPoint(double x, double y, double z)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

// Objects on a square grid of side about sqrt(n) in the plane z = 0.
DVect benchGrid(int64_t i, int64_t n)
{
    // Rounding up makes room for all n objects. For n = 100000 the side is 317, and object 1000
    // lands in column 1000 % 317 = 49 of row 3.
    const auto side = int64_t(std::ceil(std::sqrt(double(n))));
    return benchPoint(double(i % side), double(i / side), 0.0);
}

void fillMarkers(DI2Markers& m, int64_t n)
{
    // BM_Generate fills the same item in each iteration, so without the clear the objects would
    // add up.
    m.clear();
    for (int64_t i = 0; i < n; ++i)
        m.addMarker(benchGrid(i, n), 0.4, 0, double(i), PickObject());
}

void fillVectors(DI2Vectors& v, int64_t n)
{
    v.clear();
    for (int64_t i = 0; i < n; ++i)
        v.addVector(benchGrid(i, n), benchPoint(0.5, 0.3, 0.1), 0, false, false);
}

void fillPolygons(DI2Polygons& p, int64_t n)
{
    p.clear();
    for (int64_t i = 0; i < n; ++i) {
        // The squares have side 0.8 on a grid of spacing 1, which leaves a gap of 0.2 between
        // neighbours.
        const DVect c = benchGrid(i, n);
        p.addVertex(c);
        p.addVertex(c + benchPoint(0.8, 0, 0));
        p.addVertex(c + benchPoint(0.8, 0.8, 0));
        p.addVertex(c + benchPoint(0, 0.8, 0));
        p.markObject(0);
    }
}

struct Gl {
    Gl()
    {
        // Qt reads the variable when the application is constructed, so it is set before that; a
        // value from the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        // Kept to the end of the process, as the window system's connection is.
        app = new QGuiApplication(argc, argv);
        context = new QOpenGLContext;
        context->create();
        surface = new QOffscreenSurface;
        // The surface takes the format of the created context, because makeCurrent needs the two
        // to be compatible.
        surface->setFormat(context->format());
        surface->create();
        if (!context->makeCurrent(surface))
            return;
        // A framebuffer object can be made only while a context is current, hence after
        // makeCurrent.
        fbo = new QOpenGLFramebufferObject(QSize(1024, 768), QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo->bind();
        ok = true;
    }
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so they are
    // members of this static object and not locals.
    int argc = 1;
    char name[19] = "displayitems_bench";
    char* argv[2] = {name, nullptr};
    QGuiApplication* app = nullptr;
    QOpenGLContext* context = nullptr;
    QOffscreenSurface* surface = nullptr;
    QOpenGLFramebufferObject* fbo = nullptr;
    bool ok = false;
};

Gl& gl()
{
    static Gl g;
    return g;
}

std::unique_ptr<View> benchView(int64_t n)
{
    auto view = std::make_unique<View>();
    view->setWindowSize(QSize(1024, 768));
    const double side = std::ceil(std::sqrt(double(n)));
    view->setViewCenter(benchPoint(side / 2, side / 2, 0));
    // The radius is a whole side, while a corner of the grid is only about 0.71 of a side from the
    // centre.
    view->setViewRadius(side);
    return view;
}

template <class Item, void (*Fill)(Item&, int64_t)>
void BM_Generate(benchmark::State& state)
{
    Item item;
    for (auto _ : state)
        Fill(item, state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Supplies the N for the linear fit that the macro asks for with Complexity.
    state.SetComplexityN(state.range(0));
}

template <class Item, void (*Fill)(Item&, int64_t)>
void BM_RenderRecord(benchmark::State& state)
{
    Item item;
    Fill(item, state.range(0));
    auto view = benchView(state.range(0));
    RenderTargetRecord target(view.get(), QSize(1024, 768));
    for (auto _ : state) {
        target.clearLog();
        benchmark::DoNotOptimize(item.render(&target, 255, 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Item, void (*Fill)(Item&, int64_t)>
void BM_RenderGL(benchmark::State& state)
{
    // Comes before the target is built, because a failed makeCurrent leaves no framebuffer to draw
    // into.
    if (!gl().ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Item item;
    Fill(item, state.range(0));
    auto view = benchView(state.range(0));
    RenderTargetGL target(nullptr, view.get());
    for (auto _ : state) {
        target.beginPass(QSize(1024, 768), false);
        benchmark::DoNotOptimize(item.render(&target, 255, 1));
        target.endPass();
        // GL may queue commands and return early; waiting here makes the time cover the drawing
        // and not just its submission.
        gl().context->functions()->glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The range and its multiplier give two sizes, 100000 and 1000000. The GL benchmark goes by real
// time, since CPU time of the main thread would miss work done on other threads.
#define KELVOR_DI_BENCH(Item, Fill)                                                                 \
    BENCHMARK_TEMPLATE(BM_Generate, Item, Fill)                                                     \
        ->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN); \
    BENCHMARK_TEMPLATE(BM_RenderRecord, Item, Fill)                                                 \
        ->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_TEMPLATE(BM_RenderGL, Item, Fill)                                                     \
        ->RangeMultiplier(10)->Range(100000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime()

KELVOR_DI_BENCH(DI2Markers, fillMarkers);
KELVOR_DI_BENCH(DI2Vectors, fillVectors);
KELVOR_DI_BENCH(DI2Polygons, fillPolygons);

} // namespace
