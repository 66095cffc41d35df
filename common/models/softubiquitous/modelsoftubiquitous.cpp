// The softening-ubiquitous law: the ubiquitous-joint returns with one or two lines per part,
// the plastic strain sums over the sub-zones and the strength tables.
#include "models/softubiquitous/modelsoftubiquitous.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include "base/src/baseexception.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// The tolerance is absolute and serves both slopes and intercepts. Intercepts are stresses, and
// neighbouring doubles near 1e5 lie about 1.5e-11 apart, so at ordinary strengths two intercepts
// count as the same only when they are equal.
constexpr double softUbiEps = 2.220446049250313e-16;

// Sh(a, b) = sqrt(((a - m)^2 + m^2 + (b - m)^2) / 2), m = (a + b) / 3: the shear measure of
// the principal plastic increments (a, 0, b).
double softUbiShear(double a, double b)
{
    // The middle increment is zero, so its deviation from the mean is -m and enters the sum as m *
    // m. For (-1, 0, 1) the mean is 0 and the measure is sqrt(0.5 * 2) = 1.
    const double m = (a + b) / 3.0;
    const double da = a - m, db = b - m;
    return std::sqrt(0.5 * (da * da + m * m + db * db));
}


// The checks of a second line against the first: b the difference of the slopes, g of the
// intercepts; the lines must not be parallel and must cross below the tension cut-off.
void softUbiCheckLines(double b, double g, double tension, const char* same, const char* parallel,
                       const char* crossing)
{
    // This check must come first because the crossing test divides by b.
    if (std::abs(b) <= softUbiEps)
        throw Exception(std::abs(g) <= softUbiEps ? same : parallel);
    // Setting both yield values to zero gives the crossing at g / b. Joint lines (1e5, 40 deg) and
    // (5e5, 20 deg) have b = -0.475 and g = 4e5, so they cross near -8.4e5, well below a cut-off
    // of 1e4. A crossing exactly at the cut-off is rejected too.
    if (tension <= g / b)
        throw Exception(crossing);
}

} // namespace

ModelSoftUbiquitous::ModelSoftUbiquitous(unsigned short option) : ModelUbiquitous(option) {}

ModelSoftUbiquitous::ModelSoftUbiquitous(const ModelSoftUbiquitous& other) noexcept
    : ModelUbiquitous(0)
{
    copy(&other);
}

ModelSoftUbiquitous& ModelSoftUbiquitous::operator=(const ModelSoftUbiquitous& other)
{
    copy(&other);
    return *this;
}

// The position of a name here fixes its index. The own names start at k = index - baseProperties_
// = 1: tables 1 to 8, second-line strengths 9 to 14, second-line tables 15 to 20, flags 21 and 22,
// strains 23 to 26. The four index-based methods below hard-code these ranges, so a new or moved
// name means changing all of them and ownProperties_.
std::string ModelSoftUbiquitous::getProperties() const
{
    return ModelUbiquitous::getProperties() +
           ",table-cohesion,table-friction,table-dilation,table-tension,table-joint-cohesion,"
           "table-joint-friction,table-joint-dilation,table-joint-tension,cohesion-2,"
           "friction-2,dilation-2,joint-cohesion-2,joint-friction-2,joint-dilation-2,"
           "table-cohesion-2,table-friction-2,table-dilation-2,table-joint-cohesion-2,"
           "table-joint-friction-2,table-joint-dilation-2,flag-bilinear,flag-bilinear-joint,"
           "strain-shear-plastic,strain-tensile-plastic,strain-shear-plastic-joint,"
           "strain-tensile-plastic-joint";
}

