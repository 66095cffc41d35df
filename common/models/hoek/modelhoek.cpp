// The Hoek-Brown model: the classification constants, the tangent Mohr-Coulomb fit of each
// step, the Mohr-Coulomb returns, the plastic strain measure and the table updates.
#include "models/hoek/modelhoek.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace models {

// Steps a Hoek-Brown material by replacing its curved strength envelope with the Mohr-Coulomb line
// that touches it at the current confinement. run makes the elastic trial, then either postpones
// the fit, when surelyInside proves that nothing yields, or lets runPlastic fit the line, return
// the stress to it and add up plastic strain. endOfStep turns the zone's sums into the evolution
// value and reads the tables with it. A postponed fit lives in pendingStress_ and fitPending_, so
// code must read the line through currentTangent, and call applyPendingFit before changing what
// the fit depends on.
ModelHoek::ModelHoek(unsigned short option) : ModelMohr(option) {}

ModelHoek::ModelHoek(const ModelHoek& other) noexcept : ModelMohr(0)
{
    copy(&other);
}

ModelHoek& ModelHoek::operator=(const ModelHoek& other)
{
    copy(&other);
    return *this;
}

base::Property ModelHoek::getProperty(uint32 index) const
{
    // While a fit is pending the four stored members still hold an older line, so these values are
    // computed from the pending stress without storing them.
    if (fitPending_ && index >= 5 && index <= 8) {
        const Tangent t = currentTangent();
        switch (index) {
        case 5:
            return t.cohesion;
        case 6:
            return t.friction;
        case 7:
            return t.dilation;
        default:
            return t.tension;
        }
    }
    switch (index) {
    case 10:
        return hb_mmi_;
    case 11:
        return hb_ssi_;
    case 12:
        return hb_aai_;
    case 13:
        return hb_sci_;
    case 14:
        return mTab_;
    case 15:
        return sTab_;
    case 16:
        return aTab_;
    case 17:
        return cTab_;
    case 18:
        return mULTab_;
    case 19:
        return tTab_;
    case 20:
        return hb_cd_;
    case 21:
        return bEplas_s_;
    case 22:
        return hb_sop;
    case 23:
        return hoek_psi_;
    case 24:
        return hb_len;
    case 25:
        return hb_evolution_;
    case 26:
        return hb_mmc_;
    case 27:
        return hb_ssc_;
    case 28:
        return hb_aac_;
    case 29:
        return hb_scc_;
    case 30:
        return gsi_;
    case 31:
        return dist_;
    case 32:
        return mi_;
    default:
        return ModelMohr::getProperty(index);
    }
}

void ModelHoek::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    // The pending line belongs to the old constants, so it is stored before any of them changes;
    // later, the old stress would be combined with new values. Clearing the valid dimension then
    // makes the next run initialise again.
    applyPendingFit();
    setValid(0);
    switch (index) {
    case 10:
        hb_mmi_ = p.to<double>();
        break;
    case 11:
        hb_ssi_ = p.to<double>();
        break;
    case 12:
        hb_aai_ = p.to<double>();
        break;
    case 13:
        hb_sci_ = p.to<double>();
        break;
    case 14:
        mTab_ = p.to<std::string>();
        break;
    case 15:
        sTab_ = p.to<std::string>();
        break;
    case 16:
        aTab_ = p.to<std::string>();
        break;
    case 17:
        cTab_ = p.to<std::string>();
        break;
    case 18:
        mULTab_ = p.to<std::string>();
        break;
    case 19:
        tTab_ = p.to<std::string>();
        break;
    case 20:
        hb_cd_ = p.to<double>();
        break;
    case 21:
        bEplas_s_ = p.to<bool>();
        break;
    case 22:
        hb_sop = p.to<bool>();
        break;
    case 23:
        hoek_psi_ = p.to<double>();
        break;
    case 24:
        hb_len = p.to<double>();
        break;
    case 25:
        hb_evolution_ = p.to<double>();
        break;
    case 26:
        hb_mmc_ = p.to<double>();
        break;
    case 27:
        hb_ssc_ = p.to<double>();
        break;
    case 28:
        hb_aac_ = p.to<double>();
        break;
    case 29:
        hb_scc_ = p.to<double>();
        break;
    case 30:
        gsi_ = p.to<double>();
        break;
    case 31:
        dist_ = p.to<double>();
        break;
    case 32:
        mi_ = p.to<double>();
        break;
    default:
        // Indices 1 to 9 belong to the base class. Any other unlisted index is ignored, though the
        // model has already been marked as not initialised.
        if (index >= 1 && index <= 9)
            ModelMohr::setProperty(index, p, restoreVersion);
        break;
    }
}

