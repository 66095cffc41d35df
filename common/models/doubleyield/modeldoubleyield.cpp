// The double-yield model: moduli from the cap-pressure table, the eight-case return to the
// shear, tension and cap surfaces, and the hardening of the cap at the last sub-zone.
#include "models/doubleyield/modeldoubleyield.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace models {

namespace {

constexpr const char* bulkText = "double-Yield model: bulk-maximum must be greater than zero.";


// The start of a step: shear and tension "now" bits to bits 2-3, the cap's bit 8 to bit 9;
// the past bits stay as they were. In 32 bits, as every model's state.
constexpr uint64 stepBits(uint64 state) noexcept
{
    // Worked example: 0x101 (shear and volume "now") becomes 0x204, their past bits, with every
    // "now" bit cleared for yieldReturn to set afresh.
    const auto old = static_cast<std::uint32_t>(state);
    return (old & ~std::uint32_t(0x103)) | ((old << 2) & 0xCu) | ((old << 1) & 0x200u);
}

} // namespace

ModelDoubleYield::ModelDoubleYield(unsigned short option) : ModelStrainSoftening(option) {}

ModelDoubleYield::ModelDoubleYield(const ModelDoubleYield& other) noexcept
    : ModelStrainSoftening(0)
{
    // The base is built with option 0, so everything taken from the other model comes through
    // copy.
    copy(&other);
}

ModelDoubleYield& ModelDoubleYield::operator=(const ModelDoubleYield& other)
{
    copy(&other);
    return *this;
}

base::Property ModelDoubleYield::getProperty(uint32 index) const
{
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 1:
        return bulk_;
    case 2:
        return shear_;
    case 3:
        getYPfromBS(bulk_max, shear_max, &young, &poisson);
        return young;
    case 4:
        getYPfromBS(bulk_max, shear_max, &young, &poisson);
        return poisson;
    case 16:
        return capPressure_;
    case 17:
        return multiplier_;
    case 18:
        return pTable_;
    case 19:
        return vHP_;
    case 20:
        return bulk_max;
    case 21:
        return shear_max;
    default:
        if (index >= 5 && index <= 15)
            return ModelStrainSoftening::getProperty(index);
        return 0.0;
    }
}

void ModelDoubleYield::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    // Any property set makes the next run initialise again, which rereads the tables and rederives
    // the constants.
    setValid(0);
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 1:
        // This value lasts only until that initialisation, which overwrites it with bulk_max; the
        // same holds for shear_ and shear_max.
        bulk_ = p.to<double>();
        break;
    case 2:
        shear_ = p.to<double>();
        break;
    case 3:
        getYPfromBS(bulk_max, shear_max, &young, &poisson);
        young = p.to<double>();
        // With a non-zero restoreVersion the maximum moduli stay untouched here; they have their
        // own indices, 20 and 21.
        if (restoreVersion == 0)
            getBSfromYP(young, poisson, &bulk_max, &shear_max);
        break;
    case 4:
        getYPfromBS(bulk_max, shear_max, &young, &poisson);
        poisson = p.to<double>();
        if (restoreVersion == 0) {
            if (young == 0.0)
                throw std::runtime_error(
                    "Young's Modulus must be non-zero before you can specify Poisson's Ratio.");
            getBSfromYP(young, poisson, &bulk_max, &shear_max);
        }
        break;
    case 16:
        capPressure_ = p.to<double>();
        break;
    case 17:
        multiplier_ = p.to<double>();
        break;
    case 18:
        pTable_ = p.to<std::string>();
        break;
    case 19:
        vHP_ = p.to<double>();
        break;
    case 20:
        bulk_max = p.to<double>();
        break;
    case 21:
        shear_max = p.to<double>();
        break;
    default:
        if (index >= 5 && index <= 15)
            ModelStrainSoftening::setProperty(index, p, restoreVersion);
        break;
    }
}

void ModelDoubleYield::copy(const ConstitutiveModel* source)
{
    // The source is checked before the first assignment, so a throw here leaves this model as it
    // was.
    requireSource(source);
    const ModelDoubleYield* m = castSource<ModelDoubleYield>(source);
    ModelStrainSoftening::copy(source);
    // The table index and the remembered strength are not copied; initialize finds the one from
    // pTable_ and resets the other.
    capPressure_ = m->capPressure_;
    multiplier_ = m->multiplier_;
    pTable_ = m->pTable_;
    vHP_ = m->vHP_;
    bulk_max = m->bulk_max;
    shear_max = m->shear_max;
}

