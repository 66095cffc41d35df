// The power-law creep model: the creep strain of the two laws and the elastic step.
#include "models/power/modelpower.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <cmath>
#include <stdexcept>

namespace models {

// Advances the stress by one explicit step: the creep rate comes from the stress at the start of
// the step, and the old deviator is then reduced by creep while the strain increment adds its
// elastic part. Without creep, f stays 0 and the step is purely elastic.
void powerCreepStep(State* state, const PowerCreepLaw& law, double bulk, double shear, double g2)
{
    SymTensor& s = state->stnS_;
    const SymTensor& e = state->stnE_;
    const double mean = s.trace() / 3.0;
    // The normal deviators are saved here because s refers to the zone's own stress, which is
    // overwritten below.
    const double s11 = s.d11_ - mean, s22 = s.d22_ - mean, s33 = s.d33_ - mean;
    // The creep strain increment is f times the deviator.
    double f = 0.0;
    if (state->isCreepInUse()) {
        const double dt = state->getTimeStep();
        const double j = s11 * s11 + s22 * s22 + s33 * s33 +
                         2.0 * (s.d12_ * s.d12_ + s.d13_ * s.d13_ + s.d23_ * s.d23_);
        // Nearly isotropic stress does not creep; this also keeps q away from zero in the division
        // below.
        if (std::abs(j) > 1e-8) {
            // The factor is the square root of 3/2, which makes q the von Mises stress. A uniaxial
            // stress of 3 has the deviator 2, -1, -1, so j = 6 and q = 3.
            const double q = std::sqrt(j) * 1.224744871391589;
            double rate = 0.0;
            // The two laws add up where their ranges overlap. With rs1 = 1 and rs2 = 5, q = 3 uses
            // both, q = 0.5 just the second and q = 7 just the first.
            if (q >= law.rs1)
                rate += law.a1 * std::pow(q, law.n1);
            if (q <= law.rs2)
                rate += law.a2 * std::pow(q, law.n2);
            const double r = dt * rate / q;
            // Thrown before any stress component is written, so the zone keeps its old stress.
            if (shear * r > 1.0)
                throw std::runtime_error("Timestep too large for Power model.");
            // With 1.5, the axial creep strain in uniaxial stress is exactly dt * rate, as the
            // axial deviator is 2/3 of q.
            f = 1.5 * r;
        }
    }
    const double dev = e.trace();
    const double de = dev / 3.0;
    // Creep has no part in the mean stress, because a deviator has no trace.
    const double meanNew = mean + bulk * dev;
    // The creep strain f * s lowers the deviatoric stress by g2 * f * s, hence this factor on the
    // old deviator.
    const double keep = 1.0 - g2 * f;
    s.d11_ = keep * s11 + g2 * (e.d11_ - de) + meanNew;
    s.d22_ = keep * s22 + g2 * (e.d22_ - de) + meanNew;
    s.d33_ = keep * s33 + g2 * (e.d33_ - de) + meanNew;
    s.d12_ = keep * s.d12_ + g2 * e.d12_;
    s.d13_ = keep * s.d13_ + g2 * e.d13_;
    s.d23_ = keep * s.d23_ + g2 * e.d23_;
}

ModelPower::ModelPower(unsigned short option) : ModelElastic(option) {}

ModelPower::ModelPower(const ModelPower& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelPower& ModelPower::operator=(const ModelPower& other)
{
    copy(&other);
    return *this;
}

std::string ModelPower::getProperties() const
{
    return ModelElastic::getProperties() + "," + powerCreepProperties;
}

base::Property ModelPower::getProperty(uint32 index) const
{
    if (index <= 4)
        return ModelElastic::getProperty(index);
    // The creep constants follow the elastic properties, so index 5 is entry 0 of the law and
    // index 10 is entry 5.
    return law_.get(index - 5);
}

void ModelPower::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= 4) {
        ModelElastic::setProperty(index, p, restoreVersion);
        return;
    }
    if (index <= 10)
        law_.set(index - 5, p.to<double>());
}

void ModelPower::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelPower* m = castSource<ModelPower>(source);
    ModelElastic::copy(source);
    law_ = m->law_;
}

void ModelPower::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    ModelElastic::updateParameters(nullptr);
    // Crossed limits would leave a gap: with rs1 = 5 and rs2 = 1, neither law acts at q = 3. Equal
    // limits are accepted.
    if (law_.rs1 > law_.rs2) {
        // Refused again at the next step, instead of creeping with crossed laws.
        setValid(0);
        throw std::runtime_error(
            "Power Creep: stress-reference-1 > stress-reference-2 is not allowed.");
    }
}

void ModelPower::run(uint32 dim, State* state)
{
    // Initialization is lazy: it happens in the first step and again whenever the marker does not
    // fit the dimension.
    if (!isValid(dim))
        initialize(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in ModelPower");
    // Both dimensions share this one update, which handles all six stress components.
    powerCreepStep(state, law(), bulk_, shear_, g2_);
}

void ModelPower::addToStorage(ModelVector* vector, int index)
{
    // Repeated in this class so that *this is passed as a ModelPower and not as a ModelElastic.
    vector->addToStorage(*this, index);
}

} // namespace models
