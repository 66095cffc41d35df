// The inline help's trees on the paths a user feels (offscreen):
// - BM_BuildTrees: both trees from documentation texts of 5,000 command entries (500 commands
//   with 9 keywords each) and 2,000 functions (200 groups of 10), once per program run;
// - BM_TreeMatch: the chain for typical typed lines, at each Ctrl+Space (goal: far below a
//   keystroke); "per_call" is seconds per line;
// - BM_Search: the popup's text search over the command tree; "per_call" as above;
// - BM_FirstExamplesLoad: the first examples request with an index naming 200 data files of 100
//   statements each; "peak_MB" is the growth of the process's peak resident memory over the
//   first load.
#include "guilib/src/infowidget.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guihost/src/fakeprogram.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "utility/src/pollservice.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

using kelvorxd::HelpTreeContainer;

// The directory is a plain field, so a benchmark can redirect it after world() has installed the
// input; BM_FirstExamplesLoad does so for its temporary tree.
class DocInput : public kelvorxd::GuiKernelInput {
public:
    std::string getDocDirectory() const override { return folder; }
    std::string folder;
};

// Members are built in declaration order, ahead of the constructor body: the settings redirect is
// in place before useApplication() runs, and argc and argv exist before QApplication takes them.
// QApplication keeps a reference to argc and uses argv for its whole life, so both are members and
// not locals of the constructor.
struct World {
    World()
    {
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app = new QApplication(argc, argv);
        access = new kelvorxd::GuiProgram(app);
        input = new DocInput;
        program.setKernelInput(input);
        access->setProgram(&program);
        kelvor::pollservice::setRaiserEnabled(false);
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    // Sixteen characters and the terminating zero; a shorter array would not compile with this
    // initialiser.
    char name[17] = "inlinehelp_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    kelvorxd::GuiProgram* access = nullptr;
    DocInput* input = nullptr;
    kelvorxd::test::FakeProgram program;
};

// Built at the first call, from inside a running benchmark, and then shared, because a process may
// hold only one QApplication at a time.
World& world()
{
    static World w;
    return w;
}

// Each command gives twelve lines: its own, the indented create line, nine keyword lines one level
// deeper and a blank one. The create and keyword lines make the 5,000 entries (500 + 4,500); the
// 500 noop lines come on top.
QString commandText()
{
    QString text;
    for (int c = 0; c < 500; ++c) {
        text += QStringLiteral("comm^and%1\tnoop\n").arg(c);
        text += QStringLiteral("    cre^ate\tc%1/create.html\n").arg(c);
        // arg() replaces both places of %1 at once, so k = 3 under c = 17 gives "key^word3 <v>"
        // with the target "c17/create.html#k3".
        for (int k = 0; k < 9; ++k)
            text += QStringLiteral("        key^word%1 <v>\tc%2/create.html#k%1\n").arg(k).arg(c);
        text += QLatin1Char('\n');
    }
    return text;
}

// Member lines repeat their group's name: g = 17 and m = 3 give "group17.member3" with the target
// "t/group17.html#m3". BM_TreeMatch's lines rely on these names.
QString taviText()
{
    QString text;
    for (int g = 0; g < 200; ++g) {
        text += QStringLiteral("group%1\tnoop\n").arg(g);
        for (int m = 0; m < 10; ++m)
            text += QStringLiteral("    group%1.member%2\tt/group%1.html#m%2\n").arg(g).arg(m);
    }
    return text;
}

// The texts are made before the loop, so string building is not timed. Deleting the two models is
// timed, and the container itself goes after them, at the end of each iteration.
void BM_BuildTrees(benchmark::State& state)
{
    world();
    const QString commands = commandText();
    const QString tavi = taviText();
    for (auto _ : state) {
        HelpTreeContainer trees(commands, tavi);
        benchmark::DoNotOptimize(trees.commandModel()->rowCount());
        delete trees.commandModel();
        delete trees.taviModel();
    }
}
BENCHMARK(BM_BuildTrees)->Unit(benchmark::kMillisecond);

// Numbers must stay within what commandText() and taviText() generate (commands to 499, keywords
// to 8, groups to 199, members to 9), or a line meant to match becomes a miss. The "nosuch" words
// are deliberate misses, one of them between valid keywords.
const QStringList typed = {
    "command17 cre",
    "command250 create keyword3 2.5 keyword8 (1,2,3)",
    "command499 create 'text' keyword1 10 nosuch keyword4",
    "@x = group17.member3(1, 2) + group150.mem",
    "[group150.member9(group3.member1(1))]",
    "nosuch words here 10",
};

void BM_TreeMatch(benchmark::State& state)
{
    world();
    HelpTreeContainer trees(commandText(), taviText());
    int64_t calls = 0;
    for (auto _ : state) {
        for (const QString& line : typed)
            benchmark::DoNotOptimize(trees.treeMatch(line, false));
        calls += typed.size();
    }
    // A rate is calls per second, and inverting it gives seconds per call. One iteration covers
    // all six lines, so 12 us an iteration shows as 2 us here.
    state.counters["per_call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
    delete trees.commandModel();
    delete trees.taviModel();
}
BENCHMARK(BM_TreeMatch)->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state)
{
    world();
    HelpTreeContainer trees(commandText(), taviText());
    // Texts with different numbers of hits: keyword3 stands under each of the 500 commands, while
    // nosuch is in none of the generated text.
    const QStringList texts = {"keyword3", "[create]", "command49", "nosuch"};
    int64_t calls = 0;
    for (auto _ : state) {
        for (const QString& t : texts)
            benchmark::DoNotOptimize(trees.search(t, false));
        calls += texts.size();
    }
    state.counters["per_call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
    delete trees.commandModel();
    delete trees.taviModel();
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls when memory is
// freed, so a difference shows only growth beyond the earlier peak.
long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_FirstExamplesLoad(benchmark::State& state)
{
    World& w = world();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("doc");
    QDir(dir.path()).mkpath("examples");
    QFile index(dir.filePath("doc/out_examples.txt"));
    index.open(QIODevice::WriteOnly);
    for (int e = 0; e < 100; ++e) {
        // A finished record reads "ex4.html|Example 4|/examples/e4_0.dat|/examples/e4_1.dat"; the
        // paths count from the folder that holds doc, not from doc itself.
        QString record = QStringLiteral("ex%1.html|Example %1").arg(e);
        for (int f = 0; f < 2; ++f) {
            const QString name = QStringLiteral("/examples/e%1_%2.dat").arg(e).arg(f);
            record += QLatin1Char('|') + name;
            QFile data(dir.path() + name);
            data.open(QIODevice::WriteOnly);
            for (int s = 0; s < 100; ++s) {
                // Stays within the 500 generated commands: e = 99 and s = 99 give 792 % 500 = 292.
                // The three keyword numbers below always differ, as their offsets 0, 3 and 5 are
                // distinct modulo 9; s = 8 gives 8, 2 and 4.
                const int c = (e * 7 + s) % 500;
                data.write(QStringLiteral("command%1 create keyword%2 %3 keyword%4 'a' ...\n"
                                          "    keyword%5 (1,2,3)\n")
                               .arg(c)
                               .arg(s % 9)
                               .arg(s)
                               .arg((s + 3) % 9)
                               .arg((s + 5) % 9)
                               .toUtf8());
            }
        }
        index.write((record + QLatin1Char('\n')).toUtf8());
    }
    // Closing flushes the buffered records, which the load would otherwise not find on disk; each
    // data file is closed by its destructor.
    index.close();
    w.input->folder = QDir(QCoreApplication::applicationDirPath())
                          .relativeFilePath(dir.filePath("doc"))
                          .toStdString();
    const QString commands = commandText();
    const QString tavi = taviText();
    QWidget parent;
    parent.resize(500, 400);
    parent.show();
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new container each time makes every timed call a first load; building it stays outside
        // the timing and before the memory reading.
        auto trees = std::make_unique<HelpTreeContainer>(commands, tavi);
        const long before = peakKilobytes();
        state.ResumeTiming();
        trees->addCommandExamplesToTree(&parent);
        state.PauseTiming();
        // The peak never falls, so later loads that reuse freed memory add little or nothing; the
        // maximum keeps the largest growth instead of the last.
        growth = std::max(growth, peakKilobytes() - before);
        delete trees->commandModel();
        delete trees->taviModel();
        trees.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_FirstExamplesLoad)->Unit(benchmark::kMillisecond);

} // namespace
