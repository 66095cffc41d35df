// The columnar-basalt model: properties and moduli, the stiffness of the jointed mass, the
// step with matrix and joint failure, joint creep and the end-of-zone joint softening.
#include "models/comba/modelcomba.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include "base/src/orientation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// The global engineering-strain components of the local ones (T), for local axes u, v, w.
void transform(const Axes3D& a, double t[6][6])
{
    // The same pair order (11, 22, 33, 12, 13, 23) serves rows and columns, and every 6x6 matrix
    // here shares it. Shear rows hold twice the tensor strain, hence the factor 2 when a local
    // normal strain feeds a global shear.
    const DVect3* e[3] = {&a.e1(), &a.e2(), &a.e3()};
    static constexpr unsigned pi[6] = {0, 1, 2, 0, 0, 1};
    static constexpr unsigned pj[6] = {0, 1, 2, 1, 2, 2};
    for (unsigned r = 0; r < 6; ++r) {
        const unsigned i = pi[r], j = pj[r];
        for (unsigned c = 0; c < 6; ++c) {
            const DVect3& ek = *e[pi[c]];
            const DVect3& el = *e[pj[c]];
            if (i == j)
                t[r][c] = ek[i] * el[i];
            else if (pi[c] == pj[c])
                t[r][c] = 2.0 * ek[i] * ek[j];
            else
                t[r][c] = ek[i] * el[j] + el[i] * ek[j];
        }
    }
}

// The local tensor of components g (11, 22, 33, 12, 13, 23) on the axes a, in global axes.
SymTensor toGlobal(const Axes3D& a, const double g[6])
{
    // The half on the normal terms, beside full shear terms, relies on dyad(a, b) summing both
    // orders of its product, so that dyad(u, u) counts uu twice.
    const DVect3& u = a.e1();
    const DVect3& v = a.e2();
    const DVect3& w = a.e3();
    return 0.5 * (g[0] * dyad(u, u) + g[1] * dyad(v, v) + g[2] * dyad(w, w)) + g[3] * dyad(u, v) +
           g[4] * dyad(u, w) + g[5] * dyad(v, w);
}

// Scales the tangent, not the angle, because the tangent is what multiplies stress in the strength
// law. At scale 0.5, 30 degrees gives atan(0.2887), about 16.1 degrees. The clamp to 0..89 keeps
// later tangents finite and non-negative.
double capAngle(double scale, double degrees)
{
    const double a = std::atan(scale * std::tan(degrees * degrad)) / degrad;
    return std::clamp(a, 0.0, 89.0);
}

} // namespace

ModelComba::ModelComba(unsigned short option) : ConstitutiveModel(option) {}

ModelComba::ModelComba(const ModelComba& other) noexcept : ConstitutiveModel(other)
{
    // Derived data (stiffness matrices, joint axes, tangents, table handles) is not copied, so a
    // copy needs initialize() before it can run.
    copyProperties(other);
}

ModelComba& ModelComba::operator=(const ModelComba& other)
{
    copy(&other);
    return *this;
}

std::string ModelComba::getProperties() const
{
    // The position in this list, counted from 1, is the index hard-coded in getProperty,
    // setProperty and scaleProperties. Inserting or moving a name means renumbering all three.
    return "young,poisson,space-1,space-2,space-3,space-4,stiffness-normal-1,stiffness-shear-1,"
           "stiffness-normal-2,stiffness-shear-2,stiffness-normal-3,stiffness-shear-3,"
           "stiffness-normal-4,stiffness-shear-4,dip-1,dip-direction-1,normal-x-1,normal-y-1,"
           "normal-z-1,dip-2,dip-direction-2,normal-x-2,normal-y-2,normal-z-2,dip-3,"
           "dip-direction-3,normal-x-3,normal-y-3,normal-z-3,dip-4,dip-direction-4,normal-x-4,"
           "normal-y-4,normal-z-4,joint-cohesion-1,joint-friction-1,joint-dilation-1,"
           "joint-tension-1,joint-cohesion-2,joint-friction-2,joint-dilation-2,joint-tension-2,"
           "joint-cohesion-3,joint-friction-3,joint-dilation-3,joint-tension-3,"
           "joint-cohesion-4,joint-friction-4,joint-dilation-4,joint-tension-4,"
           "table-joint-cohesion-1,table-joint-friction-1,table-joint-dilation-1,"
           "table-joint-tension-1,table-joint-cohesion-2,table-joint-friction-2,"
           "table-joint-dilation-2,table-joint-tension-2,table-joint-cohesion-3,"
           "table-joint-friction-3,table-joint-dilation-3,table-joint-tension-3,"
           "table-joint-cohesion-4,table-joint-friction-4,table-joint-dilation-4,"
           "table-joint-tension-4,table-amplification,normal-x-amplification,"
           "normal-y-amplification,normal-z-amplification,strain-shear-plastic-joint-1,"
           "strain-tension-plastic-joint-1,strain-shear-plastic-joint-2,"
           "strain-tension-plastic-joint-2,strain-shear-plastic-joint-3,"
           "strain-tension-plastic-joint-3,strain-shear-plastic-joint-4,"
           "strain-tension-plastic-joint-4,cohesion,friction,dilation,tension,"
           "flag-matrix-plastic,creep-limit-ratio-1,creep-limit-ratio-2,creep-limit-ratio-3,"
           "creep-limit-ratio-4,creep-coefficient-1,creep-coefficient-2,creep-coefficient-3,"
           "creep-coefficient-4,creep-exponent-1,creep-exponent-2,creep-exponent-3,"
           "creep-exponent-4";
}

