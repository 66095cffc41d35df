// The Burgers-Mohr model: the Burgers trial, the Mohr-Coulomb return with the step's
// effective constants, the plastic strain sums and the Kelvin update from the final stress.
#include "models/cvisc/modelcvisc.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// Advances a zone one sub-zone at a time, correcting a viscoelastic trial to the strength limits
// before the Kelvin strain is updated. initialize() derives the strength constants that
// plasticCorrection() reads, so they follow a changed property only after it has run again.
// Plastic strain sums pass from one sub-zone to the next through working_: the first sub-zone
// clears them and the last turns them into zone averages, so the sub-zones must run in order.
constexpr const char* cviscTooLong = "Timestep too large for Burgers-Mohr model.";


} // namespace

ModelCVisc::ModelCVisc(unsigned short option) : ModelBurger(option) {}

ModelCVisc::ModelCVisc(const ModelCVisc& other) noexcept : ModelBurger(0)
{
    copy(&other);
}

ModelCVisc& ModelCVisc::operator=(const ModelCVisc& other)
{
    copy(&other);
    return *this;
}

std::string ModelCVisc::getProperties() const
{
    return ModelBurger::getProperties() +
           ",cohesion,friction,dilation,tension,strain-shear-plastic,strain-tension-plastic";
}

base::Property ModelCVisc::getProperty(uint32 index) const
{
    // Indexes start at 1 and the Burgers properties come first: with 11 of them, index 12 reads
    // values[0], the cohesion, and index 17 the tensile plastic strain.
    if (index <= propertyCount_)
        return ModelBurger::getProperty(index);
    const double values[] = {cohesion_, friction_, dilation_, tension_, sHP_, tHP_};
    if (index <= propertyCount_ + 6)
        return values[index - propertyCount_ - 1];
    return 0.0;
}

void ModelCVisc::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= propertyCount_) {
        ModelBurger::setProperty(index, p, restoreVersion);
        return;
    }
    double* values[] = {&cohesion_, &friction_, &dilation_, &tension_, &sHP_, &tHP_};
    if (index <= propertyCount_ + 6)
        *values[index - propertyCount_ - 1] = p.to<double>();
}

void ModelCVisc::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelCVisc* m = castSource<ModelCVisc>(source);
    ModelBurger::copy(source);
    cohesion_ = m->cohesion_;
    friction_ = m->friction_;
    dilation_ = m->dilation_;
    tension_ = m->tension_;
    sHP_ = m->sHP_;
    tHP_ = m->tHP_;
}

void ModelCVisc::initialize(uint32 dim, State* state)
{
    ModelBurger::initialize(dim, state);
    nph_ = flowFactor(friction_);
    csn_ = 2.0 * cohesion_ * std::sqrt(nph_);
    // The tension limit is capped at the apex: cohesion 1e6 and friction 30 degrees allow at most
    // about 1.73e6. The capped value replaces the property, so a later rise in cohesion does not
    // bring the old limit back.
    if (friction_ != 0.0)
        tension_ = std::min(cohesion_ / std::tan(friction_ * degrad), tension_);
    else if (isD0(cohesion_))
        tension_ = 0.0;
    nps_ = flowFactor(dilation_);
    // Length of the gradient of f_s in (p1, p3), which makes fs / rc_ a distance comparable with
    // ft; N_phi = 3 gives sqrt(10).
    rc_ = std::sqrt(1.0 + nph_ * nph_);
}

