// A data file's lines held in memory: the item that "call" pushes reads a file of N two-byte
// lines (";" and a line end), then hands every line out. The counters give the bytes the item
// holds per line while it lives (the heap in use after it was made, less before) and the time
// to make it and read it through. Lines per second are items per second.
#include "module/src/inputitem.h"

#include "utility/src/inputline.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

void readDataFile(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.dat"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the data file");
            return;
        }
        const QByteArray block = QByteArray(";\n").repeated(1 << 16);
        for (int64_t left = lines; left > 0; left -= 1 << 16)
            file.write(left >= (1 << 16) ? block : block.left(int(left) * 2));
    }
    // The heap in use: small blocks and those given their own mapping.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks) + double(m.hblkhd);
    };
    double held = 0;
    for (auto _ : state) {
        const double before = inUse();
        auto item = std::make_unique<kelvorxd::InputItemFile>(path);
        held = inUse() - before;
        kelvor::InputContext context;
        kelvor::InputLine line;
        int64_t read = 0;
        while (item->getLine(context, &line))
            ++read;
        if (read != lines) {
            state.SkipWithError("lines lost");
            return;
        }
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["bytes_held_per_line"] = held / double(lines);
    state.counters["file_MiB"] = double(lines) * 2.0 / double(1 << 20);
}

BENCHMARK(readDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(readDataFile)->Arg(int64_t(1) << 25)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