base::Property ModelSoftUbiquitous::getProperty(uint32 index) const
{
    if (index <= baseProperties_)
        return ModelUbiquitous::getProperty(index);
    // The array holds both groups of tables back to back although their indices are not
    // contiguous: k = 1 to 8 maps to k - 1 and k = 15 to 20 to k - 7, so k = 15 reaches cTable2_
    // at place 8.
    const std::string* tables[] = {&cTable_,  &fTable_,   &dTable_,   &tTable_,  &jCTable_,
                                   &jFTable_, &jDTable_,  &jTTable_,  &cTable2_, &fTable2_,
                                   &dTable2_, &jCTable2_, &jFTable2_, &jDTable2_};
    const double* values[] = {&cohesion2_,  &friction2_,  &dilation2_,
                              &jCohesion2_, &jFriction2_, &jDilation2_};
    const double* strains[] = {&sHP_, &tHP_, &sJHP_, &tJHP_};
    const uint32 k = index - baseProperties_;
    if (k <= 8)
        return *tables[k - 1];
    if (k <= 14)
        return *values[k - 9];
    if (k <= 20)
        return *tables[k - 7];
    if (k == 21)
        return static_cast<long long>(bIM_);
    if (k == 22)
        return static_cast<long long>(bIJ_);
    if (k <= ownProperties_)
        return *strains[k - 23];
    return 0.0;
}

void ModelSoftUbiquitous::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    if (index <= baseProperties_) {
        ModelUbiquitous::setProperty(index, p, restoreVersion);
        return;
    }
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    std::string* tables[] = {&cTable_,  &fTable_,   &dTable_,   &tTable_,  &jCTable_,
                             &jFTable_, &jDTable_,  &jTTable_,  &cTable2_, &fTable2_,
                             &dTable2_, &jCTable2_, &jFTable2_, &jDTable2_};
    // Unlike in getProperty, the strains follow the six strengths in the same array, hence the
    // offset 17: k = 23 gives place 6, sHP_.
    double* values[] = {&cohesion2_,  &friction2_, &dilation2_, &jCohesion2_, &jFriction2_,
                        &jDilation2_, &sHP_,       &tHP_,       &sJHP_,       &tJHP_};
    const uint32 k = index - baseProperties_;
    if (k <= 8)
        *tables[k - 1] = p.to<std::string>();
    else if (k <= 14)
        *values[k - 9] = p.to<double>();
    else if (k <= 20)
        *tables[k - 7] = p.to<std::string>();
    else if (k == 21)
        bIM_ = static_cast<std::int32_t>(p.to<long long>());
    else if (k == 22)
        bIJ_ = static_cast<std::int32_t>(p.to<long long>());
    else if (k <= ownProperties_)
        *values[k - 17] = p.to<double>();
}

bool ModelSoftUbiquitous::isPropertyReadOnly(uint32 index) const
{
    // Only k = 23 to 26 qualifies; the upper bound keeps indices past the last name out.
    return index > baseProperties_ + 22 && index <= baseProperties_ + ownProperties_;
}

bool ModelSoftUbiquitous::isPropertyAdvanced(uint32 index) const
{
    if (index <= baseProperties_)
        return ModelUbiquitous::isPropertyAdvanced(index);
    return index <= baseProperties_ + 22;
}

void ModelSoftUbiquitous::copy(const ConstitutiveModel* source)
{
    requireSource(source);
    // Checked before anything is copied, so that a foreign source changes nothing.
    const ModelSoftUbiquitous* m = castSource<ModelSoftUbiquitous>(source);
    // The table handles and the constants derived for this class's second lines are not copied
    // below. Handles come from initialize, and changed strengths fail the comparison in
    // updateParametersOfStep, which derives the constants again.
    ModelUbiquitous::copy(source);
    cohesion2_ = m->cohesion2_;
    friction2_ = m->friction2_;
    dilation2_ = m->dilation2_;
    jCohesion2_ = m->jCohesion2_;
    jFriction2_ = m->jFriction2_;
    jDilation2_ = m->jDilation2_;
    bIM_ = m->bIM_;
    bIJ_ = m->bIJ_;
    sHP_ = m->sHP_;
    tHP_ = m->tHP_;
    sJHP_ = m->sJHP_;
    tJHP_ = m->tJHP_;
    cTable_ = m->cTable_;
    fTable_ = m->fTable_;
    dTable_ = m->dTable_;
    tTable_ = m->tTable_;
    jCTable_ = m->jCTable_;
    jFTable_ = m->jFTable_;
    jDTable_ = m->jDTable_;
    jTTable_ = m->jTTable_;
    cTable2_ = m->cTable2_;
    fTable2_ = m->fTable2_;
    dTable2_ = m->dTable2_;
    jCTable2_ = m->jCTable2_;
    jFTable2_ = m->jFTable2_;
    jDTable2_ = m->jDTable2_;
}

