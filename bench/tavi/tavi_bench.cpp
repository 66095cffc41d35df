// The same small programs in tavi, Lua 5.4 and Python 3: a numeric loop of 10^7 rounds,
// recursive fib(27), string building (20,000 joins of a number's text), list fill and sum
// (10^6 elements, and 10^5: a runtime value is 72 bytes, so the large list is 75 MB of freshly
// mapped memory at each run, which the small one is not). tavi runs in this process (compiled once,
// then timed per call); Lua and Python run as child processes that time the program themselves, so
// their start-up is not counted. The tavi rows carry the ratios to the other two (lua_x, python_x:
// tavi's time over theirs; below 1 is faster).
//
// Run: build-bench/bench/tavi_bench --benchmark_counters_tabular=true
// The interpreters: $TAVI_BENCH_LUA (default /usr/bin/lua5.4), $TAVI_BENCH_PYTHON (default
// /usr/bin/python3). A program whose interpreter is missing is skipped.
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/lang/language.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Program {
    const char* name_;
    std::int64_t n_;
    const char* tavi_;
    const char* lua_;
    const char* python_;
};

// Each Lua and Python program defines run(n) and is timed by the common trailer below.
const Program programs[] = {
    {"loop", 10000000,
     R"(define run n
    local s, i
    s = 0
    loop for i = 1, n
        s = s + i
    endloop
    return s
end)",
     R"(local function run(n)
    local s = 0
    for i = 1, n do
        s = s + i
    end
    return s
end)",
     R"(def run(n):
    s = 0
    for i in range(1, n + 1):
        s = s + i
    return s)"},
    {"fib", 27,
     R"(define run n
    if n < 2 then
        return n
    endif
    return run(n - 1) + run(n - 2)
end)",
     R"(local function run(n)
    if n < 2 then
        return n
    end
    return run(n - 1) + run(n - 2)
end)",
     R"(def run(n):
    if n < 2:
        return n
    return run(n - 1) + run(n - 2))"},
    {"string", 20000,
     R"(define run n
    local s, i
    s = ""
    loop for i = 1, n
        s = s + string(i)
    endloop
    return size(s)
end)",
     R"(local function run(n)
    local s = ""
    for i = 1, n do
        s = s .. tostring(i)
    end
    return #s
end)",
     R"(def run(n):
    s = ""
    for i in range(1, n + 1):
        s = s + str(i)
    return len(s))"},
    {"list", 1000000,
     R"(define run n
    local l, s, i
    l = []
    loop for i = 1, n
        l[i] = i
    endloop
    s = 0
    loop for i = 1, n
        s = s + l[i]
    endloop
    return s
end)",
     R"(local function run(n)
    local l = {}
    for i = 1, n do
        l[i] = i
    end
    local s = 0
    for i = 1, n do
        s = s + l[i]
    end
    return s
end)",
     R"(def run(n):
    l = []
    for i in range(1, n + 1):
        l.append(i)
    s = 0
    for i in range(0, n):
        s = s + l[i]
    return s)"},
    {"list_1e5", 100000,
     R"(define run n
    local l, s, i
    l = []
    loop for i = 1, n
        l[i] = i
    endloop
    s = 0
    loop for i = 1, n
        s = s + l[i]
    endloop
    return s
end)",
     R"(local function run(n)
    local l = {}
    for i = 1, n do
        l[i] = i
    end
    local s = 0
    for i = 1, n do
        s = s + l[i]
    end
    return s
end)",
     R"(def run(n):
    l = []
    for i in range(1, n + 1):
        l.append(i)
    s = 0
    for i in range(0, n):
        s = s + l[i]
    return s)"},
};

// Runs run(n) `rounds` times and prints the best time in seconds.
const char* luaTrailer = R"(
local n, rounds = tonumber(arg[1]), tonumber(arg[2])
local best = math.huge
for r = 1, rounds do
    local t0 = os.clock()
    run(n)
    local t = os.clock() - t0
    if t < best then best = t end
