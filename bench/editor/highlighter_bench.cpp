// Lines per second through Highlighter::categorizeText over 100000 typical data-file lines,
// with the built-in operator set; command lines at the top level, tavi lines in a block.
#include "guilib/src/highlighter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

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
    lines.resize(100000);
    return lines;
}

void BM_CategorizeText(benchmark::State& state)
{
    const auto lines = benchLines();
    CommonHighlightInfo::LineState command;
    CommonHighlightInfo::LineState tavi;
    tavi.nestLevel_ = 1;
    QByteArray fmt;
    for (auto _ : state) {
        for (const auto& l : lines) {
            fmt.fill(' ', l.text.size() + 1);
            fmt[l.text.size()] = '\0';
            Highlighter::categorizeText(l.text, l.text.size(), l.tavi ? tavi : command, fmt,
                                        nullptr);
            benchmark::DoNotOptimize(fmt.data());
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * lines.size(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CategorizeText)->Unit(benchmark::kMillisecond);

} // namespace
