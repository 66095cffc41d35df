// The display off-screen at 1024x768 under Xvfb (Mesa's software GL):
// - BM_Frame/N: one frame of a display with N demo markers (one vertex array per item),
//   rendered into an image (framebuffer and read-back included); items per second are frames
//   per second.
// - BM_PickPass: the pick pass and a radius-2 getPIndices at 10^5 markers.
// - BM_PickQuery: a radius-2 getPIndices once the pick pass is done.
// - BM_Export4096: renderToImage of 4096x3072 at 10^5 markers.
#include "viewshape/demo/demopointsitem.h"
#include "viewshape/src/display.h"

#include <QtWidgets/QApplication>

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
        // Kept to the end of the process: taking the GL down during static destruction, after
        // the window system's connection, is not safe.
        app = new QApplication(argc, argv);
    }
    int argc = 1;
    char name[14] = "display_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};

World& world()
{
    static World w;
    return w;
}

std::unique_ptr<Display> displayOf(uint32_t markers)
{
    world();
    auto d = std::make_unique<Display>();
    d->resize(1024, 768);
    d->add(new DemoPointsItem(nullptr, 0, markers), true);
    d->getView()->resetView(true, false);
    return d;
}

void BM_Frame(benchmark::State& state)
{
    auto d = displayOf(uint32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(d->renderToImage(QSize(1024, 768)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickPass(benchmark::State& state)
{
    auto d = displayOf(100000);
    for (auto _ : state) {
        d->update(); // the pick pass is drawn again
        benchmark::DoNotOptimize(d->getPIndices(QPoint(512, 384), 2));
    }
}
BENCHMARK(BM_PickPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickQuery(benchmark::State& state)
{
    auto d = displayOf(100000);
    d->getPIndices(QPoint(512, 384), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(d->getPIndices(QPoint(512, 384), 2));
}
BENCHMARK(BM_PickQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Export4096(benchmark::State& state)
{
    auto d = displayOf(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(d->renderToImage(QSize(4096, 3072)));
}
BENCHMARK(BM_Export4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