void ModelDoubleYield::deriveConstants()
{
    // A function of the strength alone: not again for the same values.
    if (derived_ && cohesion_ == derivedCohesion_ && friction_ == derivedFriction_ &&
        dilation_ == derivedDilation_)
        return;
    // The strength is remembered before the constants are computed, so the test above can skip the
    // square roots and trigonometry while nothing softens.
    derived_ = true;
    derivedCohesion_ = cohesion_;
    derivedFriction_ = friction_;
    derivedDilation_ = dilation_;
    nph_ = flowFactor(friction_);
    csn_ = 2.0 * cohesion_ * std::sqrt(nph_);
    // Length of the gradient (-1, N) of f_s in the p1-p3 plane: f_s / rc_ is a distance in stress,
    // comparable with f_t. For N = 3 it is sqrt(10) = 3.162.
    rc_ = std::sqrt(1.0 + nph_ * nph_);
    nps_ = flowFactor(dilation_);
    // The apex that the elastic pre-check compares with.
    if (friction_ != apexFriction_ || cohesion_ != apexCohesion_) {
        // Kept apart from the constants above because the apex does not depend on dilation: a
        // change of dilation alone does not recompute the tangent.
        apexFriction_ = friction_;
        apexCohesion_ = cohesion_;
        apex_ = friction_ != 0.0 ? cohesion_ / std::tan(friction_ * degrad) : 0.0;
    }
}

void ModelDoubleYield::initialize(uint32 dim, State* state)
{
    // Marked valid before the work is done; the catch below takes the mark back if a check or a
    // table lookup throws.
    setValid(dim);
    try {
        if (bulk_max <= 0.0)
            throw std::runtime_error(bulkText);
        // A shear maximum left at 0 becomes half the bulk maximum, e.g. 1e9 for a bulk of 2e9, and
        // is stored as the property.
        if (shear_max == 0.0)
            shear_max = 0.5 * bulk_max;
        bulk_ = bulk_max;
        shear_ = shear_max;
        if (multiplier_ <= 0.0)
            multiplier_ = 5.0;
        // Cleared first, so that a model whose table was removed falls back to a constant cap
        // pressure and the maximum moduli.
        iCapPressure_ = nullptr;
        findTables(state);
        if (!pTable_.empty())
            iCapPressure_ = state->getTableIndexFromID(pTable_);
    } catch (...) {
        // A model that failed to initialise tries again at its next step.
        setValid(0);
        throw;
    }
    if (iTension_)
        tension_ = state->getYFromX(iTension_, tHP_);
    if (iCohesion_)
        cohesion_ = state->getYFromX(iCohesion_, sHP_);
    if (iFriction_)
        friction_ = state->getYFromX(iFriction_, sHP_);
    if (iDilation_)
        dilation_ = state->getYFromX(iDilation_, sHP_);
    if (iCapPressure_)
        capPressure_ = state->getYFromX(iCapPressure_, vHP_);
    // Forces a fresh derivation even if the strength equals the remembered one.
    derived_ = false;
    deriveConstants();
    // The tensile strength cannot exceed the apex of the shear surface: c = 1e6 at 30 degrees
    // limits it to 1.73e6. Without friction there is no apex, and only a material without cohesion
    // loses its tension.
    if (friction_ != 0.0)
        tension_ = std::min(tension_, apexOf(friction_));
    else if (std::abs(cohesion_) <= DBL_EPSILON)
        tension_ = 0.0;
}

