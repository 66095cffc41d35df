// The power-Mohr creep model: the power-law creep step, then the Mohr-Coulomb returns.
#include "models/cpow/modelcpow.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

namespace models {

ModelCPow::ModelCPow(unsigned short option) : ModelMohr(option) {}

ModelCPow::ModelCPow(const ModelCPow& other) noexcept : ModelMohr(0)
{
    copy(&other);
}

ModelCPow& ModelCPow::operator=(const ModelCPow& other)
{
    copy(&other);
    return *this;
}

std::string ModelCPow::getProperties() const
{
    return ModelMohr::getProperties() + "," + powerCreepProperties;
}

base::Property ModelCPow::getProperty(uint32 index) const
{
    if (index <= 9)
        return ModelMohr::getProperty(index);
    return law_.get(index - 10);
}

void ModelCPow::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= 9) {
        ModelMohr::setProperty(index, p, restoreVersion);
        return;
    }
    if (index <= 15)
        law_.set(index - 10, p.to<double>());
}

void ModelCPow::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelCPow* m = castSource<ModelCPow>(source);
    ModelMohr::copy(source);
    law_ = m->law_;
}

void ModelCPow::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    state->state_ = nowToPast(state->state_);
    powerCreepStep(state, law_, bulk_, shear_, g2_);
    state->viscous_ = true;
    if (!canFail())
        return;
    // The invariant bounds spare the decomposition of a stress inside every surface.
    if (surelyElastic(state->stnS_))
        return;
    SymTensorInfo info;
    DVect3 prin = state->stnS_.getEigenInfo(&info);
    double fs = 0.0, ft = 0.0;
    if (returnGeneral(state, &prin, &fs, &ft) == 0)
        return;
    state->stnS_ = info.resolve(prin);
    state->viscous_ = false;
}

void ModelCPow::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