void ModelHoek::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    const ModelHoek* m = castSource<ModelHoek>(source);
    ModelMohr::copy(source);
    // The source's four members may hold an older line, so its current tangent is taken instead.
    // The source keeps its pending fit, while this object ends with none and needs no copy of
    // pendingStress_.
    const Tangent t = m->currentTangent();
    cohesion_ = t.cohesion;
    friction_ = t.friction;
    dilation_ = t.dilation;
    tension_ = t.tension;
    fitPending_ = false;
    hb_mmi_ = m->hb_mmi_;
    hb_mmc_ = m->hb_mmc_;
    hb_ssi_ = m->hb_ssi_;
    hb_ssc_ = m->hb_ssc_;
    hb_aai_ = m->hb_aai_;
    hb_aac_ = m->hb_aac_;
    hb_sci_ = m->hb_sci_;
    hb_scc_ = m->hb_scc_;
    hb_cd_ = m->hb_cd_;
    hoek_psi_ = m->hoek_psi_;
    hb_len = m->hb_len;
    hb_sop = m->hb_sop;
    bEplas_s_ = m->bEplas_s_;
    // Only the table names are copied here; initialize looks up the pointers through the state.
    mTab_ = m->mTab_;
    sTab_ = m->sTab_;
    aTab_ = m->aTab_;
    cTab_ = m->cTab_;
    mULTab_ = m->mULTab_;
    tTab_ = m->tTab_;
    hb_evolution_ = m->hb_evolution_;
    gsi_ = m->gsi_;
    dist_ = m->dist_;
    mi_ = m->mi_;
}

// The last index decides what the scale acts on. 13 or 29 makes run scale the strength constant
// hb_scc_; any other makes tangentAt scale cohesion and the tangent of friction. An empty list
// keeps the earlier choice. The pending fit is stored first because tangentAt reads both scale_
// and hb_sop.
void ModelHoek::scaleProperties(const double& scale, const std::vector<uint32>& indices)
{
    applyPendingFit();
    scale_ = scale;
    if (!indices.empty())
        hb_sop = indices.back() == 13 || indices.back() == 29;
    setValid(0);
}

