// History export: HistoryGet::output of 4 series x 10^6 records to a file (as "history export
// ... file" writes it), beside the same numbers formatted with {fmt} into one buffer and written
// with one fwrite. Items are records; bytes are the file's.
#include "kernel/src/historyget.h"
#include "pluglists/include/history.h"
#include "shared/src/file.h"
#include "utility/src/textstream.h"

#include "base/src/formatcore.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using kelvorxd::History;

constexpr int exportSeries = 4;
constexpr std::uint64_t exportRecords = 1000000;

class ExportValue : public History {
public:
    explicit ExportValue(const QString& name = QString()) : History(name) {}
    History* clone(const QString& name) const override { return new ExportValue(name); }
    // The n-th call returns 1/n, so the values run 1, 0.5, 0.333 and so on, each series counting
    // for itself. The counter is mutable because the method is const. BM_FmtBufferFwrite repeats
    // this formula and has to change with it.
    double getCurrentValue() const override { return 1.0 / double(++n_); }
    QString getKeyword() const override { return QStringLiteral("value"); }
    History* parseRest(kelvorxd::Parse&) const override { return nullptr; }
    QString generateLabel() const override { return QStringLiteral("Value"); }

private:
    mutable std::uint64_t n_ = 0;
};

struct Fixture {
    Fixture()
    {
        // The series are added before the first storeAll, so each of them takes part from step 1.
        for (int k = 0; k < exportSeries; ++k)
            get.addSeries(list.add(new ExportValue(QStringLiteral("v%1").arg(k))));
        for (std::uint64_t step = 1; step <= exportRecords; ++step)
            list.storeAll(step);
    }
    // Declared before get, so it is destroyed after it; get is given what list.add returned.
    kelvorxd::HistoryList list;
    kelvorxd::HistoryGet get;
};

Fixture& fixture()
{
    // Filled on the first call, which comes before the timing loop, and reused by later calls.
    static Fixture f;
    return f;
}

// Both benchmarks write to this one path, each replacing what the other left.
std::string path()
{
    return QDir::temp().filePath(QStringLiteral("kelvor_historyexport_bench.his")).toStdString();
}

void BM_HistoryExportFile(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        shared::FileWriteErr file{IString(path())};
        file.open(shared::File::Text, shared::File::Truncate);
        {
            kelvor::TextStream out(file);
            // The same get serves every iteration, so it is restarted ahead of each output.
            f.get.restart();
            f.get.output(out);
        }
        file.close();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(exportRecords));
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(QFileInfo(QString::fromStdString(path())).size()));
}
BENCHMARK(BM_HistoryExportFile)->Unit(benchmark::kMillisecond);

// The same numbers (step and 4 values per record) with {fmt} into one buffer, one fwrite.
void BM_FmtBufferFwrite(benchmark::State& state)
{
    const int p = 6;
    // The width p + 7 = 13 has room for a sign, one digit, the point, six decimals and an exponent
    // such as e-01.
    const std::string format = buildFormat(p + 7, 'e', p, ' ');
    std::int64_t bytes = 0;
    for (auto _ : state) {
        fmt::memory_buffer buffer;
        // The counters start again at zero in each iteration, so every pass formats the same
        // numbers.
        std::uint64_t n[exportSeries] = {};
        for (std::uint64_t step = 1; step <= exportRecords; ++step) {
            // The step is turned into a double because {fmt} rejects the 'e' form for integers.
            double x = double(step);
            fmt::vformat_to(std::back_inserter(buffer), format, fmt::make_format_args(x));
            buffer.push_back(' ');
            for (int k = 0; k < exportSeries; ++k) {
                double v = 1.0 / double(++n[k]);
                fmt::vformat_to(std::back_inserter(buffer), format, fmt::make_format_args(v));
                buffer.push_back(' ');
            }
            buffer.push_back('\n');
        }
        std::FILE* out = std::fopen(path().c_str(), "wb");
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        std::fclose(out);
        // With 13 characters a number, a record takes 5 * 14 + 1 = 71 bytes, the separators and
        // newline included.
        bytes = std::int64_t(buffer.size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(exportRecords));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FmtBufferFwrite)->Unit(benchmark::kMillisecond);

} // namespace
