// Recording and reading histories: storeAll of 10 histories for 10^6 steps, and a full walk of
// the records with getData, beside the same work on a plain std::vector<double> (10 values and
// their validity appended per step; the walk copies each step's values and flags into the
// caller's arrays). The items processed are values (10 per step).
#include "pluglists/include/history.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using kelvorxd::History;
using kelvorxd::HistoryList;

constexpr int recordsHistories = 10;
constexpr std::uint64_t recordsSteps = 1000000;

// A history whose value is its own sample count: what storeAll adds is cheap to make, so the
// figures show the store.
class RecordsCounter : public History {
public:
    History* clone(const QString& name) const override { return new RecordsCounter(name); }
    explicit RecordsCounter(const QString& name = QString()) : History(name) {}
    double getCurrentValue() const override { return double(++n_); }
    QString getKeyword() const override { return QStringLiteral("counter"); }
    History* parseRest(kelvorxd::Parse&) const override { return nullptr; }
    QString generateLabel() const override { return QStringLiteral("Counter"); }

private:
    mutable std::uint64_t n_ = 0;
};

void fillRecords(HistoryList& list)
{
    for (int k = 0; k < recordsHistories; ++k)
        list.add(new RecordsCounter());
    for (std::uint64_t step = 1; step <= recordsSteps; ++step)
        list.storeAll(step);
}

void BM_HistoryStoreAll(benchmark::State& state)
{
    for (auto _ : state) {
        HistoryList list;
        fillRecords(list);
        benchmark::DoNotOptimize(list.store().size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(recordsSteps) * recordsHistories);
}
BENCHMARK(BM_HistoryStoreAll)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> values;
        std::vector<std::uint8_t> valid;
        std::vector<std::uint64_t> steps;
        std::vector<RecordsCounter> counters(recordsHistories);
        for (std::uint64_t step = 1; step <= recordsSteps; ++step) {
            steps.push_back(step);
            for (const RecordsCounter& c : counters) {
                // Through the same virtual call as the list.
                values.push_back(static_cast<const History&>(c).getCurrentValue());
                valid.push_back(1);
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(recordsSteps) * recordsHistories);
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

void BM_HistoryWalk(benchmark::State& state)
{
    HistoryList list;
    fillRecords(list);
    std::vector<double> values;
    std::vector<bool> valid;
    for (auto _ : state) {
        double sum = 0.0;
        std::uint64_t step = 0;
        for (std::int64_t p = list.getData(0, &values, &valid, &step); p;
             p = list.getData(p, &values, &valid, &step))
            sum += values[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(recordsSteps) * recordsHistories);
}
BENCHMARK(BM_HistoryWalk)->Unit(benchmark::kMillisecond);

void BM_VectorWalk(benchmark::State& state)
{
    std::vector<double> store(recordsSteps * recordsHistories, 1.0);
    std::vector<std::uint8_t> flags(store.size(), 1);
    std::vector<double> values(recordsHistories);
    std::vector<bool> valid(recordsHistories);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::uint64_t r = 0; r < recordsSteps; ++r) {
            const std::uint64_t at = r * recordsHistories;
            for (int k = 0; k < recordsHistories; ++k) {
                values[std::size_t(k)] = store[at + std::uint64_t(k)];
                valid[std::size_t(k)] = flags[at + std::uint64_t(k)] != 0;
            }
            sum += values[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(recordsSteps) * recordsHistories);
}
BENCHMARK(BM_VectorWalk)->Unit(benchmark::kMillisecond);

} // namespace