base::Property ModelComba::getProperty(uint32 index) const
{
    if (index == 1)
        return E_;
    if (index == 2)
        return Nu_;
    if (index >= 3 && index <= 6)
        return S_[index - 3];
    // Normal and shear stiffness alternate: index 10 gives k = 3, hence ks_[1], which is
    // stiffness-shear-2.
    if (index >= 7 && index <= 14) {
        const unsigned k = index - 7;
        return k % 2 == 0 ? kn_[k / 2] : ks_[k / 2];
    }
    // Five entries per set: dip, dip direction, then the normal. Index 23 gives j = 1 and k = 3,
    // hence n_[1][1], which is normal-y-2.
    if (index >= 15 && index <= 34) {
        const unsigned j = (index - 15) / 5, k = (index - 15) % 5;
        return k == 0 ? dip_[j] : k == 1 ? dd_[j] : n_[j][k - 2];
    }
    if (index >= 35 && index <= 50) {
        const unsigned j = (index - 35) / 4, k = (index - 35) % 4;
        return k == 0   ? jCohesion_[j]
               : k == 1 ? jFriction_[j]
               : k == 2 ? jDilation_[j]
                        : jTension_[j];
    }
    if (index >= 51 && index <= 66)
        return jTable_[(index - 51) / 4][(index - 51) % 4];
    if (index == 67)
        return jATable_;
    if (index >= 68 && index <= 70)
        return na_[index - 68];
    if (index >= 71 && index <= 78) {
        const unsigned k = index - 71;
        return k % 2 == 0 ? sHP_[k / 2] : tHP_[k / 2];
    }
    switch (index) {
    case 79:
        return Cohesion_;
    case 80:
        return Friction_;
    case 81:
        return Dilation_;
    case 82:
        return Tension_;
    case 83:
        return matplas_;
    default:
        break;
    }
    if (index >= 84 && index <= 87)
        return crl_[index - 84];
    if (index >= 88 && index <= 91)
        return crc_[index - 88];
    if (index >= 92 && index <= 95)
        return cre_[index - 92];
    // Index 0 and anything above 95 read as zero rather than raising an error.
    return 0.0;
}

void ModelComba::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    if (index == 0 || index > 95)
        return;
    // Table names and the matrix flag are stored and returned before the conversion to double
    // further down, which suits the numeric properties alone.
    if (index >= 51 && index <= 66) {
        jTable_[(index - 51) / 4][(index - 51) % 4] = p.to<std::string>();
        return;
    }
    if (index == 67) {
        jATable_ = p.to<std::string>();
        return;
    }
    if (index == 83) {
        matplas_ = p.to<bool>();
        return;
    }
    // The chain below tests mostly upper bounds, so its branches must stay in ascending order; 51
    // to 67 and 83 have already returned.
    const double v = p.to<double>();
    if (index == 1)
        E_ = v;
    else if (index == 2)
        Nu_ = v;
    else if (index <= 6)
        S_[index - 3] = v;
    else if (index <= 14)
        ((index - 7) % 2 == 0 ? kn_ : ks_)[(index - 7) / 2] = v;
    else if (index <= 34) {
        const unsigned j = (index - 15) / 5, k = (index - 15) % 5;
        if (k == 0)
            dip_[j] = v;
        else if (k == 1)
            dd_[j] = v;
        else
            n_[j][k - 2] = v;
        // A restore delivers dip, dip direction and normal as separate saved values. Deriving one
        // from another here would overwrite values already restored, using a half-restored vector.
        if (restoreVersion != 0)
            return;
        // Dip angles and normal are two views of one orientation, and the last one set wins.
        // Normals arrive one component at a time, so the angles are recomputed from the interim
        // vector and become right once the last component is in.
        if (k <= 1) {
            n_[j] = Orientation3::getNormFromDipDD(dip_[j] * degrad, dd_[j] * degrad);
        } else {
            const DVect2 a = Orientation3::getDipDDFromNorm(n_[j]);
            dip_[j] = a.x() / degrad;
            dd_[j] = a.y() / degrad;
        }
    } else if (index <= 50) {
        const unsigned j = (index - 35) / 4, k = (index - 35) % 4;
        (k == 0 ? jCohesion_ : k == 1 ? jFriction_ : k == 2 ? jDilation_ : jTension_)[j] = v;
    } else if (index <= 70)
        na_[index - 68] = v;
    else if (index <= 78)
        ((index - 71) % 2 == 0 ? sHP_ : tHP_)[(index - 71) / 2] = v;
    else if (index == 79)
        Cohesion_ = v;
    else if (index == 80)
        Friction_ = v;
    else if (index == 81)
        Dilation_ = v;
    else if (index == 82)
        Tension_ = v;
    else if (index <= 87)
        crl_[index - 84] = v;
    else if (index <= 91)
        crc_[index - 88] = v;
    else
        cre_[index - 92] = v;
}

