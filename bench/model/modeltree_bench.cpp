// The Model pane's plot-item tree and Color Labels set (offscreen): the labels' fill at the cap
// (the whole fill, and the longest single idle turn as a counter); listing 50 types in groups
// of five mutually exclusive types; and painting a group row of ten entries, beside the name
// geometry alone (its share of the painting).
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/tests/modeltreeitem.h"
#include "shared/tests/testsettings.h"

#include <QtGui/QImage>
#include <QtWidgets/QListWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace kelvorxd;
using kelvorxd::test::TreeItem;

// Members are built in declaration order and destroyed in reverse: argc and argv outlive the
// application, as Qt requires of them, and the settings redirect is in place before the
// application starts and until it is gone.
struct App {
    App()
    {
        // Qt reads this variable while the application is constructed, so it must be set first; it
        // replaces any value from the environment.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<KelvorApplication>(argc, argv);
    }
    int argc = 1;
    char name[16] = "modeltree_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    std::unique_ptr<KelvorApplication> app;
};

App& app()
{
    static App a;
    return a;
}

void BM_ColorLabelsFillAtCap(benchmark::State& state)
{
    app();
    AttColorMap::ColorMap map;
    for (int i = 0; i < ControlSetColorLabels::maxColorLabels; ++i) {
        AttColorMap::Entry e;
        // The three remainders repeat together only every 1800 entries, so colors below that index
        // differ in HSV. Entry 370 gets hue 10, saturation 220 and value 170.
        e.color_ = QColor::fromHsv(i % 360, 50 + i % 200, 100 + i % 150);
        e.label_ = QStringLiteral("Label %1").arg(i);
        e.used_ = true;
        map.array_.append(e);
    }
    ControlSetColorLabels set(nullptr, QStringLiteral("Model"));
    // The set asks for its map through out parameters, and the slot hands over a fresh copy that
    // the set then owns. The map is captured by reference, so it is declared before the set and
    // outlives it.
    QObject::connect(&set, &ControlSetColorLabels::getActiveColorMap,
                     [&map](bool* got, std::unique_ptr<AttColorMap::ColorMap>* out) {
                         *out = std::make_unique<AttColorMap::ColorMap>(map);
                         *got = true;
                     });
    double longest = 0;
    for (auto _ : state) {
        set.colorNamesChanged(&map);
        set.onPeriodicUpdate();
        // No event loop runs here, so the idle turns are driven by hand until the fill reports its
        // end.
        while (set.filling()) {
            const auto start = std::chrono::steady_clock::now();
            set.onSingleShot();
            longest = std::max(longest, std::chrono::duration<double, std::micro>(
                                            std::chrono::steady_clock::now() - start).count());
        }
        benchmark::DoNotOptimize(set.listWidget()->count());
    }
    state.counters["longest_turn_us"] = longest;
}
BENCHMARK(BM_ColorLabelsFillAtCap)->Unit(benchmark::kMillisecond);

void BM_ListMutEx50TypesInGroupsOfFive(benchmark::State& state)
{
    app();
    constexpr int types = 50;
    ModelPage::mutexMotEnabledList_.clear();
    // Each group of five gives 10 pairs, 100 in all. The count of types must stay a multiple of
    // five, or the last group would name ids that have no item.
    for (int g = 0; g < types; g += 5)
        for (int a = g; a < g + 5; ++a)
            for (int b = a + 1; b < g + 5; ++b)
                ModelPage::mutexMotEnabledList_.emplace_back(1000 + a, 1000 + b);
    std::vector<std::unique_ptr<TreeItem>> items;
    for (int i = 0; i < types; ++i)
        items.push_back(std::make_unique<TreeItem>(QStringLiteral("Item %1").arg(types - i),
                                                   QStringLiteral("I%1").arg(i), 1000 + i));
    for (auto _ : state) {
        // A new tree per iteration starts the listing from empty, so its construction and
        // destruction are timed too. The items are owned outside the loop and reused.
        ModelPlotItemWidget tree(nullptr);
        for (int i = 0; i < types; ++i)
            tree.listMutExPlotItem(items[i].get(), 1000 + i);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    // The list is static and shared with the other benchmarks, so pairs left here would carry
    // over.
    ModelPage::mutexMotEnabledList_.clear();
}
BENCHMARK(BM_ListMutEx50TypesInGroupsOfFive)->Unit(benchmark::kMicrosecond);

struct GroupOfTen {
    GroupOfTen()
    {
        app();
        // All 45 pairs of the ten ids, so that every entry excludes every other.
        for (int a = 0; a < 10; ++a)
            for (int b = a + 1; b < 10; ++b)
                ModelPage::mutexMotEnabledList_.emplace_back(2000 + a, 2000 + b);
        for (int i = 0; i < 10; ++i) {
            items.push_back(std::make_unique<TreeItem>(QStringLiteral("Entry number %1").arg(i),
                                                       QStringLiteral("E%1").arg(i), 2000 + i));
            tree.listMutExPlotItem(items.back().get(), 2000 + i);
        }
        tree.resize(1200, 200);
        tree.show();
        // The timed loops therefore run with the pair list empty.
        ModelPage::mutexMotEnabledList_.clear();
    }
    // Declared before the tree, so the items are still alive when the tree is destroyed.
    std::vector<std::unique_ptr<TreeItem>> items;
    ModelPlotItemWidget tree{nullptr};
};

void BM_DrawGroupRowOfTen(benchmark::State& state)
{
    GroupOfTen g;
    QImage image(g.tree.viewport()->size(), QImage::Format_ARGB32);
    for (auto _ : state) {
        // Paints synchronously, with no event loop needed.
        g.tree.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DrawGroupRowOfTen)->Unit(benchmark::kMicrosecond);

void BM_GroupNameGeometryOfTen(benchmark::State& state)
{
    GroupOfTen g;
    QTreeWidgetItem* row = g.tree.topLevelItem(0);
    QStyleOptionViewItem option;
    option.initFrom(&g.tree);
    // initFrom leaves the decoration size alone, so it is set by hand.
    option.decorationSize = QSize(16, 16);
    const QModelIndex index; // not read by the geometry
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(g.tree.getPlotItemNamePosition(row, option, index, i));
}
BENCHMARK(BM_GroupNameGeometryOfTen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