// Cohesion, friction and dilation follow the shear strain, tension the tensile strain; the two
// switches let a caller skip the tables whose strain has not moved. A null handle leaves the
// strength at its present value.
void ModelSoftUbiquitous::readSolidTables(State* state, bool shear, bool tension)
{
    if (shear) {
        // Each table is read exactly when its own handle exists.
        if (iCohesion_)
            cohesion_ = state->getYFromX(iCohesion_, sHP_);
        if (iFriction_)
            friction_ = state->getYFromX(iFriction_, sHP_);
        if (iDilation_)
            dilation_ = state->getYFromX(iDilation_, sHP_);
        // Other positive flags still use two lines in runSolid, but with the second line's
        // strengths as they were set.
        if (bIM_ == 1) {
            if (iCohesion2_)
                cohesion2_ = state->getYFromX(iCohesion2_, sHP_);
            if (iFriction2_)
                friction2_ = state->getYFromX(iFriction2_, sHP_);
            if (iDilation2_)
                dilation2_ = state->getYFromX(iDilation2_, sHP_);
        }
    }
    if (tension && iTension_)
        tension_ = state->getYFromX(iTension_, tHP_);
}

void ModelSoftUbiquitous::readJointTables(State* state, bool shear, bool tension)
{
    if (shear) {
        if (iJCohesion_)
            jCohesion_ = state->getYFromX(iJCohesion_, sJHP_);
        if (iJFriction_)
            jFriction_ = state->getYFromX(iJFriction_, sJHP_);
        if (iJDilation_)
            jDilation_ = state->getYFromX(iJDilation_, sJHP_);
        if (bIJ_ == 1) {
            if (iJCohesion2_)
                jCohesion2_ = state->getYFromX(iJCohesion2_, sJHP_);
            if (iJFriction2_)
                jFriction2_ = state->getYFromX(iJFriction2_, sJHP_);
            if (iJDilation2_)
                jDilation2_ = state->getYFromX(iJDilation2_, sJHP_);
        }
    }
    if (tension && iJTension_)
        jTension_ = state->getYFromX(iJTension_, tJHP_);
}

void ModelSoftUbiquitous::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    // Forces the next step to derive all constants. The bilinear flags are not among the compared
    // inputs, so a changed flag depends on this reset to reach the constants.
    updated_ = false;
    if (dim != 2 && dim != 3)
        throw std::runtime_error("Illegal dimension in ModelSoftUbiquitous");
    // An empty identifier gives a null handle, which the table readers take as "keep the
    // property's own value".
    const auto find = [&](const std::string& id) -> void* {
        return id.empty() ? nullptr : state->getTableIndexFromID(id);
    };
    iCohesion_ = find(cTable_);
    iFriction_ = find(fTable_);
    iDilation_ = find(dTable_);
    iTension_ = find(tTable_);
    iCohesion2_ = find(cTable2_);
    iFriction2_ = find(fTable2_);
    iDilation2_ = find(dTable2_);
    if (iTension_ && brittle_)
        throw std::runtime_error(
            "Internal error: flag-brittle not allowed on when assigning table-tension.");
    // Reading at the accumulated strains, not at zero, lets a model whose strains were set
    // beforehand start with the matching softened strength.
    readSolidTables(state, true, true);
    // The cut-off may not pass the apex of the first line, cohesion / tan(friction). With 1e5 and
    // 30 degrees that is about 1.73e5, so a tension of 5e4 stays and 1e30 is lowered. Zero
    // friction has no apex and would divide by zero; there the cut-off drops to 0 only when
    // cohesion is zero as well. The property itself is overwritten.
    if (friction_ != 0.0)
        tension_ = std::min(tension_, cohesion_ / std::tan(friction_ * degrad));
    else if (isD0(cohesion_))
        tension_ = 0.0;

    // Cleared before the early return so that switching the joints off leaves no handle from an
    // earlier initialisation.
    iJCohesion_ = iJFriction_ = iJDilation_ = iJTension_ = nullptr;
    iJCohesion2_ = iJFriction2_ = iJDilation2_ = nullptr;
    if (bIJ_ < 0)
        return;
    iJCohesion_ = find(jCTable_);
    iJFriction_ = find(jFTable_);
    iJDilation_ = find(jDTable_);
    iJTension_ = find(jTTable_);
    iJCohesion2_ = find(jCTable2_);
    iJFriction2_ = find(jFTable2_);
    iJDilation2_ = find(jDTable2_);
    // For example, a cohesion table falling from 5e4 at 0 to 0 at 1e-3 gives 2.5e4 at a joint
    // shear strain of 5e-4.
    readJointTables(state, true, true);
    if (jFriction_ != 0.0)
        jTension_ = std::min(jTension_, jCohesion_ / std::tan(jFriction_ * degrad));
    else if (isD0(jCohesion_))
        jTension_ = 0.0;
}

