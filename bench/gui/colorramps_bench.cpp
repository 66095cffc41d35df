// getColor of each built-in colour ramp over 10^6 positions spread evenly over [0, 1]: a
// contour plot of a million markers asks once per marker. The counter seconds_per_call is the
// time of one call (for example 41ns).
#include "plotitem/src/colorramps.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int positions = 1000000;

const std::vector<double>& spread()
{
    static const std::vector<double> p = [] {
        std::vector<double> v(positions);
        for (int i = 0; i < positions; ++i)
            v[size_t(i)] = double(i) / double(positions - 1);
        return v;
    }();
    return p;
}

template <class Ramp> void BM_RampGetColor(benchmark::State& state)
{
    const Ramp ramp;
    const kelvorxd::ColorRamp& base = ramp; // called as contouring calls it
    const std::vector<double>& p = spread();
    for (auto _ : state) {
        QRgb sum = 0;
        for (const double x : p)
            sum += base.getColor(x).rgba();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * positions);
    state.counters["seconds_per_call"] =
        benchmark::Counter(double(positions), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

using namespace kelvorxd::colorramps;
BENCHMARK_TEMPLATE(BM_RampGetColor, Rainbow)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, Grayscale)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, BlueWhiteRed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, BlueCyanWhiteYellowRed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, GreenWhiteRed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, WhiteRed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RampGetColor, WhiteBlue)->Unit(benchmark::kMillisecond);

} // namespace
