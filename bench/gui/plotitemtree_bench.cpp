// The plot item tree, offscreen over a real plot page:
// - BM_TreeRegenerate100x20: regenerate() of a tree of 100 plot items, each with a range of 20
//   elements (it runs on every display signal); ms per rebuild.
// - BM_CopyPasteLargeItem: copying a plot item whose range holds 1000 elements and pasting it
//   into another page's tree (the pasted item removed again between rounds); ms per round and
//   the payload's bytes.
#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotitemwidget.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "kernel/src/rangeelements.h"
#include "plugshape/include/rangeelementregistry.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/guirange.h"
#include "viewshape/src/display.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

// The least a plot item needs to be listed in the tree and carry a range: usesRange() returns true
// and there is no drawing of its own. clone() makes a bare item with just the parent set, so range
// elements do not come along with it.
class RangedItem final : public PlotItem {
public:
    QString getPluginName() const override { return QStringLiteral("rangeditem"); }
    IString getName() const override { return IString("Ranged"); }
    QString getKeyword() const override { return QStringLiteral("ranged"); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new RangedItem;
        item->setParent(parent);
        return item;
    }
    bool usesRange() const override { return true; }
};

// The settings redirection and the element registry are members, so they exist before the
// constructor's body uses them. What the body creates with new is not deleted here and serves all
// benchmarks until exit.
struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Display::prepareApplication();
        app = new KelvorApplication(argc, argv);
        module = new PlotModule;
        defaults = new PlotPageProperties(nullptr, true);
        // The element types are registered before rangedItem() asks for "Position" by name, which
        // is why each benchmark calls world() first.
        registration::addRangeElements(engine, nullptr);
        PlotItemRegistry::instance()->add(new RangedItem);
    }
    int argc = 1;
    char name[20] = "plotitemtree_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    RangeElementRegistry engine;
    KelvorApplication* app = nullptr;
    PlotModule* module = nullptr;
    PlotPageProperties* defaults = nullptr;
};

World& world()
{
    static World w;
    return w;
}

std::unique_ptr<PlotPage> page(const QString& name)
{
    auto p = std::make_unique<PlotPage>(0, true, nullptr);
    p->initialize(name);
    return p;
}

// Returns an item without a parent; both callers pass it straight to PlotPage::add().
RangedItem* rangedItem(int elements)
{
    auto* item = new RangedItem;
    for (int e = 0; e < elements; ++e)
        item->getRange()->addElement(QStringLiteral("Position"), QString());
    return item;
}

void BM_TreeRegenerate100x20(benchmark::State& state)
{
    world();
    auto plot = page(QStringLiteral("Tree"));
    for (int i = 0; i < 100; ++i)
        plot->add(rangedItem(20));
    // Declared after the page it shows, so the tree is destroyed first and does not outlive its
    // plot.
    PlotItemWidget tree(nullptr, plot.get());
    // Expanded once before the loop, so the first rebuild starts from an open tree.
    tree.expandAll();
    for (auto _ : state)
        tree.regenerate();
    // Counts top-level entries only, not the 100 * 20 = 2000 range elements below them.
    state.counters["entries"] = double(tree.topLevelItemCount());
}
BENCHMARK(BM_TreeRegenerate100x20)->Unit(benchmark::kMillisecond);

void BM_CopyPasteLargeItem(benchmark::State& state)
{
    world();
    auto from = page(QStringLiteral("From"));
    auto to = page(QStringLiteral("To"));
    from->add(rangedItem(1000));
    PlotItemWidget source(nullptr, from.get());
    PlotItemWidget target(nullptr, to.get());
    // Fetched once and used in every round. That holds as long as the source tree is not rebuilt,
    // and the loop changes only the other page.
    QTreeWidgetItem* entry = source.topLevelItem(0);
    qsizetype bytes = 0;
    for (auto _ : state) {
        source.copyPlotItem(entry);
        // The clipboard owns this data and replaces it at the next copy, so the pointer is fetched
        // anew each round and used only within it.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        bytes = data->data(PlotItemWidget::plotItemDataType_).size();
        target.pastePlotItem(data);
        state.PauseTiming();
        // Removing the pasted item leaves the target page empty for the next round. Otherwise it
        // would grow by 1000 elements a round and later pastes would be timed against a fuller
        // tree.
        to->remove(to->getDisplay()->get(0));
        state.ResumeTiming();
    }
    state.counters["payload_bytes"] = double(bytes);
}
BENCHMARK(BM_CopyPasteLargeItem)->Unit(benchmark::kMillisecond);

} // namespace
