// The crushed-salt model: density-dependent moduli, volumetric consolidation and the
// density-scaled WIPP creep of the deviator.
#include "models/cwipp/modelcwipp.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"
#include "models/wipp/modelwipp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// Computes the stress of a salt whose stiffness and creep resistance grow as it compacts. run()
// works with the density and moduli of the start of the step, updates the mean stress and the
// deviator separately, and only in the last sub-zone turns the volume-weighted sums into a new
// density, new moduli and, with creep, a new primary strain. The sums live in working_, except the
// creep rate, which gathers in e_rate_ itself, so sub-zones must run in order from zero.
// initialize() first supplies the constants k1_ and g1_ that tie the moduli to the density.
constexpr const char* cwippCastError = "Internal error: dynamic cast failed.";

} // namespace

ModelCWipp::ModelCWipp(unsigned short option) : ConstitutiveModel(option) {}

ModelCWipp::ModelCWipp(const ModelCWipp& other) noexcept : ConstitutiveModel(0)
{
    copy(&other);
}

ModelCWipp& ModelCWipp::operator=(const ModelCWipp& other)
{
    copy(&other);
    return *this;
}

std::string ModelCWipp::getProperties() const
{
    return "bulk,shear,young,poisson,activation-energy,constant-a,constant-b,constant-d,"
           "creep-rate-critical,constant-gas,exponent,bulk-final,shear-final,density-final,"
           "compaction-0,compaction-1,compaction-2,temperature,density-salt,compaction-bulk,"
           "compaction-shear,density-fractional";
}

base::Property ModelCWipp::getProperty(uint32 index) const
{
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 3:
        getYPfromBS(bulk_, shear_, &young, nullptr);
        return young;
    case 4:
        getYPfromBS(bulk_, shear_, nullptr, &poisson);
        return poisson;
    default:
        break;
    }
    // Slots 3 and 4 are fillers, since those indexes have already returned above. The order must
    // match getProperties() and the table in setProperty().
    const double values[] = {bulk_,  shear_, 0.0,    0.0, act_e_, awipp_, bwipp_, dwipp_,
                             edot_,  gas_c_, nwipp_, kf_, gf_,    rhof_,  b0_sk_, b1_sk_,
                             b2_sk_, temp_,  rho_,   k1_, g1_,    f_d_};
    if (index >= 1 && index <= 22)
        return values[index - 1];
    return 0.0;
}

void ModelCWipp::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 3:
        // Ignored on a restore, because bulk and shear are properties of their own and already fix
        // this value.
        if (restoreVersion)
            return;
        // Young's modulus changes at constant Poisson's ratio, so both are derived first and then
        // one is replaced.
        getYPfromBS(bulk_, shear_, &young, &poisson);
        young = p.to<double>();
        getBSfromYP(young, poisson, &bulk_, &shear_);
        return;
    case 4:
        if (restoreVersion)
            return;
        getYPfromBS(bulk_, shear_, &young, &poisson);
        poisson = p.to<double>();
        if (young == 0.0)
            throw std::runtime_error(
                "Young's Modulus must be non-zero before you can specify Poisson's Ratio.");
        getBSfromYP(young, poisson, &bulk_, &shear_);
        return;
    default:
        break;
    }
    double* values[] = {&bulk_,  &shear_, nullptr, nullptr, &act_e_, &awipp_, &bwipp_, &dwipp_,
                        &edot_,  &gas_c_, &nwipp_, &kf_,    &gf_,    &rhof_,  &b0_sk_, &b1_sk_,
                        &b2_sk_, &temp_,  &rho_,   &k1_,    &g1_,    &f_d_};
    if (index >= 1 && index <= 22)
        *values[index - 1] = p.to<double>();
}

void ModelCWipp::copy(const ConstitutiveModel* source)
{
    // Checked before anything is copied, so that a bad source changes nothing.
    const ModelCWipp* m = dynamic_cast<const ModelCWipp*>(source);
    if (!m)
        throw std::runtime_error(cwippCastError);
    ConstitutiveModel::copy(source);
    bulk_ = m->bulk_;
    shear_ = m->shear_;
    temp_ = m->temp_;
    act_e_ = m->act_e_;
    awipp_ = m->awipp_;
    bwipp_ = m->bwipp_;
    dwipp_ = m->dwipp_;
    edot_ = m->edot_;
    gas_c_ = m->gas_c_;
    nwipp_ = m->nwipp_;
    kf_ = m->kf_;
    gf_ = m->gf_;
    rhof_ = m->rhof_;
    b0_sk_ = m->b0_sk_;
    b1_sk_ = m->b1_sk_;
    b2_sk_ = m->b2_sk_;
    rho_ = m->rho_;
    // The primary creep strain and its rate are not in the property list, so copying the
    // properties alone would lose them.
    e_prim_ = m->e_prim_;
    e_rate_ = m->e_rate_;
    k1_ = m->k1_;
    g1_ = m->g1_;
    f_d_ = m->f_d_;
}

