// The Mohr-Coulomb law: parameter derivation, the three stress conditions and the shear,
// tension and apex returns in principal-stress space.
#include "models/mohr/modelmohr.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// The two cohesion texts differ only in wording: this one comes from updateParameters(State*), the
// next from the overload that also returns sf1 and sf3.
constexpr const char* cohesionText =
    "Mohr-Coulomb type model: cohesion is not allowed to be less than 0.";
constexpr const char* cohesionTextDerived =
    "Mohr-Coulomb type model: cohesion is not allowed less than 0.";
constexpr const char* frictionText =
    "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90.";
constexpr const char* dilationText =
    "Mohr-Coulomb type model: dilation angle is not allowed to be greater than the friction "
    "angle.";


// a / b, or 0 without stiffness (b exactly 0), so that a model given no moduli leaves the
// trial stress as it is instead of producing no number.
double ratio(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}

} // namespace

ModelMohr::ModelMohr(unsigned short option) : ModelElastic(option) {}

// During construction the virtual copy() resolves to this class, so a derived class has to copy
// its own members in its own constructor.
ModelMohr::ModelMohr(const ModelMohr& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelMohr& ModelMohr::operator=(const ModelMohr& other)
{
    copy(&other);
    return *this;
}

base::Property ModelMohr::getProperty(uint32 index) const
{
    switch (index) {
    case 5:
        return cohesion_;
    case 6:
        return friction_;
    case 7:
        return dilation_;
    case 8:
        return tension_;
    case 9:
        return brittle_;
    default:
        return ModelElastic::getProperty(index);
    }
}

// Values are stored as given. Their ranges are checked only in deriveParameters, so an invalid
// angle shows up there and not here.
void ModelMohr::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    switch (index) {
    case 5:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        cohesion_ = p.to<double>();
        break;
    case 6:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        friction_ = p.to<double>();
        break;
    case 7:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        dilation_ = p.to<double>();
        break;
    case 8:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        tension_ = p.to<double>();
        break;
    case 9:
        ConstitutiveModel::setProperty(index, p, restoreVersion);
        brittle_ = p.to<bool>();
        break;
    default:
        // Also resets the marker, for every index.
        ModelElastic::setProperty(index, p, restoreVersion);
        break;
    }
}

// Only the five properties are taken over at this level. The values derived from them (nph_, csn_,
// the sc factors, rc_, apex_) are not, so a copy needs updateParameters before it is run.
void ModelMohr::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelMohr* m = castSource<ModelMohr>(source);
    ModelElastic::copy(source);
    cohesion_ = m->cohesion_;
    friction_ = m->friction_;
    dilation_ = m->dilation_;
    tension_ = m->tension_;
    brittle_ = m->brittle_;
}

// Sets the factors that bring a shear excess fs back to zero in one step, since nph_ * sc3_ - sc1_
// = -1. With e1 = 3, e2 = 1, N_phi = 3 and N_psi = 1: ra = 2, rb = -2, rd = 8, so sc1 = 0.25, sc3
// = -0.25, and fs changes by 3 * (-0.25) - 0.25 = -1 times itself. Without stiffness rd is 0 and
// the factors become 0.
double ModelMohr::setReturnCoefficients(bool withIntermediate)
{
    const double ra = e1_ - nps_ * e2_;
    const double rb = e2_ - nps_ * e1_;
    const double rd = ra - rb * nph_;
    sc1_ = ratio(ra, rd);
    sc3_ = ratio(rb, rd);
    // When this is skipped, sc2_ keeps its former value; only shearCorrection reads it.
    if (withIntermediate)
        sc2_ = ratio(e2_ * (1.0 - nps_), rd);
    return rd;
}

