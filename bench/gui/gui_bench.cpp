// The program's command path (offscreen, the build's real engine):
// - BM_PushToCallback: 10^4 short commands ("[1]") pushed at once, from the push until the
//   last receiver's slot has been called; items per second are commands per second.
// - BM_PollWithoutPermission: GuiProgram::poll while the poll permission is unset, which the
//   engine calls at every interrupt check and must cost next to nothing.
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"

#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "loader/include/dynamic.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

class Counter : public QObject {
    Q_OBJECT
public:
    int done = 0;
public Q_SLOTS:
    void onDone(quint64, const QString&) { ++done; }
};

// The application, the program-side objects and one bound engine, made once.
struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app = new QApplication(argc, argv);
        program = new kelvorxd::GuiProgram(app);
        input = new kelvorxd::GuiKernelInput(app);
        output = new kelvorxd::GuiKernelOutput(app);
        const QString key = QStringLiteral(KELVOR_ENGINE_KEY);
        const dynamic::LibInfo info = dynamic::createInstance(
            QFileInfo(dynamic::expandPattern("lib" + key + ".so", QString(), 900)),
            KELVOR_DIM == 3 ? QStringLiteral("zorv3d") : QStringLiteral("zorv2d"), 900, 184, key);
        engine = static_cast<kelvor::IProgram*>(info.object_);
        engine->getIKernel()->initialize(input, output);
        input->setKernel(engine->getIKernel());
        program->setProgram(engine);
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    char name[10] = "gui_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    kelvorxd::GuiProgram* program = nullptr;
    kelvorxd::GuiKernelInput* input = nullptr;
    kelvorxd::GuiKernelOutput* output = nullptr;
    kelvor::IProgram* engine = nullptr;
};

World& world()
{
    static World w;
    return w;
}

void BM_PushToCallback(benchmark::State& state)
{
    world();
    const int n = int(state.range(0));
    for (auto _ : state) {
        Counter counter;
        for (int i = 0; i < n; ++i)
            kelvorxd::GuiKernelInput::pushCommand(QStringLiteral("[1]"), true, &counter,
                                                  "onDone", quint64(i));
        while (counter.done < n)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PushToCallback)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PollWithoutPermission(benchmark::State& state)
{
    kelvorxd::GuiProgram* program = world().program;
    program->stopPollThread();
    program->setPermission(false);
    for (auto _ : state)
        program->poll(false, 25, false);
    program->startPollThread();
}
BENCHMARK(BM_PollWithoutPermission);

} // namespace

#include "gui_bench.moc"
