// Principal decomposition of symmetric tensors, the hot path of the plastic models: one
// getEigenInfo with axes, then a resolve of changed principal values (as a plastic correction
// does), and the Lode angle.
#include "base/src/symtensor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Draws a pool of 1024 tensors before timing starts; the benchmarks walk it with i++ & 1023, so
// the pool size and that mask must change together and the size must stay a power of two. The
// constant seed gives each benchmark with the same flag the same input. With the flag set, two
// principal values are equal and the axes are random; otherwise six independent components are
// drawn.
std::vector<SymTensor> tensors(bool repeated)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(-1e7, 1e7);
    std::normal_distribution<double> g;
    std::vector<SymTensor> out;
    for (int i = 0; i < 1024; ++i) {
        if (repeated) {
            const Axes3D ax(DVect3(g(rng), g(rng), g(rng)), DVect3(g(rng), g(rng), g(rng)),
                            DVect3(), true);
            const double a = u(rng);
            out.push_back(SymTensor::fromPrincipal(DVect3(a, a, u(rng)), ax));
        } else {
            out.emplace_back(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        }
    }
    return out;
}

void BM_EigenValuesOnly(benchmark::State& state)
{
    const auto ts = tensors(false);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ts[i++ & 1023].getEigenInfo());
    }
}
BENCHMARK(BM_EigenValuesOnly);

void BM_EigenWithAxes(benchmark::State& state)
{
    const auto ts = tensors(state.range(0) != 0);
    SymTensorInfo info;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ts[i++ & 1023].getEigenInfo(&info));
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_EigenWithAxes)->Arg(0)->Arg(1)->ArgName("repeated");

void BM_EigenAndResolve(benchmark::State& state)
{
    const auto ts = tensors(false);
    SymTensorInfo info;
    size_t i = 0;
    for (auto _ : state) {
        const DVect3 p = ts[i++ & 1023].getEigenInfo(&info);
        // Needs the info filled by the getEigenInfo just above. The third principal value is
        // replaced by the first, so (3, 2, 1) is resolved as (3, 2, 3).
        benchmark::DoNotOptimize(info.resolve(DVect3(p.x(), p.y(), p.x())));
    }
}
BENCHMARK(BM_EigenAndResolve);

void BM_Lode(benchmark::State& state)
{
    const auto ts = tensors(false);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ts[i++ & 1023].getLode());
}
BENCHMARK(BM_Lode);

} // namespace