// Checks the strengths first, so that a throw leaves the derived values untouched, then computes
// everything the returns read. It has to run again after any change of strength or stiffness. sf1
// and sf3 may be null.
void ModelMohr::deriveParameters(const char* cohesionMessage, bool checkDilation, bool elastic,
                                 double* sf1, double* sf3, State* state)
{
    if (cohesion_ < 0.0)
        throw std::runtime_error(cohesionMessage);
    if (friction_ >= 90.0 || friction_ < 0.0)
        throw std::runtime_error(frictionText);
    if (checkDilation && dilation_ > friction_)
        throw std::runtime_error(dilationText);
    nph_ = flowFactor(friction_);
    csn_ = 2.0 * cohesion_ * std::sqrt(nph_);
    nps_ = flowFactor(dilation_);
    // These two are the key of the cached apex_: apexOf reuses it only while both still match.
    apexFriction_ = friction_;
    apexCohesion_ = cohesion_;
    // Without friction there is no apex. The 0 is a placeholder, and the apex tests are skipped
    // for a zero angle.
    apex_ = friction_ > 0.0 ? cohesion_ / std::tan(friction_ * degrad) : 0.0;
    // The cap overwrites the property itself and only lowers it: with cohesion 1e5 and friction 45
    // degrees the apex is at 1e5, so a limit of 1e10 becomes 1e5, and a later rise in cohesion
    // does not bring it back. Without friction the limit stays as given, unless cohesion is zero
    // too.
    if (friction_ != 0.0)
        tension_ = std::min(apex_, tension_);
    else if (isD0(cohesion_))
        tension_ = 0.0;
    // Must come before setReturnCoefficients, which reads e1_ and e2_. A caller that has already
    // updated the elastic constants passes false.
    if (elastic)
        ModelElastic::updateParameters(state);
    // sc2_ and rc_ serve the three-dimensional return only, so with a null state or another
    // condition they are not refreshed.
    const bool general = state && state->condition_ == State::D3;
    const double rd = setReturnCoefficients(general);
    if (general)
        rc_ = std::sqrt(1.0 + nph_ * nph_);
    // Times fs, these two factors give the plastic strains along p1 and p3 that belong to the
    // stress change of sc1_ and sc3_.
    if (sf1)
        *sf1 = ratio(-1.0, rd);
    if (sf3)
        *sf3 = ratio(nps_, rd);
}

bool ModelMohr::updateParameters(State* state)
{
    deriveParameters(cohesionText, true, true, nullptr, nullptr, state);
    return true;
}

// Leaves out the dilation check, and returns whether it refreshed the elastic constants itself.
bool ModelMohr::updateParameters(bool bEUpdated, double* sf1, double* sf3, State* s)
{
    deriveParameters(cohesionTextDerived, false, !bEUpdated, sf1, sf3, s);
    return !bEUpdated;
}

// The return factors depend on e1_ and e2_, so they are rebuilt after the reduction; nph_ and csn_
// stay as they are. A null state counts as the general condition and refreshes sc2_ as well.
double ModelMohr::moduliReduction(const double& factor, State* state)
{
    const double reduced = ModelElastic::moduliReduction(factor, state);
    const bool keepIntermediate = (supportsUniaxial() || supportsPlaneStress()) && state &&
                                  state->condition_ != State::D3;
    setReturnCoefficients(!keepIntermediate);
    return reduced;
}

void ModelMohr::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    // Without a state: the reduced constants are those of the general condition.
    if (state->modulus_reduction_factor_ > 0.0)
        moduliReduction(state->modulus_reduction_factor_, nullptr);
    // Last step's yield flags become past ones first, so that the "now" bits set below belong to
    // this step alone.
    state->state_ = nowToPast(state->state_);
    ModelElastic::elasticTrial(state);
    // Stays true for an elastic step; each branch that corrects the stress sets it to false.
    state->viscous_ = true;
    if (!canFail())
        return;
    // A condition the class does not support falls through to the general return.
    if (supportsUniaxial() && state->condition_ == State::D1)
        runUniaxial(state);
    else if (supportsPlaneStress() && state->condition_ == State::D2)
        runPlaneStress(state);
    else
        runGeneral(state);
}

void ModelMohr::runUniaxial(State* state)
{
    double& s = state->stnS_.d11_;
    const double t = tension_;
    if (s > 0.0) {
        // Uniaxial tension: the shear limit is 2c / sqrt(N_phi), the tension limit t.
        const double fs = (nph_ * s - csn_) / nph_; // N_phi >= 1
        const double ft = s - t;
        // The larger excess belongs to the lower limit, so that one governs. With csn = 6, N_phi =
        // 3 and s = 7 the shear limit is 2: for t = 5, fs = 5 beats ft = 2 and s becomes 2; for t
        // = 1, ft = 6 wins and s becomes 1. A tie counts as tension.
        if (fs > 0.0 && fs > ft) {
            state->state_ |= bits::shearNow;
            s = csn_ / nph_;
        } else if (ft > 0.0 && ft >= fs) {
            state->state_ |= bits::tensionNow;
            if (brittle_) {
                tension_ = 0.0;
                s = 0.0;
            } else {
                s = t;
            }
        } else {
            return;
        }
    } else {
        // Uniaxial compression: the strength is 2c sqrt(N_phi).
        if (-s <= csn_)
            return;
        state->state_ |= bits::shearNow;
        s = -csn_;
    }
    state->viscous_ = false;
}

