// The strain-softening Mohr-Coulomb model: the Mohr-Coulomb returns with the plastic strain
// increments of each case, the zone average at the last sub-zone and the table updates.
#include "models/strainsoftening/modelstrainsoftening.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <cmath>
#include <stdexcept>

namespace models {

// Each sub-zone step makes an elastic trial, returns the stress to the yield limits and adds its
// plastic strain times its volume to two sums in the state's working_ array. The last sub-zone
// turns the sums into zone averages, adds them to the hardening parameters sHP_ and tHP_, and
// reads the strengths from the tables at the new values. Strengths from tables therefore stay
// fixed while a zone is computed, and only a brittle tensile failure changes one midway. Sub-zone
// 0 must come first because it clears the sums, and the highest index last because it uses them
// up.
ModelStrainSoftening::ModelStrainSoftening(unsigned short option) : ModelMohr(option) {}

// The base is built with option 0, not the source's option; copy then brings over the properties.
ModelStrainSoftening::ModelStrainSoftening(const ModelStrainSoftening& other) noexcept
    : ModelMohr(0)
{
    copy(&other);
}

ModelStrainSoftening& ModelStrainSoftening::operator=(const ModelStrainSoftening& other)
{
    copy(&other);
    return *this;
}

base::Property ModelStrainSoftening::getProperty(uint32 index) const
{
    switch (index) {
    case 10:
        return cTable_;
    case 11:
        return fTable_;
    case 12:
        return dTable_;
    case 13:
        return tTable_;
    case 14:
        return sHP_;
    case 15:
        return tHP_;
    default:
        return ModelMohr::getProperty(index);
    }
}

// The marker is reset even for an ignored index, so the next run initialises again: tables are
// looked up anew and their values replace the strengths they govern.
void ModelStrainSoftening::setProperty(uint32 index, const base::Property& p,
                                       uint32 restoreVersion)
{
    setValid(0);
    switch (index) {
    case 10:
        cTable_ = p.to<std::string>();
        break;
    case 11:
        fTable_ = p.to<std::string>();
        break;
    case 12:
        dTable_ = p.to<std::string>();
        break;
    case 13:
        tTable_ = p.to<std::string>();
        break;
    case 14:
        sHP_ = p.to<double>();
        break;
    case 15:
        tHP_ = p.to<double>();
        break;
    default:
        // Indices 1 to 9 belong to the base class; 0 and anything above 15 are dropped here.
        if (index >= 1 && index <= 9)
            ModelMohr::setProperty(index, p, restoreVersion);
        break;
    }
}

void ModelStrainSoftening::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // The cast comes before the first assignment, so a source of the wrong class leaves this model
    // unchanged. Table handles are not copied, as findTables gets them again from the identifiers.
    const ModelStrainSoftening* m = castSource<ModelStrainSoftening>(source);
    ModelMohr::copy(source);
    cTable_ = m->cTable_;
    fTable_ = m->fTable_;
    dTable_ = m->dTable_;
    tTable_ = m->tTable_;
    sHP_ = m->sHP_;
    tHP_ = m->tHP_;
}

void ModelStrainSoftening::findTables(State* state)
{
    // Clearing all handles first lets go of a table whose identifier has since been emptied. An
    // identifier without a table also gives null, and that strength then keeps its set value.
    iCohesion_ = iFriction_ = iDilation_ = iTension_ = nullptr;
    if (!cTable_.empty())
        iCohesion_ = state->getTableIndexFromID(cTable_);
    if (!fTable_.empty())
        iFriction_ = state->getTableIndexFromID(fTable_);
    if (!dTable_.empty())
        iDilation_ = state->getTableIndexFromID(dTable_);
    if (!tTable_.empty())
        iTension_ = state->getTableIndexFromID(tTable_);
    // A brittle failure sets the tension to 0, and a tension table would overwrite that at the end
    // of the zone.
    if (iTension_ && brittle_)
        throw std::runtime_error(brittleText);
}

