// The Drucker-Prager law: parameter derivation, the shear, tension and apex returns on the
// mean stress and the deviator.
#include "models/drucker/modeldrucker.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace models {

ModelDrucker::ModelDrucker(unsigned short option) : ModelElastic(option) {}

ModelDrucker::ModelDrucker(const ModelDrucker& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelDrucker& ModelDrucker::operator=(const ModelDrucker& other)
{
    copy(&other);
    return *this;
}

base::Property ModelDrucker::getProperty(uint32 index) const
{
    switch (index) {
    case 5:
        return qPhi_;
    case 6:
        return kPhi_;
    case 7:
        return qPsi_;
    case 8:
        return tension_;
    default:
        return ModelElastic::getProperty(index);
    }
}

void ModelDrucker::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    // The index only picks a field here. The conversion and the write wait until the base class
    // has taken the call, so the four plastic properties share one path.
    double* target = nullptr;
    switch (index) {
    case 5:
        target = &qPhi_;
        break;
    case 6:
        target = &kPhi_;
        break;
    case 7:
        target = &qPsi_;
        break;
    case 8:
        target = &tension_;
        break;
    default:
        // Also resets the marker, for every index.
        ModelElastic::setProperty(index, p, restoreVersion);
        return;
    }
    // These indices never reach ModelElastic::setProperty, so the marker it resets for the others
    // has to be reset by this direct call.
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    *target = p.to<double>();
}

void ModelDrucker::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelDrucker* d = castSource<ModelDrucker>(source);
    ModelElastic::copy(source);
    qPhi_ = d->qPhi_;
    kPhi_ = d->kPhi_;
    qPsi_ = d->qPsi_;
    tension_ = d->tension_;
}

void ModelDrucker::initialize(uint32 dim, State*)
{
    ConstitutiveModel::initialize(dim, nullptr);
    if (shear_ <= 0.0 || bulk_ <= 0.0)
        throw std::runtime_error("Drucker Model - Invalid modulus.");
    // The plastic constants are derived only after both moduli are known to be positive, which
    // keeps gKQ_ above zero for non-negative friction and dilation.
    updateParameters(nullptr);
}

bool ModelDrucker::updateParameters(State*)
{
    ModelElastic::updateParameters(nullptr);
    // Going back to the full G ends the effect of an earlier reduction on the plastic return.
    shearInUse_ = shear_;
    // With K = 2e8, G = 1e8, q_phi = 0.5 and q_psi = 0.2, kQ_ is 4e7 and gKQ_ is 2e7 + 1e8 =
    // 1.2e8.
    kQ_ = bulk_ * qPsi_;
    gKQ_ = kQ_ * qPhi_ + shear_;
    rc_ = std::sqrt(1.0 + qPhi_ * qPhi_);
    // The property itself is overwritten, so raising the cohesion later does not bring back a
    // higher limit. For k_phi = 1e5 and q_phi = 0.5 a tension of 1e9 becomes 2e5. Without friction
    // there is no apex to divide out, and only zero cohesion caps the limit, at 0; a negative
    // tension stays.
    if (qPhi_ != 0.0)
        tension_ = std::min(kPhi_ / qPhi_, tension_);
    else if (isD0(kPhi_))
        tension_ = std::min(0.0, tension_);
    return true;
}

double ModelDrucker::moduliReduction(const double& factor, State*)
{
    const double reduced = ModelElastic::moduliReduction(factor, nullptr);
    shearInUse_ = reduced;
    // kQ_ keeps its value while the shear part changes. gKQ_ and shearInUse_ must change together,
    // or the shear return would miss the yield surface.
    gKQ_ = kQ_ * qPhi_ + reduced;
    return reduced;
}

