// tavi_history_bench N [ROUNDS]: a script history whose function returns a constant, sampled
// N times per round (the value the history list records at each sample, HistoryTavi's
// getCurrentValue); prints the CPU seconds of the fastest round and the sum of the samples
// ("0.123456 1500000"), as the Lua and Python harnesses do for programs/sample.*. Defining the
// function and the first call are not timed.
#include "kernel/src/historytavi.h"
#include "module/src/parse.h"

#include "tavi/lang/language.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tavi_history_bench N [ROUNDS]\n");
        return 2;
    }
    char* end = nullptr;
    const long long n = std::strtoll(argv[1], &end, 10);
    const bool nOk = end && *end == '\0' && n >= 0;
    const long rounds = argc == 3 ? std::strtol(argv[2], &end, 10) : 5;
    if (!nOk || !end || *end != '\0' || rounds < 1) {
        std::fprintf(stderr, "tavi_history_bench: N (0 or more) and ROUNDS (1 or more) must be "
                             "integers\n");
        return 2;
    }
    try {
        tavi::Main runtime;
        tavi::Main::global_ = &runtime;
        tavi::FunctionInfo info;
        info.name_ = "c";
        int line = 1;
        for (const char* l : {"define c", "    return 1.5", "end"})
            info.source_.emplace_back(QString::fromUtf8(l), "tavi_history_bench",
                                      std::uint32_t(line++), false, false);
        tavi::lang::define(info);

        // The history as "tavi history c" makes it.
        kelvorxd::Parse parse(kelvor::InputLine("c", "tavi_history_bench", 1, false, false));
        const std::unique_ptr<kelvorxd::History> history(kelvorxd::HistoryTavi().parseRest(parse));
        double sum = history->getCurrentValue();
        double best = 0.0;
        for (long r = 0; r < rounds; ++r) {
            sum = 0.0;
            const double t0 = cpuSeconds();
            for (long long i = 0; i < n; ++i)
                sum += history->getCurrentValue();
            const double t = cpuSeconds() - t0;
            if (r == 0 || t < best)
                best = t;
        }
        std::printf("%.6f %.17g\n", best, sum);
        tavi::Main::global_ = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavi_history_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
