// The command loop's throughput: a data file of 100,000 trivial command lines, echo off, run
// through the engine's loop as one input item (read, tokenise, offer to the command objects and
// the kernel's tables, run). Items per second are lines per second. The continued cases run
// one command of 10,000 physical lines (echo on, and in automatic-test mode), whose cost must
// grow with the total length only.
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"
#include "system/include/system.h"
#include "module/src/inputitem.h"
#include "module/src/kernelsettings.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchengine::Destroy;
using benchengine::Input;
using benchengine::Output;

constexpr int lineCount = 100000;
constexpr int continuedCount = 10000;

struct Case {
    QByteArray text;    // the whole data file
    int lines = 0;      // its lines
    bool echo = false;  // the settings' echo
    bool autoTest = false;
    bool failing = false; // the command is expected to fail (counts as one error)
};

void runDataFile(benchmark::State& state, const Case& c)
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
        file.write(c.text);
    }
    Input input;
    input.autoTest = c.autoTest;
    Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    if (engine->initialize(&input, &output)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    kelvorxd::Settings::instance()->setEcho(c.echo);
    // Only what the runs report counts (start-up may show its persistent lines).
    output.clear();
    int runs = 0;
    for (auto _ : state) {
        const QString result =
            engine->processCommands(new kelvorxd::InputItemFile(path), path, false, false);
        benchmark::DoNotOptimize(result);
        ++runs;
    }
    const int errors = c.failing ? runs : 0;
    if (output.errors != errors || (!c.echo && output.messages() != 0))
        state.SkipWithError("the lines reported something unexpected");
    state.SetItemsProcessed(state.iterations() * c.lines);
    if (c.autoTest) {
        // The logs of the automatic-test mode are written beside the program.
        QDir folder(kelvor::system::getApplicationDir());
        for (const QString& name : folder.entryList({QStringLiteral("testCommand*.txt")}))
            folder.remove(name);
    }
}

Case repeated(const char* line)
{
    Case c;
    const QByteArray text = QByteArray(line) + '\n';
    c.text.reserve(text.size() * lineCount);
    for (int i = 0; i < lineCount; ++i)
        c.text += text;
    c.lines = lineCount;
    return c;
}

// "model update-interval 10 &", then lines of one more word each (with a comment): one
// command, whose extra words are reported as one error at its end.
Case continued(bool echo, bool autoTest)
{
    Case c;
    c.text = "model update-interval 10 &\n";
    for (int i = 2; i < continuedCount; ++i)
        c.text += "    word & ; the same command goes on\n";
    c.text += "    last\n";
    c.lines = continuedCount;
    c.failing = true;
    c.echo = echo;
    c.autoTest = autoTest;
    return c;
}

void BM_TrivialCommandLines(benchmark::State& state)
{
    runDataFile(state, repeated("model update-interval 10"));
}
BENCHMARK(BM_TrivialCommandLines)->Unit(benchmark::kMillisecond);

void BM_CommentLines(benchmark::State& state)
{
    runDataFile(state, repeated("; a comment"));
}
BENCHMARK(BM_CommentLines)->Unit(benchmark::kMillisecond);

void BM_ContinuedCommandEchoed(benchmark::State& state)
{
    runDataFile(state, continued(true, false));
}
BENCHMARK(BM_ContinuedCommandEchoed)->Unit(benchmark::kMillisecond);

void BM_ContinuedCommandAutoTest(benchmark::State& state)
{
    runDataFile(state, continued(false, true));
}
BENCHMARK(BM_ContinuedCommandAutoTest)->Unit(benchmark::kMillisecond);

} // namespace
