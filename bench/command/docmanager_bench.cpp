// Reading grammar markup into the documentation database: the kernel's own grammar texts as
// the engine reads them at start-up, and a synthetic markup of 20,000 lines (commands with
// lists, optional groups, values and references to shared definitions).
#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"
#include "system/include/resource.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace {

using kelvorxd::DocManager;

// A round of the outer loop adds 19 lines: a definition, a command that refers to it, 15 list
// entries, the list end and a comment. The size is tested between rounds only, so 20,000 lines
// take 1,053 rounds (20,007 lines) and the last seven are removed again, which leaves the final
// command's list cut after its tenth entry.
QStringList synthetic(int lines)
{
    QStringList out;
    for (int c = 0; out.size() < lines; ++c) {
        const QString n = QString::number(c);
        out << QStringLiteral("[DEFINE] (shared%1) KEYword%1 /fvalue/ <OPTion /i2/>").arg(n);
        out << QStringLiteral("COMmand%1 (shared%1) <ALL> [ONE]").arg(n);
        // The letters run from b to p, so the 15 keywords of one list differ in their first
        // character.
        for (int i = 1; i <= 15; ++i)
            out << QStringLiteral("[%1] %2Word%1 /bon/ <MORe (shared%3)> [...]")
                       .arg(i)
                       .arg(QChar(QLatin1Char(char('a' + i))))
                       .arg(n);
        out << QStringLiteral("[.]");
        out << QStringLiteral("% a comment line");
    }
    while (out.size() > lines)
        out.removeLast();
    return out;
}

void read(benchmark::State& state, const QList<QPair<QString, QStringList>>& sources)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    int64_t lines = 0;
    for (const auto& s : sources)
        lines += s.second.size();
    for (auto _ : state) {
        // A new database for each pass keeps out the definitions of the pass before; making and
        // destroying it is part of the time.
        DocManager docs(&term);
        for (const auto& [name, text] : sources)
            docs.addCommandDocStringList(name, text, true);
        benchmark::DoNotOptimize(docs.getPhraseList().size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = double(lines);
}

void BM_KernelGrammar(benchmark::State& state)
{
    // The texts are fetched before read() enters its timed loop, so loading the resources is not
    // measured.
    QList<QPair<QString, QStringList>> sources;
    for (const QString& name : DocManager::kernelGrammarNames())
        sources << qMakePair(name, kelvor::resource::getResourceContents("kernel", name));
    read(state, sources);
}
BENCHMARK(BM_KernelGrammar)->Unit(benchmark::kMillisecond);

void BM_SyntheticMarkup(benchmark::State& state)
{
    read(state, {qMakePair(QStringLiteral("synthetic"), synthetic(int(state.range(0))))});
}
BENCHMARK(BM_SyntheticMarkup)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