void ModelStrainSoftening::initialize(uint32 dim, State* state)
{
    setValid(dim);
    try {
        findTables(state);
        if (iTension_)
            tension_ = state->getYFromX(iTension_, tHP_);
        // Each table is read exactly when its own handle exists.
        if (iCohesion_)
            cohesion_ = state->getYFromX(iCohesion_, sHP_);
        if (iFriction_)
            friction_ = state->getYFromX(iFriction_, sHP_);
        if (iDilation_)
            dilation_ = state->getYFromX(iDilation_, sHP_);
        // The strengths must be loaded by now, since the derived constants are computed from them.
        // The old record is dropped first so that it cannot outlive an update that throws.
        updated_ = false;
        updateParameters(false, &sf1_, &sf3_, state);
        recordUpdate(state);
    } catch (...) {
        // A model that failed to initialise tries again at its next step.
        setValid(0);
        throw;
    }
}

// Square root of the second invariant of the deviatoric plastic strain, with principal values a, 0
// and b; the middle deviator is 0 - m, hence m * m. For a = 1, b = -1 the result is 1; for a = 1,
// b = 0 it is 1 / sqrt(3).
double ModelStrainSoftening::shearMeasure(double a, double b)
{
    const double m = (a + b) / 3.0;
    const double da = a - m, db = b - m;
    return std::sqrt(0.5 * (da * da + m * m + db * db));
}

void ModelStrainSoftening::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    // The elastic constants only: the plasticity constants follow at the last sub-zone.
    if (state->modulus_reduction_factor_ > 0.0)
        ModelElastic::moduliReduction(state->modulus_reduction_factor_, nullptr);
    // Must precede the returns below, which set the "now" bits of this step.
    state->state_ = nowToPast(state->state_);
    if (state->sub_zone_ == 0) {
        state->working_[0] = 0.0;
        state->working_[1] = 0.0;
    }
    const double v = state->getSubZoneVolume();
    ModelElastic::elasticTrial(state);
    state->viscous_ = true;
    // A model that cannot fail ends with the trial stress and skips the zone update too.
    if (!canFail())
        return;
    if (supportsUniaxial() && state->condition_ == State::D1)
        softenUniaxial(state, v);
    else if (supportsPlaneStress() && state->condition_ == State::D2)
        softenPlaneStress(state, v);
    else
        softenGeneral(state, v);

    if (state->sub_zone_ + 1 != state->total_sub_zones_)
        return;
    // With zone volume 2 and two overlaid sets f is 0.25: four sub-zones of volume 1, each
    // strained by 0.001, sum to 0.004 and average 0.001.
    const double f = zoneAverageFactor(*state);
    const double shear = state->working_[0];
    const double tensile = state->working_[1];
    sHP_ += f * shear;
    tHP_ += f * tensile;
    if (shear > 0.0) {
        if (iCohesion_)
            cohesion_ = state->getYFromX(iCohesion_, sHP_);
        if (iFriction_)
            friction_ = state->getYFromX(iFriction_, sHP_);
        if (iDilation_)
            dilation_ = state->getYFromX(iDilation_, sHP_);
    }
    if (tensile > 0.0 && iTension_)
        tension_ = state->getYFromX(iTension_, tHP_);
    updateAtZoneEnd(state);
}

// Call this after updateParameters, so that the recorded tension is the one after its cut-off.
void ModelStrainSoftening::recordUpdate(const State* state)
{
    updated_ = true;
    updatedGeneral_ = state && state->condition_ == State::D3;
    updatedCohesion_ = cohesion_;
    updatedFriction_ = friction_;
    updatedDilation_ = dilation_;
    updatedTension_ = tension_;
    updatedE1_ = e1_;
    updatedE2_ = e2_;
}

// Exact comparison is intended: the slightest change of an input forces the update, and a NaN
// equals nothing, so it forces it as well.
void ModelStrainSoftening::updateAtZoneEnd(State* state)
{
    // The update is a function of these inputs alone (the tension after its cut-off gives
    // itself again).
    if (updated_ && updatedGeneral_ == (state->condition_ == State::D3) &&
        updatedCohesion_ == cohesion_ && updatedFriction_ == friction_ &&
        updatedDilation_ == dilation_ && updatedTension_ == tension_ && updatedE1_ == e1_ &&
        updatedE2_ == e2_)
        return;
    updateParameters(true, &sf1_, &sf3_, state);
    recordUpdate(state);
}