void ModelDoubleYield::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    state->state_ = stepBits(state->state_);
    // The slots gather the shear, tensile and volumetric increments, each times its sub-zone
    // volume, over the whole step. They are zeroed at sub-zone 0 and read at the last one, so the
    // sub-zones must run in that order.
    double* slot = state->working_;
    if (state->sub_zone_ == 0)
        slot[0] = slot[1] = slot[2] = 0.0;
    const double v = state->getSubZoneVolume();

    double k = bulk_, g = shear_;
    if (iCapPressure_) {
        // Slope 1e8 with multiplier 5 gives K = 5e8 under a maximum of 1e9, and G is halved
        // likewise. A flat or falling table gives the maximum. vHP_ moves only at the last
        // sub-zone, so the sub-zones of a step share these moduli.
        const double s = state->getSlopeFromX(iCapPressure_, vHP_) * multiplier_;
        k = std::min(s > 0.0 ? s : bulk_max, bulk_max);
        g = bulk_max > 0.0 ? shear_max * k / bulk_max : 0.5 * k;
        bulk_ = k;
        shear_ = g;
    }
    // Only the shear modulus is reduced; K, and with it the cap return, keeps its full value. A
    // factor of 0 or less counts as 1.
    const double f = state->modulus_reduction_factor_ > 0.0 ? state->modulus_reduction_factor_
                                                            : 1.0;
    const double gr = f * g;
    // Set anew at each call, since K follows the table and gr the reduction factor; yieldReturn
    // uses e1_ and e2_. They satisfy e1 + 2 e2 = 3 K.
    e1_ = k + 4.0 / 3.0 * gr;
    e2_ = k - 2.0 / 3.0 * gr;
    g2_ = 2.0 * gr;
    ModelElastic::elasticTrial(state);
    // Stands for an elastic sub-zone; yieldReturn turns it off once it has corrected the stress.
    state->viscous_ = true;
    if (!canFail())
        return;
    yieldReturn(state, v, k);

    // Hardening waits for the last sub-zone, so that all sub-zones of a step are returned to the
    // same surfaces.
    if (state->sub_zone_ + 1 != state->total_sub_zones_)
        return;
    const double z = zoneAverageFactor(*state);
    sHP_ += z * slot[0];
    tHP_ += z * slot[1];
    vHP_ += z * slot[2];
    if (slot[0] > 0.0) {
        if (iCohesion_)
            cohesion_ = state->getYFromX(iCohesion_, sHP_);
        if (iFriction_)
            friction_ = state->getYFromX(iFriction_, sHP_);
        if (iDilation_)
            dilation_ = state->getYFromX(iDilation_, sHP_);
    }
    // Must follow the new cohesion, friction and dilation and precede the apex limit below.
    deriveConstants();
    if (slot[1] > 0.0 && iTension_)
        tension_ = state->getYFromX(iTension_, tHP_);
    // Softening may have lowered the apex, so the limit is applied again even when the tension
    // table was not read.
    if (friction_ != 0.0)
        tension_ = std::min(tension_, apexOf(friction_));
    if (slot[2] > 0.0 && iCapPressure_)
        capPressure_ = state->getYFromX(iCapPressure_, vHP_);
}

