// The regression test command's file work: comparing a 100,000-line output with a reference
// holding a code in every line (lines/s), clipping a 100 MB output (bytes/s), and the start's
// search of a tree of 10,000 files for one test name (ms a search).
#include "kernel/src/kerneltest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool write(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

void BM_CompareTextFile(benchmark::State& state)
{
    constexpr int lines = 100000;
    QTemporaryDir dir;
    std::string out;
    std::string ref;
    for (int i = 0; i < lines; ++i) {
        out += "Step " + std::to_string(i) + " of the run: value = " + std::to_string(i * 0.25) +
               " units\n";
        ref += "Step {*} of the run: value = {* } units\n";
    }
    const QString a = dir.filePath(QStringLiteral("out.txt"));
    const QString b = dir.filePath(QStringLiteral("ref.txt"));
    if (!write(a, out) || !write(b, ref)) {
        state.SkipWithError("cannot write the files");
        return;
    }
    for (auto _ : state)
        kelvorxd::testcompare::compareTextFile(a.toStdString(), b.toStdString(), 1);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CompareTextFile)->Unit(benchmark::kMillisecond);

void BM_ClipTextFile(benchmark::State& state)
{
    QTemporaryDir dir;
    std::string text;
    const std::string progress = "  10%\r  20%\r  50%\r 100%\r\n";
    const std::string longLine = std::string(90, 'x') + "\n";
    const std::string plain = "Cycle 1000: unbalanced force ratio 1.0e-05\r\n";
    while (text.size() < 100u * 1000 * 1000)
        text += progress + longLine + plain;
    const QString path = dir.filePath(QStringLiteral("output.txt"));
    for (auto _ : state) {
        state.PauseTiming();
        if (!write(path, text)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        state.ResumeTiming();
        kelvorxd::testcompare::clipTextFile(path.toStdString());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ClipTextFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartSearch(benchmark::State& state)
{
    QTemporaryDir dir;
    // 100 folders of 100 files each; the name is found once.
    for (int d = 0; d < 100; ++d) {
        const QString folder = dir.filePath(QStringLiteral("d%1").arg(d));
        QDir().mkpath(folder);
        for (int f = 0; f < 100; ++f) {
            if (!write(folder + QStringLiteral("/test%1.dat").arg(f), "x\n")) {
                state.SkipWithError("cannot write the tree");
                return;
            }
        }
    }
    if (!write(dir.filePath(QStringLiteral("d57/mytest.dat")), "x\n")) {
        state.SkipWithError("cannot write the tree");
        return;
    }
    for (auto _ : state) {
        const QStringList found =
            kelvorxd::testcommand::findTestFiles(dir.path(), true, QStringLiteral("mytest.dat"));
        if (found.size() != 1)
            state.SkipWithError("the search did not find the one file");
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_StartSearch)->Unit(benchmark::kMillisecond);

} // namespace
