// Modified Cam-clay: elliptic yield surface, pressure-dependent bulk modulus and hardening of
// the preconsolidation pressure from zone averages.
#include "models/camclay/modelcamclay.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {
constexpr std::uint64_t volumeNow = 0x100;
constexpr std::uint64_t volumePast = 0x200;
} // namespace

ModelCamClay::ModelCamClay(unsigned short option) : ConstitutiveModel(option) {}

ModelCamClay::ModelCamClay(const ModelCamClay& other) noexcept : ConstitutiveModel(0)
{
    copy(&other);
}

ModelCamClay& ModelCamClay::operator=(const ModelCamClay& other)
{
    copy(&other);
    return *this;
}

base::Property ModelCamClay::getProperty(uint32 index) const
{
    switch (index) {
    case 1:
        return bulk_;
    case 2:
        return shear_;
    case 3:
        return bulkB_;
    case 4:
        return poisson_;
    case 5:
        return Kappa_;
    case 6:
        return Lambda_;
    case 7:
        return MM_;
    case 8:
        return MPC_;
    case 9:
        return MP1_;
    case 10:
        return MV_L_;
    case 11:
        return MV_;
    case 12:
        return EV_P_;
    case 13:
        return MP_;
    case 14:
        return MQ_;
    default:
        return 0.0;
    }
}

void ModelCamClay::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    // The null entry at 0 lets the property number index the table directly. The order must match
    // getProperty and the name list; EV_ appears in none of them.
    double* const members[] = {nullptr, &bulk_,   &shear_, &bulkB_, &poisson_,
                               &Kappa_, &Lambda_, &MM_,    &MPC_,   &MP1_,
                               &MV_L_,  &MV_,     &EV_P_,  &MP_,    &MQ_};
    if (index >= 1 && index <= 14)
        *members[index] = p.to<double>();
}

double ModelCamClay::getConfinedModulus() const
{
    return std::max(bulk_, bulkB_) + shear_ * 4.0 / 3.0;
}

void ModelCamClay::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    ConstitutiveModel::copy(source);
    const ModelCamClay* m = castSource<ModelCamClay>(source);
    bulk_ = m->bulk_;
    bulkB_ = m->bulkB_;
    shear_ = m->shear_;
    poisson_ = m->poisson_;
    Kappa_ = m->Kappa_;
    Lambda_ = m->Lambda_;
    MM_ = m->MM_;
    MPC_ = m->MPC_;
    MP1_ = m->MP1_;
    MV_L_ = m->MV_L_;
    EV_P_ = m->EV_P_;
    MP_ = m->MP_;
    MQ_ = m->MQ_;
}

void ModelCamClay::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    // The reference pressure divides inside the logarithms here and in run, so zero is replaced by
    // 1 before anything uses it.
    if (isD0(MP1_))
        MP1_ = 1.0;
    if (MP1_ < 0.0 || MPC_ < 0.0)
        throw std::runtime_error("Cam-clay: negtive mp1 or mpc");
    if (MV_L_ < 0.0 || isD0(Kappa_))
        throw std::runtime_error("Cam-clay: kappa is zero or negtive mv_l");
    // The hardening in run divides by lambda - kappa, which must therefore be positive.
    if (Kappa_ >= Lambda_)
        throw std::runtime_error("Cam-clay: lambda cannot be equal to or less than kappa");
    if (isD0(bulkB_))
        throw std::runtime_error("Cam-clay: bulk_bound is zero");
    if (poisson_ < 0.0 || poisson_ > 0.5)
        throw std::runtime_error("Cam-clay: invalid poisson");
    // A specific volume of zero means not given. It is found by going down the lambda line to pc
    // and back up the kappa line to p: with v_lambda 2, lambda 0.2, kappa 0.05, p1 1, pc 100 and p
    // 50, v = 2 - 0.921 + 0.035 = 1.114. The two pressure checks keep both logarithms defined,
    // since 0 < p <= pc.
    if (isD0(MV_)) {
        if (MP_ <= 0.0)
            throw std::runtime_error("Cam-clay: Mean effective pressure is negative");
        if (MP_ > MPC_)
            throw std::runtime_error("Cam-clay: pressure-preconsolidation cannot be less than "
                                     "the initial mean effective pressure");
        MV_ = MV_L_ - Lambda_ * std::log(MPC_ / MP1_) + Kappa_ * std::log(MPC_ / MP_);
        if (MV_ < 0.0)
            throw std::runtime_error("Cam-clay:  Specific volume is negative");
    }
    if (isD0(bulk_)) {
        if (MP_ <= 0.0)
            throw std::runtime_error("Cam-clay: Mean effective pressure is negative");
        bulk_ = MV_ * std::max(0.001 * MP1_, MP_) / Kappa_;
    }
    // A Poisson's ratio of 0 counts as not given and leaves G at 0. A ratio of 0.25 gives G = 0.6
    // K.
    if (shear_ == 0.0 && poisson_ != 0.0)
        shear_ = 1.5 * bulk_ * (1.0 - 2.0 * poisson_) / (1.0 + poisson_);
}