double ModelComba::getShearModulus() const
{
    // Adds compliances in series: the intact rock's 1/G plus 1/(ks S) for each active set, as if
    // all sheared together. With G = 10 and one set of ks S = 10 the result is 1/(0.1 + 0.1) = 5.
    // With nothing positive to add it returns 0.
    const double g = E_ * 0.5 / (Nu_ + 1.0);
    double sum = g > 0.0 ? 1.0 / g : 0.0;
    for (unsigned j = 0; j < sets_; ++j)
        if (ks_[j] > 0.0 && S_[j] > 0.0)
            sum += 1.0 / (ks_[j] * S_[j]);
    return sum > 0.0 ? 1.0 / sum : sum;
}

double ModelComba::getBulkModulus() const
{
    // Takes the stiffest of the per-set series moduli. With E = 10 and kn S = 10 a set gives 5,
    // but a set without spacing or normal stiffness counts as the full E, so one such set is
    // enough to bring back the intact bulk modulus.
    double emax = 0.0;
    for (unsigned j = 0; j < sets_; ++j) {
        double ej = E_;
        if (kn_[j] > 0.0 && S_[j] > 0.0)
            ej = E_ * (kn_[j] * S_[j]) / (kn_[j] * S_[j] + E_);
        emax = j == 0 ? ej : std::max(emax, ej);
    }
    return emax / ((1.0 - 2.0 * Nu_) * 3.0);
}

double ModelComba::getConfinedModulus() const
{
    return getBulkModulus() + 1.3333333333333333 * getShearModulus();
}

void ModelComba::copyProperties(const ModelComba& m)
{
    // A new property must be added here as well, since both the copy constructor and copy() get
    // their values through this list.
    E_ = m.E_;
    Nu_ = m.Nu_;
    for (unsigned j = 0; j < sets_; ++j) {
        kn_[j] = m.kn_[j];
        ks_[j] = m.ks_[j];
        S_[j] = m.S_[j];
        dip_[j] = m.dip_[j];
        dd_[j] = m.dd_[j];
        n_[j] = m.n_[j];
        jCohesion_[j] = m.jCohesion_[j];
        jFriction_[j] = m.jFriction_[j];
        jDilation_[j] = m.jDilation_[j];
        jTension_[j] = m.jTension_[j];
        crl_[j] = m.crl_[j];
        crc_[j] = m.crc_[j];
        cre_[j] = m.cre_[j];
        sHP_[j] = m.sHP_[j];
        tHP_[j] = m.tHP_[j];
        for (unsigned k = 0; k < 4; ++k)
            jTable_[j][k] = m.jTable_[j][k];
    }
    Cohesion_ = m.Cohesion_;
    Friction_ = m.Friction_;
    Dilation_ = m.Dilation_;
    Tension_ = m.Tension_;
    matplas_ = m.matplas_;
    na_ = m.na_;
    jATable_ = m.jATable_;
}

void ModelComba::copy(const ConstitutiveModel* source)
{
    // The source is checked before the base class or the cast below uses it.
    requireSource(source);
    ConstitutiveModel::copy(source);
    copyProperties(*castSource<ModelComba>(source));
}

void ModelComba::scaleProperties(const double& scale, const std::vector<uint32>& indices)
{
    // Strength properties alone are scaled: cohesion and tension directly, friction and dilation
    // through their tangents. Other indices are skipped without an error.
    for (const uint32 i : indices) {
        if (i >= 35 && i <= 50) {
            const unsigned j = (i - 35) / 4, k = (i - 35) % 4;
            if (k == 0)
                jCohesion_[j] *= scale;
            else if (k == 3)
                jTension_[j] *= scale;
            else if (k == 1)
                jFriction_[j] = capAngle(scale, jFriction_[j]);
            else
                jDilation_[j] = capAngle(scale, jDilation_[j]);
        } else if (i == 79)
            Cohesion_ *= scale;
        else if (i == 82)
            Tension_ *= scale;
        else if (i == 80)
            Friction_ = capAngle(scale, Friction_);
        else if (i == 81)
            Dilation_ = capAngle(scale, Dilation_);
    }
    // The joint tangents are cached by initialize(), so scaled angles do not reach the joint
    // checks in run() until it has been called again.
    if (!indices.empty())
        setValid(0);
}

// Turns a local compliance into global axes as T C T^t, leaves it in adBB and adds it to adGG. The
// caller's local matrix is therefore overwritten; the temporary tb is needed because adBB is still
// being read during the first product.
void ModelComba::complmat(const Axes3D& aAxes, Matrix& adBB, Matrix& adGG)
{
    double t[6][6];
    transform(aAxes, t);
    double tb[6][6];
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += t[i][k] * adBB[k][j];
            tb[i][j] = s;
        }
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += tb[i][k] * t[j][k];
            adBB[i][j] = s;
            adGG[i][j] += s;
        }
}

// The counterpart for stiffness: T^t D T takes the global matrix adGG into the local axes and
// writes it to adBB. Stress components transform with the transpose of the matrix that transforms
// engineering strain, which is why T stands on the other side than in complmat.
void ModelComba::lstifmat(const Axes3D& aAxes, Matrix& adBB, const Matrix& adGG)
{
    double t[6][6];
    transform(aAxes, t);
    double dt[6][6];
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += adGG[i][k] * t[k][j];
            dt[i][j] = s;
        }
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += t[k][i] * dt[k][j];
            adBB[i][j] = s;
        }
}

