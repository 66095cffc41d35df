// The command loop's throughput: a data file of 100,000 trivial command lines, echo off, run
// through the engine's loop as one input item (read, tokenise, offer to the command objects and
// the kernel's tables, run). Items per second are lines per second.
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "shared/tests/testsettings.h"
#include "module/src/inputitem.h"
#include "module/src/kernelsettings.h"
#include "utility/interface/itextoutput.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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

// Counts what the engine reports; nothing is printed.
class Output : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    void information(const QString&) override { ++messages; }
    void warning(const QString&, uint32_t, int, const QString&) override { ++messages; }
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
    void output(const QString&) override { ++messages; }
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString&) override {}

    int messages = 0;
    int errors = 0;
};

struct Destroy {
    void operator()(zazevavir::RuvavuVAR* p) const { p->destroy(); }
};

constexpr int lineCount = 100000;

void runDataFile(benchmark::State& state, const char* line)
{
    shared::test::SettingsRedirect settings;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trivial.dat"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the data file");
            return;
        }
        const QByteArray text = QByteArray(line) + '\n';
        for (int i = 0; i < lineCount; ++i)
            file.write(text);
    }
    Input input;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    kelvorxd::Settings::instance()->setEcho(false);
    for (auto _ : state) {
        const QString result =
            engine->processCommands(new kelvorxd::InputItemFile(path), path, false, false);
        benchmark::DoNotOptimize(result);
    }
    if (output.errors != 0 || output.messages != 0)
        state.SkipWithError("the lines reported something");
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void BM_TrivialCommandLines(benchmark::State& state)
{
    runDataFile(state, "model update-interval 10");
}
BENCHMARK(BM_TrivialCommandLines)->Unit(benchmark::kMillisecond);

void BM_CommentLines(benchmark::State& state)
{
    runDataFile(state, "; a comment");
}
BENCHMARK(BM_CommentLines)->Unit(benchmark::kMillisecond);

} // namespace
