// The console's output view (offscreen, shown at 800 x 600, row limit 20000 as the console
// page sets it):
// - BM_MemoryAtCap: "view_MB", the resident memory of a view holding the 20000 newest of 100000
//   lines;
// - BM_OneCall/n: n lines written in one textOutput call;
// - BM_LinePerCall/n: n calls of one line each;
// - BM_HundredPerCall/n: n lines in calls of 100 lines;
//   n = 10000 stays below the row cap, n = 100000 goes beyond it, so that the oldest lines are
//   dropped while writing. Items per second are lines per second; "blocks" is the document's
//   line count afterwards, "rss_MB" the process's resident memory with the full view.
// - BM_ProgressUpdates: 100000 updates "\rstep i of n" of one line (a cycling progress line);
//   "blocks" must stay 1.
// - BM_BareWidget/n/perCall: the anchor, a plain QPlainTextEdit of the same row limit given
//   the same lines by appendPlainText, one line or 100 lines a call.
#include "guilib/src/textoutput.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "system/include/system.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int rowCap = 20000;

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app = new QApplication(argc, argv);
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    char name[14] = "console_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};

World& world()
{
    static World w;
    return w;
}

QString line(int i)
{
    return QStringLiteral("  %1 zone 17 stress -1.2345e+05 -2.3456e+05 displacement 1.0e-03\n")
        .arg(i, 7);
}

void finish(benchmark::State& state, const kelvorxd::TextOutput& view)
{
    state.counters["blocks"] = view.document()->blockCount();
    state.counters["rss_MB"] = double(kelvor::system::getProcessMemory()) / (1024.0 * 1024.0);
}

template <typename Write>
void writeLines(benchmark::State& state, int perCall, Write write)
{
    world();
    const int n = static_cast<int>(state.range(0));
    QStringList calls;
    QString call;
    for (int i = 0; i < n; ++i) {
        call += line(i);
        if ((i + 1) % perCall == 0 || i + 1 == n) {
            calls << call;
            call.clear();
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<kelvorxd::TextOutput>(nullptr, rowCap);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QString& c : calls)
            write(*view, c);
        QCoreApplication::processEvents();
        state.PauseTiming();
        finish(state, *view);
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Runs first, in a fresh heap: the resident memory that a view at the row cap holds (100000
// lines written in calls of 100, so 80000 were dropped), measured after returning freed heap
// pages to the system.
void BM_MemoryAtCap(benchmark::State& state)
{
    world();
    constexpr int n = 100000;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = double(kelvor::system::getProcessMemory());
        kelvorxd::TextOutput view(nullptr, rowCap);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
        for (int i = 0; i < n; i += 100) {
            QString call;
            for (int j = i; j < i + 100; ++j)
                call += line(j);
            view.textOutput(call);
        }
        QCoreApplication::processEvents();
        malloc_trim(0);
        state.counters["view_MB"] = (double(kelvor::system::getProcessMemory()) - before) /
                                    (1024.0 * 1024.0);
        state.counters["blocks"] = view.document()->blockCount();
    }
}
BENCHMARK(BM_MemoryAtCap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneCall(benchmark::State& state)
{
    writeLines(state, int(state.range(0)),
               [](kelvorxd::TextOutput& v, const QString& c) { v.textOutput(c); });
}
BENCHMARK(BM_OneCall)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinePerCall(benchmark::State& state)
{
    writeLines(state, 1, [](kelvorxd::TextOutput& v, const QString& c) { v.textOutput(c); });
}
BENCHMARK(BM_LinePerCall)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HundredPerCall(benchmark::State& state)
{
    writeLines(state, 100, [](kelvorxd::TextOutput& v, const QString& c) { v.textOutput(c); });
}
BENCHMARK(BM_HundredPerCall)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgressUpdates(benchmark::State& state)
{
    world();
    constexpr int n = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        kelvorxd::TextOutput view(nullptr, rowCap);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            view.textOutput(QStringLiteral("\rstep %1 of %2").arg(i).arg(n));
        QCoreApplication::processEvents();
        state.PauseTiming();
        finish(state, view);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProgressUpdates)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareWidget(benchmark::State& state)
{
    world();
    const int n = static_cast<int>(state.range(0));
    const int perCall = static_cast<int>(state.range(1));
    // appendPlainText starts a line of its own: the calls' texts have no final line end.
    QStringList calls;
    QString call;
    for (int i = 0; i < n; ++i) {
        call += line(i);
        if ((i + 1) % perCall == 0 || i + 1 == n) {
            call.chop(1);
            calls << call;
            call.clear();
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QPlainTextEdit>();
        view->setReadOnly(true);
        view->setMaximumBlockCount(rowCap);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QString& c : calls)
            view->appendPlainText(c);
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["blocks"] = view->document()->blockCount();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareWidget)
    ->Args({100000, 1})
    ->Args({100000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