end
print(string.format("%.6f", best))
)";

const char* pythonTrailer = R"(
import sys, time
n, rounds = int(sys.argv[1]), int(sys.argv[2])
best = float("inf")
for r in range(rounds):
    t0 = time.perf_counter()
    run(n)
    best = min(best, time.perf_counter() - t0)
print("%.6f" % best)
)";

QString interpreter(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    return QString::fromLocal8Bit(v && *v ? v : fallback);
}

// The best of three timed runs of a program in another interpreter (seconds), or a negative
// number when it cannot run. Computed once per program and interpreter.
double external(const Program& p, bool lua)
{
    static std::map<std::string, double> cache;
    const std::string key = std::string(p.name_) + (lua ? "/lua" : "/python");
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    double seconds = -1.0;
    const QString exe = lua ? interpreter("TAVI_BENCH_LUA", "/usr/bin/lua5.4")
                            : interpreter("TAVI_BENCH_PYTHON", "/usr/bin/python3");
    QTemporaryDir dir;
    if (QFileInfo(exe).isExecutable() && dir.isValid()) {
        const QString path = dir.filePath(lua ? "bench.lua" : "bench.py");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(lua ? p.lua_ : p.python_);
            f.write(lua ? luaTrailer : pythonTrailer);
            f.close();
            QProcess proc;
            proc.start(exe, {path, QString::number(p.n_), "3"});
            if (proc.waitForFinished(600000) && proc.exitCode() == 0) {
                bool ok = false;
                const double s =
                    QString::fromLocal8Bit(proc.readAllStandardOutput()).trimmed().toDouble(&ok);
                if (ok)
                    seconds = s;
            }
        }
    }
    cache.emplace(key, seconds);
    return seconds;
}

tavi::Main& runtime()
{
    static tavi::Main* m = [] {
        auto* main = new tavi::Main();
        tavi::Main::global_ = main;
        return main;
    }();
    return *m;
}

tavi::Symbol* define(const Program& p)
{
    runtime();
    tavi::FunctionInfo info;
    info.name_ = std::string("bench_") + p.name_;
    info.arguments_.push_back("n");
    const QString text = QString::fromUtf8(p.tavi_).replace(QRegularExpression("\\brun\\b"),
                                                            QString::fromStdString(info.name_));
    int line = 1;
    for (const QString& l : text.split('\n'))
        info.source_.emplace_back(l, "tavi_bench", std::uint32_t(line++), false, false);
    return tavi::lang::define(info);
}

void taviProgram(benchmark::State& state, const Program* p)
{
    tavi::Symbol* s = define(*p);
    const std::vector<tavi::Parameter> args{tavi::Parameter(p->n_)};
    double best = 1e300;
    for (auto _ : state) {
        tavi::Parameter r;
        const auto t0 = std::chrono::steady_clock::now();
        s->execute(args, &r);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        best = std::min(best, t);
        benchmark::DoNotOptimize(r);
    }
    const double lua = external(*p, true);
    const double python = external(*p, false);
    if (lua > 0)
        state.counters["lua_x"] = best / lua;
    if (python > 0)
        state.counters["python_x"] = best / python;
}

void externalProgram(benchmark::State& state, const Program* p, bool lua)
{
    const double s = external(*p, lua);
    if (s < 0) {
        state.SkipWithError(lua ? "lua5.4 not available" : "python3 not available");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(s);
}

const bool registered = [] {
    for (const Program& p : programs) {
        benchmark::RegisterBenchmark((std::string("tavi/") + p.name_).c_str(), taviProgram, &p)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(
            (std::string("lua/") + p.name_).c_str(),
            [](benchmark::State& st, const Program* q) { externalProgram(st, q, true); }, &p)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(
            (std::string("python/") + p.name_).c_str(),
            [](benchmark::State& st, const Program* q) { externalProgram(st, q, false); }, &p)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace
