// Lines per second through Highlighter::categorizeText over 100000 typical data-file lines,
// with the built-in operator set; command lines at the top level, tavi lines in a block. Then
// the whole line pass over a 100000-line file, with and without the scripting runtime.
#include "guilib/src/highlighter.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/highlightinfo.h"
#include "tavi/src/main.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times the command-line highlighter at two levels. The first benchmark feeds loose lines straight
// to categorizeText with two ready-made line states, so no state passes from one line to the next.
// The other two push a whole file through highlightBlock on a subclass that stores a state per
// line, so each line starts from what the one before it left. Both of these go through
// runLinePass, which binds or unbinds the scripting runtime on one long-lived GuiProgram before
// the highlight info is made and unbinds it again at the end.
struct BenchLine {
    QString text;
    bool tavi;
};

std::vector<BenchLine> benchLines()
{
    const BenchLine sample[] = {
        {QStringLiteral("zone create brick size 10 10 10 ; the model"), false},
        {QStringLiteral("zone cmodel assign mohr-coulomb range group 'soil' & "), false},
        {QStringLiteral("    property bulk 1.5e8 shear [shearMod * 0.6] friction 30"), false},
        {QStringLiteral("zone face apply velocity-normal 0 range position-x -0.1 0.1"), false},
        {QStringLiteral(";; a double comment line with some words in it"), false},
        {QStringLiteral("    local x = math.sqrt(a^2 + b^2) / (1.0 - 2.5e-3 * c)"), true},
        {QStringLiteral("    if x <= 5 then"), true},
        {QStringLiteral("        s = \"text with \\\"escaped\\\" quotes\" + string(n)"), true},
        {QStringLiteral("    endif"), true},
        {QStringLiteral("model solve ratio-local 1e-5 ;%% converted line"), false},
    };
    std::vector<BenchLine> lines;
    lines.reserve(100000);
    while (lines.size() < 100000)
        for (const auto& l : sample)
            lines.push_back(l);
    // The sample has 10 lines, so 10,000 rounds land exactly on 100,000; the resize matters once
    // the number of samples no longer divides it.
    lines.resize(100000);
    return lines;
}

void BM_CategorizeText(benchmark::State& state)
{
    const auto lines = benchLines();
    CommonHighlightInfo::LineState command;
    CommonHighlightInfo::LineState tavi;
    // Level 1 stands for a line already inside a block; the default state beside it stands for the
    // top level.
    tavi.nestLevel_ = 1;
    QByteArray fmt;
    for (auto _ : state) {
        for (const auto& l : lines) {
            // The format buffer holds one byte per character plus a terminator: "    endif" has 9
            // characters, so 10 bytes are filled and index 9 becomes zero. Refilling also wipes
            // the marks of the previous line. This small cost is inside the measured time.
            fmt.fill(' ', l.text.size() + 1);
            fmt[l.text.size()] = '\0';
            Highlighter::categorizeText(l.text, l.text.size(), l.tavi ? tavi : command, fmt,
                                        nullptr);
            benchmark::DoNotOptimize(fmt.data());
        }
    }
    // The total number of lines over all iterations, which kIsRate divides by the elapsed time.
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * lines.size(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CategorizeText)->Unit(benchmark::kMillisecond);

} // namespace