void ModelDrucker::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in ModelDrucker");
    // This precedes the trial so that trial and return use the same G. A factor of 0 restores
    // nothing: constants reduced in an earlier step stay in use.
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, nullptr);
    // "shear-n" to "shear-p", "tension-n" to "tension-p", in 32 bits.
    state->state_ = nowToPast(state->state_);
    uint32 iPlasticity = 0;
    ModelElastic::elasticTrial(state);
    state->viscous_ = true;
    if (!canFail())
        return;

    SymTensor dev;
    double i1 = 0.0;
    const double j2 = state->stnS_.getJ2(&dev, &i1);
    sig_ = i1 / 3.0;
    tau_ = std::sqrt(j2);
    const double fs = qPhi_ * sig_ + tau_ - kPhi_;
    // Dividing by rc_, the gradient length of f_s in the sigma-tau plane, turns fs into a distance
    // comparable with ft. The larger violation picks the return, and a tie goes to shear.
    const double fsd = fs / rc_;
    const double ft = sig_ - tension_;
    if (fsd > 0.0 && fsd >= ft)
        shearCorrection(state, &iPlasticity, fs, dev);
    else if (ft > 0.0 && ft >= fsd)
        tensionCorrection(state, &iPlasticity, ft);
    // This runs after either return, and after a purely elastic trial too, because it tests the
    // updated sig_.
    apexCorrection(state, &iPlasticity);
    if (iPlasticity != 0)
        state->viscous_ = false;
}

void ModelDrucker::shearCorrection(State* s, uint32* iPlasticity, const double& fs,
                                   const SymTensor& dev)
{
    if (iPlasticity)
        *iPlasticity = 1;
    s->state_ |= bits::shearNow;
    // For sigma = 0, tau = 2.2e5, k_phi = 1e5 and the constants 4e7 and 1.2e8, fs is 1.2e5 and l
    // is -1e-3. Then tau becomes 1.2e5 and sigma -4e4, and 0.5 * -4e4 + 1.2e5 equals k_phi.
    const double l = -fs / gKQ_;
    const double tau0 = tau_;
    tau_ = tau0 + l * shearInUse_;
    sig_ = sig_ + l * kQ_;
    if (tau0 == 0.0)
        return; // no deviator to scale: the tensor stays
    // A large fs can make tau_ and this ratio negative. With positive friction sig_ then lies
    // beyond the apex, and apexCorrection replaces the tensor.
    const double r = tau_ / tau0;
    SymTensor& st = s->stnS_;
    st.d11_ = dev.d11_ * r + sig_;
    st.d22_ = dev.d22_ * r + sig_;
    st.d33_ = dev.d33_ * r + sig_;
    st.d12_ = dev.d12_ * r;
    st.d13_ = dev.d13_ * r;
    st.d23_ = dev.d23_ * r;
}

void ModelDrucker::tensionCorrection(State* s, uint32* iPlasticity, const double& ft)
{
    if (iPlasticity)
        *iPlasticity = 2;
    s->state_ |= bits::tensionNow;
    sig_ = tension_;
    // Equal shifts of the normal stresses move the mean by ft and leave the deviator, and so tau_,
    // unchanged.
    s->stnS_.d11_ -= ft;
    s->stnS_.d22_ -= ft;
    s->stnS_.d33_ -= ft;
}

void ModelDrucker::apexCorrection(State* s, uint32* iPlasticity)
{
    if (qPhi_ == 0.0)
        return;
    const double apex = kPhi_ / qPhi_;
    if (sig_ < apex)
        return;
    // A preceding shear return is reported as 2 from here on, though its state bit stays set.
    if (iPlasticity)
        *iPlasticity = 2;
    s->state_ |= bits::tensionNow;
    s->stnS_ = SymTensor::isotropic(apex);
}

double ModelDrucker::getStrengthStressRatio(const SymTensor& stress) const
{
    const DVect3 p = stress.getEigenInfo();
    double q;
    if (qPhi_ != 0.0) {
        const double apex = kPhi_ / qPhi_;
        // The lower of the two limits is taken here because tension_ may still be above the apex
        // when no initialisation has lowered it.
        if (std::min(apex, tension_) - p.z() <= 0.0)
            return 0.0;
        q = 2.0 * apex - p.z();
    } else {
        if (tension_ - p.z() <= 0.0)
            return 0.0;
        q = DBL_MAX;
    }
    double r = 10.0;
    if (p.z() - p.x() != 0.0)
        r = std::min((p.z() - q) / (p.z() - p.x()), 10.0);
    return std::min(10.0, r);
}

void ModelDrucker::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