// Must follow updateParameters of the same step, since the line check compares against nph_ and
// csn_ of the first line.
void ModelSoftUbiquitous::updateParameters2(double* sf12, double* sf32)
{
    nph2_ = flowFactor(friction2_);
    csn2_ = 2.0 * cohesion2_ * std::sqrt(nph2_);
    softUbiCheckLines(
        nph2_ - nph_, csn2_ - csn_, tension_,
        " SUBI model: bilinear lines have the same slopes and interceptions - no need for "
        "bilinearity.",
        " SUBI model: bilinear lines have the same slopes but different interceptions - "
        "illegal bilinearity.",
        " SUBI model: bilinear lines crossing above the tension line - illegal bilinearity.");
    nps2_ = flowFactor(dilation2_);
    zc2_ = std::sqrt(1.0 + nph2_ * nph2_);
    // Plastic increments (-k, 0, N_psi2 k) change the principal stresses by k ra, k (1 - N_psi2)
    // e2 and k rb. The yield value then falls by k t2, so k = fs2 / t2 brings it to zero. The sc
    // coefficients are these stress changes per unit of fs2, and sf12 and sf32 the matching
    // plastic increments.
    const double ra = e1_ - nps2_ * e2_;
    const double rb = e2_ - nps2_ * e1_;
    const double t2 = ra - nph2_ * rb;
    sc12_ = ra / t2;
    sc22_ = (1.0 - nps2_) * e2_ / t2;
    sc32_ = rb / t2;
    *sf12 = -1.0 / t2;
    *sf32 = nps2_ / t2;
}

// Must follow updateJointParameters, whose qphi_ the line check uses.
void ModelSoftUbiquitous::updateJointParameters2()
{
    qphi2_ = std::tan(jFriction2_ * degrad);
    softUbiCheckLines(qphi2_ - qphi_, jCohesion2_ - jCohesion_, jTension_,
                      " SUBI model: bilinear lines have the same slopes and interceptions - no "
                      "need for bilinearity in joint.",
                      " SUBI model: bilinear lines have the same slopes but different "
                      "interceptions - illegal bilinearity in joint.",
                      " SUBI model: bilinear lines crossing above the tension line - illegal "
                      "bilinearity in joint.");
    qpsi2_ = std::tan(jDilation2_ * degrad);
    // A slip k opens the joint by k tan(psi), lowering the shear traction by k g2 and the normal
    // stress by k e1 tan(psi). The yield value falls by k (e1 tan(phi) tan(psi) + g2), and jc12_
    // is the inverse of that factor, so fjs2 * jc12_ is the slip.
    jc12_ = 1.0 / (e1_ * qphi2_ * qpsi2_ + g2_);
    jc22_ = jc12_ * qpsi2_;
    jzc2_ = std::sqrt(1.0 + qphi2_ * qphi2_);
}

void ModelSoftUbiquitous::shearCorrection2(State* s, DVect3* prin, uint32* iPlasticity,
                                           const double& fjs2)
{
    // Code 5 makes runSolid accumulate strain with the second line's flow factors; a null pointer
    // skips the report.
    if (iPlasticity)
        *iPlasticity = 5;
    s->state_ |= bits::shearNow;
    prin->rx() += fjs2 * sc12_;
    prin->ry() += fjs2 * sc22_;
    prin->rz() += fjs2 * sc32_;
}