void ModelHoek::initialize(uint32 dim, State* state)
{
    applyPendingFit();
    setValid(dim);
    try {
        // The null state selects the general constants, whatever condition the zone has.
        ModelElastic::updateParameters(nullptr);
        if (isD0(hb_mmi_) && isD0(hb_ssi_) && isD0(hb_aai_)) {
            if (gsi_ > 100.0)
                throw std::runtime_error("Hoek-Brown model: GSI should be no more than 100.");
            // Within this range the divisors below stay between 14 and 28 and between 6 and 9, so
            // neither can be zero.
            if (dist_ > 1.0 || dist_ < 0.0)
                throw std::runtime_error(
                    "Hoek-Brown model: disturbance should be between 0 and 1.");
            if (gsi_ <= 0.0 || mi_ <= 0.0)
                throw std::runtime_error(
                    "Hoek-Brown model: geological-strength-index and constant-mi should be "
                    "positive for this case beacuse constant-mb,-s,-a are all zero.");
            // For gsi_ = 50, mi_ = 10 and dist_ = 0 this gives mb = 1.677, s = 0.00387 and a =
            // 0.5057. They are stored as the initial constants, so a later initialisation finds
            // them non-zero and does not derive them again.
            hb_mmi_ = mi_ * std::exp((gsi_ - 100.0) / (28.0 - 14.0 * dist_));
            hb_ssi_ = std::exp((gsi_ - 100.0) / (9.0 - 3.0 * dist_));
            // The constant is exp(-20/3).
            hb_aai_ = 0.5 + (std::exp(-gsi_ / 15.0) - 0.0012726338013398079) / 6.0;
        }
        const auto find = [&](const std::string& id) {
            // A null pointer marks a constant that no table drives.
            return id.empty() ? nullptr : state->getTableIndexFromID(id);
        };
        iMTab_ = find(mTab_);
        iSTab_ = find(sTab_);
        iATab_ = find(aTab_);
        iCTab_ = find(cTab_);
        iMULTab_ = find(mULTab_);
        iTTab_ = find(tTab_);
        if (iTTab_ && brittle_)
            throw std::runtime_error(brittleText);
        // The tables are read at the evolution already reached, so initialising midway does not
        // restart softening. With hb_len = 1 and a 3D zone of volume 8, whose size is 2, an
        // evolution of 0.01 is looked up at 0.005.
        double x = hb_evolution_;
        if (hb_len != 0.0)
            x = hb_evolution_ * hb_len / std::pow(state->getZoneVolume(false), 1.0 / dim);
        // Table values replace the initial constants before the zero checks, so a table that
        // returns 0 for mb or sci is refused too.
        if (iMTab_)
            hb_mmi_ = state->getYFromX(iMTab_, x);
        if (iSTab_)
            hb_ssi_ = state->getYFromX(iSTab_, x);
        if (iATab_)
            hb_aai_ = state->getYFromX(iATab_, x);
        if (iCTab_)
            hb_sci_ = state->getYFromX(iCTab_, x);
        if (iTTab_)
            tension_ = state->getYFromX(iTTab_, x);
        if (isD0(hb_sci_))
            throw std::runtime_error("Hoek-Brown property constant-sci cannot be zero.");
        if (isD0(hb_mmi_))
            throw std::runtime_error("Hoek-Brown property constant-mb cannot be zero.");
    } catch (...) {
        // A model that failed to initialise tries again at its next step.
        setValid(0);
        throw;
    }
    // tangentAt and surelyInside read these current constants, which endOfStep may change. A
    // failed initialisation has already thrown and leaves them as they were.
    hb_mmc_ = hb_mmi_;
    hb_ssc_ = hb_ssi_;
    hb_aac_ = hb_aai_;
    hb_scc_ = hb_sci_;
}

// Fits the line at confinement p, with compression positive. For mb = 12, s = 1, a = 0.5, sci = 10
// and p = 2.5, base is 4, power 0.5 and the slope k is 4, so sin(friction) is 0.6 and friction
// 36.87 degrees. With q = 20 the cohesion is 3.125.
ModelHoek::Tangent ModelHoek::tangentAt(double p) const
{
    Tangent t{};
    const double mb = hb_mmc_, s = hb_ssc_, a = hb_aac_, sci = hb_scc_;
    const bool reduced = scale_ != 0.0 && !hb_sop;
    // q = (s sci^(1/a) + mb p sci^((1-a)/a))^a = sci base^a.
    const double base = mb * p / sci + s;
    const double power = std::pow(base, a - 1.0);
    const double k = 1.0 + a * mb * power;
    // An infinite slope (no strength s at no confinement) is the limit of 90 degrees.
    const double sinPhi = std::isinf(k) ? 1.0 : std::clamp((k - 1.0) / (k + 1.0), -1.0, 1.0);
    t.friction = std::asin(sinPhi) / degrad;
    // The scale acts on the tangent, not the angle: 36.87 degrees at a scale of 0.5 becomes 20.56.
    if (reduced)
        t.friction = std::atan(std::tan(t.friction * degrad) * scale_) / degrad;

    double psi = hoek_psi_;
    // -1 makes dilation equal to friction, any other non-zero value is a factor on friction, and
    // zero leaves hoek_psi_. Friction is already reduced here, and it caps the result.
    if (std::abs(hb_cd_) > DBL_EPSILON)
        psi = (hb_cd_ == -1.0 ? 1.0 : hb_cd_) * t.friction;
    t.dilation = std::min(psi, t.friction);

    // base^a from the power already found, where that is exact.
    const double q = base > 0.0 ? sci * base * power : sci * std::pow(base, a);
    // Solves k p + 2 c sqrt(k) = p + q for c, so that line and envelope meet at p.
    t.cohesion = ((1.0 - k) * p + q) / 2.0 / std::sqrt(k);
    if (reduced)
        t.cohesion *= scale_;

    // The envelope ends in tension where base reaches zero, at sci s / mb, and the limit may not
    // lie beyond that. Since the fit stores the result in tension_, a lowered limit stays lowered
    // for later fits.
    t.tension = std::min(tension_, mb != 0.0 ? sci * s / mb : sci * 1e20);
    return t;
}