// Finds the in-plane principal values a >= b from Mohr's circle and picks the yield test by where
// s33 ranks among them. s33 itself is never changed, so the in-plane values carry the whole
// correction.
void ModelMohr::runPlaneStress(State* state)
{
    SymTensor& st = state->stnS_;
    const double m = 0.5 * (st.d11_ + st.d22_);
    const double h = 0.5 * (st.d11_ - st.d22_);
    const double r = std::sqrt(h * h + st.d12_ * st.d12_);
    const double a = m + r; // in-plane maximum
    const double b = m - r; // in-plane minimum
    // This is the doubled angle of Mohr's circle, so its cosine and sine rebuild the components
    // directly. A circle of zero radius has no direction and takes 0.
    const double w = isD0(st.d12_) && isD0(h) ? 0.0 : std::atan2(st.d12_, h);
    const double s33 = st.d33_;
    const double t = tension_;
    const double e21 = ratio(e2_, e1_);
    uint64& bitsNow = state->state_;

    // Brittle tensile failure: the limit drops to 0 from this step on.
    const auto tensionLimit = [&]() {
        // The call can change tension_, so it is made only in branches that also set the tension
        // flag.
        if (!brittle_)
            return t;
        tension_ = 0.0;
        return 0.0;
    };

    double a2 = a, b2 = b;
    if (s33 > a) {
        // s33 is the largest principal value.
        const double fs = nph_ * s33 - b - csn_;
        if (fs <= 0.0)
            return;
        bitsNow |= bits::shearNow;
        // With s33 fixed, b has to take up the whole excess; a follows elastically by e2 / e1 of
        // it.
        b2 = b + fs;
        a2 = a + e21 * fs;
    } else if (b > t) {
        // Both in-plane values beyond the cut-off.
        bitsNow |= bits::tensionNow;
        a2 = b2 = tensionLimit();
    } else if (s33 >= b) {
        const double fs = nph_ * a - b - csn_;
        const double ft = a - t;
        if (fs > 0.0 && ft > 0.0) {
            bitsNow |= bits::shearNow | bits::tensionNow;
            // Both limits are exceeded, so the stress goes to their intersection: with N_phi = 3,
            // csn = 6 and limit 1, a2 = 1 and b2 = -3, where fs = 3 + 3 - 6 = 0.
            const double limit = tensionLimit();
            a2 = limit;
            b2 = nph_ * limit - csn_;
        } else if (ft > 0.0) {
            bitsNow |= bits::tensionNow;
            a2 = tensionLimit();
            b2 = b - e21 * ft;
        } else if (fs > 0.0) {
            bitsNow |= bits::shearNow;
            b2 = b + sc1_ * fs;
            a2 = a + sc3_ * fs;
        } else {
            return;
        }
    } else {
        // s33 is the smallest principal value.
        const double ft = a - t;
        if (ft > 0.0) {
            bitsNow |= bits::tensionNow;
            a2 = tensionLimit();
            b2 = b - e21 * ft;
        } else {
            const double fs = nph_ * a - s33 - csn_;
            if (fs <= 0.0)
                return;
            bitsNow |= bits::shearNow;
            // Here s33 is the fixed smallest value, so a must drop by fs / N_phi to bring fs to
            // zero.
            b2 = b - e21 * fs / nph_;
            a2 = a - fs / nph_;
        }
    }

    // The new principal pair on the unchanged in-plane directions.
    const double m2 = 0.5 * (a2 + b2);
    const double r2 = 0.5 * (a2 - b2);
    const double c = std::cos(w), s = std::sin(w);
    st.d11_ = m2 + r2 * c;
    st.d22_ = m2 - r2 * c;
    st.d12_ = r2 * s;
    st.d13_ = 0.0;
    st.d23_ = 0.0;
    state->viscous_ = false;
}