void ModelCWipp::densityModuli()
{
    bulk_ = kf_ * std::exp(k1_ * (rho_ - rhof_));
    // A shear modulus of 1.5 times the bulk modulus means a Poisson's ratio of 0; the cap keeps
    // the ratio from turning negative as the two moduli grow at different rates.
    shear_ = std::max(std::min(gf_ * std::exp(g1_ * (rho_ - rhof_)), 1.5 * bulk_), 0.0);
}

void ModelCWipp::initialize(uint32 dim, State*)
{
    ConstitutiveModel::initialize(dim, nullptr);
    if (rho_ > rhof_)
        rho_ = rhof_;
    // Constants that are both nonzero are kept, so a later initialization does not refit them to
    // moduli that have since moved with the density. One zero is enough to derive both again.
    if (isD0(k1_) || isD0(g1_)) {
        if (isD0(rho_ - rhof_)) {
            k1_ = 0.0;
            g1_ = 0.0;
            bulk_ = kf_;
            shear_ = gf_;
        } else {
            // The logarithms and the consolidation's division by the density need them.
            if (bulk_ <= 0.0 || shear_ <= 0.0 || kf_ <= 0.0 || gf_ <= 0.0 || rho_ <= 0.0) {
                setValid(0);
                throw std::runtime_error("WIPP-Salt model - bulk, shear, bulk-final, "
                                         "shear-final and density-salt must be above 0.");
            }
            const double d = rhof_ - rho_;
            // Fitted so that densityModuli() gives back the present bulk modulus at the present
            // density: bulk 5, final bulk 20 and d = 200 give k1_ = ln 4 / 200, and halfway to the
            // final density the bulk is 10.
            k1_ = std::log(kf_ / bulk_) / d;
            g1_ = std::log(gf_ / shear_) / d;
            densityModuli();
        }
    }
    if (rhof_ == 0.0) {
        setValid(0);
        throw std::runtime_error("Property does not correspond to WIPP-Salt model.");
    }
    f_d_ = rho_ / rhof_;
}

