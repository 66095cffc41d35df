// The scale box, one frame each (run it with xvfb-run for the GL cases):
// - BM_ScaleBoxRecord/<box>: a render into the recording target (ms per frame; "lines" is the
//   count of line segments the frame drew);
// - BM_ScaleBoxGL/<box>: a render into the GL target off-screen at 1024x768 (Mesa's software GL
//   under Xvfb), glFinish included.
// Boxes: 0 the unit box; 1 a box of side 10^6 with both spacings 10^-3 (the layout's caps and
// the coarsened steps at work); 2 a box of side 10^3 whose corner is at 10^9.
#include "guilib/src/plotitemscalebox.h"

#include "viewframe/src/rendertargetgl.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/src/view.h"

#include "module/src/parse.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFramebufferObject>
#include <QtGui/QOpenGLFunctions>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

QString corner(double v)
{
    return KELVOR_DIM == 3 ? QStringLiteral("%1 %1 %1").arg(v, 0, 'g', 17) : QStringLiteral("%1 %1").arg(v, 0, 'g', 17);
}

struct Box {
    double low, side;
    const char* spacing;
};
const Box benchBoxes[3] = {{0.0, 1.0, ""},
                           {0.0, 1e6, " minor-auto off minor-scale 1e-3 major-auto off major-scale 1e-3"},
                           {1e9, 1e3, ""}};

// A box with its range given, and a view that frames it.
struct Scene {
    explicit Scene(int which)
    {
        const Box& b = benchBoxes[which];
        const QString words = "auto-range off range-min " + corner(b.low) + " range-max " + corner(b.low + b.side) +
                              QString::fromLatin1(b.spacing);
        Parse parse(kelvor::InputLine(words, QStringLiteral("Command Line"), 1, false, false));
        item.modify(parse);
        view.setWindowSize(QSize(1024, 768));
        view.setViewCenter(DVect(b.low + b.side / 2));
        view.setViewRadius(b.side);
    }
    PlotItemScaleBox item;
    View view;
};

// The GL context and a 1024x768 framebuffer, kept to the end of the process.
QOpenGLContext* benchContext()
{
    static QOpenGLContext* context = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "scalebox_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        auto* c = new QOpenGLContext;
        c->create();
        auto* surface = new QOffscreenSurface;
        surface->setFormat(c->format());
        surface->create();
        if (!c->makeCurrent(surface))
            return static_cast<QOpenGLContext*>(nullptr);
        (new QOpenGLFramebufferObject(QSize(1024, 768), QOpenGLFramebufferObject::CombinedDepthStencil))->bind();
        return c;
    }();
    return context;
}

void BM_ScaleBoxRecord(benchmark::State& state)
{
    benchContext(); // the application the attributes' colours need
    Scene scene(int(state.range(0)));
    RenderTargetRecord target(&scene.view, QSize(1024, 768));
    for (auto _ : state) {
        target.clearLog();
        benchmark::DoNotOptimize(scene.item.render(&target, 255, 1));
    }
    state.counters["lines"] = double(target.count(QStringLiteral("begin")));
}

void BM_ScaleBoxGL(benchmark::State& state)
{
    QOpenGLContext* context = benchContext();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Scene scene(int(state.range(0)));
    RenderTargetGL target(nullptr, &scene.view);
    for (auto _ : state) {
        target.beginPass(QSize(1024, 768), false);
        benchmark::DoNotOptimize(scene.item.render(&target, 255, 1));
        target.endPass();
        context->functions()->glFinish();
    }
}

BENCHMARK(BM_ScaleBoxRecord)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBoxGL)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
