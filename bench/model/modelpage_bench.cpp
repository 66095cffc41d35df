// The Model pane's data-type change and tool-bar list (offscreen). A page over ten registered
// types, one operation on all of them and 50 plot items on its view: a change of the combo's
// type (dataTypeComboChanged: the modes cancelled, the tool bar refilled), beside the refill
// alone (the replaced combos deleted after each, as the event loop would); and
// getToolbarActionList for a type that offers 20 commands and 10 mouse modes.
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/modelpanefixture.h"
#include "drawitem/src/plotitemregistry.h"
#include "shared/tests/testsettings.h"
#include "viewshape/src/display.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kelvorxd;
using kelvorxd::test::TestActionSpec;
using kelvorxd::test::TestBrickType;
using kelvorxd::test::TestModeOperation;

constexpr int typeCount = 10;
constexpr int plotItems = 50;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<KelvorApplication>(argc, argv);
        // The first type offers the tools of the list benchmark; the others none.
        std::vector<TestActionSpec> modes;
        std::vector<TestActionSpec> commands;
        for (int i = 0; i < 10; ++i)
            modes.push_back({i % 2 ? "" : "Labelled", "Mode"});
        for (int i = 0; i < 20; ++i)
            commands.push_back({i % 2 ? "" : "Labelled", "Command"});
        auto* op = new TestModeOperation(1, QStringLiteral("Paint"), 1.0f);
        for (int i = 0; i < typeCount; ++i) {
            auto* type = new TestBrickType(i == 0 ? modes : std::vector<TestActionSpec>{},
                                           i == 0 ? commands : std::vector<TestActionSpec>{},
                                           1000 + i, QStringLiteral("Type %1").arg(i));
            types.registerModelObjectType(type);
            op->addObjectType(type);
            names << type->publicName();
        }
        operations.registerModelOperation(op);
        page = std::make_unique<KelvorModelPage>(nullptr);
        page->finishConstruction();
        page->fillToolbar();
        Display* display = page->currentModelDisplay();
        const PlotItem* axes = PlotItemRegistry::instance()->find(QStringLiteral("axes"));
        while (display && axes && display->size() < plotItems)
            display->add(axes->safeClone(page.get(), axes->getType()), false);
    }
    ~World()
    {
        page.reset();
        app.reset();
    }
    int argc = 1;
    char name[16] = "modelpage_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    std::unique_ptr<KelvorApplication> app;
    ModelObjectTypeRegistry types;
    ModelOperationRegistry operations;
    QStringList names;
    std::unique_ptr<KelvorModelPage> page;
};

// The combos a refill replaced go, as the event loop would let them; the change the combo
// queued for the page is dropped (each benchmark runs its own step instead).
void settle(World& w)
{
    QCoreApplication::removePostedEvents(w.page.get(), QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

World& world()
{
    static World w;
    return w;
}

void BM_DataTypeComboChanged(benchmark::State& state)
{
    World& w = world();
    int i = 0;
    for (auto _ : state) {
        w.page->dataTypeComboAction()->setCurrentText(w.names[i++ % typeCount]);
        w.page->dataTypeComboChanged();
        settle(w);
    }
    state.counters["plotItems"] = w.page->currentModelDisplay()->size();
}
BENCHMARK(BM_DataTypeComboChanged)->Unit(benchmark::kMicrosecond);

void BM_ToolBarRefill(benchmark::State& state)
{
    World& w = world();
    int i = 0;
    for (auto _ : state) {
        w.page->dataTypeComboAction()->setCurrentText(w.names[i++ % typeCount]);
        w.page->fillToolbar();
        settle(w);
    }
}
BENCHMARK(BM_ToolBarRefill)->Unit(benchmark::kMicrosecond);

void BM_GetToolbarActionList(benchmark::State& state)
{
    World& w = world();
    w.page->dataTypeComboAction()->setCurrentText(w.names[0]);
    settle(w);
    qsizetype size = 0;
    for (auto _ : state) {
        const QList<QAction*> list = w.page->getToolbarActionList();
        size = list.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["actions"] = double(size);
}
BENCHMARK(BM_GetToolbarActionList)->Unit(benchmark::kMicrosecond);

} // namespace