void ModelCWipp::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    State& z = *state;
    // The slots of working_: 0 the primary strain at the start of the step, 1 the sum of its new
    // values, 2 the temperature factor, 3 the sum of volumetric strain, 4 twice the shear modulus.
    if (z.sub_zone_ == 0) {
        z.working_[0] = e_prim_;
        e_rate_ = 0.0;
        z.working_[1] = 0.0;
        z.working_[2] = 0.0;
        z.working_[3] = 0.0;
        z.working_[4] = 2.0 * shear_;
    }
    const bool creep = z.isCreepInUse();
    if (creep) {
        if (z.isThermal())
            temp_ = z.getTemperature();
        // The exponent below divides by the temperature. In a thermal run temp_ has just been
        // replaced by the value from the state.
        if (temp_ == 0.0)
            throw std::runtime_error("Temperature not assigned in WIPP-Salt model.");
        z.working_[2] = std::exp(-act_e_ / (temp_ * gas_c_));
    }
    const double dt = creep ? z.getTimeStep() : 0.0;
    const double v = z.getSubZoneVolume();
    const double g2 = z.working_[4];

    const SymTensor& e = z.stnE_;
    const SymTensor& st = z.stnS_;
    const double dev = e.trace();
    const double mean = st.trace() / 3.0;
    const double s[6] = {st.d11_ - mean, st.d22_ - mean, st.d33_ - mean, st.d12_, st.d13_, st.d23_};
    const double third = dev / 3.0;
    const double de[6] = {e.d11_ - third, e.d22_ - third, e.d33_ - third, e.d12_, e.d13_, e.d23_};

    double sNew[6];
    double meanNew = mean + bulk_ * dev;
    double epsNew = z.working_[0];
    double rate = 0.0;
    if (!creep) {
        for (int i = 0; i < 6; ++i)
            sNew[i] = s[i] + g2 * de[i];
    } else {
        // Volumetric consolidation of a compressed zone below the final density.
        double dec = 0.0;
        if (rhof_ > rho_ && mean < 0.0) {
            const double grow = std::exp(b2_sk_ * rho_);
            // Rate factor at the mid-step density, to first order in dev: that density is about
            // rho_ (1 - dev / 2), which changes both 1 / rho_ and exp(b2_sk_ rho_).
            const double as = b0_sk_ * dt * grow * (1.0 + (1.0 - b2_sk_ * rho_) * dev * 0.5) / rho_;
            const double ex = std::exp(-b1_sk_ * mean);
            // Half the derivative of as (1 - exp(-b1_sk_ mean)) with respect to the mean stress,
            // so that the consolidation is taken at the mid-step stress.
            const double bs = 0.5 * as * b1_sk_ * ex;
            // The bulk modulus at the same mid-step density.
            const double kt = bulk_ * std::exp(-k1_ * rho_ * dev * 0.5);
            const double d = 1.0 + kt * bs;
            double dm;
            if (d > 1e-8) {
                // Solves dm = kt (dev - dec) together with dec = as (1 - ex) + bs dm. With d near
                // zero or negative this division is not usable, and the other branch takes an
                // explicit step from the starting stress.
                dm = kt * (dev - as * (1.0 - ex)) / d;
                dec = as * (1.0 - ex) + bs * dm;
            } else {
                dec = b0_sk_ * dt * (1.0 - ex) * grow / rho_;
                dm = bulk_ * (dev - dec);
            }
            meanNew = mean + dm;
        }
        // The deviatoric creep: four mid-point passes.
        const WippLaw wipp{awipp_, bwipp_, dwipp_, edot_, nwipp_};
        const double f = z.working_[2];
        const double eps0 = z.working_[0];
        // Creep needs sqrt(j) above 1 % of the mean stress: at a mean of -1e7, above 1e5. The
        // strict comparison also keeps a zero deviator away from the division by q.
        const double threshold = 1e-4 * mean * mean;
        // Later passes evaluate the creep at the average of the starting and latest values of
        // stress and primary strain. Each pass restarts from s and eps0, so the passes refine one
        // step and do not add up.
        for (int pass = 0; pass < 4; ++pass) {
            double sr[6];
            double eps = eps0;
            if (pass == 0) {
                for (int i = 0; i < 6; ++i)
                    sr[i] = s[i];
            } else {
                for (int i = 0; i < 6; ++i)
                    sr[i] = 0.5 * (sNew[i] + s[i]);
                eps = 0.5 * (epsNew + eps0);
            }
            const double j = sr[0] * sr[0] + sr[1] * sr[1] + sr[2] * sr[2] +
                             2.0 * (sr[3] * sr[3] + sr[4] * sr[4] + sr[5] * sr[5]);
            double c = 0.0; // the creep strain increment is c times sr
            rate = 0.0;
            if (j > threshold) {
                const double q = std::sqrt(j) * 1.224744871391589;
                // Dividing by the fractional density raises the stress that drives creep in loose
                // salt: at f_d_ = 0.8 an equivalent stress of 8e6 creeps like 1e7.
                const double es = wipp.steady(q / f_d_, f);
                rate = wipp.primary(es, eps);
                // Thrown before z.stnS_ is written, so the sub-zone keeps the stress it had at the
                // start of the step.
                if (shear_ * (es + rate) * dt > q)
                    throw std::runtime_error("Timestep too large for WIPP-Salt model.");
                // Consolidation also strains the deviator: a negative dec, as in compaction, adds
                // its size to the creep along sr / q.
                c = (1.5 * (es + rate) * dt - dec) / q;
            }
            for (int i = 0; i < 6; ++i)
                sNew[i] = s[i] + g2 * (de[i] - c * sr[i]);
            epsNew = eps0 + rate * dt;
        }
    }

    SymTensor& out = z.stnS_;
    out.d11_ = sNew[0] + meanNew;
    out.d22_ = sNew[1] + meanNew;
    out.d33_ = sNew[2] + meanNew;
    out.d12_ = sNew[3];
    out.d13_ = sNew[4];
    out.d23_ = sNew[5];

    // Summed without creep too, so the density also follows purely elastic steps.
    z.working_[3] += dev * v;
    if (creep) {
        // The rate of the pass whose strain enters the zone's primary strain.
        e_rate_ += rate * v;
        z.working_[1] += epsNew * v;
    }
    if (z.sub_zone_ + 1 == z.total_sub_zones_) {
        const double avg = zoneAverageFactor(z);
        if (creep) {
            e_prim_ = z.working_[1] * avg;
            e_rate_ *= avg;
        }
        // The density never falls: an average volumetric strain of -0.01 gives rho_ / 0.99,
        // expansion leaves it as it was, and rhof_ is the ceiling.
        rho_ = std::min(std::max(rho_, rho_ / (1.0 + avg * z.working_[3])), rhof_);
        f_d_ = rho_ / rhof_;
        // Two zero constants mean moduli that do not depend on density; the final values are then
        // used as given, without the shear cap of densityModuli().
        if (isD0(k1_) && isD0(g1_)) {
            bulk_ = kf_;
            shear_ = gf_;
        } else {
            densityModuli();
        }
    }
    z.viscous_ = true;
}

void ModelCWipp::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