void ModelSoftUbiquitous::shearCorrectionJoint2(State* s, uint32* jPlasticity, const double& fjs2)
{
    s->state_ |= bits::jointShearNow;
    if (jPlasticity)
        *jPlasticity = 3;
    // b is the share of the shear traction to remove; applying it to both components keeps the
    // slip direction. A traction that is tiny against the cohesion has no usable direction, and a
    // zero one would divide by zero, so it gets no shear correction.
    const double b = tau_ > 1e-6 * jCohesion2_ ? fjs2 * jc12_ * g2_ / tau_ : 0.0;
    dsp13_ = -b * sp13_;
    dsp23_ = -b * sp23_;
    dsp33_ = -fjs2 * jc22_ * e1_;
    dsp11_ = -fjs2 * jc22_ * e2_;
}

// A step ages the state bits, refreshes the constants, adds the elastic trial stress, returns it
// to the solid's surfaces and then passes the result to the joints. The plastic sums in working_
// build up over the calls for one zone, so sub-zone 0 must come first and the last sub-zone last.
void ModelSoftUbiquitous::run(uint32 dim, State* state)
{
    if (!isValid(dim))
        initialize(dim, state);
    // Comes before the parameter update because the return constants depend on the elastic
    // constants this may change.
    if (state->modulus_reduction_factor_ > 0.0)
        ModelElastic::moduliReduction(state->modulus_reduction_factor_, nullptr);
    state->state_ = nowToPast(state->state_);
    if (state->sub_zone_ == 0) {
        state->working_[0] = 0.0;
        state->working_[1] = 0.0;
    }
    const double v = state->getSubZoneVolume();

    updateParametersOfStep(state);
    ModelElastic::elasticTrial(state);
    // Stays true unless runSolid or runJoints corrects the stress.
    state->viscous_ = true;
    if (!canFail())
        return;
    runSolid(state, v);
    if (bIJ_ >= 0)
        runJoints(state, v);
}

// Any new quantity the parameter updates depend on must be added here and to the array size;
// otherwise a change in it would leave old constants in use.
ModelSoftUbiquitous::UpdateInputs ModelSoftUbiquitous::updateInputs() const
{
    return {cohesion_,   friction_,   dilation_,  tension_,   cohesion2_, friction2_,
            dilation2_,  jCohesion_,  jFriction_, jDilation_, jTension_,  jCohesion2_,
            jFriction2_, jDilation2_, e1_,        e2_,        g2_};
}

void ModelSoftUbiquitous::updateParametersOfStep(State* state)
{
    const bool general = state->condition_ == State::D3;
    if (updated_ && general == updatedGeneral_ && updateInputs() == updatedInputs_) {
        // Nothing the constants depend on changed since the last update; only the joint
        // normal may have turned (large strain).
        if (bIJ_ >= 0) {
            const DVect3 u = unitNormal();
            normX_ = u.x();
            normY_ = u.y();
            normZ_ = u.z();
        }
        return;
    }
    // Cleared first so that an update that throws is not taken as complete: the next step runs the
    // updates and their checks again.
    updated_ = false;
    // The parameters of both parts, from the strength the tables gave at the last step.
    if (bIM_ >= 0) {
        updateParameters(false, &sf1_, &sf3_, state);
        if (bIM_ > 0)
            updateParameters2(&sf12_, &sf32_);
    }
    if (bIJ_ >= 0) {
        updateJointParameters(false);
        if (bIJ_ > 0)
            updateJointParameters2();
    }
    // With both parts off neither update derives the elastic constants; without them the
    // step would add no stress at all.
    if (bIM_ < 0 && bIJ_ < 0)
        ModelElastic::updateParameters(nullptr);
    updated_ = true;
    updatedGeneral_ = general;
    // Taken after the updates, so a value they adjust themselves is stored in its adjusted form
    // and does not trigger another update next time.
    updatedInputs_ = updateInputs();
}

