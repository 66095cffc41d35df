// The console's cycling display (offscreen, the console page shown at 800 x 600): 10000
// value notices (mode 2) one simulated or real millisecond apart, between a run's start
// (modes 0 and 1) and its end (mode 4, with the summary).
// - BM_NoticesRealTime: notices 1 ms apart in real time (busy waiting in between, as a cycling
//   engine does), with the program-control object pumping events at most every 25 ms as in the
//   program; the time measured is the time inside the notices only. "updates" is the number of
//   value updates the panel received (about run time / 100 ms, so about 100).
// - BM_NoticesManualClock: the same notices on a clock of the benchmark (the page's timers run
//   on it), so the time is that of the notice handling alone; "updates" as above.
#include "guilib/src/cycleoutput.h"
#include "guilib/src/terminalpage.h"

#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int cyclingNotices = 10000;

struct CyclingWorld {
    CyclingWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app = new QApplication(argc, argv);
        program = new kelvorxd::GuiProgram(app);
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    char name[14] = "cycling_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    kelvorxd::GuiProgram* program = nullptr;
};

CyclingWorld& cyclingWorld()
{
    static CyclingWorld w;
    return w;
}

// The page's timers on a clock that moves only when told.
class CyclingClock {
public:
    class ClockTimer final : public kelvorxd::TerminalPage::Timer {
    public:
        explicit ClockTimer(CyclingClock& clock) : clock_(clock) { clock_.timers_.push_back(this); }
        ~ClockTimer() override
        {
            auto& t = clock_.timers_;
            t.erase(std::remove(t.begin(), t.end(), this), t.end());
        }
        void start(int ms) override { due_ = clock_.now_ + ms; }
        void stop() override { due_ = -1; }
        bool isActive() const override { return due_ >= 0; }
        void fireNow()
        {
            due_ = -1;
            fire();
        }
        int due_ = -1;

    private:
        CyclingClock& clock_;
    };
    void advance(int ms)
    {
        const int target = now_ + ms;
        for (;;) {
            ClockTimer* next = nullptr;
            for (ClockTimer* t : timers_)
                if (t->due_ >= 0 && t->due_ <= target && (!next || t->due_ < next->due_))
                    next = t;
            if (!next)
                break;
            now_ = next->due_;
            next->fireNow();
        }
        now_ = target;
    }

    int now_ = 0;
    std::vector<ClockTimer*> timers_;
};

QStringList cyclingValues(int i)
{
    return {QString::number(i), QString::number(1000 + i), QString::number(1.0 / (i + 1), 'e', 6)};
}

void runCycling(benchmark::State& state, bool realTime)
{
    CyclingWorld& w = cyclingWorld();
    CyclingClock clock;
    if (!realTime)
        kelvorxd::TerminalPage::setTimerFactory(
            [&clock] { return std::make_unique<CyclingClock::ClockTimer>(clock); });
    int updates = 0;
    for (auto _ : state) {
        auto page = std::make_unique<kelvorxd::TerminalPage>(false);
        page->resize(800, 600);
        page->show();
        QCoreApplication::processEvents();
        const int before = page->getCycleOutput()->received(2);
        double inside = 0;
        const auto timed = [&inside](auto&& f) {
            const auto t0 = std::chrono::steady_clock::now();
            f();
            inside += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        timed([&] {
            page->onCyclingOutputNotice(0, {QStringLiteral("Cycling to 10000 steps")});
            page->onCyclingOutputNotice(1, {QStringLiteral("Step"), QStringLiteral("Total"),
                                            QStringLiteral("Ratio")});
        });
        QElapsedTimer spacing;
        for (int i = 0; i < cyclingNotices; ++i) {
            const QStringList values = cyclingValues(i);
            timed([&] { page->onCyclingOutputNotice(2, values); });
            if (realTime) {
                spacing.start();
                while (spacing.nsecsElapsed() < 1000000)
                    ;
            } else {
                clock.advance(1);
            }
        }
        timed([&] { page->onCyclingOutputNotice(4, {}); });
        state.SetIterationTime(inside);
        updates = page->getCycleOutput()->received(2) - before;
    }
    kelvorxd::TerminalPage::setTimerFactory({});
    (void)w;
    state.SetItemsProcessed(state.iterations() * cyclingNotices);
    state.counters["updates"] = updates;
}

void BM_NoticesRealTime(benchmark::State& state)
{
    runCycling(state, true);
}

void BM_NoticesManualClock(benchmark::State& state)
{
    runCycling(state, false);
}

} // namespace

BENCHMARK(BM_NoticesRealTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NoticesManualClock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
