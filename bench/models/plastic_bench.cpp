// Time of one run call of the plastic models "mohr-coulomb", "drucker-prager", "von-mises",
// "strain-softening", "double-yield" and "hoek-brown" (one sub-zone step in the general
// condition; the strain-softening and double-yield models without tables, so that their extra
// cost is the strain measure and the parameter update of each zone's end) in an elastic step and in
// a yielding step: one object stepped over and over, and zones of distinct objects and records
// stepped on 1, 2, 4 and all cores, each thread with zones of its own. Every call starts from the
// same stress, so that each yielding call returns to the surface (von Mises without hardening, so
// that its back stress stays put). The host calls through the model interface, and so does the
// benchmark.
#include "benchstate.h"

#include "models/doubleyield/modeldoubleyield.h"
#include "models/drucker/modeldrucker.h"
#include "models/hoek/modelhoek.h"
#include "models/mohr/modelmohr.h"
#include "models/strainsoftening/modelstrainsoftening.h"
#include "models/vonmises/modelvonmises.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum Kind : int { Mohr, Drucker, VonMises, StrainSoftening, DoubleYield, Hoek };
enum Step : int { Elastic, Yielding };

ConstitutiveModel* make(Kind kind)
{
    ConstitutiveModel* m = nullptr;
    switch (kind) {
    case Mohr:
    case StrainSoftening:
        if (kind == Mohr)
            m = new models::ModelMohr(0);
        else
            m = new models::ModelStrainSoftening(0);
        m->setProperty(5, 1e5, 0);  // cohesion
        m->setProperty(6, 30.0, 0); // friction
        m->setProperty(7, 10.0, 0); // dilation
        m->setProperty(8, 1e9, 0);  // tension, lowered to the apex
        break;
    case Drucker:
        m = new models::ModelDrucker(0);
        m->setProperty(5, 0.5, 0); // q_phi
        m->setProperty(6, 1e5, 0); // k_phi
        m->setProperty(7, 0.2, 0); // q_psi
        m->setProperty(8, 1e9, 0);
        break;
    case VonMises:
        m = new models::ModelVonMises(0);
        m->setProperty(5, 1e5, 0); // strength
        m->setProperty(6, 0.0, 0); // no hardening
        break;
    case DoubleYield:
        m = new models::ModelDoubleYield(0);
        m->setProperty(5, 1e5, 0);
        m->setProperty(6, 30.0, 0);
        m->setProperty(7, 10.0, 0);
        m->setProperty(8, 1e9, 0);
        m->setProperty(16, 1e7, 0); // cap pressure, far from the stresses
        m->setProperty(20, 2e8, 0); // bulk-maximum
        m->setProperty(21, 1e8, 0); // shear-maximum
        break;
    case Hoek:
        m = new models::ModelHoek(0);
        m->setProperty(8, 1e9, 0);   // tension, lowered to sci s / mb
        m->setProperty(10, 5.0, 0);  // mb
        m->setProperty(11, 0.04, 0); // s
        m->setProperty(12, 0.5, 0);  // a
        m->setProperty(13, 5e6, 0);  // sci
        break;
    }
    m->setProperty(1, 2e8, 0);
    m->setProperty(2, 1e8, 0);
    return m;
}

// The stress every call starts from: well inside the yield surface, or beyond it with all six
// components, so that the yielding step needs the full principal decomposition.
SymTensor startOf(Kind kind, Step step)
{
    if (step == Elastic)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    switch (kind) {
    case Mohr:
    case StrainSoftening:
    case DoubleYield:
    case Hoek:
        return SymTensor(-2e6, -1e5, -3e5, 1e5, 2e5, -3e4);
    case Drucker:
        return SymTensor(-1e6, -2e5, 0, 5e5, 1e5, -1e5);
    case VonMises:
        break;
    }
    return SymTensor(3e5, -1e5, 5e4, 8e4, -6e4, 4e4);
}

struct Zone : BenchZone {
    Zone(Kind kind, Step step) : BenchZone(make(kind), startOf(kind, step), step == Yielding) {}
    bool yielded() const { return stateHas(3u); }
};

std::unique_ptr<Zone> zoneOf(const benchmark::State& s)
{
    return std::make_unique<Zone>(Kind(s.range(0)), Step(s.range(1)));
}

void BM_RunOneObject(benchmark::State& s)
{
    timeOneZone(s, zoneOf, &Zone::yielded);
}

void BM_RunZones(benchmark::State& s)
{
    timeZones(s, zoneOf);
}

void kinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "yield"});
    for (int kind : {Mohr, Drucker, VonMises, StrainSoftening, DoubleYield, Hoek}) {
        for (int step : {Elastic, Yielding})
            b->Args({kind, step});
    }
}

BENCHMARK(BM_RunOneObject)->Apply(kinds);
BENCHMARK(BM_RunZones)
    ->Apply(kinds)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
