// Concrete damage plasticity: damaged elastic trial, three yield surfaces in principal space,
// the tensile corner, and the end-of-zone update of strengths and damages.
#include "models/concrete/modelconcrete.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {
constexpr double sqrt6 = 2.449489742783178;
// The square root of 2/3, not a third of the square root of 2.
constexpr double sqrt2over3 = 0.816496580927726;

// The hardening shape a of a peak-to-initial strength ratio r: 2r - 1 + 2 sqrt(r (r - 1)),
// so that the peak of f0 ((1 + a) e - a e^2) is f0 (1 + a)^2 / (4a) = f0 r.
double shapeOf(double r)
{
    // For r = 2 this gives a = 5.83 and a peak of f0 6.83^2 / (4 x 5.83) = 2 f0. Without hardening
    // a is 0 and the strength decays from f0 at once.
    return r > 1.0 ? 2.0 * r - 1.0 + 2.0 * std::sqrt(r * (r - 1.0)) : 0.0;
}
} // namespace

ModelConcrete::ModelConcrete(unsigned short option) : ConstitutiveModel(option) {}

ModelConcrete::ModelConcrete(const ModelConcrete& other) noexcept : ConstitutiveModel(0)
{
    copy(&other);
}

ModelConcrete& ModelConcrete::operator=(const ModelConcrete& other)
{
    copy(&other);
    return *this;
}

base::Property ModelConcrete::getProperty(uint32 index) const
{
    double young = 0.0, poisson = 0.0;
    switch (index) {
    case 1:
        return bulk_;
    case 2:
        return shear_;
    case 3:
        getYPfromBS(bulk_, shear_, &young, nullptr);
        return young;
    case 4:
        getYPfromBS(bulk_, shear_, nullptr, &poisson);
        return poisson;
    case 5:
        return cp_;
    case 6:
        return c0_;
    case 7:
        return Gc_;
    case 8:
        return dc_;
    case 9:
        return Lc_;
    case 10:
        return tp_;
    case 11:
        return t0_;
    case 12:
        return Gt_;
    case 13:
        return dt_;
    case 14:
        return Lt_;
    case 15:
        return kbc0_;
    case 16:
        return dilation_;
    case 17:
        return s0_;
    case 18:
        return sc_;
    case 19:
        return st_;
    case 20:
        return damage_;
    case 21:
        return Dc_;
    case 22:
        return Dt_;
    case 23:
        return epc_;
    case 24:
        return ept_;
    default:
        return 0.0;
    }
}

void ModelConcrete::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double young = 0.0, poisson = 0.0;
    if (index == 3 || index == 4) {
        // On a restore the bulk and shear moduli come back under their own indices; a conversion
        // here would mix in values of a half-restored pair.
        if (restoreVersion)
            return;
        // Both values are read first so that the one not being set is kept. Young's modulus has to
        // come before Poisson's ratio: while it is 0, the ratio has nothing to act on.
        getYPfromBS(bulk_, shear_, &young, &poisson);
        if (index == 3) {
            young = p.to<double>();
        } else {
            poisson = p.to<double>();
            if (young == 0.0)
                throw std::runtime_error("Young's Modulus must be non-zero before you can "
                                         "specify Poisson's Ratio.");
        }
        getBSfromYP(young, poisson, &bulk_, &shear_);
        return;
    }
    // Indexed by property number, in step with the cases of getProperty. The null entries are not
    // reached: 3 and 4 have returned above and the range test leaves out 0.
    double* const members[] = {nullptr, &bulk_, &shear_,    nullptr, nullptr, &cp_, &c0_,
                               &Gc_,    &dc_,   &Lc_,       &tp_,    &t0_,    &Gt_, &dt_,
                               &Lt_,    &kbc0_, &dilation_, &s0_,    &sc_,    &st_, &damage_,
                               &Dc_,    &Dt_,   &epc_,      &ept_};
    if (index >= 1 && index <= 24)
        *members[index] = p.to<double>();
}

