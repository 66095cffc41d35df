// Time of one run call of "columnar-basalt" with four active joint sets in an elastic step, a
// step in which the matrix yields and one in which a joint set slips, to set beside the
// "elastic" row: one object stepped over and over, and zones of distinct objects stepped on 1
// and all cores. Every call starts from the same stress.
#if KELVOR_DIM == 3
#include "benchstate.h"

#include "models/comba/modelcomba.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum Step : int { Elastic, MatrixYield, JointSlip };

ConstitutiveModel* make()
{
    auto* m = new models::ModelComba(0);
    m->setProperty(1, 1e9, 0);  // young
    m->setProperty(2, 0.25, 0); // poisson
    const double dips[4][2] = {{10, 0}, {80, 30}, {80, 150}, {80, 270}};
    for (unsigned j = 0; j < 4; ++j) {
        m->setProperty(3 + j, 1.0, 0);             // space
        m->setProperty(7 + 2 * j, 5e9, 0);         // stiffness-normal
        m->setProperty(8 + 2 * j, 2e9, 0);         // stiffness-shear
        m->setProperty(15 + 5 * j, dips[j][0], 0); // dip
        m->setProperty(16 + 5 * j, dips[j][1], 0); // dip-direction
        m->setProperty(35 + 4 * j, 1e5, 0);        // joint-cohesion
        m->setProperty(36 + 4 * j, 30.0, 0);       // joint-friction
        m->setProperty(37 + 4 * j, 5.0, 0);        // joint-dilation
        m->setProperty(38 + 4 * j, 1e9, 0);        // joint-tension, lowered to the apex
    }
    m->setProperty(79, 1e6, 0);  // cohesion
    m->setProperty(80, 35.0, 0); // friction
    m->setProperty(81, 5.0, 0);  // dilation
    m->setProperty(82, 1e6, 0);  // tension
    return m;
}

SymTensor startOf(Step step)
{
    if (step == Elastic)
        return SymTensor(-2e6, -1.5e6, -1e6, 1e4, -5e3, 2e3);
    if (step == MatrixYield)
        return SymTensor(-1e7, -1e6, -1e6, 3e5, 0.0, 0.0);
    return SymTensor(-1e6, -1e6, -1e6, 0.0, 1e6, 0.0);
}

struct Zone : BenchZone {
    explicit Zone(Step step) : BenchZone(make(), startOf(step), true), step_(step) {}
    bool did() const
    {
        const auto bits = state.state_ & 0x33u;
        if (step_ == Elastic)
            return bits == 0;
        if (step_ == MatrixYield)
            return (bits & 0x3u) != 0;
        return (bits & 0x3u) == 0 && (bits & 0x30u) != 0;
    }

    Step step_;
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Step(s.range(0)));
}

void BM_CombaRunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::did);
}

void BM_CombaRunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void steps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"step"});
    b->Args({Elastic});
    b->Args({MatrixYield});
    b->Args({JointSlip});
}

BENCHMARK(BM_CombaRunOneObject)->Apply(steps);
BENCHMARK(BM_CombaRunZones)
    ->Apply(steps)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
#endif
