// The user-defined data commands through the engine: a data file of 100,000 "data scalar
// create" lines beside one of trivial lines (items are lines), the listing, the delete and the
// model save of 100,000 scalars (items are objects); hide and select of 1,000,000 scalars on
// the thread pool (the command's history step and its marking and applying passes) beside the
// same history step and an OpenMP loop over the same blocks doing the same two passes; script
// loops reading a scalar's value beside a script global; the memory a scalar takes beside the
// bytes of its data.
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"

#include "kernel/src/udcommands.h"
#include "module/src/inputitem.h"
#include "module/src/kernelsettings.h"
#include "module/src/parse.h"
#include "plugshape/include/hideselect.h"
#include "plugshape/include/udtypelist.h"
#include "threadpool/include/threadpool.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

using benchengine::Destroy;
using benchengine::Input;
using benchengine::Output;
using kelvorxd::UDScalar;
using kelvorxd::UDScalarList;

constexpr int lineCount = 100000;

struct Engine {
    shared::test::SettingsRedirect settings;
    Input input;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine{new zazevavir::RuvavuVAR()};
    QTemporaryDir dir;

    bool start()
    {
        if (engine->initialize(&input, &output))
            return false;
        kelvorxd::Settings::instance()->setEcho(false);
        return true;
    }
    // Runs the text as a data file.
    void run(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("lines.dat"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        file.close();
        engine->processCommands(new kelvorxd::InputItemFile(path), path, false, false);
    }
};

QByteArray createLines(int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += "data scalar create (" + QByteArray::number(i) +
                (KELVOR_DIM == 3 ? ",1,2)" : ",1)") + " value " + QByteArray::number(i) + "\n";
    return text;
}

QByteArray repeated(const char* line, int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray(line) + "\n";
    return text;
}

void BM_TrivialLines(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const QByteArray text = repeated("model update-interval 10", lineCount);
    for (auto _ : state)
        e.run(text);
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_TrivialLines)->Unit(benchmark::kMillisecond);

void BM_CreateLines(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const QByteArray text = createLines(lineCount);
    for (auto _ : state) {
        e.run(text);
        state.PauseTiming();
        UDScalarList::global_->clear();
        state.ResumeTiming();
    }
    if (e.output.errors)
        state.SkipWithError("the lines failed");
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_CreateLines)->Unit(benchmark::kMillisecond);

// The listing goes to the benchmark's output interface, which counts and drops it.
void BM_ListAndDelete(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const QByteArray fill = createLines(lineCount);
    const bool list = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        UDScalarList::global_->clear();
        e.run(fill);
        state.ResumeTiming();
        e.run(list ? "data scalar list\n" : "data scalar delete\n");
    }
    state.SetLabel(list ? "list" : "delete");
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_ListAndDelete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The binary model save of 100,000 scalars made afresh for each round (so that every object is
// saved for the first time; items are objects).
void BM_SaveScalars(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const QByteArray fill = createLines(lineCount);
    const QByteArray save =
        "model save '" + e.dir.filePath(QStringLiteral("scalars")).toUtf8() + "'\n";
    for (auto _ : state) {
        state.PauseTiming();
        UDScalarList::global_->clear();
        e.run(fill);
        state.ResumeTiming();
        e.run(save);
    }
    if (e.output.errors)
        state.SkipWithError("the save failed");
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_SaveScalars)->Unit(benchmark::kMillisecond);

// Script loops of 10^5 steps: reading a script global, reading the value of a user-defined
// scalar through its intrinsic, writing it (items are loop steps).
void BM_ScriptValue(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    static const char* const bodies[] = {
        "        t = t + g\n",
        "        t = t + data.scalar.value(s)\n",
        "        data.scalar.value(s) = i\n",
    };
    static const char* const labels[] = {"global read", "value read", "value write"};
    const auto which = std::size_t(state.range(0));
    e.run(QByteArray("@g = 1.5\n@s = data.scalar.create(") +
          (KELVOR_DIM == 3 ? "(1,2,3)" : "(1,2)") +
          ")\n"
          "tavi define run n\n"
          "    local t, i\n"
          "    t = 0\n"
          "    loop for i = 1, n\n" +
          bodies[which] +
          "    endloop\n"
          "    return t\n"
          "end\n");
    const QByteArray call = "@x = run(" + QByteArray::number(lineCount) + ")\n";
    for (auto _ : state)
        e.run(call);
    if (e.output.errors)
        state.SkipWithError("the script failed");
    state.SetLabel(labels[which]);
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_ScriptValue)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The heap bytes in use and the resident bytes of the process.
std::pair<double, double> memoryInUse()
{
    const struct mallinfo2 m = mallinfo2();
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return {double(m.uordblks + m.hblkhd), double(resident) * double(sysconf(_SC_PAGESIZE))};
}

// The memory a user-defined scalar takes: 10^5 made by a script loop, the heap bytes in use
// and the resident bytes after less before, per scalar, beside the bytes of its data (its
// position, value and id).
void BM_ScalarMemory(benchmark::State& state)
{
    Engine e;
    if (!e.start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    e.run(QByteArray("tavi define make n\n"
                     "    local i, s\n"
                     "    loop for i = 1, n\n"
                     "        s = data.scalar.create(") +
          (KELVOR_DIM == 3 ? "(1,2,3)" : "(1,2)") +
          ")\n"
          "    endloop\n"
          "end\n");
    const QByteArray call = "[make(" + QByteArray::number(lineCount) + ")]\n";
    double heap = 0.0;
    double resident = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        UDScalarList::global_->clear();
        malloc_trim(0);
        const auto before = memoryInUse();
        state.ResumeTiming();
        e.run(call);
        state.PauseTiming();
        const auto after = memoryInUse();
        heap = (after.first - before.first) / lineCount;
        resident = (after.second - before.second) / lineCount;
        state.ResumeTiming();
    }
    if (e.output.errors || UDScalarList::global_->size() != std::size_t(lineCount))
        state.SkipWithError("the script failed");
    state.counters["heap_B_per_scalar"] = heap;
    state.counters["resident_B_per_scalar"] = resident;
    state.counters["data_B"] = double(sizeof(DVect) + sizeof(double) + sizeof(std::uint64_t));
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_ScalarMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// A list of 10^6 scalars of its own, for the pool loops.
UDScalarList& bigList()
{
    static UDScalarList* list = [] {
        auto* l = new UDScalarList("scalar");
        for (int i = 0; i < 1000000; ++i) {
            auto s = std::make_unique<UDScalar>();
            DVect p;
            p[0] = double(i % 1000);
            p[1] = double(i / 1000);
            s->position(p);
            l->push_back(s.release(), 0);
        }
        return l;
    }();
    return *list;
}

kelvor::InputLine line(const char* text)
{
    kelvor::InputLine l;
    l.text_ = QString::fromLatin1(text);
    return l;
}

// "hide", "hide off", "select" and "select off" in turn over the whole list (a new parser per
// command, as the command loop makes it).
void BM_HideSelectPool(benchmark::State& state)
{
    UDScalarList& list = bigList();
    static const char* const words[] = {"", "off"};
    int k = 0;
    for (auto _ : state) {
        const bool hide = (k & 2) == 0;
        kelvorxd::Parse parse(line(words[k & 1]));
        kelvorxd::hideSelectCommand<UDScalarList, kelvorxd::ThingData>(&list, parse, hide,
                                                                       "user-defined", "undo");
        ++k;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(list.size()));
}
BENCHMARK(BM_HideSelectPool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work: the command thread's history step of every object, then the two passes (mark
// by the range, then set and count) by OpenMP over the pool's blocks.
void BM_HideSelectOpenMP(benchmark::State& state)
{
    UDScalarList& list = bigList();
    const int threads = int(kelvor::ThreadPool::numberOfProcessors());
    list.setDivision(std::uint32_t(threads));
    const auto blocks = std::int64_t(list.getNumberOfBlocks(0));
    kelvorxd::Range range;
    int k = 0;
    for (auto _ : state) {
        const bool hide = (k & 2) == 0;
        const bool on = (k & 1) == 0;
        range.setUseHidden(!on);
        range.setDeselected(hide);
        std::atomic<std::uint64_t> onCount{0}, offCount{0};
        kelvorxd::hideselect::advance(list, hide);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (std::int64_t b = 0; b < blocks; ++b)
            for (auto it = list.beginBlock(std::uint64_t(b)), end = list.endBlock(std::uint64_t(b));
                 it != end; ++it)
                it->rangeMark(range.isIn(&*it));
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (std::int64_t b = 0; b < blocks; ++b)
            for (auto it = list.beginBlock(std::uint64_t(b)), end = list.endBlock(std::uint64_t(b));
                 it != end; ++it) {
                if (!it->rangeMark())
                    continue;
                if (hide ? it->setHidden(on) : it->setSelected(on))
                    (on ? onCount : offCount).fetch_add(1, std::memory_order_acquire);
            }
        benchmark::DoNotOptimize(onCount.load());
        ++k;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(list.size()));
}
BENCHMARK(BM_HideSelectOpenMP)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