void ModelHoek::fitTangent(double p)
{
    const Tangent t = tangentAt(p);
    friction_ = t.friction;
    dilation_ = t.dilation;
    cohesion_ = t.cohesion;
    tension_ = t.tension;
    fitPending_ = false;
}

ModelHoek::Tangent ModelHoek::currentTangent() const
{
    if (!fitPending_)
        return Tangent{friction_, dilation_, cohesion_, tension_};
    // z is the least compressive principal stress, and tension counts as no confinement. This must
    // match p in runPlastic, or a postponed fit would give another line than an immediate one.
    const double z = pendingStress_.getEigenInfo().z();
    return tangentAt(z <= 0.0 ? -z : 0.0);
}

void ModelHoek::applyPendingFit()
{
    if (!fitPending_)
        return;
    const Tangent t = currentTangent();
    friction_ = t.friction;
    dilation_ = t.dilation;
    cohesion_ = t.cohesion;
    tension_ = t.tension;
    fitPending_ = false;
}

// With the mean stress m and q = sqrt(J2), every principal value is at most m + 2 q / sqrt(3)
// and p3 - p1 is at most 2 q. All compressive, the confinement is at least
// c0 = -(m + 2 q / sqrt(3)), where the strength sci (mb c0 / sci + s)^a is at least
// sci min(base, 1) (a <= 1) and never more than at the true confinement. The tangent's apex
// sci s / (a mb) at no confinement, and higher beyond, is above any compressive stress.
bool ModelHoek::surelyInside(const SymTensor& st) const
{
    const double mb = hb_mmc_, s = hb_ssc_, a = hb_aac_, sci = hb_scc_;
    // False only means not proven, and run then does the full check. Written as negated
    // comparisons, the tests also send NaN constants that way.
    if (!(mb > 0.0 && s > 0.0 && a > 0.0 && a <= 0.999 && sci > 0.0))
        return false;
    // Below sci s / mb the tangent's apex never lowers the tensile limit.
    if (!(tension_ <= sci * s / mb))
        return false;
    const double m = st.trace() / 3.0;
    const double q = std::sqrt(st.getJ2());
    const double p3 = m + 1.1547005383792517 * q; // 2 / sqrt(3), rounded up
    const double margin = 1e-10 * (std::abs(m) + q + sci + std::abs(tension_));
    if (p3 > -margin || p3 - tension_ > -margin)
        return false;
    const double base = mb * -p3 / sci + s;
    const double d = 2.0 * q + margin;
    // Spares the power where it can, since base^a is at least min(base, 1). With sci = 10, base =
    // 4 and a = 0.5, a d below 10 passes here, while one between 10 and 20 needs the exact test.
    if (d < sci * std::min(base, 1.0) * (1.0 - 1e-12))
        return true;
    return d < sci * std::pow(base, a) * (1.0 - 1e-12);
}

double ModelHoek::getStrengthStressRatio(const SymTensor& stress) const
{
    const Tangent t = currentTangent();
    return strengthStressRatio(stress, t.friction, t.cohesion, t.tension);
}