void ModelCamClay::run(uint32 dim, State* s)
{
    if (!isValid(dim))
        initialize(dim, s);
    // Yielding in the previous call turns into the past bit: the mask clears bits 8 and 9, then
    // bit 9 is set. Without the current bit the state stays as it is, so a past mark persists.
    if (s->state_ & volumeNow)
        s->state_ = ((s->state_ & 0xFFFFFFFFull) & 0xFFFFFCFFull) | volumePast;
    if (s->sub_zone_ == 0) {
        // iworking_[0] tells the last sub-zone whether any sub-zone of this step yielded; working_
        // sums p, q and the total and plastic volumetric strain, each times volume.
        s->iworking_[0] = 0;
        for (unsigned i = 0; i < 4; ++i)
            s->working_[i] = 0.0;
    }

    const SymTensor& de = s->stnE_;
    SymTensor& st = s->stnS_;
    // The elastic trial uses the moduli left by the previous step; they change only after the last
    // sub-zone, so all sub-zones of a step share them.
    const double e1 = bulk_ + shear_ * 4.0 / 3.0;
    const double e2 = bulk_ - shear_ * 2.0 / 3.0;
    const double g2 = 2.0 * shear_;
    st.d11_ += e1 * de.d11_ + e2 * (de.d22_ + de.d33_);
    st.d22_ += e1 * de.d22_ + e2 * (de.d11_ + de.d33_);
    st.d33_ += e1 * de.d33_ + e2 * (de.d11_ + de.d22_);
    st.d12_ += g2 * de.d12_;
    st.d13_ += g2 * de.d13_;
    st.d23_ += g2 * de.d23_;
    s->viscous_ = true;
    if (!canFail())
        return;

    // Stresses are negative in compression, hence the sign, and adding p forms the deviator.
    // Uniaxial (-3, 0, 0) gives p = 1, deviator (-2, 1, 1) and q = 3.
    double p = -(st.d11_ + st.d22_ + st.d33_) / 3.0;
    const double s11 = st.d11_ + p, s22 = st.d22_ + p, s33 = st.d33_ + p;
    double q = std::sqrt(3.0 * (0.5 * (s11 * s11 + s22 * s22 + s33 * s33) + st.d12_ * st.d12_ +
                                st.d13_ * st.d13_ + st.d23_ * st.d23_));
    const double pmin = 0.001 * MP1_;
    const double dev = de.d11_ + de.d22_ + de.d33_;
    double devp = 0.0;
    const double m2 = MM_ * MM_;

    if (pmin >= MPC_) {
        // No strength left: the stress vanishes and the whole volume change is plastic.
        s->iworking_[0] = 1;
        s->state_ |= volumeNow;
        st = SymTensor();
        devp = dev;
    } else {
        const double f = q * q + m2 * p * (p - MPC_);
        if (f > 0.0) {
            s->iworking_[0] = 1;
            s->state_ |= volumeNow;
            // ap and aq are the drops of p and q per unit multiplier l. Putting them into the
            // yield function gives a l^2 - 2 b l + f = 0. With K 1000, G 600, M 1, pc 100, p 80
            // and q 50: f = 900, a = 3.6e10, b = 1.08e7, l = 4.5e-5, and the point returns to p =
            // 77.3, q = 41.9.
            const double ap = bulk_ * m2 * (2.0 * p - MPC_);
            const double aq = 6.0 * shear_ * q;
            const double a = aq * aq + m2 * ap * ap;
            const double b = q * aq + 0.5 * m2 * ap * (2.0 * p - MPC_);
            double l = 0.0;
            if (a == 0.0) {
                if (b == 0.0)
                    throw std::runtime_error("Cam-clay:  Yield envelope cannot be reached");
                l = f / (2.0 * b);
            } else {
                const double d = b * b - a * f;
                if (d < 0.0)
                    throw std::runtime_error("Cam-clay:  Yield envelope cannot be reached");
                // Giving the root the sign of b avoids cancellation; the other solution follows
                // from the product of the roots, f / a.
                const double t = b + std::copysign(std::sqrt(d), b);
                const double r1 = f / t;
                const double r2 = t / a;
                l = std::abs(r1) < std::abs(r2) ? r1 : r2;
            }
            l = std::max(0.0, l);
            const double pn = std::max(0.0, p - l * ap);
            const double qn = std::max(0.0, q - l * aq);
            // The deviator shrinks in proportion to q, keeping its direction. Near q = 0 that
            // ratio is undefined, so only the pressure shifts.
            if (std::abs(q) > 2.220446049250313e-16) {
                const double r = qn / q;
                st.d11_ = s11 * r - pn;
                st.d22_ = s22 * r - pn;
                st.d33_ = s33 * r - pn;
                st.d12_ *= r;
                st.d13_ *= r;
                st.d23_ *= r;
            } else {
                st.d11_ -= pn - p;
                st.d22_ -= pn - p;
                st.d33_ -= pn - p;
            }
            // Needs the trial pressure, so it must precede the assignment of pn.
            devp = l * m2 * (2.0 * p - MPC_);
            p = pn;
            q = qn;
        }
    }

    const double vs = s->getSubZoneVolume();
    s->working_[0] += p * vs;
    s->working_[1] += q * vs;
    s->working_[2] += dev * vs;
    s->working_[3] += devp * vs;

    if (s->sub_zone_ + 1 == s->total_sub_zones_) {
        double w = 1.0 / s->getZoneVolume(false);
        if (s->overlay_ == 2)
            w *= 0.5;
        for (unsigned i = 0; i < 4; ++i)
            s->working_[i] *= w;
        const double pz = s->working_[0];
        MP_ = pz;
        MQ_ = s->working_[1];
        EV_ += s->working_[2];
        EV_P_ += s->working_[3];
        // The second hardening rule below needs the volume from before this step.
        const double vOld = MV_;
        MV_ = (1.0 + s->working_[2]) * MV_;
        if (MV_ < 0.0)
            throw std::runtime_error("Cam-clay:  Specific volume is negative");
        // This K serves the next step's trial. Exceeding the bound stops the run instead of being
        // clipped.
        bulk_ = std::max(pmin, pz) * MV_ / Kappa_;
        if (bulk_ > bulkB_)
            throw std::runtime_error(
                "Cam-clay:  Bulk modulus bound must be increased for stability");
        if (s->iworking_[0] == 1) {
            // The first rule inverts the formula for v in initialize: v 1.114 and p 50 with the
            // numbers there return pc = 100. At low pressure the plastic strain drives pc instead;
            // a returned point with p below pc / 2 has negative devp, which lowers pc.
            if (pz > 0.4 * MPC_)
                MPC_ = MP1_ * std::exp((MV_L_ - (Kappa_ * std::log(pz / MP1_) + MV_)) /
                                       (Lambda_ - Kappa_));
            else
                MPC_ = MPC_ * (1.0 + s->working_[3] * vOld / (Lambda_ - Kappa_));
            // With pc held at the floor, the next step takes the branch without strength.
            if (pmin >= MPC_) {
                MPC_ = pmin;
                bulk_ = MV_ * pmin / Kappa_;
            }
        }
        // G comes last because the floor above may have reset K. With ratio 0 the cap overwrites
        // G, so it does not recover when K rises again.
        if (poisson_ != 0.0)
            shear_ = 1.5 * bulk_ * (1.0 - 2.0 * poisson_) / (1.0 + poisson_);
        else
            shear_ = std::max(std::min(shear_, 4.0 * bulk_), 0.0);
    }
    if (s->state_ & volumeNow)
        s->viscous_ = false;
}

void ModelCamClay::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
