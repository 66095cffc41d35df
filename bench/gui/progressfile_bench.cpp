// Reading a 200 MB project file through ProgressFile with its header dialog on screen, against
// a plain shared::FileRead (offscreen). Both read the same file in 64 KiB reads, the size the
// archive reader asks for; bytes per second are the figure, and the overhead is the ratio.
#include "guilib/src/progressfile.h"
#include "guilib/src/projectsaveheader.h"

#include "shared/src/file.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t fileBytes = 200ull << 20;
constexpr uint64_t readBytes = 64ull << 10;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        path = dir.filePath(QStringLiteral("large.prj"));
        shared::FileWriteErr out(IString(path.toStdString()));
        out.open();
        const std::string block(1 << 20, 'p');
        for (uint64_t i = 0; i < fileBytes / block.size(); ++i)
            out.write(block.data(), block.size());
        out.close();
    }
    int argc = 1;
    char name[16] = "progress_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QTemporaryDir dir;
    QString path;
};

World& world()
{
    static World w;
    return w;
}

template <typename F>
uint64_t readAll(F& file)
{
    std::vector<char> buffer(readBytes);
    uint64_t total = 0;
    while (const uint64_t n = file.read(buffer.data(), buffer.size()))
        total += n;
    return total;
}

void BM_PlainFileRead(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        shared::FileRead in(IString(w.path.toStdString()));
        in.open();
        benchmark::DoNotOptimize(readAll(in));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * fileBytes));
}

void BM_ProgressFileRead(benchmark::State& state)
{
    World& w = world();
    const kelvorxd::ProjectSaveHeader header;
    for (auto _ : state) {
        kelvorxd::ProgressFile in(w.path);
        in.open();
        in.startDialog(header, nullptr);
        benchmark::DoNotOptimize(readAll(in));
        state.PauseTiming();
        // The dialog would stay its 2 s; it goes at once here so runs do not pile up.
        delete in.headerDialog();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * fileBytes));
}

} // namespace

BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressFileRead)->Unit(benchmark::kMillisecond);
