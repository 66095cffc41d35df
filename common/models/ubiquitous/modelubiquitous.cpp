// The ubiquitous-joint law: the Mohr-Coulomb return of the solid, then the joint returns in
// the plane's frame, and the large-strain update of the joint normal.
#include "models/ubiquitous/modelubiquitous.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

ModelUbiquitous::ModelUbiquitous(unsigned short option) : ModelMohr(option) {}

ModelUbiquitous::ModelUbiquitous(const ModelUbiquitous& other) noexcept
    : ModelMohr(0), ModelWeakplaneType()
{
    // Both bases start from their defaults; copy() then brings over the properties, while the
    // joint constants wait for initialize().
    copy(&other);
}

ModelUbiquitous& ModelUbiquitous::operator=(const ModelUbiquitous& other)
{
    copy(&other);
    return *this;
}

std::string ModelUbiquitous::getProperties() const
{
    // The order of these names fixes the indices that getProperty, setProperty and scaleProperties
    // use: 1 to 9 solid, 10 to 13 joint strength, 14 onwards the plane.
    return ModelMohr::getProperties() +
           ",joint-cohesion,joint-friction,joint-dilation,joint-tension," +
           ModelWeakplaneType::properties_;
}

base::Property ModelUbiquitous::getProperty(uint32 index) const
{
    if (index <= mohrProperties_)
        return ModelMohr::getProperty(index);
    switch (index - mohrProperties_) {
    case 1:
        return jCohesion_;
    case 2:
        return jFriction_;
    case 3:
        return jDilation_;
    case 4:
        return jTension_;
    default:
        break;
    }
    // The plane numbers its own properties from 1, so index 14 becomes 14 - 9 - 4 = 1.
    if (index <= propertyTotal_)
        return ModelWeakplaneType::getProperty(index - mohrProperties_ - jointProperties_);
    return 0.0;
}

void ModelUbiquitous::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    if (index <= mohrProperties_) {
        ModelMohr::setProperty(index, p, restoreVersion);
        return;
    }
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double* joint[] = {&jCohesion_, &jFriction_, &jDilation_, &jTension_};
    // Index 10 gives own = 1 and thus joint[0], the cohesion; index 13 gives the tension.
    const uint32 own = index - mohrProperties_;
    if (own <= jointProperties_)
        *joint[own - 1] = p.to<double>();
    else if (index <= propertyTotal_)
        ModelWeakplaneType::setProperty(own - jointProperties_, p, restoreVersion);
}

void ModelUbiquitous::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelUbiquitous* m = castSource<ModelUbiquitous>(source);
    ModelMohr::copy(source);
    jCohesion_ = m->jCohesion_;
    jFriction_ = m->jFriction_;
    jDilation_ = m->jDilation_;
    jTension_ = m->jTension_;
    dip_ = m->dip_;
    dd_ = m->dd_;
    angle_ = m->angle_;
    // The normal travels with its axes, so one already turned by large strain is kept and not
    // rebuilt from dip and dip direction.
    norma_.norm_ = m->norma_.norm_;
    norma_.axes_ = m->norma_.axes_;
}

void ModelUbiquitous::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in the ubiquitous-joint model");
    // The solid goes first because the joint constants are built from e1_ and g2_; the true below
    // says that these are up to date.
    ModelMohr::updateParameters(state);
    updateJointParameters(true);
}

void ModelUbiquitous::updateJointParameters(bool bEUpdated)
{
    if (!bEUpdated)
        ModelElastic::updateParameters(nullptr);
    // The tension goes in by pointer because the property itself is lowered: with cohesion 1e5 and
    // friction 45 the apex is 1e5, so a tension of 1e10 reads back as 1e5.
    const JointConstants c =
        deriveJointConstants(jCohesion_, jFriction_, jDilation_, &jTension_, e1_, g2_);
    qphi_ = c.qphi;
    qpsi_ = c.qpsi;
    jc1_ = c.jc1;
    jc2_ = c.jc2;
    jrc_ = c.jrc;
    const DVect3 u = unitNormal();
    normX_ = u.x();
    normY_ = u.y();
    normZ_ = u.z();
}

void ModelUbiquitous::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    // Without a state: the reduced constants are those of the general condition.
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, nullptr);
    const auto old = static_cast<std::uint32_t>(state->state_);
    // Last step's "now" bits (0x33) move two places up into the "past" bits (0xCC), which
    // accumulate. An old 0x11, shear in solid and joint, becomes 0x44.
    state->state_ = (old & 0xFFFFFFCCu) | ((old & 0x33u) << 2);
    ModelElastic::elasticTrial(state);
    // Stays true for an elastic step, including the early return below; a return in the solid or
    // the joint clears it at the end.
    state->viscous_ = true;
    if (!canFail())
        return;

    // Solid; the invariant bounds spare the decomposition of a stress well inside.
    uint32 iPlasticity = 0;
    if (!surelyElastic(state->stnS_)) {
        SymTensorInfo info;
        DVect3 prin = state->stnS_.getEigenInfo(&info);
        double fs = 0.0, ft = 0.0;
        iPlasticity = returnGeneral(state, &prin, &fs, &ft);
        if (iPlasticity != 0)
            state->stnS_ = info.resolve(prin);
    }

    // Joint.
    uint32 jPlasticity = 0;
    // The joint is tested on the stress the solid's return has left, so this must follow the
    // write-back above.
    stressToLocal(state, norma_.axes_);
    // These members still hold the previous call's corrections, and the apex check reads dsp33_
    // even when neither return below has run.
    dsp11_ = dsp33_ = dsp13_ = dsp23_ = 0.0;
    const double fjt = sig_ - jTension_;
    const double fjs = sig_ * qphi_ + tau_ - jCohesion_;
    // With both surfaces exceeded, jrc_ scales the shear excess for comparison with the tensile
    // one, and a tie goes to shear. For fjs = 3, jrc_ = 1.5 and fjt = 1, 2 >= 1 selects shear.
    if (fjs > 0.0 && fjs / jrc_ >= fjt)
        shearCorrectionJoint(state, &jPlasticity, fjs);
    else if (fjt > 0.0 && fjt >= fjs / jrc_)
        tensionCorrectionJoint(state, &jPlasticity, fjt);
    apexCorrectionJoint(state, &jPlasticity);
    if (jPlasticity != 0)
        stressToGlobal(state, norma_.axes_);

    // Runs on elastic steps too, and only after the joint returns have used the current axes.
    if (state->isLarge())
        largeStrainCorrection(state, norma_.axes_);
    if (iPlasticity != 0 || jPlasticity != 0)
        state->viscous_ = false;
}