void ModelHoek::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    if (state->modulus_reduction_factor_ > 0.0)
        ModelMohr::moduliReduction(state->modulus_reduction_factor_, nullptr);
    state->state_ = nowToPast(state->state_);
    double* slot = state->working_;
    // Both slots are sums over the whole zone: cleared at sub-zone 0, added to by runPlastic with
    // the sub-zone's volume as weight, and read at the last sub-zone. Sub-zone 0 must therefore
    // run first.
    if (state->sub_zone_ == 0)
        slot[0] = slot[1] = 0.0;
    const double v = state->getSubZoneVolume();
    ModelElastic::elasticTrial(state);
    state->viscous_ = true;
    // Returning here also skips endOfStep, so the evolution value and the table-driven constants
    // stay as they are.
    if (!canFail())
        return;

    // Starts from the initial value each time so that the scale does not compound over steps.
    if (scale_ != 0.0 && hb_sop)
        hb_scc_ = hb_sci_ * scale_;
    // Without tables nothing reads the confinement sum nor the constants change at the zone's
    // end, so that a step surely inside the envelope leaves its line to be fitted later.
    const bool tables = iMTab_ || iSTab_ || iATab_ || iCTab_ || iMULTab_ || iTTab_;
    if (!tables && !(state->modulus_reduction_factor_ > 0.0) &&
        state->condition_ == State::D3 && surelyInside(state->stnS_)) {
        // Replacing an earlier pending stress loses nothing: the line depends only on the latest
        // one, and surelyInside has checked that the fit would not lower tension_.
        pendingStress_ = state->stnS_;
        fitPending_ = true;
    } else {
        runPlastic(state, v);
    }
    endOfStep(dim, state);
}

void ModelHoek::runPlastic(State* state, double v)
{
    double* slot = state->working_;
    SymTensorInfo info;
    DVect3 prin = state->stnS_.getEigenInfo(&info);
    const DVect3 trial = prin;
    const double p = trial.z() <= 0.0 ? -trial.z() : 0.0;
    slot[1] += p * v;
    // Must precede updateParameters and returnGeneral, so that the members hold this step's line
    // when they run.
    fitTangent(p);
    double f1 = 0.0, f3 = 0.0;
    updateParameters(false, &f1, &f3, state);

    const double t = tension_;
    double fs = 0.0, ft = 0.0;
    const uint32 iPlasticity = returnGeneral(state, &prin, &fs, &ft);
    if (iPlasticity != 0) {
        state->stnS_ = info.resolve(prin);
        state->viscous_ = false;
        if (iPlasticity == 1) {
            const double a = f1 * fs, b = f3 * fs;
            if (bEplas_s_) {
                // The middle direction has no plastic strain, hence the bare m * m below. For a =
                // -1e-3 and b = 2e-3 this measure gives 1.53e-3, while the other one gives 2e-3.
                const double m = (a + b) / 3.0;
                slot[0] += std::sqrt(0.5 * ((a - m) * (a - m) + m * m + (b - m) * (b - m))) * v;
            } else {
                slot[0] += std::abs(b) * v;
            }
        } else if (!bEplas_s_) {
            // Returning one principal stress by ft takes a strain of ft / e1_. Returning two
            // couples them through e2_, so their strains sum to the summed excess over e1_ + e2_:
            // 1.6e6 over 1.2e9 + 4e8 is 1e-3.
            if (iPlasticity == 2)
                slot[0] += ft / e1_ * v;
            else if (iPlasticity == 3)
                slot[0] += ((trial.y() - t) + ft) / (e1_ + e2_) * v;
            else
                slot[0] += ((trial.x() - t) + (trial.y() - t) + ft) / bulk_ * v;
        }
    }
}

void ModelHoek::endOfStep(uint32 dim, State* state)
{
    const double* slot = state->working_;
    if (state->sub_zone_ + 1 != state->total_sub_zones_)
        return;
    const double f = zoneAverageFactor(*state);
    hb_evolution_ += f * slot[0];
    // The multiplier for the zone's confinement applies to the whole accumulated value but is not
    // stored in it, so a later change of confinement rescales earlier strain too.
    const double w = iMULTab_ ? state->getYFromX(iMULTab_, std::abs(f * slot[1])) : 1.0;
    double x = hb_evolution_ * w;
    if (std::abs(hb_len) > DBL_EPSILON)
        x = x * hb_len / std::pow(state->getZoneVolume(false), 1.0 / dim);
    // The initial constants stay untouched, and the line already fitted keeps its friction and
    // cohesion until the next fit uses the new values.
    if (iMTab_)
        hb_mmc_ = state->getYFromX(iMTab_, x);
    if (iSTab_)
        hb_ssc_ = state->getYFromX(iSTab_, x);
    if (iATab_)
        hb_aac_ = state->getYFromX(iATab_, x);
    if (iCTab_)
        hb_scc_ = state->getYFromX(iCTab_, x);
    if (iTTab_)
        tension_ = state->getYFromX(iTTab_, x);
}

void ModelHoek::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
