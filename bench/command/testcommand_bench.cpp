// The regression test command's file work: comparing a 100,000-line output with a reference
// holding a code in every line (lines/s), clipping a 100 MB output (bytes/s), and the start's
// search of a tree of 10,000 files for one test name (ms a search); one child of "-test
// separate" over an empty test file: the engine test host started as a copy of the program
// with "-test" and the file, as the separate runs start it (ms a child).
#include "kernel/src/kerneltest.h"
#include "shared/src/stream.h"
#include "system/include/system.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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

#ifdef KELVOR_BENCH_HOST
void BM_SeparateChild(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.dat"));
    if (!write(file, "")) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    const QString key = QStringLiteral(KELVOR_ENGINE_KEY);
    const QStringList words{QStringLiteral(KELVOR_BENCH_HOST),
                            QStringLiteral("--engine"),
                            QStringLiteral("zorv%1d").arg(KELVOR_DIM),
                            QStringLiteral("--major"),
                            QStringLiteral("900"),
                            QStringLiteral("--minor"),
                            QStringLiteral("184"),
                            QStringLiteral("--library"),
                            QStringLiteral("lib%1.so").arg(key),
                            QStringLiteral("--key"),
                            key,
                            QStringLiteral("--"),
                            QStringLiteral("-test"),
                            file};
    // The children keep their settings in the temporary folder, not the user's.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    for (auto _ : state) {
        shared::StreamBuffer out;
        const int code = kelvor::system::accessOS(words, out, 60000);
        if (code != 0 || out.data().find("All Tests Completed") == std::string::npos) {
            state.SkipWithError("the child did not run the test");
            break;
        }
    }
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    // The children's logs of the automatic-test mode are written beside the host.
    QDir folder(QFileInfo(QStringLiteral(KELVOR_BENCH_HOST)).absolutePath());
    for (const QString& name : folder.entryList({QStringLiteral("testCommand*.txt")}))
        folder.remove(name);
}
BENCHMARK(BM_SeparateChild)->Unit(benchmark::kMillisecond);
#endif

} // namespace