int ModelCVisc::plasticCorrection(State* state, double cn, double v)
{
    const double t = tension_;
    const bool apexOn = friction_ > 0.0;
    const double apex = apexOn ? cohesion_ / std::tan(friction_ * degrad) : 0.0;
    {
        // Bounds from the invariants (p3 <= m + 2 q / sqrt(3), p3 - p1 <= 2 q) that put the
        // trial inside all three surfaces spare the decomposition.
        const SymTensor& s = state->stnS_;
        const double m = s.trace() / 3.0;
        const double q = std::sqrt(s.getJ2());
        const double p3 = m + 1.1547005383792517 * q;
        const double margin = 1e-10 * (std::abs(m) + q + csn_ + std::abs(t));
        // f_s is split into (N_phi - 1) p3 + (p3 - p1) - csn_, so upper bounds on the two stress
        // terms bound f_s itself while N_phi >= 1. Trials within the margin go on to the full
        // check.
        if ((nph_ - 1.0) * p3 + 2.0 * q - csn_ < -margin && p3 - t < -margin &&
            (!apexOn || p3 - apex < -margin))
            return 0;
    }
    SymTensorInfo info;
    DVect3 p = state->stnS_.getEigenInfo(&info);
    const DVect3 trial = p;
    const double e1 = bulk_ + (2.0 / 3.0) / cn;
    const double e2 = bulk_ - (1.0 / 3.0) / cn;
    const double sc1 = e1 - nps_ * e2;
    const double sc2 = e2 - nps_ * e1;
    // Each unit of lambda lowers f_s by den, so lambda = fs / den lands exactly on f_s = 0.
    const double den = sc1 - nph_ * sc2;
    const double fs = nph_ * p.z() - p.x() - csn_;
    const double ft = p.z() - t;
    const double fsn = fs / rc_;
    int code = 0;
    // Where both limits are exceeded, the farther one decides: fs = 3e5 with rc_ = 3 is 1e5 away,
    // so ft = 1.2e5 picks tension. A tie goes to shear.
    if (fsn > 0.0 && fsn >= ft) {
        state->state_ |= bits::shearNow;
        const double lambda = fs / den;
        p.rx() += lambda * sc1;
        p.ry() += lambda * (1.0 - nps_) * e2;
        p.rz() += lambda * sc2;
        code = 1;
    } else if (ft > 0.0 && ft >= fsn) {
        state->state_ |= bits::tensionNow;
        if (p.x() - t > 0.0) {
            p = DVect3(t, t, t);
            code = 4;
        } else if (p.y() - t > 0.0) {
            // Two plastic strains bring p2 and p3 to t; their sum is (ft + p2 - t) / (e1 + e2),
            // and p1 drops by e2 times that sum. p1 is changed first because it needs the trial
            // value of p2.
            p.rx() -= (ft + p.y() - t) * e2 / (e1 + e2);
            p.ry() = t;
            p.rz() = t;
            code = 3;
        } else {
            p.rx() -= ft * e2 / e1;
            p.ry() -= ft * e2 / e1;
            p.rz() = t;
            code = 2;
        }
    }
    // Tested after the returns, and overrides their code. When tension_ equals the apex, a tension
    // return leaves p3 there, so all three values move to the apex.
    if (apexOn && (p.x() >= apex || p.y() >= apex || p.z() >= apex)) {
        state->state_ |= bits::tensionNow;
        p = DVect3(apex, apex, apex);
        code = 4;
    }
    if (code == 0)
        return 0;
    state->stnS_ = info.resolve(p);
    double* w = state->working_;
    switch (code) {
    case 1: {
        const double d1 = fs / den, d3 = -nps_ * fs / den, dm = (d1 + d3) / 3.0;
        w[6] += std::sqrt(0.5 * ((d1 - dm) * (d1 - dm) + dm * dm + (d3 - dm) * (d3 - dm))) * v;
        break;
    }
    case 2:
        w[7] += ft / e1 * v;
        break;
    case 3:
        w[7] += (ft + trial.y() - t) / (e1 + e2) * v;
        break;
    default:
        w[7] += ((trial.x() - t) + (trial.y() - t) + (trial.z() - t)) / bulk_ * v;
        break;
    }
    return code;
}

void ModelCVisc::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    state->state_ = nowToPast(state->state_);
    const double v = state->getSubZoneVolume();
    if (state->sub_zone_ == 0)
        std::fill(state->working_, state->working_ + 8, 0.0);
    const Step c = stepOf(state, cviscTooLong);
    // Both time-step bounds are checked before the trial, so a step that is too long throws with
    // the stress unchanged.
    if (c.co < 0.0)
        throw std::runtime_error(cviscTooLong);
    SymTensor S, Snew;
    viscoelasticTrial(state, c, &S, &Snew);
    const bool fail = canFail();
    if (fail)
        plasticCorrection(state, c.cn, v);
    // The Kelvin strain follows the final deviator.
    addKelvin(state, c, S, burgerDeviator(state->stnS_), v);
    if (state->sub_zone_ + 1 != state->total_sub_zones_)
        return;
    storeKelvin(state);
    if (fail) {
        // working_ holds strain times volume: with volumes 1 and 3 and yield in the second only,
        // three quarters of its strain joins the running total.
        const double f = zoneAverageFactor(*state);
        sHP_ += state->working_[6] * f;
        tHP_ += state->working_[7] * f;
    }
}

void ModelCVisc::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