double ModelUbiquitous::stressToLocal(State* s, const Axes3D& aAxes)
{
    const DVect3 sn = s->stnS_ * aAxes.e3();
    sig_ = dot(aAxes.e3(), sn);
    sp13_ = dot(aAxes.e1(), sn);
    sp23_ = dot(aAxes.e2(), sn);
    tau_ = std::sqrt(sp13_ * sp13_ + sp23_ * sp23_);
    return tau_;
}

void ModelUbiquitous::stressToGlobal(State* s, const Axes3D& aAxes)
{
    const DVect3 &a1 = aAxes.e1(), &a2 = aAxes.e2(), &n = aAxes.e3();
    // The halves offset a dyad that sums both orders of its factors: dyad(n, n) counts the normal
    // term twice, while dyad(a1, n) fills the two symmetric shear entries once each.
    s->stnS_ += 0.5 * dsp11_ * (dyad(a1, a1) + dyad(a2, a2)) + 0.5 * dsp33_ * dyad(n, n) +
                dsp13_ * dyad(a1, n) + dsp23_ * dyad(a2, n);
}

void ModelUbiquitous::shearCorrectionJoint(State* s, uint32* jPlasticity, const double& fjs)
{
    s->state_ |= bits::jointShearNow;
    if (jPlasticity)
        *jPlasticity = 1;
    // A shear traction at the level of rounding has no direction to return along.
    const double b = tau_ > 1e-6 * jCohesion_ ? fjs * jc1_ * g2_ / tau_ : 0.0;
    // One factor for both components keeps the direction of the traction: (3, 4) with b = 0.2
    // changes by (-0.6, -0.8), and tau_ drops from 5 to 4.
    dsp13_ = -b * sp13_;
    dsp23_ = -b * sp23_;
    dsp33_ = -fjs * jc2_ * e1_;
    dsp11_ = -fjs * jc2_ * e2_;
}

void ModelUbiquitous::tensionCorrectionJoint(State* s, uint32* jPlasticity, const double& fjt)
{
    s->state_ |= bits::jointTensionNow;
    if (jPlasticity)
        *jPlasticity = 2;
    // Puts the normal stress exactly on jTension_ and leaves the shear traction alone. The
    // in-plane stresses follow elastically: for e2_ / e1_ = 0.4, an excess of 1000 takes 400 from
    // each.
    dsp33_ = -fjt;
    dsp11_ = -fjt * e2_ / e1_;
}

void ModelUbiquitous::apexCorrectionJoint(State* s, uint32* jPlasticity)
{
    // Without friction the surface has no apex, and the division by the tangent below would be by
    // zero.
    if (!(jFriction_ > 0.0))
        return;
    const double apex = jCohesion_ / std::tan(jFriction_ * degrad);
    // Tests the normal stress after any shear or tension correction, since a shear return can
    // still end beyond the apex.
    if (!(sig_ + dsp33_ > apex))
        return;
    s->state_ |= bits::jointTensionNow;
    if (jPlasticity)
        *jPlasticity = 2;
    // Replaces the earlier corrections instead of adding to them, as it is measured from the
    // uncorrected sig_. With sig_ = 3e5 and the apex at 1e5, dsp33_ becomes -2e5 whatever it was.
    // A shear bit already set stays.
    dsp33_ = apex - sig_;
    dsp13_ = -sp13_;
    dsp23_ = -sp23_;
    dsp11_ = (apex - sig_) * e2_ / e1_;
}

void ModelUbiquitous::largeStrainCorrection(State* s, const Axes3D& aAxes)
{
    turnNormal(s, aAxes, &normX_, &normY_, &normZ_);
}

void ModelUbiquitous::scaleProperties(const double& scale, const std::vector<uint32>& indices)
{
    const auto scaledAngle = [&](double degrees) {
        // Scales the tangent, not the angle: 45 degrees at scale 0.5 gives atan(0.5), about 26.6
        // degrees.
        const double a = std::atan(scale * std::tan(degrees * degrad)) / degrad;
        return std::clamp(a, 0.0, 89.0);
    };
    for (uint32 i : indices) {
        switch (i) {
        case 10:
            jCohesion_ *= scale;
            break;
        case 11:
            jFriction_ = scaledAngle(jFriction_);
            break;
        case 12:
            jDilation_ = scaledAngle(jDilation_);
            break;
        case 13:
            jTension_ *= scale;
            break;
        default:
            break;
        }
    }
    // The solid's indices, and the invalid marker for a non-empty list.
    ModelMohr::scaleProperties(scale, indices);
}

void ModelUbiquitous::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
