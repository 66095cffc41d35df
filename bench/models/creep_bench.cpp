// Time of one run call of the creep models "burgers", "maxwell", "power", "burgers-mohr" and
// "power-mohr" in a creeping step (creep in use, a time step well inside each model's bound)
// and, for the two Mohr-Coulomb forms, in a creeping step that yields, to set beside the
// "elastic" and "mohr-coulomb" rows: one object stepped over and over, and zones of distinct
// objects and records stepped on 1 and all cores, each thread with zones of its own. Every
// call starts from the same stress.
#include "benchstate.h"

#include "models/burgers/modelburger.h"
#include "models/cpow/modelcpow.h"
#include "models/cvisc/modelcvisc.h"
#include "models/power/modelpower.h"
#include "models/viscous/modelviscous.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

using models::ConstitutiveModel;
using models::bench::BenchZone;
using models::bench::timeOneZone;
using models::bench::timeZones;

enum CreepKind : int { CreepBurgers, CreepMaxwell, CreepPower, CreepBurgersMohr, CreepPowerMohr };
enum CreepStep : int { CreepOnly, CreepYielding };

// Cohesion 1e5, friction 30, dilation 10 and the tension lowered to the apex, from the first
// of the four indices.
void creepStrength(ConstitutiveModel* m, models::uint32 first)
{
    m->setProperty(first, 1e5, 0);
    m->setProperty(first + 1, 30.0, 0);
    m->setProperty(first + 2, 10.0, 0);
    m->setProperty(first + 3, 1e9, 0);
}

void creepPowerLaw(ConstitutiveModel* m, models::uint32 first)
{
    m->setProperty(first, 1e-25, 0);   // constant-1
    m->setProperty(first + 2, 3.0, 0); // exponent-1
}

ConstitutiveModel* creepMake(CreepKind kind)
{
    ConstitutiveModel* m = nullptr;
    switch (kind) {
    case CreepBurgers:
    case CreepBurgersMohr:
        if (kind == CreepBurgers)
            m = new models::ModelBurger(0);
        else
            m = new models::ModelCVisc(0);
        m->setProperty(1, 2e8, 0);  // bulk
        m->setProperty(2, 1e8, 0);  // shear-kelvin
        m->setProperty(3, 1e8, 0);  // shear-maxwell
        m->setProperty(4, 1e12, 0); // viscosity-kelvin
        m->setProperty(5, 1e13, 0); // viscosity-maxwell
        if (kind == CreepBurgersMohr)
            creepStrength(m, models::ModelBurger::propertyCount_ + 1);
        return m;
    case CreepMaxwell:
        m = new models::ModelViscous(0);
        m->setProperty(5, 1e12, 0); // viscosity
        break;
    case CreepPower:
        m = new models::ModelPower(0);
        creepPowerLaw(m, 5);
        break;
    case CreepPowerMohr:
        m = new models::ModelCPow(0);
        creepStrength(m, 5);
        creepPowerLaw(m, 10);
        break;
    }
    m->setProperty(1, 2e8, 0);
    m->setProperty(2, 1e8, 0);
    return m;
}

SymTensor creepStartOf(CreepStep step)
{
    if (step == CreepOnly)
        return SymTensor(-2e5, -1.5e5, -1e5, 1e4, -5e3, 2e3);
    return SymTensor(-2e6, -1e5, -3e5, 1e5, 2e5, -3e4);
}

struct CreepZone : BenchZone {
    CreepZone(CreepKind kind, CreepStep step)
        : BenchZone(creepMake(kind), creepStartOf(step), step == CreepYielding, 100.0)
    {
    }
    bool yielded() const { return stateHas(3u); }
};

std::unique_ptr<CreepZone> creepZoneOf(const benchmark::State& s)
{
    return std::make_unique<CreepZone>(CreepKind(s.range(0)), CreepStep(s.range(1)));
}

void BM_CreepRunOneObject(benchmark::State& s)
{
    timeOneZone(s, creepZoneOf, &CreepZone::yielded);
}

void BM_CreepRunZones(benchmark::State& s)
{
    timeZones(s, creepZoneOf);
}

void creepKinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "yield"});
    for (int kind : {CreepBurgers, CreepMaxwell, CreepPower, CreepBurgersMohr, CreepPowerMohr})
        b->Args({kind, CreepOnly});
    b->Args({CreepBurgersMohr, CreepYielding});
    b->Args({CreepPowerMohr, CreepYielding});
}

BENCHMARK(BM_CreepRunOneObject)->Apply(creepKinds);
BENCHMARK(BM_CreepRunZones)
    ->Apply(creepKinds)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

} // namespace