// With the mean stress m and q = sqrt(J2), the principal values satisfy p3 <= m + 2 q / sqrt(3)
// and p3 - p1 <= 2 q, so that f_s = (N_phi - 1) p3 + (p3 - p1) - 2c sqrt(N_phi) is at most
// (N_phi - 1)(m + 2 q / sqrt(3)) + 2 q - 2c sqrt(N_phi). The bounds must hold with a margin
// well above rounding, so that the decomposition would not have found a yield either.
bool ModelMohr::surelyElastic(const SymTensor& s) const
{
    const double m = s.trace() / 3.0;
    const double j2 = s.getJ2();
    // The shear bound is K q - csn + (N_phi - 1) m with K = 2 (N_phi - 1) / sqrt(3) + 2 > 0,
    // so that a stress with K^2 J2 beyond (csn - (N_phi - 1) m)^2, or no room at all, fails it:
    // a yielding step ends here, without the square root.
    const double room = csn_ - (nph_ - 1.0) * m;
    const double k = (nph_ - 1.0) * 1.1547005383792517 + 2.0;
    if (room < 0.0 || k * k * j2 > room * room)
        return false;
    const double q = std::sqrt(j2);
    const double p3 = m + 1.1547005383792517 * q; // 2 / sqrt(3), rounded up
    // The margin grows with the largest quantity involved; a tensile limit of 1e10 alone makes it
    // 1. A stress that fails only because of the margin costs a decomposition but does not change
    // the result.
    const double margin = 1e-10 * (std::abs(m) + q + csn_ + std::abs(tension_));
    if ((nph_ - 1.0) * p3 + 2.0 * q - csn_ > -margin)
        return false;
    if (p3 - tension_ > -margin)
        return false;
    return !(friction_ > 0.0) || p3 - apexOf(friction_) < -margin;
}

// The angle must be above 0. The exact comparison is intended: any other angle or a changed
// cohesion is computed afresh instead of using the cached apex.
double ModelMohr::apexOf(double fric) const
{
    if (fric == apexFriction_ && cohesion_ == apexCohesion_)
        return apex_;
    return cohesion_ / std::tan(fric * degrad);
}

