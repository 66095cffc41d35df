// The engine's start-up as the program runs it: createInstance, IKernel::initialize and
// IProgram::destroy through the engine library's exports. No module plug-in file is there, so
// every module load fails and warns (the warnings are counted, not printed). Times are per
// start-up, in milliseconds; the parts are timed separately as well.
#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/interface/iprogram.h"
#include "shared/tests/testsettings.h"
#include "utility/interface/itextoutput.h"
#include "zazevavir/src/exports.h"

#include <benchmark/benchmark.h>

#include <chrono>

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
    void warning(const QString&, uint32_t, int, const QString&) override { ++warnings; }
    void error(const QString&, int, const QString&, bool) override { ++errors; }
    void progress(int, const QString&) override {}
    void waitNotice(bool, const QString&) override {}
    void promptNotice(const QString&) override {}
    void cyclingOutput(uint32_t, const QStringList&) override {}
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

    int warnings = 0;
    int errors = 0;
};

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_StartUp(benchmark::State& state)
{
    shared::test::SettingsRedirect settings;
    double create = 0, initialize = 0, destroy = 0;
    int warnings = 0;
    for (auto _ : state) {
        Input input;
        Output output;
        const auto t0 = Clock::now();
        auto* program = static_cast<kelvor::IProgram*>(createInstance());
        const auto t1 = Clock::now();
        if (!program) {
            state.SkipWithError("createInstance gave no engine");
            return;
        }
        const bool failed = program->getIKernel()->initialize(&input, &output);
        const auto t2 = Clock::now();
        program->destroy();
        const auto t3 = Clock::now();
        if (failed || output.errors) {
            state.SkipWithError("the engine did not start");
            return;
        }
        create += ms(t1 - t0);
        initialize += ms(t2 - t1);
        destroy += ms(t3 - t2);
        warnings = output.warnings;
    }
    const double n = double(state.iterations());
    state.counters["create_ms"] = create / n;
    state.counters["initialize_ms"] = initialize / n;
    state.counters["destroy_ms"] = destroy / n;
    state.counters["warnings"] = warnings;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

} // namespace