void ModelSoftUbiquitous::runSolid(State* state, double v)
{
    uint32 iPlasticity = 0;
    // Copied so that the strain sums below use the limit the trial was measured against, even if a
    // correction changes tension_.
    const double t = tension_;
    // The invariant bounds spare the decomposition of a stress inside every surface; with
    // two lines the second one is bounded the same way (N_phi2 >= 1 needed for the bound).
    bool inside = surelyElastic(state->stnS_);
    if (inside && bIM_ > 0) {
        const SymTensor& s = state->stnS_;
        const double m = s.trace() / 3.0;
        const double q = std::sqrt(s.getJ2());
        // The largest principal stress is at most m + 2 / sqrt(3) * q, and p3 - p1 at most 2 q.
        // Writing the yield value as (N - 1) p3 + (p3 - p1) - csn2 bounds it from above, provided
        // N - 1 is not negative. With N = 3, m = -1e5, q = 1e4 and csn2 = 2e5 the bound is about
        // -3.6e5, so the stress is inside.
        const double p3 = m + 1.1547005383792517 * q;
        // Scaled with the stresses involved, so rounding in the bound cannot hide a stress lying
        // on the surface.
        const double margin = 1e-10 * (std::abs(m) + q + std::abs(csn2_) + std::abs(t));
        inside = nph2_ >= 1.0 && (nph2_ - 1.0) * p3 + 2.0 * q - csn2_ < -margin;
    }
    if (!inside) {
        SymTensorInfo info;
        DVect3 prin = state->stnS_.getEigenInfo(&info);
        // The corrections overwrite prin, while the tensile sums need the excesses of the
        // uncorrected stress.
        const DVect3 trial = prin;
        const double fs = nph_ * prin.z() - prin.x() - csn_;
        const double ft = prin.z() - t;
        // rc_ is derived only while the solid takes part.
        const double fsn = bIM_ >= 0 ? fs / rc_ : 0.0;
        double fs2 = 0.0;
        // The shear value is divided by rc_ to make it comparable with the tension excess. On a
        // tie shear wins here, whereas the two-line branch gives a tie to tension.
        if (bIM_ == 0) {
            if (fsn > 0.0 && fsn >= ft)
                shearCorrection(state, &prin, &iPlasticity, fs);
            else if (ft > 0.0 && ft >= fsn)
                tensionCorrection(state, &prin, &iPlasticity, ft, brittle_);
        } else if (bIM_ > 0) {
            fs2 = nph2_ * prin.z() - prin.x() - csn2_;
            const double fs2n = fs2 / zc2_;
            const bool firstSteeper = nph_ >= nph2_;
            if (ft > 0.0 && ft >= fsn)
                tensionCorrection(state, &prin, &iPlasticity, ft, brittle_);
            else if (fsn > 0.0 && (firstSteeper ? fsn >= fs2n : fs2n >= fsn))
                shearCorrection(state, &prin, &iPlasticity, fs);
            else if (fs2n > 0.0 && (firstSteeper ? fs2n >= fsn : fsn >= fs2n))
                shearCorrection2(state, &prin, &iPlasticity, fs2);
        }
        apexCorrection(friction_, state, &prin, &iPlasticity, brittle_);
        // An uncorrected stress is not rebuilt from its principal values, so it picks up no
        // rounding from the decomposition.
        if (iPlasticity != 0) {
            state->viscous_ = false;
            state->stnS_ = info.resolve(prin);
            double* w = state->working_;
            switch (iPlasticity) {
            case 1:
                w[0] += softUbiShear(sf1_ * fs, sf3_ * fs) * v;
                break;
            case 5:
                w[0] += softUbiShear(sf12_ * fs2, sf32_ * fs2) * v;
                break;
            case 2:
                // With one principal stress cut back, the other two directions take no plastic
                // strain, so the excess is e1 times the increment.
                w[1] += ft / e1_ * v;
                break;
            case 3:
                // Two excesses a and b solve a pair of equations in e1 and e2, whose sum gives
                // total strain (a + b) / (e1 + e2).
                w[1] += ((trial.y() - t) + ft) / (e1_ + e2_) * v;
                break;
            case 4:
                // The same sum over three directions: with K = 2e9 and G = 1e9 the divisor is 3 K
                // = 6e9, so three excesses of 1e5 add 5e-5 times the volume.
                w[1] += ((trial.y() - t) + ft + (trial.x() - t)) / (e1_ + 2.0 * e2_) * v;
                break;
            default:
                break;
            }
        }
    }

    // A zone without plastic flow in this step changes neither strains nor strength.
    if (state->sub_zone_ + 1 != state->total_sub_zones_ ||
        (state->working_[0] == 0.0 && state->working_[1] == 0.0))
        return;
    // Turns the volume-weighted sums into a zone average: for volumes 1 and 3 with only the second
    // failing by x, the sum is 3x and the average 0.75x.
    const double f = zoneAverageFactor(*state);
    const double shear = state->working_[0];
    const double tensile = state->working_[1];
    sHP_ += f * shear;
    tHP_ += f * tensile;
    // Reading only after the last sub-zone, and after the strains have grown, keeps table
    // softening from giving the sub-zones of one step different strengths.
    readSolidTables(state, shear > 0.0, tensile > 0.0);
}

