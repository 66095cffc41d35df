// The plot panes' per-event work (offscreen, the test main window with the real plot module):
// - BM_MouseOverMessage: the mouse-over box in query mode given ten lines of 300 characters, as
//   on every mouse move: the cutting, the label's text, the move and resize, the timer restart.
// - BM_UpdateToolButtons50: the "Plot Item List" set's favourites menu rebuilt over 50
//   favourites with the tool states, as on every selection change in the tree.
#include "drawitem/src/plotitemregistry.h"
#include "guihost/src/plotwindow.h"
#include "guilib/src/addplotitemdlg.h"
#include "guilib/src/controlsetitemlist.h"
#include "guilib/src/floatinfo.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvorxd;

// A registry type of its own name.
class Favourite : public PlotItem {
public:
    explicit Favourite(QString id) : id_(std::move(id)) {}
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new Favourite(id_);
        item->setParent(parent);
        return item;
    }
    QString getKeyword() const override { return id_; }
    QString getPluginName() const override { return id_; }
    IString getName() const override { return IString(id_.toStdString()); }
    QStringList getTreeNames2() const override { return {QStringLiteral("Bench"), id_, id_, id_}; }

private:
    QString id_;
};

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.start("plotactions_bench");
        plots = std::make_unique<test::PlotWindow>();
    }
    guitest::SuiteApplication<KelvorApplication> app;
    shared::test::SettingsRedirect settings;
    std::unique_ptr<test::PlotWindow> plots;
};

World& world()
{
    static World w;
    return w;
}

void BM_MouseOverMessage(benchmark::State& state)
{
    PlotModule* module = world().plots->module;
    PlotModule::FloatInfo* box = module->floatingInfo();
    box->showMe(true);
    box->updateMe(true);
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QString(300, QChar(u'a' + i)).replace(37, 5, QStringLiteral("     "));
    int x = 0;
    for (auto _ : state) {
        module->mouseOverMessage(lines, QPoint(x % 400, 100));
        ++x;
    }
    benchmark::DoNotOptimize(box->contents().size());
    box->showMe(false);
}
BENCHMARK(BM_MouseOverMessage)->Unit(benchmark::kMicrosecond);

void BM_UpdateToolButtons50(benchmark::State& state)
{
    world();
    PlotItemRegistry registry;
    PlotItemRegistry* saved = PlotItemRegistry::global_;
    PlotItemRegistry::global_ = &registry;
    QStringList keys;
    for (int i = 0; i < 50; ++i) {
        // Mixed case and an order the sorting has to change.
        const QString id = (i % 2 ? QStringLiteral("Item%1") : QStringLiteral("item%1")).arg(97 * i % 50);
        registry.add(new Favourite(id));
        keys << id;
    }
    plotDialogSettings()->setValue(AddPlotItemDlg::keyUserDefinedList_, keys);
    ControlSetItemList list(nullptr, QStringLiteral("PlotModule"));
    for (auto _ : state) {
        list.updateToolButtons();
        // The replaced entries are deleted later, as in the program's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    benchmark::DoNotOptimize(list.favouritesMenu()->actions().size());
    PlotItemRegistry::global_ = saved;
}
BENCHMARK(BM_UpdateToolButtons50)->Unit(benchmark::kMicrosecond);

} // namespace
