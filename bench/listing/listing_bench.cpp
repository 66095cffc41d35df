// The Listing page (offscreen, shown at 800 x 600): 100000 listing lines sent to a PrintPage
// with output(), then synchronize() and one paint, so the time is that until the whole
// listing is shown.
// - BM_LinePerCall: one line per call, as the engine sends a listing's rows;
// - BM_HundredPerCall: 100 lines per call.
// - BM_MovedList: the same listing as a list of the console page with lists moved (line limit
//   30), one line per notice, from the start of the list to its Listing tab showing
//   everything: the first 31 lines are held back, then the page moves into a new Listing tab,
//   which takes the rest in flushes of about 2 KB.
// Items per second are lines per second; "blocks" is the body's line count afterwards,
// "rss_MB" the process's resident memory with the listing shown.
#include "guilib/src/printoutput.h"
#include "guilib/src/printpage.h"
#include "guilib/src/terminalpage.h"

#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "system/include/system.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int listingLines = 100000;

struct ListingWorld {
    ListingWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app = new QApplication(argc, argv);
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    char name[14] = "listing_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};

ListingWorld& listingWorld()
{
    static ListingWorld w;
    return w;
}

QString listingLine(int i)
{
    return QStringLiteral("%1  (  1.2345e+01,  -2.3456e+01,   3.4567e+00)  -1.2345e+05  1\n")
        .arg(i, 8);
}

void sendListing(benchmark::State& state, int linesPerCall)
{
    listingWorld();
    QStringList pieces;
    for (int i = 0; i < listingLines; i += linesPerCall) {
        QString piece;
        for (int j = i; j < i + linesPerCall && j < listingLines; ++j)
            piece += listingLine(j);
        pieces << piece;
    }
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* page = new kelvorxd::PrintPage(QStringLiteral("zone"));
        page->resize(800, 600);
        page->show();
        page->setHeader(QStringLiteral("      ID  position                                       sxx  "
                                       "group\n"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QString& piece : pieces)
            page->output(piece);
        page->synchronize();
        page->repaint();
        state.PauseTiming();
        blocks = page->target()->body()->document()->blockCount();
        delete page;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * listingLines);
    state.counters["blocks"] = blocks;
    state.counters["rss_MB"] = double(kelvor::system::getProcessMemory()) / (1024.0 * 1024.0);
}

void BM_LinePerCall(benchmark::State& state)
{
    sendListing(state, 1);
}

void BM_HundredPerCall(benchmark::State& state)
{
    sendListing(state, 100);
}

void BM_MovedList(benchmark::State& state)
{
    listingWorld();
    QStringList lines;
    for (int i = 0; i < listingLines; ++i)
        lines << listingLine(i);
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto console = std::make_unique<kelvorxd::TerminalPage>(false);
        console->setMoveLists(true);
        console->setLineLimit(30);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        console->onPaginationOn(QStringLiteral("zone"));
        console->onRecordHeader(true);
        console->onOutput(QStringLiteral("      ID  position                                       sxx  "
                                         "group\n"));
        console->onRecordHeader(false);
        for (const QString& line : lines)
            console->onOutput(line);
        kelvorxd::PrintPage* page = console->getPrintPage();
        console->onPaginationOff();
        page->resize(800, 600);
        page->show();
        page->repaint();
        state.PauseTiming();
        blocks = page->target()->body()->document()->blockCount();
        delete page;
        console.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * listingLines);
    state.counters["blocks"] = blocks;
    state.counters["rss_MB"] = double(kelvor::system::getProcessMemory()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_LinePerCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HundredPerCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovedList)->Unit(benchmark::kMillisecond)->Iterations(3);
