// Movie frames in the real program objects (run it with xvfb-run): the product's main window
// over the build's engine, a small model (a few script values) exported as 20 results files,
// and 2 plots. BM_MovieRun is one run of the movie dialog over the 20 files and the 2 plots at
// 1920 x 1080: frames per minute, and the time of the loads (with everything else the run
// does between captures) and of the captures apart. BM_CaptureAlone writes the same 40 frames
// without loading anything.
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/guikernelinput.h"
#include "guilib/src/generatemoviesdlg.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/projectmodule.h"
#include "guilib/src/terminalmodule.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewshape/src/display.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace kelvorxd;

constexpr int files = 20;
const QSize frameSize(1920, 1080);
// World creates the plots under these names, and both benchmarks look them up by them.
const QStringList plotNames{QStringLiteral("Plot01"), QStringLiteral("Plot02")};

// The program as main() makes it, started, with the model's results files and the plots.
struct World {
    // The settings member is constructed before this body runs, so the redirection is in place
    // before useApplication() and everything after it.
    World()
    {
        // A platform chosen by the caller is kept; xcb is only the fallback. Either way it must be
        // set before the application is made.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        Display::prepareApplication();
        app = new KelvorApplication(argc, argv);
        window = new MainWindowZUZ;
        bool started = false;
        // Connected before start(), so that a notice sent during the start is not missed. The loop
        // below then runs events until the flag is set, as the commands after it need a started
        // program.
        QObject::connect(GuiKernel::instance(), &GuiKernel::startupNotice, [&] { started = true; });
        window->start({});
        while (!started)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Step and label are set before each export, so every file holds different values. For i =
        // 7 the label is 'stage 7' and the file r07; the padding to two digits keeps r02 ahead of
        // r10 when sorted by name.
        for (int i = 1; i <= files; ++i) {
            send(QStringLiteral("@step = %1").arg(i));
            send(QStringLiteral("@label = 'stage %1'").arg(i));
            send(QStringLiteral("model results export \"%1\"")
                     .arg(dir.filePath(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')))));
        }
        for (const QString& name : plotNames)
            send(QStringLiteral("plot create '%1'").arg(name));
        // These listed names, not the paths given to the export, are what BM_MovieRun hands to the
        // dialog. A wrong count is only printed, and the benchmarks still run.
        results = TerminalModule::instance()->getResultFileList().getNames();
        if (results.size() != files)
            std::fprintf(stderr, "movie_bench: %d results files listed\n", int(results.size()));
    }
    // Any non-empty reply is taken as a complaint and printed with its line; the setup goes on
    // regardless.
    static void send(const QString& line)
    {
        const QString reply = GuiKernelInput::sendCommand(line, true, false);
        if (!reply.isEmpty())
            std::fprintf(stderr, "movie_bench: %s: %s\n", qPrintable(line), qPrintable(reply));
    }
    shared::test::SettingsRedirect settings;
    QTemporaryDir dir;
    int argc = 1;
    char name[12] = "movie_bench";
    char* argv[2] = {name, nullptr};
    KelvorApplication* app = nullptr;
    MainWindowZUZ* window = nullptr;
    QStringList results;
};

World& world()
{
    static World w;
    return w;
}

// The plot module's pages, with the time their captures take.
class TimedPlots final : public GenerateMoviesDlg::PlotSource {
public:
    // Forwards to a real page and adds each capture's time to a total owned by the TimedPlots that
    // made it, so that object must outlive its pages. The QPointer turns null if the plot is
    // deleted meanwhile; exists() and saveImageToFile() then return false and the tab name is
    // empty.
    class Page final : public GenerateMoviesDlg::FramePage {
    public:
        Page(PlotPage* page, qint64* nanoseconds) : page_(page), nanoseconds_(nanoseconds) {}
        bool exists() const override { return !page_.isNull(); }
        QString getTabName() const override { return page_ ? page_->getTabName() : QString(); }
        bool saveImageToFile(const QSize& size, const QString& fileName, int dpi) override
        {
            QElapsedTimer timer;
            timer.start();
            const bool written = page_ && page_->saveImageToFile(size, fileName, dpi);
            *nanoseconds_ += timer.nsecsElapsed();
            return written;
        }

    private:
        QPointer<PlotPage> page_;
        qint64* nanoseconds_;
    };
    QStringList getPlotNames() const override { return PlotModule::getPlotNamesOfProject(); }
    // A hidden plot is shown again here (the workspace shows one plot at a time).
    std::unique_ptr<GenerateMoviesDlg::FramePage> getByName(const QString& name) override
    {
        // The lookup has its own total because showing a hidden plot again is neither loading nor
        // capturing. An unknown name gives null, but its time is still counted.
        QElapsedTimer timer;
        timer.start();
        PlotPage* page = PlotModule::instance()->getByName(name);
        lookupNanoseconds_ += timer.nsecsElapsed();
        return page ? std::make_unique<Page>(page, &captureNanoseconds_) : nullptr;
    }
    // Both totals run over all iterations of a benchmark and are never reset, so the counters
    // divide them by all frames.
    qint64 lookupNanoseconds_ = 0;
    qint64 captureNanoseconds_ = 0;
};

void BM_MovieRun(benchmark::State& state)
{
    World& w = world();
    QTemporaryDir out;
    TimedPlots plots;
    // A static pointer to a local object: it is cleared after the loop, before plots goes out of
    // scope.
    GenerateMoviesDlg::plotSource_ = &plots;
    ProjectModule::MovieData data;
    data.outDir_ = out.path();
    data.size_ = frameSize;
    data.resultFiles_ = w.results;
    data.plots_ = plotNames;
    data.outputFileName_ = QStringLiteral("%1_%2_%3");
    // The summary box is answered as it shows.
    QTimer answer;
    // The timer fires in whatever event loop is running, including that of a box opened during the
    // click. The wait for the next tick, up to about 20 ms, falls into the measured run.
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        // Every visible message box is answered with Ok, not just the summary, so an error box
        // would pass unnoticed; the generationComplete() check after the click catches a run that
        // ended early.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
    });
    answer.start();
    qint64 total = 0;
    int frames = 0;
    for (auto _ : state) {
        // The dialog is constructed with only its parent window, so the defaults are what carries
        // the files, plots and size to it. They must be set first.
        ProjectModule::setMovieDefaults(data);
        GenerateMoviesDlg dialog(w.window);
        dialog.show();
        QElapsedTimer timer;
        timer.start();
        // click() calls directly connected slots before it returns, so the timer covers the run
        // itself but not the making or showing of the dialog.
        dialog.findChild<QPushButton*>(QStringLiteral("generateButton"))->click();
        total += timer.nsecsElapsed();
        frames += dialog.numFramesGenerated();
        if (!dialog.generationComplete())
            state.SkipWithError("the run did not complete");
    }
    GenerateMoviesDlg::plotSource_ = nullptr;
    const double runs = double(state.iterations());
    // Nanoseconds become minutes: 80 frames in 40 s give 80 / (40 / 60) = 120 frames a minute.
    state.counters["frames_per_min"] = frames / (total * 1e-9 / 60.0);
    state.counters["frames_per_run"] = frames / runs;
    // What is left after captures and lookups is shared among the loads of all runs, 2 * 20 = 40
    // of them.
    state.counters["load_ms_per_file"] =
        (total - plots.captureNanoseconds_ - plots.lookupNanoseconds_) * 1e-6 / (runs * files);
    state.counters["lookup_ms_per_frame"] = plots.lookupNanoseconds_ * 1e-6 / frames;
    state.counters["capture_ms_per_frame"] = plots.captureNanoseconds_ * 1e-6 / frames;
}
// Wall-clock time, so that waiting on other threads or on the X server counts too.
BENCHMARK(BM_MovieRun)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_CaptureAlone(benchmark::State& state)
{
    world();
    QTemporaryDir out;
    TimedPlots plots;
    qint64 total = 0;
    int frames = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < files; ++i) {
            // The plots alternate within each file, so each lookup asks for the plot that was not
            // asked for last and includes the cost of bringing it back.
            for (const QString& name : plotNames) {
                const std::unique_ptr<GenerateMoviesDlg::FramePage> page = plots.getByName(name);
                const QString file = QStringLiteral("%1_%2.png").arg(name).arg(i);
                // Only images really written count as frames. The events processed below are part
                // of the total but of neither the lookup nor the capture figure.
                if (page && page->saveImageToFile(frameSize, QDir(out.path()).filePath(file), 0))
                    ++frames;
                QCoreApplication::processEvents();
            }
        }
        total += timer.nsecsElapsed();
    }
    state.counters["frames_per_min"] = frames / (total * 1e-9 / 60.0);
    state.counters["lookup_ms_per_frame"] = plots.lookupNanoseconds_ * 1e-6 / frames;
    state.counters["capture_ms_per_frame"] = plots.captureNanoseconds_ * 1e-6 / frames;
}
BENCHMARK(BM_CaptureAlone)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace
