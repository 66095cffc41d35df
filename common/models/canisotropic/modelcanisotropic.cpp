// The ubiquitous-anisotropic law: the matrix returns along quasi-stresses, the joint returns
// in the plane's frame and the large-strain update of the joint normal.
#include "models/canisotropic/modelcanisotropic.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// At a Lode angle of plus or minus pi / 6 two principal values coincide and the flow direction is
// no longer unique; a trial within 0.01 of it takes the split flow in shearCorrection.
constexpr double sixth = 0.5235987755982988; // pi / 6, the Lode angle of a corner
constexpr double cornerTolerance = 0.01;

} // namespace

ModelCanisotropic::ModelCanisotropic(unsigned short option) : ModelAnisotropic(option) {}

ModelCanisotropic::ModelCanisotropic(const ModelCanisotropic& other) noexcept
    : ModelAnisotropic(0)
{
    cohesion_ = 0.0;
    tension_ = 0.0;
    copy(&other);
}

ModelCanisotropic& ModelCanisotropic::operator=(const ModelCanisotropic& other)
{
    copy(&other);
    return *this;
}

std::string ModelCanisotropic::getProperties() const
{
    return ModelAnisotropic::getProperties() +
           ",joint-cohesion,joint-friction,joint-dilation,joint-tension,cohesion,friction,"
           "dilation,tension,flag-brittle,flag-switch";
}

// The ten properties added here follow the inherited ones, so index - propertyTotal_ runs from 1
// to 10. This numbering, the name list in getProperties and the pointer table in setProperty have
// to keep one order.
base::Property ModelCanisotropic::getProperty(uint32 index) const
{
    if (index <= propertyTotal_)
        return ModelAnisotropic::getProperty(index);
    switch (index - propertyTotal_) {
    case 1:
        return jCohesion_;
    case 2:
        return jFriction_;
    case 3:
        return jDilation_;
    case 4:
        return jTension_;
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
    case 10:
        return static_cast<long long>(switch_);
    default:
        return 0.0;
    }
}

void ModelCanisotropic::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    if (index <= propertyTotal_) {
        ModelAnisotropic::setProperty(index, p, restoreVersion);
        return;
    }
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    double* values[] = {&jCohesion_, &jFriction_, &jDilation_, &jTension_,
                        &cohesion_,  &friction_,  &dilation_,  &tension_};
    const uint32 own = index - propertyTotal_;
    if (own >= 1 && own <= 8)
        *values[own - 1] = p.to<double>();
    else if (own == 9)
        brittle_ = p.to<bool>();
    else if (own == 10)
        switch_ = static_cast<uint32>(p.to<long long>());
}

// Of the members declared in this class only the inputs are taken over. The moduli e1_, e2_, g2_
// and the strength constants are not, so the target needs initialize before run.
void ModelCanisotropic::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    const ModelCanisotropic* m = castSource<ModelCanisotropic>(source);
    ModelAnisotropic::copy(source);
    jCohesion_ = m->jCohesion_;
    jFriction_ = m->jFriction_;
    jDilation_ = m->jDilation_;
    jTension_ = m->jTension_;
    cohesion_ = m->cohesion_;
    friction_ = m->friction_;
    dilation_ = m->dilation_;
    tension_ = m->tension_;
    brittle_ = m->brittle_;
    switch_ = m->switch_;
}

void ModelCanisotropic::initialize(uint32 dim, State* state)
{
    ModelAnisotropic::initialize(dim, state);
    const double den = 1.0 - Nu12_ - (E1_ / E3_) * 2.0 * Nu13_ * Nu13_;
    // A den of zero is not inverted but used as the factor, which makes e1_ vanish, and a negative
    // den makes it negative; both end in the exception below. E1 = 4e9, E3 = 1e9, v12 = 0.2 and
    // v13 = 0.45 give den = 0.8 - 1.62 = -0.82.
    const double f = isD0(den) ? den : 1.0 / den;
    e1_ = f * (1.0 - Nu12_) * E3_;
    e2_ = f * Nu13_ * E1_;
    g2_ = 2.0 * G13_;
    if (e1_ <= 0.0 || g2_ <= 0.0)
        throw std::runtime_error("caniso model - Invalid moduli.\n");
    updateMCParameters();
    updateUbiParameters();
}

void ModelCanisotropic::updateMCParameters()
{
    if (cohesion_ < 0.0)
        throw std::runtime_error("Mohr-Coulomb type model: cohesion is not allowed less than 0.");
    if (friction_ >= 90.0 || friction_ < 0.0)
        throw std::runtime_error(
            "Mohr-Coulomb type model: friction angle is not in the valid range of 0 to 90.");
    if (dilation_ > friction_)
        throw std::runtime_error("Mohr-Coulomb type model: dilationn angle is not allowed "
                                 "greater than friction angle.");
    // For phi = 30 and c = 1e5: nph_ = 3, csn_ = 3.46e5, rc_ = 3.16 and apex_ = 1.73e5. Friction
    // below 90 keeps 1 - sf above zero. With the default cohesion DBL_MAX, csn_ overflows to
    // infinity, so f_s stays negative for finite stresses.
    const double sf = std::sin(friction_ * degrad);
    const double sd = std::sin(dilation_ * degrad);
    nph_ = (1.0 + sf) / (1.0 - sf);
    csn_ = 2.0 * cohesion_ * std::sqrt(nph_);
    nps_ = (1.0 + sd) / (1.0 - sd);
    rc_ = std::sqrt(1.0 + nph_ * nph_);
    apex_ = friction_ > 0.0 ? cohesion_ / std::tan(friction_ * degrad) : 0.0;
    // The shear surface admits no p3 beyond the apex, so a larger limit would have no effect. The
    // lowered value replaces the property itself: raising the cohesion later does not bring the
    // old limit back.
    if (friction_ != 0.0)
        tension_ = std::min(tension_, cohesion_ / std::tan(friction_ * degrad));
    else if (isD0(cohesion_))
        tension_ = 0.0;
}

void ModelCanisotropic::updateUbiParameters()
{
    const JointConstants c =
        deriveJointConstants(jCohesion_, jFriction_, jDilation_, &jTension_, e1_, g2_);
    qphi_ = c.qphi;
    qpsi_ = c.qpsi;
    jc1_ = c.jc1;
    jc2_ = c.jc2;
    jrc_ = c.jrc;
    const DVect3 u = unitNormal();
    normX_ = u.x();
    normY_ = u.y();
    normZ_ = u.z();
}

// With the mean stress m and q = sqrt(J2), the principal values satisfy p3 <= m + 2 q / sqrt(3)
// and p3 - p1 <= 2 q, so f_s = (N_phi - 1) p3 + (p3 - p1) - 2 c sqrt(N_phi) is at most
// (N_phi - 1)(m + 2 q / sqrt(3)) + 2 q - 2 c sqrt(N_phi). The margin lies well above the
// rounding of a decomposition, which would then find no yield either.
bool ModelCanisotropic::surelyElastic(const SymTensor& s) const
{
    const double m = s.trace() / 3.0;
    const double q = std::sqrt(s.getJ2());
    const double p3 = m + 1.1547005383792517 * q; // 2 / sqrt(3), rounded up
    const double margin = 1e-10 * (std::abs(m) + q) + 1e-300;
    // The comparisons are negated so that a NaN fails them and goes on to the full principal
    // check.
    if (!((nph_ - 1.0) * p3 + 2.0 * q - csn_ < -margin))
        return false;
    if (!(p3 - tension_ < -margin))
        return false;
    return !(friction_ > 0.0) || p3 - apex_ < -margin;
}

SymTensor ModelCanisotropic::quasiStress(const SymTensor& g) const
{
    const double v[6] = {g.d11_, g.d22_, g.d33_, 2.0 * g.d12_, 2.0 * g.d13_, 2.0 * g.d23_};
    double q[6];
    multiply(v, q);
    return SymTensor(q[0], q[1], q[2], q[3], q[4], q[5]);
}

void ModelCanisotropic::stressInGlobal(const SymTensor& t0, SymTensor* t1) const
{
    const double v[6] = {t0.d11_, t0.d22_, t0.d33_, t0.d12_, t0.d13_, t0.d23_};
    double q[6];
    multiply(v, q);
    *t1 = SymTensor(q[0], q[1], q[2], q[3], q[4], q[5]);
}

void ModelCanisotropic::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    // The now bits 0x33 move two places up into the past bits 0xCC, and past bits already set
    // stay: 0x21 becomes 0x84 before this step sets its own bits.
    const auto old = static_cast<std::uint32_t>(state->state_);
    state->state_ = (old & 0xFFFFFFCCu) | ((old & 0x33u) << 2);
    AnisotropicElasticTrial(state);
    state->viscous_ = false;
    if (!canFail())
        return;

    // Matrix.
    if (!surelyElastic(state->stnS_)) {
        SymTensorInfo info;
        DVect3 p = state->stnS_.getEigenInfo(&info);
        // Dividing fs by rc_ makes it a distance in principal stress space, comparable with ft;
        // the larger one picks the return and a tie goes to shear. With phi = 30 and c = 1e5,
        // principal values -5e6, 0 and 2e5 give fs / rc_ = 1.66e6 against ft = 2.7e4, so shear is
        // corrected.
        const double fs = nph_ * p.z() - p.x() - csn_;
        const double ft = p.z() - tension_;
        if (fs / rc_ > 0.0 && fs / rc_ >= ft)
            shearCorrection(state, info, state->stnS_.getLode(), fs);
        else if (ft > 0.0 && ft >= fs / rc_)
            tensionCorrection(state, info, &p, ft, brittle_);
        // p still holds the trial values after a shear return, so the same example, with p3 = 2e5
        // beyond apex_ = 1.73e5, ends at the apex stress.
        if (friction_ > 0.0)
            apexCorrection(state, p);
    }

    // Joints.
    stressToLocal(state->stnS_);
    dsp11_ = dsp33_ = dsp13_ = dsp23_ = 0.0;
    const double ftj = sig_ - jTension_;
    const double fsj = qphi_ * sig_ + tau_ - jCohesion_;
    bool corrected = false;
    if (fsj > 0.0 && fsj / jrc_ >= ftj) {
        shearCorrectionJoint(state, fsj);
        corrected = true;
    } else if (ftj > 0.0 && ftj >= fsj / jrc_) {
        tensionCorrectionJoint(state, ftj);
        corrected = true;
    }
    if (apexCorrectionJoint(state))
        corrected = true;
    if (corrected)
        stressToGlobal(&state->stnS_);

    if (state->isLarge())
        largeStrainCorrection(state, norma_.axes_);
}

void ModelCanisotropic::shearCorrection(State* s, const SymTensorInfo& info, double lode,
                                        const double& fs)
{
    s->state_ |= bits::shearNow;
    const double nps = nps_;
    DVect3 g(-1.0, 0.0, nps);
    const bool plus = std::abs(lode - sixth) < cornerTolerance;
    const bool minus = !plus && std::abs(lode + sixth) < cornerTolerance;
    if (plus || minus) {
        double wa = 0.5, wb = 0.5;
        if (switch_ != 0) {
            // Without a normal Poisson's ratio the ratio is unbounded: its limit.
            if (isD0(E1_ * Nu13_)) {
                wa = 1.0;
                wb = 0.0;
            } else {
                // wb goes to the axis closer to the plane's normal and wa to the other, which the
                // swaps below arrange. Isotropy gives c = 1 and halves; E3 / E1 = 0.25, v12 = 0.2
                // and v13 = 0.1 give c = 0.5, so wa = 1/3 and wb = 2/3.
                const double c = E3_ * Nu12_ / (E1_ * Nu13_);
                wa = c / (1.0 + c);
                wb = 1.0 / (1.0 + c);
            }
        }
        const Axes3D& ax = info.getAxes();
        const DVect3& n = norma_.norm_;
        if (plus) {
            if (switch_ != 0 && std::abs(dot(ax.e3(), n)) <= std::abs(dot(ax.e2(), n)))
                std::swap(wa, wb);
            g = DVect3(-1.0, wa * nps, wb * nps);
        } else {
            if (switch_ != 0 && std::abs(dot(ax.e2(), n)) <= std::abs(dot(ax.e1(), n)))
                std::swap(wa, wb);
            g = DVect3(-wa, -wb, nps);
        }
    }
    const SymTensor q = quasiStress(info.resolve(g));
    const DVect3 qp = q.getEigenInfo();
    // Removing lambda q lowers f_s by lambda d when q shares the stress's principal axes. For
    // isotropic E = 3e9, v = 0.25 without dilation, qp is -2.4e9, 0, 2.4e9; phi = 30 gives d =
    // 9.6e9, so fs = 9.6e5 needs lambda = 1e-4.
    const double d = qp.z() * nph_ - qp.x();
    const double lambda = isD0(d) ? 0.0 : fs / d;
    s->stnS_ -= lambda * q;
}