void ModelConcrete::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    ConstitutiveModel::copy(source);
    const ModelConcrete* m = castSource<ModelConcrete>(source);
    bulk_ = m->bulk_;
    shear_ = m->shear_;
    cp_ = m->cp_;
    c0_ = m->c0_;
    Gc_ = m->Gc_;
    dc_ = m->dc_;
    Lc_ = m->Lc_;
    tp_ = m->tp_;
    t0_ = m->t0_;
    Gt_ = m->Gt_;
    dt_ = m->dt_;
    Lt_ = m->Lt_;
    kbc0_ = m->kbc0_;
    dilation_ = m->dilation_;
    s0_ = m->s0_;
    sc_ = m->sc_;
    st_ = m->st_;
    damage_ = m->damage_;
    Dc_ = m->Dc_;
    Dt_ = m->Dt_;
    epc_ = m->epc_;
    ept_ = m->ept_;
}

void ModelConcrete::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    auto fail = [](const char* text) { throw std::runtime_error(text); };
    if (cp_ <= 0.0)
        fail("Concrete model: compression-strength (peak) should be positive.");
    if (tp_ <= 0.0)
        fail("Concrete model: tension-strength (peak) should be positive.");
    if (c0_ <= 0.0)
        fail("Concrete model: compression-initial should be positive.");
    if (t0_ <= 0.0)
        fail("Concrete model: tension-initial should be positive.");
    if (tp_ >= cp_)
        fail("Concrete model: uniaxial compression-strength should be greater than "
             "tension-strength.");
    if (c0_ > cp_)
        fail("Concrete model: compression-peak should not be less than compression-initial.");
    if (t0_ > tp_)
        fail("Concrete model: tension-peak should not be less than tension-initial.");
    if (Gc_ <= 0.0 || Gt_ <= 0.0)
        fail("Concrete model: compression-energy-fracture or tension-energy-fracture should be "
             "a positive value.");
    if (dc_ <= 0.0 || dt_ <= 0.0)
        fail("Concrete model: compression-damage or tension-damage should be positive.");
    if (Lc_ <= 0.0)
        fail("Concrete model: compression-length-reference must be input a positive value to "
             "reduce grid-dependence.");
    if (Lt_ <= 0.0)
        fail("Concrete model: tension-length-reference must be input a positive value to "
             "reduce grid-dependence.");
    if (kbc0_ <= 1.0)
        fail("Concrete model: ratio-biaxial must be greater than 1.0.");
    ac_ = shapeOf(cp_ / c0_);
    gc_ = Gc_ / Lc_;
    // The integral of the strength curve over all plastic strain is c0 (1 + a/2) / b, so this b
    // makes the area equal to the fracture energy per unit volume gc. With c0 = 1e7, a = 5.83 and
    // gc = 1e5, b is about 391.
    bc_ = c0_ * (1.0 + ac_ / 2.0) / gc_;
    at_ = shapeOf(tp_ / t0_);
    gt_ = Gt_ / Lt_;
    bt_ = t0_ * (1.0 + at_ / 2.0) / gt_;
    // A biaxial ratio of 1.16 gives 0.16 / 1.32 = 0.121. The ratio being above 1 keeps this
    // between 0 and 0.5.
    alpha_ = (kbc0_ - 1.0) / (2.0 * kbc0_ - 1.0);
    updateParameters();
}

void ModelConcrete::updateParameters()
{
    const double ec = std::exp(-bc_ * epc_);
    const double et = std::exp(-bt_ * ept_);
    sc_ = c0_ * ((1.0 + ac_) * ec - ac_ * ec * ec);
    st_ = t0_ * ((1.0 + at_) * et - at_ * et * et);
    Dc_ = std::clamp(1.0 - std::exp(-dc_ * epc_), 0.0, 1.0);
    Dt_ = std::clamp(1.0 - std::exp(-dt_ * ept_), 0.0, 1.0);
    // ss_ is the share of the tensile damage that counts. With Dc = 0.2, Dt = 0.5 and ss_ = 0.2,
    // rt is 0.9 and the damage 1 - 0.8 x 0.9 = 0.28; the cap of 0.95 leaves a twentieth of the
    // elastic stiffness.
    const double rt = 1.0 - ss_ * Dt_;
    damage_ = std::clamp(1.0 - (1.0 - Dc_) * rt, 0.0, 0.95);
    // A fully damaged part (exp underflows to Dc = 1, or s Dt = 1) has no effective strength
    // left, rather than 0/0.
    sce_ = Dc_ < 1.0 ? sc_ / (1.0 - Dc_) : 0.0;
    ste_ = rt > 0.0 ? st_ / rt : 0.0;
}

