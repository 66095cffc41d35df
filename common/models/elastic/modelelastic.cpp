// Isotropic linear elasticity in the three stress conditions.
#include "models/elastic/modelelastic.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <stdexcept>

namespace models {

// Adds linear elastic stress increments to a state's stress, using constants derived from the bulk
// and shear moduli. initialize derives them through updateParameters and setConstants; run may
// derive them again with a reduced shear modulus before elasticTrial applies them. Deriving and
// applying both pick their case through conditionOf, so the constants must have been derived for
// the condition the state has when the trial is made. New moduli reach the stress only once the
// constants are derived again.
ModelElastic::ModelElastic(unsigned short option) : ConstitutiveModel(option) {}

ModelElastic::ModelElastic(const ModelElastic& other) noexcept : ConstitutiveModel(0)
{
    copy(&other);
}

ModelElastic& ModelElastic::operator=(const ModelElastic& other)
{
    copy(&other);
    return *this;
}

base::Property ModelElastic::getProperty(uint32 index) const
{
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 1:
        return bulk_;
    case 2:
        return shear_;
    // Young's modulus and Poisson's ratio are not stored but computed from K and G at each read:
    // 6.6667e8 and 4e8 give 1e9 and 0.25.
    case 3:
        getYPfromBS(bulk_, shear_, &young, nullptr);
        return young;
    case 4:
        getYPfromBS(bulk_, shear_, nullptr, &poisson);
        return poisson;
    default:
        return 0.0;
    }
}

void ModelElastic::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 1:
        bulk_ = p.to<double>();
        break;
    case 2:
        shear_ = p.to<double>();
        break;
    case 3:
        if (restoreVersion)
            break;
        // The present ratio is kept while the modulus changes. Without moduli it comes out as 0,
        // so E = 1e9 first gives K = E/3 and G = E/2; setting the ratio to 0.25 afterwards gives
        // 6.6667e8 and 4e8.
        getYPfromBS(bulk_, shear_, &young, &poisson);
        young = p.to<double>();
        getBSfromYP(young, poisson, &bulk_, &shear_);
        break;
    case 4:
        if (restoreVersion)
            break;
        getYPfromBS(bulk_, shear_, &young, &poisson);
        poisson = p.to<double>();
        // With E = 0 both moduli would come out zero and the ratio would be lost, so this throws
        // before K or G is written.
        if (young == 0.0)
            throw std::runtime_error(
                "Young's Modulus must be non-zero before you can specify Poisson's Ratio.");
        getBSfromYP(young, poisson, &bulk_, &shear_);
        break;
    default:
        break;
    }
}

void ModelElastic::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    ConstitutiveModel::copy(source);
    const ModelElastic* e = castSource<ModelElastic>(source);
    bulk_ = e->bulk_;
    shear_ = e->shear_;
}

ModelElastic::Condition ModelElastic::conditionOf(const State* state) const
{
    if (supportsUniaxial() && state && state->condition_ == State::D1)
        return Condition::Uniaxial;
    if (supportsPlaneStress() && state && state->condition_ == State::D2)
        return Condition::PlaneStress;
    return Condition::General;
}

void ModelElastic::setConstants(double shear, const State* state)
{
    const double k = bulk_;
    const double g = shear;
    switch (conditionOf(state)) {
    case Condition::Uniaxial:
        // Young's modulus 9KG/(3K+G), 0 without stiffness; e2_ and g2_ are not used here.
        getYPfromBS(k, g, &e1_, nullptr);
        break;
    case Condition::PlaneStress: {
        // Zero out-of-plane stress takes a2^2/a1 off the confined modulus: K = 6.6667e8 and G =
        // 4e8 give a1 = 1.2e9, a2 = 4e8 and e1_ = 1.0667e9.
        const double a1 = k + g * 4.0 / 3.0;
        const double a2 = k - g * 2.0 / 3.0;
        g2_ = 2.0 * g;
        // Without a confined modulus (no moduli yet) there is no stiffness either, rather
        // than 0/0.
        e1_ = a1 == 0.0 ? 0.0 : a1 - a2 * a2 / a1;
        // Equals a2 - a2^2/a1, because a1 - a2 is 2G.
        e2_ = e1_ - g2_;
        break;
    }
    case Condition::General:
        e1_ = k + g * 4.0 / 3.0;
        e2_ = k - g * 2.0 / 3.0;
        g2_ = 2.0 * g;
        break;
    }
}

bool ModelElastic::updateParameters(State* state)
{
    setConstants(shear_, state);
    return true;
}

double ModelElastic::moduliReduction(const double& factor, State* state)
{
    // Starts from the stored shear modulus, so repeated reductions do not compound.
    const double reduced = shear_ * factor;
    setConstants(reduced, state);
    return reduced;
}

void ModelElastic::elasticTrial(State* state)
{
    const SymTensor& de = state->stnE_;
    SymTensor& s = state->stnS_;
    switch (conditionOf(state)) {
    case Condition::Uniaxial:
        s.d11_ += e1_ * de.d11_;
        break;
    case Condition::PlaneStress:
        s.d11_ += e1_ * de.d11_ + e2_ * de.d22_;
        s.d22_ += e2_ * de.d11_ + e1_ * de.d22_;
        s.d12_ += g2_ * de.d12_;
        break;
    case Condition::General:
        s.d11_ += e1_ * de.d11_ + e2_ * (de.d22_ + de.d33_);
        s.d22_ += e1_ * de.d22_ + e2_ * (de.d11_ + de.d33_);
        s.d33_ += e1_ * de.d33_ + e2_ * (de.d11_ + de.d22_);
        s.d12_ += g2_ * de.d12_;
        s.d13_ += g2_ * de.d13_;
        s.d23_ += g2_ * de.d23_;
        break;
    }
}

void ModelElastic::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    updateParameters(state);
}

void ModelElastic::run(uint32 dim, State* state)
{
    // Comes first because a model not yet initialised for this dimension derives its constants
    // here, which would overwrite a reduction made earlier.
    ConstitutiveModel::run(dim, state);
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, state);
    elasticTrial(state);
    state->viscous_ = true;
}

void ModelElastic::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