void ModelSoftUbiquitous::runJoints(State* state, double v)
{
    const auto old = static_cast<std::uint32_t>(state->state_);
    // Moves the joints' current bits 0x10 and 0x20 to their past bits 0x40 and 0x80 and keeps past
    // bits already set: 0x90 becomes 0xC0. It is done here so that joints switched off keep their
    // bits untouched.
    state->state_ = (old & 0xFFFFFFCFu) | ((old << 2) & 0xC0u);
    double* w = state->working_;
    if (state->sub_zone_ == 0) {
        w[2] = 0.0;
        w[3] = 0.0;
    }
    uint32 jPlasticity = 0;
    stressToLocal(state, norma_.axes_);
    // Cleared so that no correction from an earlier call reaches this stress.
    dsp11_ = dsp33_ = dsp13_ = dsp23_ = 0.0;
    // Tension is positive, so compression lowers the yield value: sig -1e5, tau 2e5, 25 degrees
    // and cohesion 5e4 give about -4.66e4 + 2e5 - 5e4 = 1.03e5, which slips.
    const double fjs = sig_ * qphi_ + tau_ - jCohesion_;
    const double fjsn = fjs / jrc_;
    const double fjt = sig_ - jTension_;
    double fjs2 = 0.0;
    if (bIJ_ == 0) {
        if (fjs > 0.0 && fjsn >= fjt)
            shearCorrectionJoint(state, &jPlasticity, fjs);
        else if (fjt > 0.0 && fjt >= fjsn)
            tensionCorrectionJoint(state, &jPlasticity, fjt);
    } else {
        fjs2 = sig_ * qphi2_ + tau_ - jCohesion2_;
        const double fjs2n = fjs2 / jzc2_;
        const bool firstSteeper = qphi_ >= qphi2_;
        if (fjt > 0.0 && fjt >= fjsn)
            tensionCorrectionJoint(state, &jPlasticity, fjt);
        else if (fjsn > 0.0 && (firstSteeper ? fjsn >= fjs2n : fjs2n >= fjsn))
            shearCorrectionJoint(state, &jPlasticity, fjs);
        else if (fjs2n > 0.0 && (firstSteeper ? fjs2n >= fjsn : fjsn >= fjs2n))
            shearCorrectionJoint2(state, &jPlasticity, fjs2);
    }
    apexCorrectionJoint(state, &jPlasticity);
    switch (jPlasticity) {
    case 1:
        // fjs * jc1_ is the slip and the root adds the share of the opening by dilation. With the
        // value 1.03e5 above, K = 2e9, G = 1e9 and 5 degrees of dilation, the increment is about
        // 4.85e-5 before the volume weight.
        w[2] += fjs * jc1_ * std::sqrt(1.0 + qpsi_ * qpsi_ / 3.0) * v;
        break;
    case 3:
        w[2] += fjs2 * jc12_ * std::sqrt(1.0 + qpsi2_ * qpsi2_ / 3.0) * v;
        break;
    case 2:
        w[3] += fjt / e1_ * v;
        break;
    default:
        break;
    }
    if (jPlasticity != 0) {
        state->viscous_ = false;
        stressToGlobal(state, norma_.axes_);
    }
    // Stands before the early return below because the correction is due in every sub-zone, also
    // when no joint has yielded.
    if (state->isLarge())
        largeStrainCorrection(state, norma_.axes_);

    if (state->sub_zone_ + 1 != state->total_sub_zones_ || (w[2] == 0.0 && w[3] == 0.0))
        return;
    const double f = zoneAverageFactor(*state);
    const double shear = w[2];
    const double tensile = w[3];
    sJHP_ += f * shear;
    tJHP_ += f * tensile;
    // As in the solid, the new strengths act from the next step on, when updateInputs differs and
    // the constants are derived again.
    readJointTables(state, shear > 0.0, tensile > 0.0);
}

void ModelSoftUbiquitous::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