void ModelStrainSoftening::softenGeneral(State* state, double v)
{
    if (surelyElastic(state->stnS_))
        return;
    SymTensorInfo info;
    DVect3 prin = state->stnS_.getEigenInfo(&info);
    // The return overwrites prin, while the tensile strains below are measured from the trial
    // values and from the limit in force before it.
    const DVect3 trial = prin;
    const double t = tension_;
    double fs = 0.0, ft = 0.0;
    const uint32 iPlasticity = returnGeneral(state, &prin, &fs, &ft);
    if (iPlasticity == 0)
        return;
    state->viscous_ = false;
    state->stnS_ = info.resolve(prin);
    switch (iPlasticity) {
    case 1:
        state->working_[0] += shearMeasure(sf1_ * fs, sf3_ * fs) * v;
        break;
    case 2:
        state->working_[1] += ft / e1_ * v;
        break;
    case 3:
        // Strains a and b in two directions satisfy e1 a + e2 b = x and e2 a + e1 b = y for the
        // excesses x and y, so a + b = (x + y) / (e1 + e2). With e1 = 3, e2 = 1 and excesses 4 and
        // 2 that is 1.5. Three directions give e1 + 2 e2 in the same way.
        state->working_[1] += ((trial.y() - t) + ft) / (e1_ + e2_) * v;
        break;
    default:
        state->working_[1] += ((trial.y() - t) + ft + (trial.x() - t)) / (e1_ + 2.0 * e2_) * v;
        break;
    }
}

void ModelStrainSoftening::softenPlaneStress(State* state, double v)
{
    SymTensor& st = state->stnS_;
    const double c = 0.5 * (st.d11_ + st.d22_);
    const double d = 0.5 * (st.d11_ - st.d22_);
    const double r = std::sqrt(d * d + st.d12_ * st.d12_);
    const double smax = c + r;
    const double smin = c - r;
    // This is twice the angle of the principal direction, as on Mohr's circle, so the rotation
    // back needs no halving.
    const double theta = isD0(st.d12_) && isD0(d) ? 0.0 : std::atan2(st.d12_, d);
    const double s33 = st.d33_;
    const double t = tension_;
    const double e1 = e1_, e2 = e2_;
    const double dd = e1 * e1 - e2 * e2;
    uint64& now = state->state_;
    double& shearSum = state->working_[0];
    double& tensileSum = state->working_[1];

    // The tensile limit after a tensile failure: 0 for good in brittle mode.
    const auto limit = [&]() {
        if (!brittle_)
            return t;
        // The local t keeps the old limit, so this sub-zone's strains are still measured from it,
        // while later sub-zones start from 0.
        tension_ = 0.0;
        return 0.0;
    };
    // Both in-plane values beyond the cut-off.
    const auto both = [&](double* a2, double* b2) {
        now |= bits::tensionNow;
        *a2 = *b2 = limit();
        // Solves e1 p + e2 q = smin - t and e2 p + e1 q = smax - t, with dd as the determinant.
        // For e1 = 3, e2 = 1 and excesses 2 and 4, p = 0.25 and q = 1.25.
        const double p = (e1 * (smin - t) - e2 * (smax - t)) / dd;
        const double q = (e1 * (smax - t) - e2 * (smin - t)) / dd;
        tensileSum += (p + q) * v;
    };
    // The in-plane maximum beyond the cut-off.
    const auto major = [&](double* a2, double* b2) {
        now |= bits::tensionNow;
        *a2 = limit();
        *b2 = smin - e2 / e1 * (smax - t);
        tensileSum += (smax - t) / e1 * v;
    };

    double a2 = smax, b2 = smin;
    if (s33 > smax) {
        // Here s33 is the major stress and is left alone, so smin takes the whole correction. With
        // nph_ = 3, csn_ = 2, s33 = 0 and smin = -4, fs is 2 and b2 = -2, where the criterion is
        // exactly zero.
        const double fs = nph_ * s33 - smin - csn_;
        if (fs <= 0.0)
            return;
        now |= bits::shearNow;
        a2 = smax + e2 / e1 * fs;
        b2 = smin + fs;
        shearSum += shearMeasure(0.0, fs / e1) * v;
    } else if (s33 >= smin) {
        const double fs = nph_ * smax - smin - csn_;
        if (smin - t > 0.0) {
            // The order of the tests matters: the combined shear and tension case must come before
            // the two single ones, whose conditions it also meets.
            both(&a2, &b2);
        } else if (fs > 0.0 && smax - t > 0.0) {
            now |= bits::shearNow | bits::tensionNow;
            const double tl = limit();
            a2 = tl;
            b2 = nph_ * tl - csn_;
            // The stress goes to the corner of both limits. The strains a (minor) and b (major)
            // solve the same pair of equations as above; shear flow accounts for -a * nps_ of the
            // major strain, and the rest of b counts as tensile.
            const double q = smin - (nph_ * tl - csn_);
            const double a = (e1 * q - e2 * (smax - t)) / dd;
            const double b = (e1 * (smax - t) - e2 * q) / dd;
            shearSum += shearMeasure(-a, 0.0) * v;
            tensileSum += (a * nps_ + b) * v;
        } else if (smax - t > 0.0) {
            major(&a2, &b2);
        } else if (fs > 0.0) {
            now |= bits::shearNow;
            a2 = smax + sc3_ * fs;
            b2 = smin + sc1_ * fs;
            shearSum += shearMeasure(sf1_ * fs, sf3_ * fs) * v;
        } else {
            return;
        }
    } else {
        const double fs = nph_ * smax - s33 - csn_;
        if (smin - t > 0.0) {
            both(&a2, &b2);
        } else if (smax - t > 0.0) {
            major(&a2, &b2);
        } else if (fs > 0.0) {
            now |= bits::shearNow;
            // Now s33 is the fixed minor stress, so smax is lowered. With nph_ = 3, csn_ = 2, smax
            // = 2 and s33 = -5, fs is 9 and a2 = -1, which meets 3 * a2 - s33 - csn_ = 0.
            a2 = smax - fs / nph_;
            b2 = smin - e2 / e1 * fs / nph_;
            shearSum += shearMeasure(fs / (nph_ * e1), 0.0) * v;
        } else {
            return;
        }
    }

    const double c2 = 0.5 * (a2 + b2);
    const double r2 = 0.5 * (a2 - b2);
    st.d11_ = c2 + std::cos(theta) * r2;
    st.d22_ = c2 - std::cos(theta) * r2;
    st.d12_ = std::sin(theta) * r2;
    st.d13_ = 0.0;
    st.d23_ = 0.0;
    // Reached after a correction; the elastic exits above return earlier and leave the flag set.
    state->viscous_ = false;
}

