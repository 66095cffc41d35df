// The WIPP creep law with Drucker-Prager plasticity: creep and the plastic multiplier of one
// step found together by passes over the step.
#include "models/pwipp/modelpwipp.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"
#include "models/wipp/modelwipp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// The square root of J2 = S:S / 2 of a deviator in the order 11, 22, 33, 12, 13, 23.
double pwippRootJ2(const double* s)
{
    // Each shear component occurs twice in S:S, so after the halving its square counts once. A
    // deviator with only 12 = 3 and 13 = 4 gives 5.
    return std::sqrt(0.5 * (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) + s[3] * s[3] + s[4] * s[4] +
                     s[5] * s[5]);
}

} // namespace

ModelPWipp::ModelPWipp(unsigned short option) : ModelDrucker(option) {}

ModelPWipp::ModelPWipp(const ModelPWipp& other) noexcept : ModelDrucker(0)
{
    copy(&other);
}

ModelPWipp& ModelPWipp::operator=(const ModelPWipp& other)
{
    copy(&other);
    return *this;
}

std::string ModelPWipp::getProperties() const
{
    return ModelDrucker::getProperties() + "," + wippCreepProperties +
           ",strain-shear-plastic,strain-tension-plastic";
}

base::Property ModelPWipp::getProperty(uint32 index) const
{
    if (index <= 8)
        return ModelDrucker::getProperty(index);
    // The order must match the names in getProperties and the pointers in setProperty: index 9
    // reads the first entry and index 20 the last.
    const double values[] = {actE_,  aWipp_, bWipp_, dWipp_, eDot_, dGasC,
                             nWipp_, temp_,  ePrim_, eRate_, sHP_,  tHP_};
    if (index <= 20)
        return values[index - 9];
    return 0.0;
}

void ModelPWipp::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= 8) {
        ModelDrucker::setProperty(index, p, restoreVersion);
        return;
    }
    double* values[] = {&actE_,  &aWipp_, &bWipp_, &dWipp_, &eDot_, &dGasC,
                        &nWipp_, &temp_,  &ePrim_, &eRate_, &sHP_,  &tHP_};
    if (index <= 20)
        *values[index - 9] = p.to<double>();
}

void ModelPWipp::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelPWipp* m = castSource<ModelPWipp>(source);
    ModelDrucker::copy(source);
    temp_ = m->temp_;
    actE_ = m->actE_;
    aWipp_ = m->aWipp_;
    bWipp_ = m->bWipp_;
    dWipp_ = m->dWipp_;
    eDot_ = m->eDot_;
    dGasC = m->dGasC;
    nWipp_ = m->nWipp_;
    ePrim_ = m->ePrim_;
    eRate_ = m->eRate_;
    sHP_ = m->sHP_;
    tHP_ = m->tHP_;
}

void ModelPWipp::initialize(uint32 dim, State*)
{
    ConstitutiveModel::initialize(dim, nullptr);
    if (shear_ <= 0.0 || bulk_ <= 0.0) {
        // Refused again at the next step, instead of stepping without stiffness.
        setValid(0);
        throw std::runtime_error("WIPP-Drucker Model - Invalid modulus.");
    }
}

