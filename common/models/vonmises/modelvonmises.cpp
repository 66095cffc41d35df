// Von Mises plasticity with linear kinematic hardening: the radial return of each condition
// and the per-zone back stress gathered over the sub-zones of a step.
#include "models/vonmises/modelvonmises.h"

#include "models/src/modelstream.h"
#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace models {

ModelVonMises::ModelVonMises(unsigned short option) : ModelElastic(option) {}

ModelVonMises::ModelVonMises(const ModelVonMises& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelVonMises& ModelVonMises::operator=(const ModelVonMises& other)
{
    copy(&other);
    return *this;
}

base::Property ModelVonMises::getProperty(uint32 index) const
{
    switch (index) {
    case 5:
        return strength_;
    case 6:
        return hardening_;
    default:
        return ModelElastic::getProperty(index);
    }
}

void ModelVonMises::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    switch (index) {
    case 5:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        strength_ = p.to<double>();
        break;
    case 6:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        hardening_ = p.to<double>();
        break;
    default:
        // Also resets the marker, for every index.
        ModelElastic::setProperty(index, p, restoreVersion);
        break;
    }
}

// Only the back stress is written here, as it is history that cannot be derived from the
// properties. The order 11, 22, 33, 12, 13, 23 after the version number must match restore.
void ModelVonMises::save(std::ostream& out) const
{
    stream::put(out, std::int32_t(0));
    stream::put(out, backStress_.d11_);
    stream::put(out, backStress_.d22_);
    stream::put(out, backStress_.d33_);
    stream::put(out, backStress_.d12_);
    stream::put(out, backStress_.d13_);
    stream::put(out, backStress_.d23_);
}

void ModelVonMises::restore(std::istream& in, uint32)
{
    stream::get<std::int32_t>(in); // the record's version: one layout so far
    // All six read before any is stored, so that a short record changes nothing.
    SymTensor a;
    a.d11_ = stream::get<double>(in);
    a.d22_ = stream::get<double>(in);
    a.d33_ = stream::get<double>(in);
    a.d12_ = stream::get<double>(in);
    a.d13_ = stream::get<double>(in);
    a.d23_ = stream::get<double>(in);
    backStress_ = a;
}

void ModelVonMises::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelVonMises* v = castSource<ModelVonMises>(source);
    ModelElastic::copy(source);
    strength_ = v->strength_;
    hardening_ = v->hardening_;
    // The history goes along with the properties, so the copy yields about the same centre as its
    // source.
    backStress_ = v->backStress_;
}

// Refuses unusable constants before the derived ones are formed. The back stress is not reset, so
// initializing again keeps the hardening reached so far.
void ModelVonMises::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    if (shear_ <= 0.0 || bulk_ <= 0.0)
        throw std::runtime_error("VonMises Model - Invalid modulus.");
    // A positive strength also guarantees q > 0 wherever f = q - strength_ is positive, which the
    // returns rely on when they divide by q.
    if (strength_ <= 0.0)
        throw std::runtime_error("VonMises Model - strength-yield must be positive.");
    updateParameters(state);
}

bool ModelVonMises::updateParameters(State* state)
{
    return ModelElastic::updateParameters(state);
}

// Takes one sub-zone through the elastic trial and, if it yields, the return for its condition.
// The sub-zones of a zone must come in order from 0: the first clears the sums in working_, each
// yielding one adds to them, and the last moves the back stress. Until then backStress_ stays
// fixed, so all sub-zones of a step are tested against the same yield surface.
void ModelVonMises::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in ModelVonMises");
    // Without a state: the reduced constants are those of the general condition.
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, nullptr);
    // "shear-n" to "shear-p"; bit 1 is not used and stays.
    auto bitsNow = static_cast<std::uint32_t>(state->state_);
    // The past flag is only ever added here, so it records that yielding has happened at some
    // time, while the current flag is set again only by a return in this step.
    if (bitsNow & bits::shearNow)
        bitsNow |= bits::shearPast;
    state->state_ = bitsNow & ~std::uint32_t(bits::shearNow);

    // The six sums hold volume times back stress increment, in the order 11, 22, 33, 12, 23, 13.
    if (state->sub_zone_ == 0)
        std::fill_n(state->working_, 6, 0.0);
    const double dv = state->getSubZoneVolume();
    ModelElastic::elasticTrial(state);
    // Set for an elastic step; each return clears it once the point yields.
    state->viscous_ = true;
    if (!canFail())
        return;

    switch (conditionOf(state)) {
    case Condition::Uniaxial:
        returnUniaxial(state, dv);
        break;
    case Condition::PlaneStress:
        returnPlaneStress(state, dv);
        break;
    case Condition::General:
        returnGeneral(state, dv);
        break;
    }

    if (state->sub_zone_ + 1 != state->total_sub_zones_)
        return;
    // The zone's back stress moves by the volume average of the sub-zones' increments; with
    // two overlaid sets every point of the zone is counted twice.
    const double r = zoneAverageFactor(*state);
    const double* w = state->working_;
    backStress_.d11_ += r * w[0];
    backStress_.d22_ += r * w[1];
    backStress_.d33_ += r * w[2];
    backStress_.d12_ += r * w[3];
    // The last two sums are stored as 23 then 13, so the indices cross here; returnGeneral fills
    // them in the same order.
    backStress_.d13_ += r * w[5];
    backStress_.d23_ += r * w[4];
}

