// The solver loop's own cost: "model cycle 1000000" through the engine, results interval off,
// with an empty cycle sequence (no module) and with the test physics module "testa" (one cycle
// point, the fake ratio). Items per second are steps per second; the cycling display goes to
// an output that discards it.
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/src/commandmodule.h"
#include "kernel/src/modulelist.h"
#include "module/src/globals.h"
#include "module/src/inputitem.h"
#include "shared/tests/testsettings.h"
#include "utility/interface/itextoutput.h"
#include "zazevavir/src/ruvavuvar.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <tuple>

namespace {

class Input : public kelvor::IKernelInput {
public:
    bool autoTestMode() const override { return false; }
    QString getProjectPath() const override { return {}; }
    std::string getDocDirectory() const override { return "doc"; }
    QString getHelpFileFrontPage() const override { return {}; }
    kelvor::InputLine getInput(const kelvor::InputContext&) override { return {}; }
    int getKey() override { return 27; }
    uint32_t prompt(const QString&, const QString&, const QString&, uint32_t,
                    uint32_t cancel) override
    {
        return cancel;
    }
    void poll(bool, bool) override {}
    bool hasBeenInterrupted() override { return false; }
    bool hasBeenSafeInterrupted() override { return false; }
    kelvor::IGUIInput* getIGUIInput() override { return nullptr; }
};

class Output : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    void information(const QString&) override {}
    void warning(const QString&, uint32_t, int, const QString&) override {}
    void error(const QString&, int, const QString&, bool) override { ++errors; }
    void progress(int, const QString&) override {}
    void waitNotice(bool, const QString&) override {}
    void promptNotice(const QString&) override {}
    void cyclingOutput(uint32_t, const QStringList&) override { ++rows; }
    kelvor::ITextOutput* getITextOutput() override { return this; }
    void interfacePlotCommand(kelvor::IParse&) override {}
    void interfaceGuiCommand(kelvor::IParse&) override {}
    void informationOn(bool) override {}
    bool isInformationOn() const override { return true; }
    void warningOn(bool) override {}
    bool isWarningOn() const override { return true; }
    void globalPaginationOn(bool) override {}
    void logEvent(const QString&) override {}
    void displayHelpFile(const QString&, const QString&, int, const QString&) override {}
    void output(const QString&) override {}
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString&) override {}

    int errors = 0;
    int rows = 0;
};

struct Destroy {
    void operator()(zazevavir::RuvavuVAR* p) const { p->destroy(); }
};

constexpr int steps = 1000000;

void runCycles(benchmark::State& state, const char* module)
{
    shared::test::SettingsRedirect settings;
    Input input;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    if (module) {
        auto loaded = kelvorxd::CommandModule::global_->modules().load(IString(module), 0, true);
        if (!std::get<0>(loaded)) {
            state.SkipWithError("the test physics module did not load");
            return;
        }
    }
    const kelvorxd::Globals& globals = kelvorxd::CommandModule::global_->globals();
    output.errors = 0;
    for (auto _ : state) {
        const uint64_t before = globals.totalCycles();
        const QString result = engine->processCommands(
            new kelvorxd::InputItemStringList(QStringList{QStringLiteral("model cycle 1000000")},
                                              QStringLiteral("bench")),
            QString(), false, false);
        benchmark::DoNotOptimize(result);
        if (globals.totalCycles() - before != uint64_t(steps)) {
            state.SkipWithError("the cycle command did not run its steps");
            return;
        }
    }
    if (output.errors != 0)
        state.SkipWithError("the cycle command reported an error");
    state.SetItemsProcessed(state.iterations() * steps);
}

void BM_CycleEmptySequence(benchmark::State& state)
{
    runCycles(state, nullptr);
}
BENCHMARK(BM_CycleEmptySequence)->Unit(benchmark::kMillisecond);

void BM_CycleTestModule(benchmark::State& state)
{
    runCycles(state, "testa");
}
BENCHMARK(BM_CycleTestModule)->Unit(benchmark::kMillisecond);

} // namespace
