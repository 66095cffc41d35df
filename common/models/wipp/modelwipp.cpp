// The WIPP creep model: the four-pass mid-point iteration of the creep rates and the elastic
// step.
#include "models/wipp/modelwipp.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <cmath>
#include <stdexcept>

namespace models {

// Advances the stress of one sub-zone per run call and gathers the sub-zones' results into a
// single primary creep strain and rate for the zone. The rate constants sit in members that
// getProperty and setProperty reach by position, and run packs them into a WippLaw for the rates.
// Sub-zone 0 restarts the sums, each sub-zone adds its volume-weighted share, and the last one
// scales them to zone values. The sub-zones must therefore run in order, on the same model object
// and record.
double WippLaw::steady(double q, double f) const
{
    return d * std::pow(q, n) * f;
}

ModelWipp::ModelWipp(unsigned short option) : ModelElastic(option) {}

ModelWipp::ModelWipp(const ModelWipp& other) noexcept : ModelElastic(0)
{
    copy(&other);
}

ModelWipp& ModelWipp::operator=(const ModelWipp& other)
{
    copy(&other);
    return *this;
}

std::string ModelWipp::getProperties() const
{
    return ModelElastic::getProperties() + "," + wippCreepProperties;
}

base::Property ModelWipp::getProperty(uint32 index) const
{
    if (index <= 4)
        return ModelElastic::getProperty(index);
    // The order must match wippCreepProperties and the pointer table in setProperty: index 11
    // reads values[6], the exponent.
    const double values[] = {actE_, aWipp_, bWipp_, dWipp_, eDot_,
                             gasC_, nWipp_, dTemp_, ePrim_, eRate_};
    if (index <= 14)
        return values[index - 5];
    return 0.0;
}

void ModelWipp::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index <= 4) {
        ModelElastic::setProperty(index, p, restoreVersion);
        return;
    }
    double* values[] = {&actE_, &aWipp_, &bWipp_, &dWipp_, &eDot_,
                        &gasC_, &nWipp_, &dTemp_, &ePrim_, &eRate_};
    // An index above 14 is ignored here, just as getProperty answers it with 0.
    if (index <= 14)
        *values[index - 5] = p.to<double>();
}

void ModelWipp::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelWipp* m = castSource<ModelWipp>(source);
    ModelElastic::copy(source);
    actE_ = m->actE_;
    aWipp_ = m->aWipp_;
    bWipp_ = m->bWipp_;
    dWipp_ = m->dWipp_;
    eDot_ = m->eDot_;
    gasC_ = m->gasC_;
    nWipp_ = m->nWipp_;
    dTemp_ = m->dTemp_;
    ePrim_ = m->ePrim_;
    eRate_ = m->eRate_;
}

void ModelWipp::initialize(uint32 dim, State*)
{
    ConstitutiveModel::initialize(dim, nullptr);
    ModelElastic::updateParameters(nullptr);
}

void ModelWipp::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension model wipp.");
    State& z = *state;
    // eRate_ doubles as the running sum, so it holds a partial value until the last sub-zone has
    // run. working_[0] keeps the start-of-step primary strain that the sub-zones share.
    if (z.sub_zone_ == 0) {
        eRate_ = 0.0;
        z.working_[0] = ePrim_;
        z.working_[1] = 0.0;
    }
    if (z.isThermal())
        dTemp_ = z.getTemperature();
    const double temp = dTemp_;
    // The exponent below divides by the temperature.
    if (temp == 0.0)
        throw std::runtime_error("Tempreture not assigned in model wipp.");
    const double f = std::exp(-actE_ / (gasC_ * temp));
    const bool creep = z.isCreepInUse();
    const double dt = creep ? z.getTimeStep() : 0.0;
    const double v = z.getSubZoneVolume();
    const WippLaw wipp = law();

    const SymTensor& e = z.stnE_;
    const SymTensor& st = z.stnS_;
    const double dev = e.trace();
    const double mean = st.trace() / 3.0;
    // Deviators in the order 11, 22, 33, 12, 13, 23.
    const double s[6] = {st.d11_ - mean, st.d22_ - mean, st.d33_ - mean, st.d12_, st.d13_, st.d23_};
    const double third = dev / 3.0;
    const double de[6] = {e.d11_ - third, e.d22_ - third, e.d33_ - third, e.d12_, e.d13_, e.d23_};
    const double eps0 = z.working_[0];

    double sNew[6];
    double epsNew = eps0;
    double rate = 0.0;
    const int passes = creep ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        double sr[6];
        double eps = eps0;
        if (pass == 0) {
            for (int i = 0; i < 6; ++i)
                sr[i] = s[i];
        } else {
            // sNew and epsNew hold the previous pass's end values here, since pass 0 has already
            // filled them.
            for (int i = 0; i < 6; ++i)
                sr[i] = 0.5 * (sNew[i] + s[i]);
            eps = 0.5 * (epsNew + eps0);
        }
        double c = 0.0; // the creep strain increment is c times sr
        rate = 0.0;
        if (creep) {
            const double j = sr[0] * sr[0] + sr[1] * sr[1] + sr[2] * sr[2] +
                             2.0 * (sr[3] * sr[3] + sr[4] * sr[4] + sr[5] * sr[5]);
            // A nearly zero deviator skips creep, which avoids dividing by q = 0 and leaves the
            // primary strain unchanged.
            if (std::abs(j) > 1e-8) {
                // The factor is sqrt(3/2): a uniaxial stress of 3 has deviator 2, -1, -1, so j = 6
                // and q = 3.
                const double q = std::sqrt(j) * 1.224744871391589;
                const double es = wipp.steady(q, f);
                rate = wipp.primary(es, eps);
                const double r = (es + rate) * dt / q;
                if (shear_ * r > 1.0)
                    throw std::runtime_error("Timestep too large for WIPP model.");
                c = 1.5 * r;
            }
        }
        // Each pass restarts from s, so the passes refine one step instead of adding up four.
        for (int i = 0; i < 6; ++i)
            sNew[i] = s[i] + g2_ * (de[i] - c * sr[i]);
        epsNew = eps0 + rate * dt;
    }

    // sr has no trace, so creep changes no volume and the mean stress is purely elastic.
    const double meanNew = mean + bulk_ * dev;
    // out and st are the same tensor; s and mean were taken from it beforehand.
    SymTensor& out = z.stnS_;
    out.d11_ = sNew[0] + meanNew;
    out.d22_ = sNew[1] + meanNew;
    out.d33_ = sNew[2] + meanNew;
    out.d12_ = sNew[3];
    out.d13_ = sNew[4];
    out.d23_ = sNew[5];

    // The rate of the pass whose strain enters the zone's primary strain.
    eRate_ += rate * v;
    z.working_[1] += epsNew * v;
    if (z.sub_zone_ + 1 == z.total_sub_zones_) {
        const double avg = zoneAverageFactor(z);
        ePrim_ = z.working_[1] * avg;
        eRate_ *= avg;
    }
    z.viscous_ = true;
}

void ModelWipp::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