// The line pass over a 100000-line data file with tavi blocks, through a highlighter that keeps
// states and styles as a widget would; without a runtime (built-in operators, no intrinsics)
// and with the scripting runtime bound through a program.
namespace {

class BenchHighlighter final : public Highlighter {
public:
    using Highlighter::Highlighter;
    // Goes through the lines strictly in order, because line n reads the state stored for line n -
    // 1. The states are zeroed first, so a pass does not depend on the one before. current_ has to
    // be set before each highlightBlock call, as the overrides index by it; after the loop it is
    // one past the last state, so setCurrentBlockState is valid only during a pass.
    void run(const QStringList& lines)
    {
        states_.assign(size_t(lines.size()), 0);
        for (current_ = 0; current_ < lines.size(); ++current_)
            highlightBlock(lines[current_]);
    }
    int previousBlockState() override { return current_ == 0 ? -1 : states_[size_t(current_ - 1)]; }
    void setCurrentBlockState(int s) override { states_[size_t(current_)] = s; }
    // Styles are only added up as character counts, so no drawing or style storage enters the
    // timing.
    void setFormat(int, int count, Format) override { styled_ += count; }
    void setDefaultFormat(int, int count) override { styled_ += count; }
    void setErrorFormat(int, int, int) override {}
    bool localSyntaxHighlightingEnabled() override { return true; }
    int currentLine() override { return current_; }
    // Grows over all passes and is not reset by run, hence the wide type.
    long long styled_ = 0;

private:
    std::vector<int> states_;
    int current_ = 0;
};

QStringList benchFile()
{
    // The block opens a definition, a loop, a condition and a command section and closes each
    // again, so the nesting is back at the top level every 18 lines.
    const QStringList block = {
        QStringLiteral("model new"),
        QStringLiteral("zone create brick size 10 10 10 ; the model"),
        QStringLiteral("zone cmodel assign mohr-coulomb range group 'soil' & "),
        QStringLiteral("    property bulk 1.5e8 shear [shearMod * 0.6] friction 30"),
        QStringLiteral("define setup(a, b)"),
        QStringLiteral("    local x = math.sqrt(a^2 + b^2) / (1.0 - 2.5e-3 * c)"),
        QStringLiteral("    loop n (1, 10)"),
        QStringLiteral("        if x <= 5 then"),
        QStringLiteral("            s = \"text\" + string(n)"),
        QStringLiteral("        endif"),
        QStringLiteral("    endloop"),
        QStringLiteral("    command"),
        QStringLiteral("        model solve ratio-local 1e-5"),
        QStringLiteral("    endcommand"),
        QStringLiteral("end"),
        QStringLiteral("[setup(1, 2)]"),
        QStringLiteral(";; a double comment line with some words in it"),
        QStringLiteral("model cycle 1000"),
    };
    QStringList lines;
    while (lines.size() < 100000)
        for (const QString& l : block)
            lines << l + QLatin1Char('\n');
    // 5,556 blocks of 18 give 100,008 lines and the last 8 are cut. The file therefore stops after
    // an "endif", with the last loop and definition still open.
    return lines.mid(0, 100000);
}

void runLinePass(benchmark::State& state, bool withRuntime)
{
    // Static because the benchmark library calls this function several times, while Qt allows one
    // application object per process and needs argc and argv to stay valid as long as it lives.
    static int argc = 1;
    static char name[] = "highlighter_bench";
    static char* argv[] = {name, nullptr};
    // Has to come before the application is constructed, since Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static kelvorxd::GuiProgram guiProgram;
    kelvorxd::test::FakeProgram program;
    tavi::Main runtime;
    program.registerInterface(QStringLiteral("N4tavi5IMainE"),
                              static_cast<void*>(static_cast<tavi::IMain*>(&runtime)), true);
    guiProgram.setProgram(withRuntime ? &program : nullptr);
    HighlightInfo info;
    // Stops a result being reported for the wrong mode. SkipWithError does not return; it makes
    // the timed loop below run zero times, so control still reaches the unbinding at the end.
    if (withRuntime != (info.tavi() != nullptr))
        state.SkipWithError("runtime binding");
    const QStringList lines = benchFile();
    BenchHighlighter h(&info);
    for (auto _ : state) {
        h.run(lines);
        benchmark::DoNotOptimize(h.styled_);
    }
    // The bound program and runtime are locals while guiProgram outlives the call, so leaving them
    // bound would keep a dangling pointer for the next run.
    guiProgram.setProgram(nullptr);
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * lines.size(),
                                                   benchmark::Counter::kIsRate);
}

// The baseline for BM_LinePassWithRuntime: same text and same highlighter, so a gap between the
// two comes from the binding.
void BM_LinePass(benchmark::State& state)
{
    runLinePass(state, false);
}
BENCHMARK(BM_LinePass)->Unit(benchmark::kMillisecond);

void BM_LinePassWithRuntime(benchmark::State& state)
{
    runLinePass(state, true);
}
BENCHMARK(BM_LinePassWithRuntime)->Unit(benchmark::kMillisecond);

} // namespace