void ModelPWipp::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in WIPP-Drucker model.");
    State& z = *state;
    const bool creep = z.isCreepInUse();
    const double dtc = creep ? z.getTimeStep() : 0.0;
    // The multiplier is a rate, so a plastic strain is the multiplier times dt1. Without creep dt1
    // must not be 0 as dtc is: h would be 0 and no yield correction could be found.
    const double dt1 = creep ? z.getTimeStep() : 1.0;
    const double v = z.getSubZoneVolume();
    if (z.isThermal())
        temp_ = z.getTemperature();
    if (temp_ == 0.0)
        throw std::runtime_error("Tempareture not assigned in WIPP-Drucker model.");
    // The temperature divides here, which is why a zero one is refused above. With an activation
    // energy of 0 and a nonzero gas constant the factor is 1.
    const double f = std::exp(-actE_ / (temp_ * dGasC));
    ModelDrucker::updateParameters(nullptr);
    // The drop of the shear yield function per unit of the multiplier. For G = 1e8, K = 2e8, q_phi
    // = 0.3 and q_psi = 0.1 it is 1.06e8 dt1.
    const double h = gKQ_ * dt1;
    // Written to the state only once nothing can throw any more.
    uint64 bitsNow = nowToPast(z.state_);
    // The sums of the zone start with its first sub-zone and are closed at the last, so the
    // sub-zones must run in order on one model object. ePrim_ is not reset: it is the start value
    // for the whole zone.
    if (z.sub_zone_ == 0) {
        z.working_[0] = 0.0;
        z.working_[1] = 0.0;
        z.working_[2] = 0.0;
        eRate_ = 0.0;
    }
    const WippLaw wipp{aWipp_, bWipp_, dWipp_, eDot_, nWipp_};

    const SymTensor& e = z.stnE_;
    const SymTensor& st = z.stnS_;
    const double dev = e.trace();
    const double mean = st.trace() / 3.0;
    const double s[6] = {st.d11_ - mean, st.d22_ - mean, st.d33_ - mean, st.d12_, st.d13_, st.d23_};
    const double third = dev / 3.0;
    const double de[6] = {e.d11_ - third, e.d22_ - third, e.d33_ - third, e.d12_, e.d13_, e.d23_};

    double sNew[6];
    double dp[6] = {};
    double meanNew = mean;
    double epsNew = ePrim_;
    double rate = 0.0;
    double lambda = 0.0;
    double tensionStrain = 0.0;
    bool shearFound = false;
    const int passes = creep ? 4 : 2;
    // Each pass computes the end stress afresh from the start stress s. What one pass hands to the
    // next is the latest end deviator, the primary strain and the multiplier.
    for (int pass = 0; pass < passes; ++pass) {
        double sr[6];
        double eps = ePrim_;
        if (pass == 0) {
            for (int i = 0; i < 6; ++i)
                sr[i] = s[i];
        } else {
            for (int i = 0; i < 6; ++i)
                sr[i] = 0.5 * (sNew[i] + s[i]);
            eps = 0.5 * (epsNew + ePrim_);
        }
        const double tauR = pwippRootJ2(sr);
        double c = 0.0; // the creep strain increment is c times sr
        rate = 0.0;
        // Below this bound there is no creep, which also keeps q, a divisor below, away from 0.
        if (creep && tauR * tauR > 1e-8) {
            const double q = tauR * 1.7320508075688772;
            const double es = wipp.steady(q, f);
            rate = std::max(0.0, wipp.primary(es, eps));
            // Without a strain increment the first pass leaves S (1 - 3 G r). For a rate of 1e-12
            // q and G = 1e8, r is 1e-12 dt, so the bound G r = 1 is met at dt = 1e4 whatever the
            // stress.
            const double r = (es + rate) * dtc / q;
            if (shear_ * r > 1.0)
                throw std::runtime_error("Timestep too large for WIPP-Drucker model.");
            c = 1.5 * r;
        }
        // The multiplier is 0 in the first pass, which is therefore a trial without plastic flow.
        // A multiplier found at the end of one pass acts on the stress in the next.
        const double p = tauR > 1e-8 ? 0.5 * dt1 * lambda / tauR : 0.0;
        for (int i = 0; i < 6; ++i) {
            dp[i] = p * sr[i];
            sNew[i] = s[i] + g2_ * (de[i] - c * sr[i] - dp[i]);
        }
        meanNew = mean + bulk_ * (dev - qPsi_ * lambda * dt1);
        epsNew = ePrim_ + rate * dtc;
        if (canFail()) {
            tau_ = pwippRootJ2(sNew);
            const double fs = qPhi_ * meanNew + tau_ - kPhi_;
            const double ft = meanNew - tension_;
            // The mean stress is set straight to the limit and the deviator of this pass is kept.
            // Further passes would compute the mean stress anew and lose the cut-off.
            if (ft > 0.0 && ft >= fs / rc_) {
                bitsNow |= bits::tensionNow;
                tensionStrain += ft / bulk_;
                lambda = 0.0;
                meanNew = tension_;
                break;
            }
            // Once shear has been found, a negative fs is used too: it lowers the multiplier again
            // where the previous pass corrected too far.
            if ((fs > 0.0 && ft <= fs / rc_) || shearFound) {
                bitsNow |= bits::shearNow;
                // h is 0 when the creep time step is 0; the multiplier then stays as it is.
                if (h != 0.0)
                    lambda += fs / h;
                shearFound = true;
            } else {
                lambda = 0.0;
            }
        }
    }

    SymTensor& out = z.stnS_;
    out.d11_ = sNew[0] + meanNew;
    out.d22_ = sNew[1] + meanNew;
    out.d33_ = sNew[2] + meanNew;
    out.d12_ = sNew[3];
    out.d13_ = sNew[4];
    out.d23_ = sNew[5];
    z.state_ = bitsNow;

    // The rate of the pass whose strain enters the zone's primary strain.
    eRate_ += rate * v;
    z.working_[0] += epsNew * v;
    // dp is the plastic strain that the last pass took off the stress. For pure shear its measure
    // is the size of dp[3], the stress given up over 2G.
    if (!isD0(lambda))
        z.working_[1] += pwippRootJ2(dp) * v;
    z.working_[2] += tensionStrain * v;
    // ePrim_ changes only after the last sub-zone, so that all of them start the step from the
    // same primary strain. It is replaced by the average of the end values, while the plastic
    // strains grow by their averages.
    if (z.sub_zone_ + 1 == z.total_sub_zones_) {
        const double avg = zoneAverageFactor(z);
        ePrim_ = z.working_[0] * avg;
        eRate_ *= avg;
        sHP_ += z.working_[1] * avg;
        tHP_ += z.working_[2] * avg;
    }
    z.viscous_ = (bitsNow & (bits::shearNow | bits::tensionNow)) == 0;
}

void ModelPWipp::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
