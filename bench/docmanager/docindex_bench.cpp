// The manual index as the program meets it: loading the two index files of a large manual at
// start-up (5,000 command entries, 2,000 intrinsics), and the inline help asked for while the
// user types (goal: well under 1 ms a call), 10,000 calls at random cursors over typical lines.
#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using kelvorxd::DocManager;

// 500 commands with 9 keywords each (one command in ten takes the range phrase), and the range
// entry with its keywords.
QStringList commandIndex()
{
    QStringList lines = {"range range/range.html RANGE"};
    for (const char* key : {"group", "position", "cylinder", "id", "plane"})
        lines << QStringLiteral("range.%1 range/range.html#key-range.%1 %1 &lt;s&gt;").arg(key);
    for (int c = 0; c < 500; ++c) {
        const QString cmd = QStringLiteral("command%1").arg(c);
        lines << QStringLiteral("%1.create %1/create.html <span class=\"cmdname\">%1 "
                                "CREate</span> %2")
                     .arg(cmd, c % 10 == 0 ? QStringLiteral("&lt;RANge&gt;") : QString());
        for (int k = 0; k < 9; ++k)
            lines << QStringLiteral("%1.create.keyword%2 %1/create.html#key-%1.create.keyword%2 "
                                    "<span class=\"cmdname\">KEYword%2</span> &lt;v&gt;")
                         .arg(cmd)
                         .arg(k);
    }
    return lines;
}

// 200 groups of 10 intrinsics.
QStringList intrinsicIndex()
{
    QStringList lines;
    for (int g = 0; g < 200; ++g) {
        for (int m = 0; m < 10; ++m)
            lines << QStringLiteral("group%1.member%2 tavi/group%1.html#member%2 "
                                    "v = group%1.member%2(p, i)")
                         .arg(g)
                         .arg(m);
    }
    return lines;
}

void BM_LoadManualIndex(benchmark::State& state)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    const QStringList commands = commandIndex();
    const QStringList intrinsics = intrinsicIndex();
    for (auto _ : state) {
        DocManager docs(&term);
        docs.setDoSphinx(true);
        docs.addSphinxCommands(commands);
        docs.addSphinxTavi(intrinsics);
        benchmark::DoNotOptimize(docs.sphinxCommands().size());
    }
    state.counters["lines"] = double(commands.size() + intrinsics.size());
}
BENCHMARK(BM_LoadManualIndex)->Unit(benchmark::kMillisecond);

void BM_InlineHelp(benchmark::State& state)
{
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    DocManager docs(&term);
    docs.setDoSphinx(true);
    docs.addSphinxCommands(commandIndex());
    docs.addSphinxTavi(intrinsicIndex());
    const QStringList typed = {
        "command17 cre",
        "command120 create keyword3 2.5 keyword4",
        "command250 create range group 'a' keyword1",
        "@x = group17.member3(1, 2) + group4.mem",
        "[group150.member",
        "command499 create keyword8 [group3.member1(1, 2)] keyword2 10",
        "nosuch words here",
        "com",
    };
    // 10,000 calls at cursors drawn once, so every run asks the same.
    std::mt19937 random(17);
    struct Call {
        int line;
        int cursor;
        bool thinkTavi;
    };
    std::vector<Call> calls;
    for (int i = 0; i < 10000; ++i) {
        const int line = int(random() % uint32_t(typed.size()));
        const int cursor = int(random() % uint32_t(typed.at(line).size() + 1));
        calls.push_back({line, cursor, random() % 4 == 0});
    }
    int64_t done = 0;
    for (auto _ : state) {
        for (const Call& c : calls)
            benchmark::DoNotOptimize(
                docs.getCommandInformation(typed.at(c.line), c.cursor, c.thinkTavi));
        done += int64_t(calls.size());
    }
    state.SetItemsProcessed(done);
    // Seconds per call.
    state.counters["per_call"] =
        benchmark::Counter(double(done), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InlineHelp)->Unit(benchmark::kMillisecond);

} // namespace
