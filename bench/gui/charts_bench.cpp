// The chart items' generation over engine lists held in memory: a history chart of 10
// histories over 10^6 records with every record (skip 0) and every 100th (skip 100), and a
// table chart of one table of 10^6 points. Each iteration is one generate, as a notice of the
// list causes; the counter "points" is what the chart was handed.
#include "guilib/src/plotitemhist.h"
#include "guilib/src/plotitemtable.h"

#include "guilib/tests/chartfakes.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "shared/tests/testsettings.h"

#include "drawitem/src/di2chart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace kelvorxd;
using namespace kelvorxd::test;

// A history list whose records are computed as they are read: 10 histories, record i at step
// 10 * (i + 1), history h's value sin(i / (h + 1)).
class ComputedHistoryList final : public IHistoryList {
public:
    static constexpr int histories_ = 10;
    static constexpr std::int64_t records_ = 1000000;
    ComputedHistoryList()
    {
        for (int h = 0; h < histories_; ++h)
            list_.add(QStringLiteral("h%1").arg(h), QStringLiteral("History %1").arg(h));
    }
    const kelvor::IContainer* getIContainer() const override { return nullptr; }
    const IHistory* getFirst() const override { return list_.getFirst(); }
    const IHistory* lookupWithName(const QString& nameOrID) const override { return list_.lookupWithName(nameOrID); }
    std::uint32_t getNotice() const override { return 1; }
    TType getGeneralType() const override { return IHistory::type_; }
    std::int64_t getData(std::int64_t position, std::vector<double>* values, std::vector<bool>* valid,
                         std::uint64_t* step) const override
    {
        if (position < 0 || position >= records_)
            return 0;
        if (values) {
            values->resize(histories_);
            for (int h = 0; h < histories_; ++h)
                (*values)[size_t(h)] = std::sin(double(position) / double(h + 1));
        }
        if (valid)
            valid->assign(histories_, true);
        if (step)
            *step = std::uint64_t(position + 1) * 10;
        return position + 1;
    }
    std::uint32_t getNStep() const override { return 10; }
    bool resultsActive() const override { return true; }

private:
    FakeHistoryList list_;
};

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<KelvorApplication>(argc, argv);
        QVector<DVect2> points;
        points.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            points << DVect2(double(i), std::cos(i * 1e-3));
        tables.add(QStringLiteral("big"), QStringLiteral("Big"), points);
        program.registerInterface(QString::fromLatin1(historyListName), static_cast<IHistoryList*>(&histories), false);
        program.registerInterface(QString::fromLatin1(tableListName), static_cast<kelvor::ITableList*>(&tables), false);
        GuiProgram::global_->setProgram(&program);
    }
    // The application outlives the fake engine: it lets go of it first.
    ~World() { GuiProgram::global_->setProgram(nullptr); }
    int argc = 1;
    char name[13] = "charts_bench";
    char* argv[2] = {name, nullptr};
    shared::test::SettingsRedirect settings;
    std::unique_ptr<KelvorApplication> app;
    ComputedHistoryList histories;
    FakeTableList tables;
    FakeProgram program;
};

World& world()
{
    static World w;
    return w;
}

size_t pointCount(const DI2Chart& chart)
{
    size_t n = 0;
    for (int i = 0; i < chart.getSeriesCount(); ++i)
        n += chart.getPoints(i).size();
    return n;
}

void BM_HistoryChart(benchmark::State& state)
{
    world();
    PlotItemHist item;
    for (int h = 0; h < ComputedHistoryList::histories_; ++h)
        item.addHistory(QStringLiteral("h%1").arg(h));
    item.setSkip(int(state.range(0)));
    for (auto _ : state)
        item.generate(nullptr);
    state.counters["points"] = double(pointCount(*item.getChart()));
}

void BM_TableChart(benchmark::State& state)
{
    world();
    PlotItemTable item;
    item.addTable(QStringLiteral("big"));
    for (auto _ : state)
        item.generate(nullptr);
    state.counters["points"] = double(pointCount(*item.getChart()));
}

} // namespace

BENCHMARK(BM_HistoryChart)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableChart)->Unit(benchmark::kMillisecond);