// Inverts in place by Gauss-Jordan elimination without row exchanges, so it needs usable pivots
// down the diagonal, as a positive definite compliance has. On false the matrix is left partly
// reduced and must not be used.
bool ModelComba::xmatinv(Matrix& b)
{
    for (unsigned i = 0; i < 6; ++i) {
        const double p = b[i][i];
        if (std::abs(p) <= doubleEpsilon)
            return false;
        for (unsigned j = 0; j < 6; ++j)
            b[i][j] /= p;
        // The pivot column is no longer needed for the original matrix, so its slots take the
        // inverse's entries: 1/p here and -t/p in the other rows.
        b[i][i] = 1.0 / p;
        for (unsigned k = 0; k < 6; ++k) {
            if (k == i)
                continue;
            const double t = b[k][i];
            for (unsigned j = 0; j < 6; ++j)
                if (j != i)
                    b[k][j] -= t * b[i][j];
            b[k][i] = -t * b[i][i];
        }
    }
    return true;
}

// The output must be a different matrix from both inputs, because it is written while they are
// still being read.
void ModelComba::xmatmul(const Matrix& b1, const Matrix& b2, Matrix& b3)
{
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += b1[i][k] * b2[k][j];
            b3[i][j] = s;
        }
}

// Finds the multiplier x at which (c1 - x c2)^2 + (c3 - x c4)^2 = (c6 - x c5)^2, that is, the
// corrected shear equals the corrected strength. Entries count from 1; c[0] is not read. With c1 =
// 5, c2 = 1, c6 = -3 and the rest zero, a = 1, b = 5 and m = 16, so the roots are 2 and 8 and it
// returns 2, the first point where shear has fallen to 3.
double ModelComba::findlam(const double* c)
{
    const double a = c[2] * c[2] + c[4] * c[4] - c[5] * c[5];
    const double b = c[4] * c[3] + c[1] * c[2] - c[5] * c[6];
    const double m = c[1] * c[1] + c[3] * c[3] - c[6] * c[6];
    // Without a quadratic term the equation is linear, and if that term vanishes too the answer is
    // zero.
    if (std::abs(a) <= doubleEpsilon)
        return std::abs(b) <= doubleEpsilon ? 0.0 : m / (2.0 * b);
    const double q = b / a;
    // A negative discriminant means the path misses the yield surface; clamping it to zero picks
    // the point of closest approach instead of producing a NaN.
    const double d = std::max(0.0, q * q - m / a);
    return q - std::sqrt(d);
}