void ModelDoubleYield::yieldReturn(State* state, double v, double k)
{
    double* slot = state->working_;
    const double pc = capPressure_;
    // Positive once the mean pressure exceeds the cap: a mean stress of -3e6 against pc = 2e6
    // gives 1e6.
    const double fc = -state->stnS_.trace() / 3.0 - pc;
    // Inside the cap and, by the invariant bounds, inside the other surfaces.
    if (fc <= 0.0 && surelyElastic(state->stnS_))
        return;

    const double n = nph_, q = csn_, p = nps_, e1 = e1_, e2 = e2_;
    // a1 and a2 are the changes of p1 and p3 per unit of the shear multiplier. A shear return
    // lowers f_s by lambda t, hence lambda = f_s / t when shear acts alone.
    const double a1 = e1 - p * e2, a2 = e2 - p * e1, t = a1 - a2 * n;
    SymTensorInfo info;
    DVect3 prin = state->stnS_.getEigenInfo(&info);
    const double tl = tension_;
    const double ft = prin.z() - tl;
    const double fs = n * prin.z() - prin.x() - q;
    uint64& now = state->state_;

    const auto shearReturn = [&](double lambda) {
        prin.rx() += a1 * lambda;
        prin.ry() += e2 * (1.0 - p) * lambda;
        prin.rz() += a2 * lambda;
    };
    // The columns of the case: shear multiplier, tensile and volumetric increments.
    bool hasShear = false, hasTensile = false, hasVolume = false;
    double lambda = 0.0, x = 0.0, y = 0.0;

    if (ft <= 0.0) {
        if (fs > 0.0 && fc > 0.0) {
            now |= bits::shearNow | bits::volumeNow;
            // Both surfaces are met together. The shear return lowers f_c by K (1 - P) lambda, and
            // the cap return changes f_s by (N - 1) K y; putting y from f_c = 0 into f_s = 0 gives
            // this lambda.
            lambda = (fs - (1.0 - n) * fc) / (t - k * (1.0 - n) * (1.0 - p));
            y = fc / k - lambda * (1.0 - p);
            shearReturn(lambda);
            prin += DVect3(k * y, k * y, k * y);
            hasShear = hasVolume = true;
        } else if (fs > 0.0) {
            now |= bits::shearNow;
            lambda = fs / t;
            shearReturn(lambda);
            hasShear = true;
        } else if (fc > 0.0) {
            now |= bits::volumeNow;
            // Raising each principal stress by f_c raises the mean by f_c, exactly onto the cap,
            // and leaves the deviator alone.
            prin += DVect3(fc, fc, fc);
            y = fc / k;
            hasVolume = true;
        } else {
            return;
        }
    } else if (fc <= 0.0) {
        // The surface violated by the greater distance wins, and a tie goes to shear. With N = 3
        // and f_t = 1, f_s = 4 gives 1.26 and a shear return, f_s = 3 gives 0.95 and a tensile
        // one.
        const double fsd = fs / rc_;
        if (fsd > 0.0 && fsd >= ft) {
            now |= bits::shearNow;
            lambda = fs / t;
            shearReturn(lambda);
            hasShear = true;
        } else {
            // "flag-brittle" plays no part here, and the increment recorded is 0.
            now |= bits::tensionNow;
            if (prin.x() > tl) {
                prin = DVect3(tl, tl, tl);
            } else if (prin.y() - tl > 0.0) {
                // Two stresses lie above the limit. p1 must change first, because it needs the
                // trial p2. With e1 = 3 e2 and excesses of 3 and 1, p1 falls by 4 / 4 = 1.
                prin.rx() -= (ft + prin.y() - tl) * e2 / (e1 + e2);
                prin.ry() = tl;
                prin.rz() = tl;
            } else {
                const double d = ft * e2 / e1;
                prin.rx() -= d;
                prin.ry() -= d;
                prin.rz() = tl;
            }
            hasTensile = true;
        }
    } else if (fs > 0.0) {
        now |= bits::shearNow | bits::tensionNow | bits::volumeNow;
        const double de = e2 - e1;
        lambda = ((2.0 * n - 1.0) * ft + 3.0 * fc) / de;
        x = ((2.0 * p + 1.0) * fs - 3.0 * (p + 1.0) * fc - ((2.0 * n + 1.0) * p + n + 2.0) * ft) /
            de;
        y = 3.0 * (fs - 2.0 * fc - (n + 1.0) * ft) / de + fc / k;
        // The stress is placed directly on the corner: p3 from f_t = 0, p1 from f_s = 0, then p2
        // from f_c = 0, which needs the other two already set.
        prin.rz() = tl;
        prin.rx() = n * tl - q;
        prin.ry() = -3.0 * pc - prin.x() - prin.z();
        hasShear = hasTensile = hasVolume = true;
    } else {
        now |= bits::tensionNow | bits::volumeNow;
        // p3 falls by f_t while the sum must rise by 3 f_c, so p1 and p2 each rise by half of 3
        // f_c + f_t. For f_c = 1 and f_t = 2 that is 2.5: 5 - 2 = 3.
        const double d = (3.0 * fc + ft) / 2.0;
        prin.rz() = tl;
        prin.rx() += d;
        prin.ry() += d;
        x = (ft + fc) / (e1 - k);
        y = (e1 * fc + k * ft) / (k * (e1 - k));
        hasTensile = hasVolume = true;
    }

    // The corrected principal stresses go back to the global axes along the trial's principal
    // directions.
    state->stnS_ = info.resolve(prin);
    state->viscous_ = false;
    // The increments enter as magnitudes weighted by volume; run scales the sums before adding
    // them to the accumulated strains.
    if (hasShear)
        slot[0] += shearMeasure(lambda, -p * lambda) * v;
    if (hasTensile)
        slot[1] += std::abs(x) * v;
    if (hasVolume)
        slot[2] += std::abs(y) * v;
}

void ModelDoubleYield::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