// The principal axes of the trial stress are kept in info and only the values on them are
// corrected. When nothing yields, the stress is not rebuilt, so it keeps its exact components.
void ModelMohr::runGeneral(State* state)
{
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

// Expects ordered values, x smallest and z largest, tension positive. Returns 0 for elastic, 1 for
// shear, 2 or 3 for one or two values cut to the tensile limit, and 4 when all three end at one
// value.
uint32 ModelMohr::returnGeneral(State* state, DVect3* prin, double* fs, double* ft)
{
    uint32 iPlasticity = 0;
    *fs = nph_ * prin->z() - prin->x() - csn_;
    *ft = prin->z() - tension_;
    // rc_ turns fs into a distance in the p1-p3 plane, comparable with ft. With N_phi = 3, rc =
    // 3.162: fs = 3 gives 0.949, so ft = 1 wins although fs is the larger number.
    const double fsd = *fs / rc_;
    if (fsd > 0.0 && fsd >= *ft)
        shearCorrection(state, prin, &iPlasticity, *fs);
    else if (*ft > 0.0 && *ft >= fsd)
        tensionCorrection(state, prin, &iPlasticity, *ft, brittle_);
    // Runs after either return and also when neither applied, because a corrected stress can still
    // lie beyond the apex. It then replaces the code with 4.
    apexCorrection(friction_, state, prin, &iPlasticity, brittle_);
    return iPlasticity;
}

void ModelMohr::shearCorrection(State* s, DVect3* prin, uint32* iPlasticity, const double& fs)
{
    if (iPlasticity)
        *iPlasticity = 1;
    s->state_ |= bits::shearNow;
    // fs must come from these same principal values; the factors then put the result on the shear
    // line.
    prin->rx() += fs * sc1_;
    prin->ry() += fs * sc2_;
    prin->rz() += fs * sc3_;
}

void ModelMohr::tensionCorrection(State* s, DVect3* prin, uint32* iPlasticity,
                                  const double& ftz, bool bBrittle)
{
    s->state_ |= bits::tensionNow;
    double limit = tension_;
    if (bBrittle) {
        tension_ = 0.0;
        limit = 0.0;
    }
    uint32 code;
    // x is the smallest value, so once it exceeds the limit all three do.
    if (prin->x() > limit) {
        code = 4;
        *prin = DVect3(limit, limit, limit);
    } else if (prin->y() - limit > 0.0) {
        // p2 and p3 beyond the limit: both return to it, p1 follows through e2.
        code = 3;
        // Must come before y is overwritten, as it needs both excesses. With limit 1, p2 = 2, p3 =
        // 3, e1 = 3 and e2 = 1 they add up to 3, and p1 drops by 3 * 1/4 = 0.75.
        prin->rx() -= (prin->y() - limit + ftz) * ratio(e2_, e1_ + e2_);
        prin->ry() = limit;
        prin->rz() = limit;
    } else {
        code = 2;
        // Only p3 yields, and the other two follow elastically: an excess of 3 with e2 / e1 = 1/3
        // lowers each by 1.
        const double d = ftz * ratio(e2_, e1_);
        prin->rx() -= d;
        prin->ry() -= d;
        prin->rz() = limit;
    }
    if (iPlasticity)
        *iPlasticity = code;
}

void ModelMohr::apexCorrection(const double& fric, State* s, DVect3* prin, uint32* iPlasticity,
                               bool bBrittle)
{
    if (fric <= 0.0)
        return;
    const double apex = apexOf(fric);
    // One value at or beyond the apex is enough to move the whole stress there.
    if (prin->x() < apex && prin->y() < apex && prin->z() < apex)
        return;
    if (iPlasticity)
        *iPlasticity = 4;
    s->state_ |= bits::tensionNow;
    if (bBrittle)
        tension_ = 0.0;
    *prin = DVect3(apex, apex, apex);
}

double ModelMohr::getStrengthStressRatio(const SymTensor& stress) const
{
    return strengthStressRatio(stress, friction_, cohesion_, tension_);
}

// Compares the distance from p3 to the failing p1 with the actual p3 - p1, holding p3 fixed. For
// friction 30 degrees (n = 3), cohesion 1, p3 = -1 and p1 = -3, failure is at p1 = -6.464, so the
// ratio is 5.464 / 2 = 2.73. It is 0 once p3 reaches the tensile cut-off and at most 10, the value
// an isotropic stress gets.
double ModelMohr::strengthStressRatio(const SymTensor& stress, double friction, double cohesion,
                                      double tension)
{
    const DVect3 p = stress.getEigenInfo();
    double cutoff = tension;
    if (friction != 0.0)
        cutoff = std::min(cutoff, cohesion / std::tan(friction * degrad));
    if (cutoff - p.z() <= 0.0)
        return 0.0;
    const double sn = std::sin(friction * degrad);
    // Avoids dividing by zero when the sine rounds to 1.
    const double n = 1.0 - sn == 0.0 ? DBL_MAX : (1.0 + sn) / (1.0 - sn);
    double r = 10.0;
    if (p.z() - p.x() != 0.0)
        r = (p.z() - (n * p.z() - 2.0 * cohesion * std::sqrt(n))) / (p.z() - p.x());
    return std::min(10.0, r);
}

void ModelMohr::scaleProperties(const double& scale, const std::vector<uint32>& indices)
{
    // Scales the tangent, not the angle: a factor 0.5 turns 45 degrees into 26.57. The upper clamp
    // keeps the result below the 90 degrees that deriveParameters rejects.
    const auto scaledAngle = [&](double degrees) {
        const double a = std::atan(scale * std::tan(degrees * degrad)) / degrad;
        return std::clamp(a, 0.0, 89.0);
    };
    // An index listed twice is scaled twice, and indices other than 5 to 8 are ignored.
    for (uint32 i : indices) {
        switch (i) {
        case 5:
            cohesion_ *= scale;
            break;
        case 6:
            friction_ = scaledAngle(friction_);
            break;
        case 7:
            dilation_ = scaledAngle(dilation_);
            break;
        case 8:
            tension_ *= scale;
            break;
        default:
            break;
        }
    }
    // nph_, csn_ and the apex still belong to the old strengths here, so the model is marked as
    // not valid.
    if (!indices.empty())
        setValid(0);
}

void ModelMohr::addToStorage(ModelVector* vector, int index)
{
    // The argument has the type of this class, so a derived model needs its own override to be
    // passed as itself.
    vector->addToStorage(*this, index);
}

} // namespace models