void ModelConcrete::run(uint32 dim, State* s)
{
    if (!isValid(dim))
        initialize(dim, s);
    s->state_ = nowToPast(s->state_);
    // The sums collect compressive strain, tensile strain and the stress-state weight, each times
    // volume, and are averaged at the last sub-zone. Sub-zone 0 therefore has to run first and the
    // highest one last.
    if (s->sub_zone_ == 0)
        s->working_[0] = s->working_[1] = s->working_[2] = 0.0;
    const double v = s->getSubZoneVolume();

    const double gs =
        s->modulus_reduction_factor_ > 0.0 ? shear_ * s->modulus_reduction_factor_ : shear_;
    const double a = bulk_ + gs * 4.0 / 3.0;
    const double b = bulk_ - gs * 2.0 / 3.0;
    const double g2 = 2.0 * gs;
    const double r = 1.0 - damage_;
    const SymTensor& de = s->stnE_;
    SymTensor st = s->stnS_;
    st.d11_ += r * (a * de.d11_ + b * (de.d22_ + de.d33_));
    st.d22_ += r * (a * de.d22_ + b * (de.d11_ + de.d33_));
    st.d33_ += r * (a * de.d33_ + b * (de.d11_ + de.d22_));
    st.d12_ += r * g2 * de.d12_;
    st.d13_ += r * g2 * de.d13_;
    st.d23_ += r * g2 * de.d23_;
    s->viscous_ = true;
    if (!canFail()) {
        s->stnS_ = st;
        return;
    }

    double I1 = 0.0;
    const double q = std::sqrt(3.0 * st.getJ2(nullptr, &I1));
    SymTensorInfo info;
    const DVect3 prin = st.getEigenInfo(&info);
    double p1 = prin.x(), p2 = prin.y(), p3 = prin.z();
    const double mag = std::abs(p1) + std::abs(p2) + std::abs(p3);
    // The tensile share of the principal stresses, 0 in pure compression and 1 in pure tension:
    // (-3e6, 0, 1e6) gives 0.25. The code below takes p1 as the smallest and p3 as the largest.
    const double w =
        mag == 0.0 ? 0.0 : (std::max(0.0, p1) + std::max(0.0, p2) + std::max(0.0, p3)) / mag;

    // Effective strengths are multiplied back by the intact fraction, as the stress increments
    // added to the state are already reduced by damage.
    const double scBar = sce_ * (1.0 - damage_);
    const double stBar = ste_ * (1.0 - damage_);
    const double kr = ste_ > 0.0 ? std::max(1.0, sce_ / ste_ - 1e-6) : 1.0;
    const double sp = std::sin(dilation_ * degrad);
    const double npsi = (1.0 + sp) / (1.0 - sp);
    // Capped at kr so that the flow does not dilate more than the shear surface itself; ap_ is
    // likewise limited through alpha_.
    const double ne = std::min(kr, npsi);
    ap_ = sqrt2over3 * std::min((ne - 1.0) / (ne + 2.0), alpha_);

    // In uniaxial compression at p1 = -scBar both fs and fd are zero. The scaled fsn and fdn serve
    // to choose the surface; the returns use the plain fs and fd.
    const double fs = kr * p3 - p1 - scBar;
    const double ft = p3 - stBar;
    const double fd = alpha_ * I1 + q - (1.0 - alpha_) * scBar;
    const double fsn = fs / std::sqrt(1.0 + kr * kr);
    const double fdn = fd / std::sqrt(1.0 + alpha_ * alpha_);

    bool corrected = false;
    double m0 = 0.0, m1 = 0.0;
    if (ft > 0.0 && fdn <= ft && fsn <= ft) {
        s->state_ |= bits::tensionNow;
        corrected = true;
        const double d1 = p1 - stBar, d2 = p2 - stBar, d3 = p3 - stBar;
        // The branch depends on how many principal stresses exceed the cut-off: three, two or one.
        // The plastic strains come from inverting the stiffness, a on the diagonal and b
        // elsewhere, for those directions; m0 and m1 keep the ones along p1 and p3.
        if (d1 > 0.0) {
            const double sum = (d1 + d2 + d3) / (a + 2.0 * b);
            m0 = (d1 - b * sum) / (a - b);
            m1 = (d3 - b * sum) / (a - b);
            p1 = p2 = p3 = stBar;
        } else if (d2 > 0.0) {
            const double det = a * a - b * b;
            const double l2 = (a * d2 - b * d3) / det;
            const double l3 = (a * d3 - b * d2) / det;
            p1 -= b * (l2 + l3);
            p2 = p3 = stBar;
            m1 = l3;
        } else {
            const double l3 = d3 / a;
            p1 -= b * l3;
            p2 -= b * l3;
            p3 = stBar;
            m1 = l3;
        }
    } else if (fsn > 0.0 && fsn >= ft && fsn >= fdn) {
        s->state_ |= bits::shearNow;
        corrected = true;
        // Stress changes per unit multiplier for plastic strains of -1, 0 and ne along p1, p2 and
        // p3. Dividing fs by sc1 - kr sc2 makes kr p3 - p1 land on scBar.
        const double sc1 = a - ne * b;
        const double sc2 = b - ne * a;
        const double l = fs / (sc1 - kr * sc2);
        p1 += l * sc1;
        p2 += l * (1.0 - ne) * b;
        p3 += l * sc2;
        m0 = -l;
        m1 = ne * l;
    } else if (fdn > 0.0 && fdn >= fsn && fdn >= ft) {
        s->state_ |= bits::shearNow;
        corrected = true;
        // The direction is the unit deviator plus ap_. At q near 0 the deviator has no direction,
        // so only ap_ remains.
        const double lq = std::abs(q) > doubleEpsilon ? 1.0 / (q * sqrt6) : 0.0;
        const double n1 = ap_ + lq * (3.0 * p1 - I1);
        const double n2 = ap_ + lq * (3.0 * p2 - I1);
        const double n3 = ap_ + lq * (3.0 * p3 - I1);
        // Per unit multiplier q falls by sqrt6 gs and I1 by 9 bulk_ ap_, which makes this the drop
        // of fd.
        const double den = sqrt6 * gs + 9.0 * bulk_ * alpha_ * ap_;
        const double l = std::abs(den) <= doubleEpsilon ? 0.0 : std::max(0.0, fd / den);
        const double d1 = l * n1, d2 = l * n2, d3 = l * n3;
        p1 -= a * d1 + b * (d2 + d3);
        p2 -= a * d2 + b * (d1 + d3);
        p3 -= a * d3 + b * (d1 + d2);
        m0 = d1;
        m1 = d3;
    }
    if (kr > 1.0) {
        // The apex of the shear surface, which runs off as the two strengths approach each other.
        // The fixed 11 st_ joins on without a jump: at sc = 1.1 st the formula gives 1.1 / 0.1 =
        // 11.
        const double c = sc_ > 1.1 * st_ ? sc_ * st_ / (sc_ - st_) : 11.0 * st_;
        if (p1 >= c || p2 >= c || p3 >= c) {
            s->state_ |= bits::tensionNow;
            corrected = true;
            p1 = p2 = p3 = stBar;
        }
    }
    if (corrected) {
        s->viscous_ = false;
        st = info.resolve(DVect3(p1, p2, p3));
        // Only shortening along p1 and lengthening along p3 are counted, and w splits them between
        // the compressive and the tensile strain.
        s->working_[0] += (1.0 - w) * std::max(0.0, -m0) * v;
        s->working_[1] += w * std::max(0.0, m1) * v;
    }
    s->working_[2] += (s0_ + (1.0 - s0_) * w) * v;
    s->stnS_ = st;

    if (s->sub_zone_ + 1 == s->total_sub_zones_) {
        double f = 1.0 / s->getZoneVolume(false);
        if (s->overlay_ == 2)
            f *= 0.5;
        epc_ += s->working_[0] * f;
        ept_ += s->working_[1] * f;
        // Has to be set before updateParameters, which uses it for the tensile damage. The new
        // strengths and damages then act from the next step on.
        ss_ = std::max(s0_, std::min(1.0, s->working_[2] * f));
        updateParameters();
    }
}

void ModelConcrete::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
