// The Model pane's view and its project record (offscreen). A view of 200 model plot items, all
// listed by its page: the depth offsets (set after every add and every reorder), the reorder to
// the tree's order (two orders in turn, each moving every item), and the clicked item once the
// pick is known (the search over the items' pick blocks, the last item hit); and the page's
// record (its view with 50 items, and the working set) saved and restored.
#include "guilib/src/kelvorapplication.h"
#include "guilib/tests/modelviewitems.h"
#include "shared/src/archivebuffer.h"
#include "shared/tests/testsettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace kelvorxd;
using kelvorxd::test::LayerItem;
using kelvorxd::test::ListingPage;
using kelvorxd::test::ScriptedDisplay;

constexpr int viewItems = 200;
constexpr int recordItems = 50;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<KelvorApplication>(argc, argv);
        page = std::make_unique<ListingPage>(nullptr);
        page->finishConstruction();
        display = std::make_unique<ScriptedDisplay>(nullptr, page.get());
        for (int i = 0; i < viewItems; ++i) {
            auto* item = new LayerItem(QStringLiteral("Item%1").arg(i));
            item->setFirstPick(uint32_t(1 + 10 * i));
            item->setLastPick(uint32_t(11 + 10 * i));
            page->listed_ << item;
            display->add(item, false);
            forward << item->getPluginName();
        }
        backward = forward;
        std::reverse(backward.begin(), backward.end());
        // The record's page: its own view with 50 items and a working set.
        recordPage = std::make_unique<ListingPage>(nullptr);
        recordPage->finishConstruction();
        for (int i = 0; i < recordItems; ++i)
            recordPage->currentModelDisplay()->add(new LayerItem(QStringLiteral("Item%1").arg(i)), false);
    }
    ~World()
    {
        display.reset();
        page.reset();
        recordPage.reset();
        app.reset();
    }
    int argc = 1;
    char name[16] = "modelview_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    std::unique_ptr<KelvorApplication> app;
    ModelObjectTypeRegistry types;
    ModelOperationRegistry operations;
    std::unique_ptr<ListingPage> page;
    std::unique_ptr<ScriptedDisplay> display;
    std::unique_ptr<ListingPage> recordPage;
    QStringList forward;
    QStringList backward;
};

World& world()
{
    static World w;
    return w;
}

void BM_SetPlotItemOffsets(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        w.display->setPlotItemOffsets();
    state.counters["items"] = w.display->size();
}
BENCHMARK(BM_SetPlotItemOffsets)->Unit(benchmark::kMicrosecond);

void BM_OrderPlotItems(benchmark::State& state)
{
    World& w = world();
    bool back = false;
    for (auto _ : state) {
        w.display->orderPlotItems(back ? w.backward : w.forward);
        back = !back;
    }
    state.counters["items"] = w.display->size();
}
BENCHMARK(BM_OrderPlotItems)->Unit(benchmark::kMicrosecond);

void BM_ClickedPlotItem(benchmark::State& state)
{
    World& w = world();
    w.display->orderPlotItems(w.forward);
    w.display->picks_ = {uint32_t(10 * viewItems - 1)};
    for (auto _ : state) {
        w.display->radii_.clear();
        benchmark::DoNotOptimize(w.display->clickedPlotItem(QPoint(5, 5)));
    }
}
BENCHMARK(BM_ClickedPlotItem)->Unit(benchmark::kMicrosecond);

void BM_PageRecordSave(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelvor::saveToBuffer(*w.recordPage));
    state.counters["items"] = w.recordPage->currentModelDisplay()->size();
}
BENCHMARK(BM_PageRecordSave)->Unit(benchmark::kMicrosecond);

void BM_PageRecordRestore(benchmark::State& state)
{
    World& w = world();
    const QByteArray record = kelvor::saveToBuffer(*w.recordPage);
    for (auto _ : state)
        kelvor::restoreFromBuffer(record, *w.recordPage, false);
    state.counters["bytes"] = double(record.size());
}
BENCHMARK(BM_PageRecordRestore)->Unit(benchmark::kMicrosecond);

} // namespace
