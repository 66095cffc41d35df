// Throughput of file line reading and writing, the atomic temporary write, and the cost of a
// Poll check that is not due.
#include "shared/src/file.h"
#include "utility/src/poll.h"
#include "utility/src/streamcount.h"

#include "utility/src/pollservice.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <string>

namespace {

// The directory is made on the first call and removed with its contents at program exit. The read
// and write benchmarks share it under different file names, so neither overwrites the other's
// data.
const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Closes the file before handing back its name, so the reader opens finished data. An existing
// lines.txt is written anew on each call.
std::string makeFile(int lines)
{
    const std::string name = (folder().path() + "/lines.txt").toStdString();
    shared::FileWriteErr f{IString(name)};
    f.open();
    for (int i = 0; i < lines; ++i)
        f.writeStringEndl("zone 12345 property density 2500.0 young 1e9 poisson 0.25");
    f.close();
    return name;
}

void BM_FileReadLine(benchmark::State& state)
{
    const std::string name = makeFile(100000);
    uint64_t bytes = 0;
    for (auto _ : state) {
        shared::FileReadErr f{IString(name)};
        f.open();
        // The first empty string ends the pass, so makeFile must not write blank lines.
        for (std::string line = f.readLine(); !line.empty(); line = f.readLine())
            bytes += line.size();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_FileReadLine)->Unit(benchmark::kMillisecond);

void BM_FileWriteSmall(benchmark::State& state)
{
    const std::string name = (folder().path() + "/out.bin").toStdString();
    const bool temporary = state.range(0) != 0;
    // Fifteen characters and the terminating null fill the 16 bytes.
    const char record[16] = "0123456789abcde";
    uint64_t bytes = 0;
    for (auto _ : state) {
        shared::FileWriteErr f{IString(name)};
        f.setTemporary(temporary);
        f.open();
        for (int i = 0; i < 100000; ++i)
            f.write(record, 16);
        // Closing is inside the timed loop, so the cost of finishing the file counts in both
        // modes.
        f.close();
        // 100000 records of 16 bytes each.
        bytes += 1600000;
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_FileWriteSmall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PollNotDue(benchmark::State& state)
{
    kelvor::pollservice::setRaiserEnabled(false);
    kelvor::Poll p;
    // One call ahead of the loop keeps any first-call work out of the timing.
    p();
    for (auto _ : state) {
        p();
        benchmark::ClobberMemory();
    }
    // Switched on whatever the setting was before, for the benchmarks that run later.
    kelvor::pollservice::setRaiserEnabled(true);
}
BENCHMARK(BM_PollNotDue);

void BM_StreamCountWrite(benchmark::State& state)
{
    utility::StreamCount c;
    const char record[8] = {};
    for (auto _ : state)
        c.write(record, 8);
    // Using the total keeps the compiler from dropping the writes as unused.
    benchmark::DoNotOptimize(c.count());
}
BENCHMARK(BM_StreamCountWrite);

} // namespace
