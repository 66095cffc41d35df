// The documentation database on the paths a user feels: the editor's live check of a whole
// data file (goal: a 5,000-line file in well under 50 ms) and the keyword expansion asked for
// at each keystroke (goal: well under 1 ms a call), both against the kernel's own grammar, and
// the expansion once more over a manual index of 5,000 command entries.
#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"
#include "system/include/resource.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace {

using kelvorxd::DocManager;

// A database over a silent terminal with the kernel's grammar texts.
std::unique_ptr<DocManager> kernelGrammar(kelvorxd::Terminal& term)
{
    auto docs = std::make_unique<DocManager>(&term);
    for (const QString& name : DocManager::kernelGrammarNames())
        docs->addCommandDocStringList(name, kelvor::resource::getResourceContents("kernel", name),
                                      true);
    return docs;
}

// A data file of `lines` lines as users write them: commands with values and lists, comments,
// blank lines, a definition with a command section, and a few mistyped lines.
QString dataFile(int lines)
{
    const QStringList block = {
        "; a model run",
        "model new",
        "model title 'Run'",
        "model deterministic on",
        "model gravity 0 0 -9.81",
        "model domain extent -10 10 condition destroy",
        "model large-strain off",
        "mechanical active on",
        "model solve cycles 1000 clock 10 or",
        "",
        "define check a b",
        "    command",
        "        model cycle 10",
        "    endcommand",
        "    if a > b then",
        "        return a",
        "    end",
        "    return b",
        "end",
        "model cycle 20 calm 5",
        "model mechanical energy on",
        "model precision 8",
        "model cyclee 10",
        "model solve elastic only and cycles 5",
        "program threads",
    };
    QStringList out;
    while (out.size() < lines)
        out << block;
    while (out.size() > lines)
        out.removeLast();
    return out.join('\n');
}

void BM_CheckDataFile(benchmark::State& state)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    auto docs = kernelGrammar(term);
    const int lines = int(state.range(0));
    const QString text = dataFile(lines);
    int failing = 0;
    for (auto _ : state) {
        QString messages;
        QList<int> rows;
        failing = docs->validateText(text, &messages, &rows);
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["failing"] = failing;
}
BENCHMARK(BM_CheckDataFile)->Arg(5000)->Unit(benchmark::kMillisecond);

const QStringList typedLines = {"mod", "model cy", "model cycle 10 ca", "model solve cl 10 or",
                                "pr", "program th 4", "model domain ext 0 1 c", "define f a b",
                                "model gravity 0 0", "nosuch word"};

void expandAll(benchmark::State& state, DocManager& docs)
{
    int64_t calls = 0;
    for (auto _ : state) {
        for (const QString& line : typedLines) {
            for (int cursor = 0; cursor <= line.size(); cursor += 3) {
                QString dir;
                benchmark::DoNotOptimize(docs.validateLineExpand(line, dir, cursor));
                ++calls;
            }
        }
    }
    state.SetItemsProcessed(calls);
    // Seconds per call.
    state.counters["per_call"] =
        benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExpandGrammar(benchmark::State& state)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    auto docs = kernelGrammar(term);
    expandAll(state, *docs);
}
BENCHMARK(BM_ExpandGrammar)->Unit(benchmark::kMicrosecond);

// A manual index of 500 commands with 10 keywords each, one of them taking the range phrase,
// and the range entry with its keywords.
void BM_ExpandManualIndex(benchmark::State& state)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    DocManager docs(&term);
    docs.setDoSphinx(true);
    QStringList lines = {"range range/range.html RANGE"};
    for (const char* key : {"group", "position", "cylinder", "id", "plane"})
        lines << QStringLiteral("range.%1 range/range.html#key-range.%1 %1 &lt;s&gt;").arg(key);
    for (int c = 0; c < 500; ++c) {
        const QString cmd = QStringLiteral("command%1").arg(c);
        lines << QStringLiteral("%1 %1/%1.html %1 RANge&gt").arg(cmd);
        for (int k = 0; k < 9; ++k)
            lines << QStringLiteral("%1.keyword%2 %1/%1.html#key-%1.keyword%2 KEYword%2 &lt;v&gt;")
                         .arg(cmd)
                         .arg(k);
    }
    lines << "model model/model.html MODEL" << "model.cycle model/model.html#key-model.cycle c";
    docs.addSphinxCommands(lines);
    expandAll(state, docs);
}
BENCHMARK(BM_ExpandManualIndex)->Unit(benchmark::kMicrosecond);

} // namespace