void ModelStrainSoftening::softenUniaxial(State* state, double v)
{
    constexpr double sqrt3 = 1.7320508075688772;
    double& s = state->stnS_.d11_;
    const double t = tension_;
    if (s > 0.0) {
        const double g = (nph_ * s - csn_) / nph_;
        // Comparing g with s - t picks the lower limit, csn_ / nph_ or t. With csn_ = 6, nph_ = 3,
        // t = 1 and s = 3, g is 1 and s - t is 2, so tension governs; a tie also goes to tension.
        if (g > 0.0 && g > s - t) {
            state->state_ |= bits::shearNow;
            state->working_[0] += (nph_ * s - csn_) / (nph_ * e1_ * nps_) / sqrt3 * v;
            s = csn_ / nph_;
        } else if (s - t > 0.0 && s - t >= g) {
            state->state_ |= bits::tensionNow;
            state->working_[1] += (s - t) / e1_ * v;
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
        if (-s - csn_ <= 0.0)
            return;
        state->state_ |= bits::shearNow;
        // In compression the lateral stress 0 is the major one, so the limit is -csn_. Dividing by
        // sqrt3 is shearMeasure for a single strain component.
        state->working_[0] += (-s - csn_) / e1_ / sqrt3 * v;
        s = -csn_;
    }
    state->viscous_ = false;
}

void ModelStrainSoftening::addToStorage(ModelVector* vector, int index)
{
    // Passing *this from here hands over the concrete type, which a call through the base class
    // would not know.
    vector->addToStorage(*this, index);
}

} // namespace models
