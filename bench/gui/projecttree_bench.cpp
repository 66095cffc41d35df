// The object tree's refresh (updateTree) on model-state reports of 1k, 10k and 50k keys of
// which 1% change value between two reports, alternating; the counters give the rows
// announced changed per refresh, which must be the changed keys and nothing else. Then the
// overflow path: one node going from 400 children to 600 (into its overflow list) and back.
// The anchor, BM_MapDiffAnchor, is the least such a refresh can cost in plain Qt: a sorted QMap
// of the same keys walked beside the previous one, setting the text of the changed items of a
// QStandardItemModel.
#include "guilib/src/projecttreemodel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtGui/QStandardItemModel>

#include <benchmark/benchmark.h>

namespace {

using kelvorxd::ProjectTreeModel;
using kelvorxd::StateInfoOutput;

struct App {
    App() : app(argc, argv) {}
    int argc = 1;
    char name[16] = "tree_bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
};

// Keys "group<g> key<i>", 100 keys a group; every hundredth key's value carries the round.
StateInfoOutput report(int keys, int round)
{
    StateInfoOutput out;
    for (int i = 0; i < keys; ++i) {
        const QString key = QStringLiteral("group%1 key%2").arg(i / 100, 4, 10, QLatin1Char('0')).arg(i);
        const int value = i % 100 == 0 ? i + round : i;
        out[key] = QStringList{QString::number(value), QStringLiteral("description"),
                               QStringLiteral("console list key")};
    }
    return out;
}

void BM_UpdateTree(benchmark::State& state)
{
    static App app;
    const int keys = int(state.range(0));
    ProjectTreeModel model;
    const StateInfoOutput reports[2] = {report(keys, 0), report(keys, 1)};
    firstAdd(&model, model.modelItem(), reports[0], true);
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    int structural = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++structural; });
    int round = 0;
    for (auto _ : state)
        updateTree(&model, model.modelItem(), reports[++round % 2], nullptr, model.items());
    state.counters["changed_per_refresh"] = double(changed) / double(state.iterations());
    state.counters["structural"] = structural;
}
BENCHMARK(BM_UpdateTree)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_MapDiffAnchor(benchmark::State& state)
{
    static App app;
    const int keys = int(state.range(0));
    QMap<QString, QString> reports[2];
    for (int round = 0; round < 2; ++round)
        report(keys, round).forEach([&](const QString& key, const QStringList& list) {
            reports[round].insert(key, list.value(0));
        });
    QStandardItemModel model;
    std::vector<QStandardItem*> items;
    for (auto it = reports[0].cbegin(); it != reports[0].cend(); ++it) {
        items.push_back(new QStandardItem(it.key() + QStringLiteral(" :  ") + it.value()));
        model.appendRow(items.back());
    }
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    int round = 0;
    for (auto _ : state) {
        const QMap<QString, QString>& before = reports[round % 2];
        const QMap<QString, QString>& after = reports[++round % 2];
        std::size_t i = 0;
        for (auto a = before.cbegin(), b = after.cbegin(); b != after.cend(); ++a, ++b, ++i)
            if (a.value() != b.value())
                items[i]->setText(b.key() + QStringLiteral(" :  ") + b.value());
    }
    state.counters["changed_per_refresh"] = double(changed) / double(state.iterations());
}
BENCHMARK(BM_MapDiffAnchor)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_OverflowPath(benchmark::State& state)
{
    static App app;
    ProjectTreeModel model;
    const auto children = [](int n) {
        StateInfoOutput out;
        for (int i = 0; i < n; ++i)
            out[QStringLiteral("node child%1").arg(i, 4, 10, QLatin1Char('0'))] =
                QStringList{QString::number(i), QStringLiteral("d")};
        return out;
    };
    const StateInfoOutput reports[2] = {children(400), children(600)};
    firstAdd(&model, model.modelItem(), reports[0], true);
    int round = 0;
    for (auto _ : state)
        updateTree(&model, model.modelItem(), reports[++round % 2], nullptr, model.items());
}
BENCHMARK(BM_OverflowPath)->Unit(benchmark::kMillisecond);

} // namespace