void ModelComba::initialize(uint32 dim, State* s)
{
    ConstitutiveModel::initialize(dim, s);
    if (E_ <= 0.0)
        throw std::runtime_error("Comba Model - Invalid Young's modulus.");
    for (unsigned j = 0; j < sets_; ++j)
        if (kn_[j] < 0.0 || ks_[j] < 0.0)
            throw std::runtime_error("Comba Model - Invalid joint stiffness.");
    if (Nu_ > 0.5 || Nu_ <= -1.0)
        throw std::runtime_error("Comba Model - Invalid Poisson ratio.");

    // Handles are cleared first, so a table whose name has since been emptied is not used through
    // its old handle.
    for (unsigned j = 0; j < sets_; ++j)
        for (unsigned k = 0; k < 4; ++k)
            iJ_[j][k] = nullptr;
    iJAmplification_ = nullptr;
    for (unsigned j = 0; j < sets_; ++j)
        for (unsigned k = 0; k < 4; ++k)
            if (!jTable_[j][k].empty())
                iJ_[j][k] = s->getTableIndexFromID(jTable_[j][k]);
    if (!jATable_.empty())
        iJAmplification_ = s->getTableIndexFromID(jATable_);

    // A table replaces the typed cohesion, friction and dilation with its value at the plastic
    // strain already accumulated. Tension takes the smaller of the two, so strength lost earlier
    // does not come back on a new initialize().
    for (unsigned j = 0; j < sets_; ++j) {
        if (iJ_[j][0])
            jCohesion_[j] = s->getYFromX(iJ_[j][0], sHP_[j]);
        if (iJ_[j][1])
            jFriction_[j] = s->getYFromX(iJ_[j][1], sHP_[j]);
        if (iJ_[j][2])
            jDilation_[j] = s->getYFromX(iJ_[j][2], sHP_[j]);
        if (iJ_[j][3])
            jTension_[j] = std::min(jTension_[j], s->getYFromX(iJ_[j][3], tHP_[j]));
    }
    // The order matters: dilation is capped by friction before its tangent is taken, and tension
    // is capped at the apex c / tan(phi), where the shear line reaches zero strength. Cohesion 1
    // at 45 degrees limits tension to 1. Zero friction has no apex, so the cap is skipped.
    for (unsigned j = 0; j < sets_; ++j) {
        qjPhi_[j] = std::tan(jFriction_[j] * degrad);
        jDilation_[j] = std::min(jDilation_[j], jFriction_[j]);
        qjPsi_[j] = std::tan(jDilation_[j] * degrad);
        if (std::abs(jFriction_[j]) > doubleEpsilon)
            jTension_[j] = std::min(jTension_[j], jCohesion_[j] / qjPhi_[j]);
    }

    const double K = E_ / (3.0 * (1.0 - 2.0 * Nu_));
    const double G = E_ / (2.0 * (1.0 + Nu_));
    // e1_ couples a normal strain to its own stress and e2_ to the two lateral ones; their
    // difference is 2G, which run() uses for tensor shear strains.
    e1_ = K + 1.3333333333333333 * G;
    e2_ = K - 0.6666666666666666 * G;

    qPhi_ = std::tan(Friction_ * degrad);
    Dilation_ = std::min(Dilation_, Friction_);
    qPsi_ = std::tan(Dilation_ * degrad);
    if (std::abs(Friction_) > doubleEpsilon)
        Tension_ = std::min(Tension_, Cohesion_ / qPhi_);

    if (iJAmplification_) {
        // A zero direction falls back to the z axis. It is then normalised because zoneUpdate
        // reads the dot product with it as part of a cosine.
        if (std::abs(na_.x()) <= doubleEpsilon && std::abs(na_.y()) <= doubleEpsilon &&
            std::abs(na_.z()) <= doubleEpsilon)
            na_.rz() = 1.0;
        na_ = na_ / na_.mag();
        // Amplification covers the first three sets. It can raise a set's friction to match its
        // dilation, and the table read at the next slip update is what resets that friction, so
        // active sets must have one.
        for (unsigned j = 0; j < 3; ++j)
            if (S_[j] > 0.0 && !iJ_[j][1])
                throw std::runtime_error("Comba Model - Friction table for Joint " +
                                         std::to_string(j + 1) + " is missing.");
    }

    for (unsigned j = 0; j < sets_; ++j)
        lAxesj_[j] = Axes3D::make(n_[j], false, 0.0);

    // Compliances add where stiffnesses do not, so the jointed mass is built as the intact rock's
    // compliance plus each set's share and then inverted once.
    Matrix u = {};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned k = 0; k < 3; ++k)
            u[i][k] = i == k ? 1.0 / E_ : -Nu_ / E_;
    const double g = E_ * 0.5 / (Nu_ + 1.0);
    if (g > 0.0)
        u[3][3] = u[4][4] = u[5][5] = 1.0 / g;
    for (unsigned j = 0; j < sets_; ++j) {
        if (!(S_[j] > 0.0) || !(kn_[j] > 0.0 || ks_[j] > 0.0))
            continue;
        Matrix jc = {};
        // Local axis 3 is the joint normal, so component 33 takes the opening and 13 and 23 the
        // sliding. With spacing 2 and kn = 5 the added compliance is 0.1. A zero stiffness adds
        // nothing, so that direction behaves as rigid, not as infinitely soft.
        if (kn_[j] > 0.0)
            jc[2][2] = 1.0 / (kn_[j] * S_[j]);
        if (ks_[j] > 0.0)
            jc[4][4] = jc[5][5] = 1.0 / (ks_[j] * S_[j]);
        complmat(lAxesj_[j], jc, u);
    }
    // A singular compliance would leave the zone without stiffness: refuse it.
    if (!xmatinv(u))
        throw std::runtime_error("Comba Model - singular compliance matrix.");
    // Mirroring the upper triangle keeps D_ exactly symmetric in spite of round-off in the
    // inversion.
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned k = 0; k < 6; ++k)
            D_[i][k] = i <= k ? u[i][k] : u[k][i];
    // The same stiffness seen in each active set's own axes, ready for the corrections in run()
    // and creep().
    for (unsigned j = 0; j < sets_; ++j)
        if (S_[j] > 0.0)
            lstifmat(lAxesj_[j], L_[j], D_);
}