// Solves |x| - (e1_ + hardening_) d = strength_ for the plastic strain d. With e1_ = 200,
// hardening 50, strength 10 and x = 15, f is 5 and d is 0.02: the stress drops by 4, the back
// stress increment is 1, and the distance left is 10.
void ModelVonMises::returnUniaxial(State* state, double dv)
{
    double& s = state->stnS_.d11_;
    const double x = s - backStress_.d11_;
    const double f = std::abs(x) - strength_;
    // Written as a negation so that a NaN also leaves here, without setting the yield flag.
    if (!(f > 0.0))
        return;
    state->state_ |= bits::shearNow;
    const double sign = x > 0.0 ? 1.0 : -1.0;
    const double d = f / (e1_ + hardening_);
    s -= e1_ * sign * d;
    state->working_[0] += dv * hardening_ * d * sign;
    state->viscous_ = false;
}

void ModelVonMises::returnPlaneStress(State* state, double dv)
{
    SymTensor& s = state->stnS_;
    const SymTensor& a = backStress_;
    const double m = (s.d11_ + s.d22_) / 3.0;
    const double x11 = s.d11_ - m - a.d11_;
    const double x22 = s.d22_ - m - a.d22_;
    // s33 = 0 and the back stress deviatoric: a33 = -(a11 + a22).
    const double x33 = a.d11_ + a.d22_ - m;
    const double x12 = s.d12_ - a.d12_;
    const double q = std::sqrt(1.5 * (x11 * x11 + x22 * x22 + x33 * x33 + 2.0 * x12 * x12));
    const double f = q - strength_;
    if (!(f > 0.0))
        return;
    state->state_ |= bits::shearNow;
    const double d = f / (1.5 * g2_ + hardening_);
    // The flow direction is the gradient of q, 1.5 x / q, taken at the trial stress. The trial x
    // has no trace, so the out-of-plane part follows from the other two.
    const double r11 = 1.5 * x11 / q, r22 = 1.5 * x22 / q, r12 = 1.5 * x12 / q;
    const double r33 = -(r11 + r22);
    s.d11_ -= d * (e1_ * r11 + e2_ * r22);
    s.d22_ -= d * (e2_ * r11 + e1_ * r22);
    s.d12_ -= d * g2_ * r12;
    // The factor 2/3 cancels the 1.5 in the direction, so the increment is hardening_ d x / q, the
    // same as in returnGeneral.
    const double c = dv * (2.0 / 3.0) * hardening_ * d;
    double* w = state->working_;
    w[0] += c * r11;
    w[1] += c * r22;
    // The out-of-plane part is gathered although s33 stays zero: it keeps the back stress free of
    // trace, which the expression for x33 above depends on.
    w[2] += c * r33;
    w[3] += c * r12;
    state->viscous_ = false;
}

// Radial return: the stress moves towards the back stress and the back stress towards the stress,
// along the same line, until q equals the strength. With 3G = 300, hardening 100, strength 10 and
// a trial q of 14, d is 4 / 400 = 0.01; the stress gives up 3, the back stress takes 1, and q ends
// at 10.
void ModelVonMises::returnGeneral(State* state, double dv)
{
    SymTensor& s = state->stnS_;
    const SymTensor& a = backStress_;
    const double m = (s.d11_ + s.d22_ + s.d33_) / 3.0;
    const double x11 = s.d11_ - m - a.d11_;
    const double x22 = s.d22_ - m - a.d22_;
    const double x33 = s.d33_ - m - a.d33_;
    const double x12 = s.d12_ - a.d12_;
    const double x13 = s.d13_ - a.d13_;
    const double x23 = s.d23_ - a.d23_;
    const double q = std::sqrt(1.5 * (x11 * x11 + x22 * x22 + x33 * x33 +
                                      2.0 * (x12 * x12 + x13 * x13 + x23 * x23)));
    const double f = q - strength_;
    if (!(f > 0.0))
        return;
    state->state_ |= bits::shearNow;
    const double d = f / (1.5 * g2_ + hardening_);
    const double k = 1.5 * g2_ * d / q;
    // Only the deviator is corrected. As x has no trace, the mean stress m from the elastic trial
    // is kept.
    s.d11_ = m + ((s.d11_ - m) - k * x11);
    s.d22_ = m + ((s.d22_ - m) - k * x22);
    s.d33_ = m + ((s.d33_ - m) - k * x33);
    s.d12_ -= k * x12;
    s.d13_ -= k * x13;
    s.d23_ -= k * x23;
    const double c = dv * hardening_ * d / q;
    double* w = state->working_;
    w[0] += c * x11;
    w[1] += c * x22;
    w[2] += c * x33;
    w[3] += c * x12;
    w[4] += c * x23;
    w[5] += c * x13;
    state->viscous_ = false;
}

// Measured from zero stress, without the back stress. The result is capped at 10, which also
// stands for a stress without deviator; a strength of 1e5 against q = 2e5 gives 0.5.
double ModelVonMises::getStrengthStressRatio(const SymTensor& stress) const
{
    const double q = std::sqrt(3.0 * stress.getJ2());
    const double r = q > 0.0 ? strength_ / q : 10.0;
    return std::min(10.0, r);
}

// Only the strength, index 5, is scaled; other indices are passed over, and an index listed twice
// is scaled twice.
void ModelVonMises::scaleProperties(const double& scale, const std::vector<uint32>& indices)
{
    for (uint32 i : indices) {
        if (i == 5)
            strength_ *= scale;
    }
    // Validity is dropped even for an empty list. A factor of 0 is accepted here, but initialize
    // refuses the strength it leaves.
    setValid(0);
}

void ModelVonMises::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