unsigned ModelCanisotropic::tensionCorrection(State* s, const SymTensorInfo& info, DVect3* p,
                                              const double& ft, bool brittle)
{
    s->state_ |= bits::tensionNow;
    double t = tension_;
    // A brittle failure sets the tension property to zero for later steps as well, and this step
    // already returns to zero.
    if (brittle) {
        tension_ = 0.0;
        t = 0.0;
    }
    if (p->x() > t) {
        *p = DVect3(t, t, t);
        s->stnS_ = info.resolve(*p);
        return 4;
    }
    const double ft2 = p->y() - t;
    if (ft2 > 0.0) {
        const SymTensor q2 = quasiStress(info.resolve(DVect3(0.0, 1.0, 0.0)));
        const SymTensor q3 = quasiStress(info.resolve(DVect3(0.0, 0.0, 1.0)));
        const DVect3 a = q2.getEigenInfo();
        const DVect3 b = q3.getEigenInfo();
        // Two multipliers bring p2 and p3 to t together: a.z l2 + b.y l3 = ft2 and a.y l2 + b.z l3
        // = ft. With a.z = b.z = 3.6e9, a.y = b.y = 1.2e9, ft2 = 1e5 and ft = 2e5 they are 1.04e-5
        // and 5.21e-5.
        const double delta = a.z() * b.z() - a.y() * b.y();
        if (isD0(delta)) {
            if (!isD0(b.z()))
                s->stnS_ -= (q2 + q3) * (ft / b.z());
        } else {
            const double l2 = (b.z() * ft2 - b.y() * ft) / delta;
            const double l3 = (a.z() * ft - a.y() * ft2) / delta;
            s->stnS_ -= l2 * q2 + l3 * q3;
        }
        return 3;
    }
    const SymTensor q = quasiStress(info.resolve(DVect3(0.0, 0.0, 1.0)));
    const DVect3 qp = q.getEigenInfo();
    const double lambda = isD0(qp.z()) ? 0.0 : ft / qp.z();
    s->stnS_ -= lambda * q;
    return 2;
}

void ModelCanisotropic::apexCorrection(State* s, const DVect3& p)
{
    const double apex = apex_;
    if (p.x() < apex && p.y() < apex && p.z() < apex)
        return;
    s->state_ |= bits::tensionNow;
    if (brittle_)
        tension_ = 0.0;
    s->stnS_ = SymTensor::isotropic(apex);
}

void ModelCanisotropic::stressToLocal(const SymTensor& s)
{
    const Axes3D& ax = norma_.axes_;
    const DVect3 sn = s * ax.e3();
    sig_ = dot(ax.e3(), sn);
    sp13_ = dot(ax.e1(), sn);
    sp23_ = dot(ax.e2(), sn);
    tau_ = std::sqrt(sp13_ * sp13_ + sp23_ * sp23_);
}

void ModelCanisotropic::stressToGlobal(SymTensor* s) const
{
    const Axes3D& ax = norma_.axes_;
    const DVect3 &a1 = ax.e1(), &a2 = ax.e2(), &n = ax.e3();
    *s += 0.5 * dsp11_ * (dyad(a1, a1) + dyad(a2, a2)) + 0.5 * dsp33_ * dyad(n, n) +
          dsp13_ * dyad(a1, n) + dsp23_ * dyad(a2, n);
}

void ModelCanisotropic::shearCorrectionJoint(State* s, const double& fsj)
{
    s->state_ |= bits::jointShearNow;
    // Both shear components shrink by the same factor, so the slip direction is kept. A shear
    // stress up to a millionth of the cohesion is left alone, which avoids dividing by a tau_ near
    // zero.
    const double b = tau_ > 1e-6 * jCohesion_ ? fsj * jc1_ * g2_ / tau_ : 0.0;
    dsp13_ = -b * sp13_;
    dsp23_ = -b * sp23_;
    dsp33_ = -fsj * jc2_ * e1_;
    dsp11_ = -fsj * jc2_ * e2_;
}

void ModelCanisotropic::tensionCorrectionJoint(State* s, const double& ftj)
{
    s->state_ |= bits::jointTensionNow;
    dsp33_ = -ftj;
    // With the in-plane strain held, the in-plane stresses follow the normal stress by e2_ / e1_,
    // a third for v = 0.25 in the isotropic case; the shear on the plane stays.
    dsp11_ = -ftj * e2_ / e1_;
}

bool ModelCanisotropic::apexCorrectionJoint(State* s)
{
    if (!(jFriction_ > 0.0))
        return false;
    const double apex = jCohesion_ / std::tan(jFriction_ * degrad);
    if (!(sig_ + dsp33_ > apex))
        return false;
    s->state_ |= bits::jointTensionNow;
    // These increments replace those of an earlier return and count from sig_. With a joint
    // cohesion of 1e5 and friction of 30 the apex is 1.73e5, so sig_ = 2e5 gives dsp33_ = -2.68e4,
    // and the shear goes to zero.
    dsp33_ = apex - sig_;
    dsp13_ = -sp13_;
    dsp23_ = -sp23_;
    dsp11_ = e2_ * (apex - sig_) / e1_;
    return true;
}

void ModelCanisotropic::largeStrainCorrection(State* s, const Axes3D& axes)
{
    // The components go in by address so that the turned normal lasts into later steps;
    // updateUbiParameters takes them afresh from unitNormal at the next initialize.
    turnNormal(s, axes, &normX_, &normY_, &normZ_);
}

void ModelCanisotropic::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