void ModelComba::run(uint32 dim, State* s)
{
    ConstitutiveModel::run(dim, s);

    const auto old = static_cast<std::uint32_t>(s->state_);
    // Failure flags of the last step move up two bits and the current ones are cleared. With
    // matrix plasticity on, 0x11 becomes 0x44; with it off, the low six bits are dropped and it
    // becomes 0x40. Bits in 0xC0, once set, stay set.
    const std::uint32_t r = old | ((old << 2) & 0xC0u);
    s->state_ = matplas_ ? ((r & 0xFFFFFFCCu) | ((old << 2) & 0xCu)) : (r & 0xFFFFFFC0u);

    const double g2 = e1_ - e2_;
    const double e21 = e2_ / e1_;
    double nph = 0.0, csn = 0.0, sc1 = 0.0, sc2 = 0.0, sc3 = 0.0, bisc = 0.0;
    if (matplas_) {
        const double sf = std::sin(Friction_ * degrad);
        // Friction of 30 degrees gives nph = 3. The three sc factors spread a shear correction
        // over the principal stresses; since sc1 - nph * sc3 = 1, subtracting fs times them brings
        // the yield value back to exactly zero.
        nph = (1.0 + sf) / (1.0 - sf);
        csn = 2.0 * Cohesion_ * std::sqrt(nph);
        const double sd = std::sin(Dilation_ * degrad);
        const double nps = (1.0 + sd) / (1.0 - sd);
        const double den = (e1_ - nps * e2_) - nph * (e2_ - nps * e1_);
        sc1 = (e1_ - nps * e2_) / den;
        sc2 = (1.0 - nps) * e2_ / den;
        sc3 = (e2_ - nps * e1_) / den;
        bisc = std::sqrt(1.0 + nph * nph) + nph;
    }
    // The scratch array gathers volume-weighted sums over the sub-zones: slip and opening of set j
    // in 2j and 2j + 1, and the two shear tractions of the first three sets in 8 to 13. Sub-zone 0
    // must run first to clear it and the last one must run last to use it.
    double* ws = s->working_;
    if (s->sub_zone_ == 0)
        std::fill(ws, ws + 14, 0.0);

    const SymTensor& de = s->stnE_;
    // A copy, not a reference: the isotropic trial below overwrites the stress, and the jointed
    // law must start again from the stress at entry.
    const SymTensor start = s->stnS_;
    auto jointed = [&]() {
        // Shear strains are doubled because D_ works on engineering strain, while the state
        // carries tensor strain.
        const double d[6] = {de.d11_,       de.d22_,       de.d33_,
                             2.0 * de.d12_, 2.0 * de.d13_, 2.0 * de.d23_};
        double ds[6];
        for (unsigned i = 0; i < 6; ++i) {
            double t = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                t += D_[i][k] * d[k];
            ds[i] = t;
        }
        s->stnS_ = start + SymTensor(ds[0], ds[1], ds[2], ds[3], ds[4], ds[5]);
        s->viscous_ = true;
    };
    // Tells the joint corrections which law produced the stress: the jointed stiffness, or the
    // isotropic one after the matrix has failed.
    bool full = true;
    if (matplas_) {
        // An isotropic trial used to test the matrix. If the matrix holds, jointed() throws this
        // stress away and applies the jointed increment to the entry stress.
        s->stnS_ += SymTensor(
            e1_ * de.d11_ + e2_ * (de.d22_ + de.d33_), e1_ * de.d22_ + e2_ * (de.d11_ + de.d33_),
            e1_ * de.d33_ + e2_ * (de.d11_ + de.d22_), g2 * de.d12_, g2 * de.d13_, g2 * de.d23_);
        if (!canFail())
            return;
        SymTensorInfo info(SymTensorInfo::ThreeDCube);
        DVect3 p = s->stnS_.getEigenInfo(&info);
        const double T = Tension_;
        // Tension is positive, and p.x is taken as the most compressive principal stress and p.z
        // as the most tensile. The line h = 0 passes through the corner where the shear and
        // tension limits meet and decides which of the two corrections applies.
        const double fs = p.x() - nph * p.z() + csn;
        const double ft = T - p.z();
        const double h = (p.z() - T) + bisc * (p.x() - nph * T + csn);
        bool failed = false;
        // With zero friction and dilation, cohesion 2 and stresses -5 and 1, fs = -2 and the
        // factors are 0.5, 0 and -0.5. The result is -4 and 0, whose difference is the strength 2c
        // = 4.
        if (fs < 0.0 && h <= 0.0) {
            s->state_ |= bits::shearNow;
            p.rx() -= fs * sc1;
            p.ry() -= fs * sc2;
            p.rz() -= fs * sc3;
            failed = true;
        } else if (ft < 0.0 && h > 0.0) {
            s->state_ |= bits::tensionNow;
            p.rx() += ft * e21;
            p.ry() += ft * e21;
            p.rz() = T;
            // Tensile failure is brittle: the strength is a member, so the loss also holds for
            // later sub-zones and steps. The stress above is still capped at the old value, kept
            // in T.
            Tension_ = 0.0;
            failed = true;
        }
        if (std::abs(Friction_) > doubleEpsilon) {
            // Catches stresses at or past the cone's apex, which the two returns above may leave
            // there. If the tension branch has just fired, Tension_ is already zero and all three
            // stresses become zero.
            const double a = Cohesion_ / std::tan(Friction_ * degrad);
            if (p.x() >= a || p.y() >= a || p.z() >= a) {
                s->state_ |= bits::tensionNow;
                p = DVect3(Tension_, Tension_, Tension_);
                Tension_ = 0.0;
                failed = true;
            }
        }
        if (!failed) {
            jointed();
        } else {
            s->stnS_ = info.resolve(p);
            s->viscous_ = false;
            full = false;
        }
    } else {
        jointed();
        if (!canFail())
            return;
    }

    // Creep relaxes the joint shear before the yield checks, so slip is judged on the relaxed
    // stress.
    if (s->isCreepInUse())
        creep(s);

    // The joint sets' yield values on the current stress.
    const double dv = s->getSubZoneVolume();
    double tau1[sets_], tau2[sets_], sig[sets_], tau[sets_], fs[sets_], fsn[sets_], ft[sets_];
    for (unsigned j = 0; j < sets_; ++j) {
        // The large negative value keeps sets without spacing from being picked as a failure
        // candidate.
        fsn[j] = ft[j] = -1e20;
        tau1[j] = tau2[j] = sig[j] = tau[j] = fs[j] = 0.0;
        if (!(S_[j] > 0.0))
            continue;
        const Axes3D& ax = lAxesj_[j];
        const DVect3 t = s->stnS_ * ax.e3();
        tau1[j] = dot(t, ax.e1());
        tau2[j] = dot(t, ax.e2());
        sig[j] = dot(t, ax.e3());
        tau[j] = std::sqrt(tau1[j] * tau1[j] + tau2[j] * tau2[j]);
        fs[j] = sig[j] * qjPhi_[j] + tau[j] - jCohesion_[j];
        // Divides by the slope length to get a true distance from the shear line, which can be
        // compared with the tensile overshoot. With tan(phi) = 0.75, normal stress -4, shear 5 and
        // cohesion 1, fs = 1 and the distance is 0.8.
        fsn[j] = fs[j] / std::sqrt(1.0 + qjPhi_[j] * qjPhi_[j]);
        ft[j] = sig[j] - jTension_[j];
        if (iJAmplification_ && j < 3) {
            ws[8 + 2 * j] += dv * tau1[j];
            ws[9 + 2 * j] += dv * tau2[j];
        }
    }
    // Candidates: on ties set 2 wins over set 1, the first two over the last two, 3 over 4.
    auto pick = [](const double* f, double& best) {
        unsigned k = f[1] >= f[0] ? 1 : 0;
        if (f[2] > f[k])
            k = 2;
        if (f[3] > f[k])
            k = 3;
        best = f[k];
        // A set exactly on its yield line counts as intact.
        return best > 0.0 ? static_cast<int>(k) : -1;
    };
    double dSlip = 0.0, dTens = 0.0;
    const int iSlip = pick(fsn, dSlip);
    const int iTens = pick(ft, dTens);

    double dg[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int corrected = -1;
    // One set at most is corrected per call, the one furthest beyond its limit. Tension must
    // exceed the slip distance strictly, so slip wins a tie.
    if (iTens >= 0 && dTens > (iSlip >= 0 ? dSlip : 0.0)) {
        const unsigned j = static_cast<unsigned>(iTens);
        const Matrix& L = L_[j];
        s->state_ |= bits::jointTensionNow;
        double lam = 0.0;
        if (full) {
            // Scaled so that the normal component changes by exactly -ft, which lands on the
            // tensile strength; the other components follow through the coupling terms of L. The
            // multiplier is negative, so the strain sum below takes its absolute value.
            lam = -ft[j] / L[2][2];
            for (unsigned i = 0; i < 6; ++i)
                dg[i] = lam * L[2][i];
        } else {
            lam = -ft[j] / e1_;
            dg[0] = dg[1] = e2_ * lam;
            dg[2] = e1_ * lam;
        }
        ws[2 * j + 1] += dv * std::abs(lam);
        corrected = iTens;
    } else if (iSlip >= 0) {
        const unsigned j = static_cast<unsigned>(iSlip);
        // The flag is set even when the guard below finds no slip direction and leaves the stress
        // as it is.
        s->state_ |= bits::jointShearNow;
        const double c = jCohesion_[j];
        // An unsheared set has no direction to slip in (reachable with a negative cohesion).
        if (tau[j] > 1e-6 * c && tau[j] > 0.0) {
            const Matrix& L = L_[j];
            const double tp = qjPhi_[j], tq = qjPsi_[j];
            const double t1 = tau1[j] / tau[j], t2 = tau2[j] / tau[j];
            double lam = 0.0;
            if (full) {
                // The plastic flow direction in engineering strain: dilation opens the joint along
                // its normal, and sliding follows the current shear traction.
                const double m[6] = {0.0, 0.0, tq, 0.0, 2.0 * t1, 2.0 * t2};
                double lm[6];
                for (unsigned i = 0; i < 6; ++i) {
                    double v = 0.0;
                    for (unsigned k = 0; k < 6; ++k)
                        v += L[i][k] * m[k];
                    lm[i] = v;
                }
                // The anisotropic stiffness can turn the shear traction during the return, so the
                // yield condition is quadratic in the multiplier. The entries are the two
                // tractions, their rates of change, and the normal-stress part of the yield value
                // with its rate.
                const double cc[7] = {0.0,   tau1[j],    lm[4],         tau2[j],
                                      lm[5], tp * lm[2], fs[j] - tau[j]};
                lam = findlam(cc);
                for (unsigned i = 0; i < 6; ++i)
                    dg[i] = -lam * lm[i];
            } else {
                // Returns onto the joint's shear line: lambda = Fs / (g2 + e1 tan(phi) tan(psi)).
                lam = fs[j] / (g2 + e1_ * tp * tq);
                dg[0] = dg[1] = -e2_ * lam * tq;
                dg[2] = -e1_ * lam * tq;
                dg[4] = -g2 * lam * t1;
                dg[5] = -g2 * lam * t2;
            }
            if (jFriction_[j] > 0.0) {
                // A return past the apex is replaced by one onto it: the normal stress moves to
                // exactly a, with lateral stresses following elastically.
                const double a = c / std::tan(jFriction_[j] * degrad);
                if (sig[j] + dg[2] > a) {
                    const double x = a - sig[j];
                    if (full) {
                        const Matrix& Lr = L;
                        dg[0] = Lr[0][2] / Lr[2][2] * x;
                        dg[1] = Lr[1][2] / Lr[2][2] * x;
                        dg[3] = Lr[2][3] / Lr[2][2] * x;
                    } else {
                        dg[0] = dg[1] = e21 * x;
                        dg[3] = 0.0;
                    }
                    dg[2] = x;
                    // At the apex the joint carries no shear.
                    dg[4] = -tau1[j];
                    dg[5] = -tau2[j];
                }
            }
            // Slip strain includes a share for dilation; without dilation it is simply the
            // multiplier. Volume weighting lets zoneUpdate form a zone value from all sub-zones.
            ws[2 * j] += dv * std::abs(lam) * std::sqrt(1.0 + tq * tq * 0.3333333333333333);
            corrected = iSlip;
        }
    }
    if (corrected >= 0) {
        lAxes_ = lAxesj_[corrected];
        s->stnS_ += toGlobal(lAxes_, dg);
    }

    // Properties change after the last sub-zone, so all sub-zones of a step see the same joint
    // strengths.
    if (s->sub_zone_ + 1 == s->total_sub_zones_)
        zoneUpdate(s);
}

void ModelComba::creep(State* s)
{
    // All sets read the stress at entry and subtract from the live one, so the result does not
    // depend on the order of the sets.
    const SymTensor S = s->stnS_;
    const double dt = s->getTimeStep();
    for (unsigned j = 0; j < sets_; ++j) {
        if (!(S_[j] > 0.0))
            continue;
        const Axes3D& ax = lAxesj_[j];
        const DVect3 t = S * ax.e3();
        const double t1 = dot(t, ax.e1()), t2 = dot(t, ax.e2()), sn = dot(t, ax.e3());
        // A joint that is open or carries no compression does not creep.
        if (!(sn < 0.0))
            continue;
        const double tmax = std::abs(jCohesion_[j] - sn * qjPhi_[j]);
        if (!(tmax > 0.0))
            continue;
        const double tau = std::sqrt(t1 * t1 + t2 * t2);
        // Shear as a fraction of strength drives a power law above the threshold crl_. With
        // cohesion 1, normal stress -4 and tan(phi) = 0.75 the strength is 4, so a shear of 2
        // gives 0.5. Coefficient 0.1, exponent 2 and a unit time step then give d = 0.025; a
        // threshold of 0.6 would give none.
        const double ratio = tau / tmax;
        if (!(ratio >= crl_[j] && tau > 0.0))
            continue;
        const double d = crc_[j] * std::pow(ratio, cre_[j]) * dt;
        // The doubling gives engineering shear strain, as L_ expects, split along the traction's
        // direction. The loop below turns it into the stress to release.
        const double g13 = 2.0 * d * t1 / tau, g23 = 2.0 * d * t2 / tau;
        const Matrix& L = L_[j];
        double dg[6];
        for (unsigned i = 0; i < 6; ++i)
            dg[i] = L[i][4] * g13 + L[i][5] * g23;
        s->stnS_ -= toGlobal(ax, dg);
    }
}

void ModelComba::zoneUpdate(State* s)
{
    const double w = zoneAverageFactor(*s);
    const double* ws = s->working_;
    for (unsigned j = 0; j < sets_; ++j) {
        const double p = ws[2 * j], q = ws[2 * j + 1];
        // Without slip in this step the tables are not read again, and friction and dilation keep
        // their values.
        if (p > 0.0) {
            sHP_[j] += p * w;
            if (iJ_[j][0])
                jCohesion_[j] = s->getYFromX(iJ_[j][0], sHP_[j]);
            if (iJ_[j][1])
                jFriction_[j] = s->getYFromX(iJ_[j][1], sHP_[j]);
            const double dil = iJ_[j][2] ? s->getYFromX(iJ_[j][2], sHP_[j]) : jDilation_[j];
            jDilation_[j] = std::min(dil, jFriction_[j]);
            if (j < 3 && iJAmplification_) {
                // Compares the zone's mean shear direction on the joint with na_. Vanishing shear
                // counts as aligned, angle 0, and opposite senses are treated alike: 120 degrees
                // folds to 60 before the table is read.
                const double a = ws[8 + 2 * j] * w, b = ws[9 + 2 * j] * w;
                const DVect3 g = a * lAxesj_[j].e1() + b * lAxesj_[j].e2();
                const double gm = g.mag();
                const double cs = gm > doubleEpsilon ? dot(g, na_) / gm : 1.0;
                double theta = std::acos(std::clamp(cs, -1.0, 1.0)) / degrad;
                if (theta > 90.0)
                    theta = 180.0 - theta;
                jDilation_[j] *= s->getYFromX(iJAmplification_, theta);
                // Amplified dilation may exceed friction; here friction is raised to it, which
                // keeps dilation no greater than friction, as the unamplified path does by capping
                // dilation.
                jFriction_[j] = std::max(jFriction_[j], jDilation_[j]);
            }
            qjPhi_[j] = std::tan(jFriction_[j] * degrad);
            qjPsi_[j] = std::tan(jDilation_[j] * degrad);
        }
        // Done for sets that did not slip as well, so tension stays at or below the apex of the
        // current strength line.
        if (std::abs(jFriction_[j]) > doubleEpsilon)
            jTension_[j] = std::min(jTension_[j], jCohesion_[j] / std::tan(jFriction_[j] * degrad));
        if (q > 0.0) {
            tHP_[j] += q * w;
            // Tension can fall but not recover. Without a table, opening leaves the strength
            // unchanged, unlike the matrix, whose tension drops to zero at once.
            if (iJ_[j][3])
                jTension_[j] = std::min(jTension_[j], s->getYFromX(iJ_[j][3], tHP_[j]));
        }
    }
}

void ModelComba::addToStorage(ModelVector* vector, int index)
{
    // Passing *this from here gives the vector the concrete model type rather than the base class.
    vector->addToStorage(*this, index);
}

} // namespace models
