// The editor's text widget, offscreen: opening and fully styling a 100000-line data file
// (SCI_COLOURISE over the document); typing "define f" at line 1 of a 10000-line file (how many
// lines the widget restyles and how long it takes); brace matching on one logical line of 3000
// bytes; the Python highlighter on a 5000-line file and on lines of 2999 bytes, next to the
// command highlighter on the same texts.
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"
#include "guilib/src/sckelvorwidget_2.h"

#include "shared/tests/testsettings.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using Q = QsciScintillaBase;

// Measures styling, typing and brace matching on a real text widget inside a page shown offscreen.
// The first call to makePage builds the application and editor module through program(), and they
// then serve every benchmark, while each run gets a fresh page with one of the two highlighters.
// Texts are generated before the timed loops. Styling is forced with SCI_COLOURISE from 0 to -1,
// the whole document, so it happens inside the loop instead of waiting for a paint. The four
// Python and command comparisons share styleAll.
class BenchPage final : public kelvorxd::EditorPage {
public:
    explicit BenchPage(const QString& file) : EditorPage(file)
    {
        auto* layout = new QVBoxLayout(this);
        widget_ = new SckelvorWidget_2(this);
        layout->addWidget(widget_);
    }
    QString getTypeName() const override { return QStringLiteral("Edit"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
    // Not owned through this pointer: the page is the widget's Qt parent and deletes it.
    SckelvorWidget_2* widget_;
};

struct Program {
    Program()
    {
        // Qt reads this variable while the application is being constructed, so it must be set
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps using argc and argv after construction, so they are static rather than locals
        // of this constructor.
        static int argc = 1;
        static char name[] = "widget_bench";
        static char* argv[] = {name, nullptr};
        settings = std::make_unique<shared::test::SettingsRedirect>();
        app = std::make_unique<kelvorxd::KelvorApplication>(argc, argv);
        app->setPeriodicInterval(0);
        module = std::make_unique<kelvorxd::EditorModule>();
    }
    // The declaration order matters on destruction, which runs backwards: the module goes first,
    // then the application, then the settings redirect that was in place before both.
    std::unique_ptr<shared::test::SettingsRedirect> settings;
    std::unique_ptr<kelvorxd::KelvorApplication> app;
    std::unique_ptr<kelvorxd::EditorModule> module;
};

Program& program()
{
    // Built on the first call and kept until the process ends, as Qt allows only one application
    // object at a time.
    static Program p;
    return p;
}

// A page with the command highlighter (data file) or the Python highlighter.
std::unique_ptr<BenchPage> makePage(bool python)
{
    // Called for its side effect: Qt aborts when a widget is created before the application
    // exists.
    program();
    auto page = std::make_unique<BenchPage>(python ? QStringLiteral("bench.py")
                                                   : QStringLiteral("bench.dat"));
    if (python)
        new PythonSyntaxHighlighter(page->widget_);
    else
        new ScintaxHighlighter(kelvorxd::EditorModule::global_->info_, page->widget_);
    page->widget_->setUpStyles();
    page->resize(800, 600);
    page->show();
    return page;
}

// Repeats a block of 16 lines, so 10,000, 20,000 and 100,000 lines end on a whole block. 5,000
// lines are 312 blocks and 8 lines, which ends the text just after a "loop" line, inside an open
// definition.
QString dataFile(int lines)
{
    const QStringList block = {
        "model new",
        "zone create brick size 10 10 10 ; the model",
        "zone cmodel assign mohr-coulomb range group 'soil' &",
        "    position-z -5 0",
        "zone property bulk 1.5e8 shear [shearMod * 0.6] friction 30",
        "define setup(a, b)",
        "    local x = math.sqrt(a^2 + b^2) / (1.0 - 2.5e-3 * c)",
        "    loop n (1, 10)",
        "        if x <= 5 then",
        "            s = \"text\" + string(n)",
        "        endif",
        "    endloop",
        "end",
        "[setup(1, 2)]",
        ";; a double comment line with some words in it",
        "model solve ratio-local 1e-5",
    };
    QString text;
    for (int i = 0; i < lines; ++i)
        text += block[i % block.size()] + QLatin1Char('\n');
    return text;
}

// Ten lines per block, mixing keywords, a triple-quoted string closed on its own line, a comment,
// and hexadecimal and exponent numbers; 5,000 lines are 500 whole blocks.
QString pythonFile(int lines)
{
    const QStringList block = {
        "import os.path as osp",
        "class Model(object):",
        "    '''Holds the run.'''",
        "    def __init__(self, n=10):",
        "        self.n = n  # zones per side",
        "    def run(self, steps):",
        "        for i in range(steps):",
        "            if i % 100 == 0:",
        "                print(\"step\", i, len(self.data), 0x1F + 1.5e-3)",
        "        return [x ** 2 for x in self.data if x != None]",
    };
    QString text;
    for (int i = 0; i < lines; ++i)
        text += block[i % block.size()] + QLatin1Char('\n');
    return text;
}

// Lines of 2999 bytes with their CRLF: the longest the widget styles.
QString longLines(int lines, bool python)
{
    const QString unit = python ? QStringLiteral("x = len(a) + 1.5 # ")
                                : QStringLiteral("zone gridpoint fix velocity-x 0 ");
    QString line;
    // Adds whole units while the line stays under 2,997 characters, then pads with "y". The
    // 32-character command unit fits 93 times, giving 2,976 characters and 21 of padding. With two
    // bytes of line end, 2,997 makes 2,999.
    while (line.size() + unit.size() < 2997)
        line += unit;
    line = line.leftJustified(2997, QLatin1Char('y'));
    QString text;
    for (int i = 0; i < lines; ++i)
        text += line + QLatin1Char('\n');
    return text;
}

void styleAll(benchmark::State& state, bool python, const QString& text)
{
    auto page = makePage(python);
    SckelvorWidget_2* w = page->widget_;
    w->setText(text);
    for (auto _ : state) {
        // Drops the styles of the previous round so that each round colours from an unstyled
        // document. The clearing is part of the measured time.
        w->scendMessage(Q::SCI_CLEARDOCUMENTSTYLE);
        w->scendMessage(Q::SCI_COLOURISE, 0, -1);
    }
    // The line count is asked of the widget, as the callers pass texts of different lengths.
    state.counters["lines/s"] = benchmark::Counter(
        double(state.iterations()) * w->lineCount(), benchmark::Counter::kIsRate);
}

void BM_OpenAndStyle(benchmark::State& state)
{
    auto page = makePage(false);
    SckelvorWidget_2* w = page->widget_;
    const int lines = int(state.range(0));
    const QString text = dataFile(lines);
    // Loading the text is timed together with styling it, unlike in styleAll, where the text is
    // set once beforehand.
    for (auto _ : state) {
        w->setText(text);
        w->scendMessage(Q::SCI_COLOURISE, 0, -1);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()) * lines, benchmark::Counter::kIsRate);
}
// With the result given as lines per second, a cost that grows linearly shows up as similar rates
// at the three sizes.
BENCHMARK(BM_OpenAndStyle)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing "define f" at line 1 turns every line below into a tavi block: the widget restyles
// what Scintilla asks for, here the whole rest of the document.
void BM_TypeDefineAtLine1Of10k(benchmark::State& state)
{
    auto page = makePage(false);
    SckelvorWidget_2* w = page->widget_;
    const QString text = dataFile(10000);
    long restyled = 0;
    for (auto _ : state) {
        // Restoring and styling the original text is left out of the timing, so every round begins
        // with the same fully styled document.
        state.PauseTiming();
        w->setText(text);
        w->scendMessage(Q::SCI_COLOURISE, 0, -1);
        w->moveCursor(ulong(w->linePosition(1)));
        state.ResumeTiming();
        // The inserted text ends with a newline, so the line that was there moves down whole
        // instead of being joined to the definition.
        w->insertText(QStringLiteral("define f\n"), -1, false);
        // Must be read between the insertion and the colouring: an edit pulls Scintilla's
        // end-of-styling mark back, and SCI_COLOURISE moves it to the end of the document again.
        const long from = w->scendMessage(Q::SCI_GETENDSTYLED);
        w->scendMessage(Q::SCI_COLOURISE, 0, -1);
        restyled = w->lineCount() -
                   long(w->scendMessage(Q::SCI_LINEFROMPOSITION, ulong(from)));
    }
    state.counters["lines restyled"] = double(restyled);
}
BENCHMARK(BM_TypeDefineAtLine1Of10k)->Unit(benchmark::kMillisecond);

void BM_BraceMatch3000Bytes(benchmark::State& state)
{
    auto page = makePage(false);
    SckelvorWidget_2* w = page->widget_;
    // One logical line of about 3000 bytes over "&" continuations, the brackets at its ends.
    QString text = QStringLiteral("zone list (");
    // Each 17-character piece has a quoted "(" and a closed "[c]" pair. Counting the quoted
    // bracket would leave the outer pair unbalanced. From 11 characters, 170 pieces reach 2,901
    // and end the loop.
    while (text.size() < 2900)
        text += QStringLiteral("a 'b(' [c] x &\n  ");
    text += QStringLiteral(")\n");
    w->setText(text);
    w->scendMessage(Q::SCI_COLOURISE, 0, -1);
    // Position 10 is the opening bracket in "zone list (", so the search for its partner has to
    // cross the whole logical line. The cursor is not moved again, so each round repeats the same
    // search.
    w->moveCursor(10);
    for (auto _ : state)
        w->showMatchingParens();
}
BENCHMARK(BM_BraceMatch3000Bytes)->Unit(benchmark::kMicrosecond);

void BM_Python5kLines(benchmark::State& state)
{
    styleAll(state, true, pythonFile(5000));
}
BENCHMARK(BM_Python5kLines)->Unit(benchmark::kMillisecond);

// Counterpart of BM_Python5kLines with the same number of lines; the texts differ, so the rates
// compare typical files rather than identical input.
void BM_Command5kLines(benchmark::State& state)
{
    styleAll(state, false, dataFile(5000));
}
BENCHMARK(BM_Command5kLines)->Unit(benchmark::kMillisecond);

// 200 lines of 2,997 characters are about 600,000 characters, so here the cost lies in the length
// of a line and lines per second will be far lower than for the 5,000-line files.
void BM_Python2999ByteLines(benchmark::State& state)
{
    styleAll(state, true, longLines(200, true));
}
BENCHMARK(BM_Python2999ByteLines)->Unit(benchmark::kMillisecond);

void BM_Command2999ByteLines(benchmark::State& state)
{
    styleAll(state, false, longLines(200, false));
}
BENCHMARK(BM_Command2999ByteLines)->Unit(benchmark::kMillisecond);

} // namespace
