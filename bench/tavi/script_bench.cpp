// tavi_script_bench FILE N [ROUNDS]: defines every function of a tavi program file, calls its
// function `run` ROUNDS times (default 5) with the integer N and prints the CPU seconds of the
// fastest call and its result ("0.012345 196418"), as the Lua and Python harnesses beside it
// do. One process per workload, so that no workload inherits the allocator state of another.
// Compiling and the runtime's first-call set-up (a trivial function called before) are not
// timed.
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "tavi/lang/language.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The definition record of the lines of one "define NAME ARG ..." block.
tavi::FunctionInfo definition(const QStringList& lines, const QString& source, int firstLine)
{
    tavi::FunctionInfo info;
    for (int i = 0; i < lines.size(); ++i)
        info.source_.emplace_back(lines[i], source, std::uint32_t(firstLine + i), false, false);
    QStringList words = lines.front().section(';', 0, 0).split(QRegularExpression("[\\s,]+"),
                                                                Qt::SkipEmptyParts);
    words.removeFirst(); // "define"
    if (!words.isEmpty())
        info.name_ = words.takeFirst().toStdString();
    for (const QString& w : words)
        info.arguments_.push_back(w.toStdString());
    return info;
}

// Defines every function of the file; false (with a message) when the file cannot be read.
bool defineAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "tavi_script_bench: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith("define ", Qt::CaseInsensitive))
            continue;
        QStringList block{lines[i]};
        tavi::lang::DefinitionGatherer gather;
        int j = i + 1;
        for (; j < lines.size(); ++j) {
            block << lines[j];
            if (gather.addLine(lines[j]))
                break;
        }
        tavi::lang::define(definition(block, path, i + 1));
        i = j;
    }
    return true;
}

tavi::Symbol* defineText(const char* name, const char* text)
{
    tavi::FunctionInfo info;
    info.name_ = name;
    int line = 1;
    for (const QString& l : QString::fromUtf8(text).split('\n'))
        info.source_.emplace_back(l, "tavi_script_bench", std::uint32_t(line++), false, false);
    return tavi::lang::define(info);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tavi_script_bench FILE N [ROUNDS]\n");
        return 2;
    }
    char* end = nullptr;
    const long long n = std::strtoll(argv[2], &end, 10);
    const bool nOk = end && *end == '\0';
    const long rounds = argc == 4 ? std::strtol(argv[3], &end, 10) : 5;
    if (!nOk || !end || *end != '\0' || rounds < 1) {
        std::fprintf(stderr, "tavi_script_bench: N and ROUNDS must be integers (ROUNDS 1 or "
                             "more)\n");
        return 2;
    }
    try {
        tavi::Main runtime;
        tavi::Main::global_ = &runtime;
        if (!defineAll(QString::fromLocal8Bit(argv[1])))
            return 1;
        tavi::Symbol* run = runtime.globalRuntime()->findSymbol("run");
        if (!run) {
            std::fprintf(stderr, "tavi_script_bench: %s defines no function run\n", argv[1]);
            return 1;
        }
        tavi::Parameter result;
        defineText("bench_warm_up", "define bench_warm_up\n    return 0\nend")
            ->execute({}, &result);

        const std::vector<tavi::Parameter> args{tavi::Parameter(n)};
        double best = 0.0;
        for (long r = 0; r < rounds; ++r) {
            result = tavi::Parameter();
            const double t0 = cpuSeconds();
            run->execute(args, &result);
            const double t = cpuSeconds() - t0;
            if (r == 0 || t < best)
                best = t;
        }
        std::printf("%.6f %s\n", best, result.tostring().c_str());
        tavi::Main::global_ = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavi_script_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
