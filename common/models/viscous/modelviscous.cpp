// The Maxwell substance: the Crank-Nicolson step of the spring and dashpot in series.
#include "models/viscous/modelviscous.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <stdexcept>

namespace models {

ModelViscous::ModelViscous(unsigned short option) : ModelElastic(option) {}

ModelViscous::ModelViscous(const ModelViscous& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelViscous& ModelViscous::operator=(const ModelViscous& other)
{
    copy(&other);
    return *this;
}

base::Property ModelViscous::getProperty(uint32 index) const
{
    if (index <= 4)
        return ModelElastic::getProperty(index);
    if (index == 5)
        return viscosity_;
    return 0.0;
}

void ModelViscous::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    // The base is called here for every index because the branch for index 5 does not reach
    // ModelElastic::setProperty.
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= 4)
        ModelElastic::setProperty(index, p, restoreVersion);
    else if (index == 5)
        viscosity_ = p.to<double>();
}

void ModelViscous::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelViscous* m = castSource<ModelViscous>(source);
    ModelElastic::copy(source);
    viscosity_ = m->viscosity_;
}

void ModelViscous::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    ModelElastic::updateParameters(nullptr);
    // A viscosity of zero or less means no dashpot: the factor 0 avoids the division and makes b
    // zero for whatever time step. With G = 1e9 and a viscosity of 1e12 the factor is 5e-4, so the
    // limit b = 0.5 falls at a time step of 1000.
    gD2V_ = viscosity_ > 0.0 ? shear_ * 0.5 / viscosity_ : 0.0;
}

void ModelViscous::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in Maxwell model.");
    const double dt = state->isCreepInUse() ? state->getTimeStep() : 0.0;
    const double b = dt * gD2V_;
    // Tested before the stress is written, so a refused step leaves it as it was. b = 0.5 itself
    // passes.
    if (b > 0.5)
        throw std::runtime_error("Timestep too large for Maxwell model.");
    SymTensor& s = state->stnS_;
    const SymTensor& e = state->stnE_;
    const double dev = e.trace();
    // The mean has to be taken before the components below are overwritten, since s refers to the
    // stored stress.
    const double mean = s.trace() / 3.0;
    const double meanNew = mean + bulk_ * dev;
    const double de = dev / 3.0;
    // With b = 0 these are 1 and 2G, which is Hooke's law. With b = 0.2 two thirds of the old
    // deviator stays and the strain adds 2G / 1.2 times its deviator.
    const double keep = (1.0 - b) / (1.0 + b), load = g2_ / (1.0 + b);
    s.d11_ = keep * (s.d11_ - mean) + load * (e.d11_ - de) + meanNew;
    s.d22_ = keep * (s.d22_ - mean) + load * (e.d22_ - de) + meanNew;
    s.d33_ = keep * (s.d33_ - mean) + load * (e.d33_ - de) + meanNew;
    // Shear components have no mean part to remove, and the strains are tensor components, hence
    // 2G rather than G.
    s.d12_ = keep * s.d12_ + load * e.d12_;
    s.d13_ = keep * s.d13_ + load * e.d13_;
    s.d23_ = keep * s.d23_ + load * e.d23_;
}

void ModelViscous::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
