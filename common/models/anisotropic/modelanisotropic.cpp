// The transversely isotropic elastic law: property checks, the stiffness in global axes and
// the elastic step.
#include "models/anisotropic/modelanisotropic.h"

#include "models/src/modelutil.h"
#include "models/src/state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

using Matrix = double[6][6];

// Elastic constants and a plane orientation become 21 coefficients, the upper triangle of a
// symmetric 6x6 stiffness in global axes, which then turn strain increments into stress
// increments. initialize checks the constants and has buildMatrix fill the coefficients; run only
// multiplies by them, so initialize has to come first. Changing a property or copying a model does
// not rebuild them here, so the next initialize must. Components keep the order 11, 22, 33, 12,
// 13, 23 throughout.
void zero(Matrix m)
{
    // Callers pass uninitialised local arrays and then set only some entries, so the rest must be
    // cleared here.
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            m[i][j] = 0.0;
}

// The strain rotation about local axis 3 by theta (radians), rows and columns in the order
// 11, 22, 33, 12, 13, 23 with engineering shears.
void rotation3(double theta, Matrix r)
{
    const double c = std::cos(theta), s = std::sin(theta);
    zero(r);
    r[0][0] = c * c, r[0][1] = s * s, r[0][3] = c * s;
    r[1][0] = s * s, r[1][1] = c * c, r[1][3] = -c * s;
    r[2][2] = 1.0;
    // An engineering shear is twice the tensor shear, hence the factor 2 in this row and its
    // absence in column 3 above. At 90 degrees (c = 0, s = 1) the 11 and 22 strains change places
    // and the 12 shear changes sign.
    r[3][0] = -2.0 * c * s, r[3][1] = 2.0 * c * s, r[3][3] = c * c - s * s;
    r[4][4] = c, r[4][5] = s;
    r[5][4] = -s, r[5][5] = c;
}

// The strain rotation about local axis 2 by theta (radians).
void rotation2(double theta, Matrix r)
{
    const double c = std::cos(theta), s = std::sin(theta);
    zero(r);
    r[0][0] = c * c, r[0][2] = s * s, r[0][4] = c * s;
    r[1][1] = 1.0;
    r[2][0] = s * s, r[2][2] = c * c, r[2][4] = -c * s;
    r[3][3] = c, r[3][5] = s;
    // Here 13 is the shear in the plane of rotation. At 45 degrees a unit 11 strain gives 0.5 in
    // 11, 0.5 in 33 and -1 in this row.
    r[4][0] = -2.0 * c * s, r[4][2] = 2.0 * c * s, r[4][4] = c * c - s * s;
    r[5][3] = -s, r[5][5] = c;
}

} // namespace

ModelAnisotropic::ModelAnisotropic(unsigned short option) : ConstitutiveModel(option) {}

ModelAnisotropic::ModelAnisotropic(const ModelAnisotropic& other) noexcept
    : ConstitutiveModel(0)
{
    copy(&other);
}

ModelAnisotropic& ModelAnisotropic::operator=(const ModelAnisotropic& other)
{
    copy(&other);
    return *this;
}

// The order of the names follows the indices, counted from 1, in getProperty and setProperty; the
// weak-plane names come after, which is why their index is reduced by ownProperties_ there.
std::string ModelAnisotropic::getProperties() const
{
    return std::string("young-plane,young-normal,poisson-plane,poisson-normal,shear-normal,") +
           ModelWeakplaneType::properties_;
}

base::Property ModelAnisotropic::getProperty(uint32 index) const
{
    switch (index) {
    case 1:
        return E1_;
    case 2:
        return E3_;
    case 3:
        return Nu12_;
    case 4:
        return Nu13_;
    case 5:
        return G13_;
    default:
        if (index > ownProperties_ && index <= propertyTotal_)
            return ModelWeakplaneType::getProperty(index - ownProperties_);
        return 0.0;
    }
}

// Values are stored unchecked; initialize judges them, since limits can be tested only once the
// constants are in place.
void ModelAnisotropic::setProperty(uint32 index, const base::Property& p, uint32 restoreVersion)
{
    ConstitutiveModel::setProperty(index, p, restoreVersion);
    switch (index) {
    case 1:
        E1_ = p.to<double>();
        break;
    case 2:
        E3_ = p.to<double>();
        break;
    case 3:
        Nu12_ = p.to<double>();
        break;
    case 4:
        Nu13_ = p.to<double>();
        break;
    case 5:
        G13_ = p.to<double>();
        break;
    default:
        if (index > ownProperties_ && index <= propertyTotal_)
            ModelWeakplaneType::setProperty(index - ownProperties_, p, restoreVersion);
        break;
    }
}

double ModelAnisotropic::getShearModulus() const
{
    // The in-plane modulus follows from E1_ and Nu12_: 10 and 0.25 give 4. A ratio of -1 would
    // divide by zero and counts as 0.
    const double g12 = isD0(1.0 + Nu12_) ? 0.0 : 0.5 * E1_ / (1.0 + Nu12_);
    return std::max(g12, G13_);
}

double ModelAnisotropic::getBulkModulus() const
{
    // The isotropic formula with the larger modulus and the larger ratio; it needs both ratios
    // below 0.5. Moduli 10 and 6 with ratios 0.25 and 0.2 give 10 / 1.5, about 6.67.
    return std::max(E1_, E3_) / (3.0 * (1.0 - 2.0 * std::max(Nu12_, Nu13_)));
}

double ModelAnisotropic::getConfinedModulus() const
{
    return getBulkModulus() + 4.0 / 3.0 * getShearModulus();
}

void ModelAnisotropic::copy(const ConstitutiveModel* source)
{
    // The source is checked and cast before any member is written.
    requireSource(source);
    const ModelAnisotropic* m = castSource<ModelAnisotropic>(source);
    ConstitutiveModel::copy(source);
    E1_ = m->E1_;
    E3_ = m->E3_;
    Nu12_ = m->Nu12_;
    Nu13_ = m->Nu13_;
    G13_ = m->G13_;
    dip_ = m->dip_;
    dd_ = m->dd_;
    norma_.norm_ = m->norma_.norm_;
    norma_.axes_ = m->norma_.axes_;
    angle_ = m->angle_;
}

void ModelAnisotropic::initialize(uint32 dim, State* state)
{
    ConstitutiveModel::initialize(dim, state);
    if (isD0(E1_) || isD0(E3_))
        throw std::runtime_error("Anisotropic Model - Invalid Young's modulus.");
    if (isD0(G13_))
        throw std::runtime_error("Anisotropic Model - Invalid shear modulus.");
    if (Nu12_ >= 0.5 || Nu13_ >= 0.5 || Nu12_ < -1.0 || Nu13_ < -1.0)
        throw std::runtime_error("Anisotropic Model - Invalid Poisson ratio.");
    const double g12 = isD0(1.0 + Nu12_) ? 0.0 : 0.5 * E1_ / (1.0 + Nu12_);
    // Zero was refused above, so this catches a negative value: with E1_ = 10, an E3_ of -1
    // becomes 10, and getProperty then reports 10 as well.
    if (E3_ <= 0.0)
        E3_ = E1_;
    // A compliance that cannot be inverted would leave the zone without stiffness.
    if (!buildMatrix(E1_, E1_, E3_, Nu13_, Nu13_, Nu12_, G13_, G13_, g12, dd_, dip_, 0.0)) {
        // The model is marked before the throw, so the mark remains when the exception is caught.
        // A Nu12_ of -1 ends here: g12 is 0, its compliance stays 0, and the inversion meets a
        // zero pivot.
        setValid(0);
        throw std::runtime_error("Anisotropic Model - singular elastic matrix.");
    }
}

// Gauss-Jordan inversion in place, without row exchanges, so a zero pivot ends it even where a
// swap would help, and b is then left half changed. On a 2x2 block, rows (2, 1) and (1, 1) become
// (0.5, 0.5) and (-0.5, 0.5) after the first pivot, and (1, -1) and (-1, 2) after the second.
bool ModelAnisotropic::xmatinv(double b[6][6])
{
    for (unsigned i = 0; i < 6; ++i) {
        const double p = b[i][i];
        if (isD0(p))
            return false;
        for (unsigned j = 0; j < 6; ++j)
            b[i][j] /= p;
        b[i][i] = 1.0 / p;
        for (unsigned k = 0; k < 6; ++k) {
            if (k == i)
                continue;
            // Saved first, because the loop below overwrites b[k][i] when j reaches i.
            const double t = b[k][i];
            for (unsigned j = 0; j < 6; ++j)
                b[k][j] -= t * b[i][j];
            b[k][i] = -t / p;
        }
    }
    return true;
}

// b3 must be a different array from b1 and b2, since its entries are written while theirs are
// still being read.
void ModelAnisotropic::xmatmul(double b1[6][6], double b2[6][6], double b3[6][6])
{
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j) {
            double s = 0.0;
            for (unsigned k = 0; k < 6; ++k)
                s += b1[i][k] * b2[k][j];
            b3[i][j] = s;
        }
}

// Builds the compliance in local axes, inverts it and rotates the result to global axes. Angles
// are in degrees. When the inversion fails, the stored coefficients keep their former values.
bool ModelAnisotropic::buildMatrix(const double& e1, const double& e2, const double& e3,
                                   const double& v23, const double& v13, const double& v12,
                                   const double& g23, const double& g13, const double& g12,
                                   const double& dd, const double& dip, const double& rot)
{
    Matrix d;
    zero(d);
    if (e1 > 0.0)
        d[0][0] = 1.0 / e1;
    if (e2 > 0.0) {
        d[0][1] = d[1][0] = -v12 / e2;
        d[1][1] = 1.0 / e2;
    }
    // Each ratio is divided by the modulus of its second direction: v13 = 0.2 and e3 = 5 give
    // -0.04 beside a diagonal of 0.2. A modulus that is not positive leaves its diagonal at zero,
    // which xmatinv rejects.
    if (e3 > 0.0) {
        d[0][2] = d[2][0] = -v13 / e3;
        d[1][2] = d[2][1] = -v23 / e3;
        d[2][2] = 1.0 / e3;
    }
    if (g12 > 0.0)
        d[3][3] = 1.0 / g12;
    if (g13 > 0.0)
        d[4][4] = 1.0 / g13;
    if (g23 > 0.0)
        d[5][5] = 1.0 / g23;
    if (!xmatinv(d))
        return false;

    Matrix a, b, t;
    rotation2(-dip * degrad, a);
    rotation3((90.0 - dd) * degrad, b);
    // The product applies b first, then a. With dip 0 and dd 90 both are the identity, and the
    // local stiffness is already the global one.
    xmatmul(a, b, t);
    if (!isD0(rot)) {
        Matrix r;
        rotation3(rot * degrad, r);
        xmatmul(r, t, a);
        // The product goes through a because xmatmul cannot write into its own operand t.
        std::copy(&a[0][0], &a[0][0] + 36, &t[0][0]);
    }
    Matrix dt, tt, k;
    xmatmul(d, t, dt);
    // With engineering shears, the transpose of the strain rotation carries stress back to global
    // axes, so the stiffness is tt * d * t and no second inversion is needed.
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            tt[i][j] = t[j][i];
    xmatmul(tt, dt, k);

    // The order must match the loops below, row by row from the diagonal: the seventh entry, A22_,
    // receives k[1][1].
    double* out[21] = {&A11_, &A12_, &A13_, &A14_, &A15_, &A16_, &A22_, &A23_, &A24_, &A25_, &A26_,
                       &A33_, &A34_, &A35_, &A36_, &A44_, &A45_, &A46_, &A55_, &A56_, &A66_};
    unsigned n = 0;
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = i; j < 6; ++j)
            *out[n++] = k[i][j];
    return true;
}

// Indices count from 0 and may come in either order: (3, 1) is swapped to (1, 3) and reads A24_.
// The swap also keeps the lookup off the null entries, and an index above 5 gives 0.
double ModelAnisotropic::stiffness(unsigned i, unsigned j) const noexcept
{
    if (i > j)
        std::swap(i, j);
    const double* row[6][6] = {
        {&A11_, &A12_, &A13_, &A14_, &A15_, &A16_}, {nullptr, &A22_, &A23_, &A24_, &A25_, &A26_},
        {nullptr, nullptr, &A33_, &A34_, &A35_, &A36_}, {nullptr, nullptr, nullptr, &A44_, &A45_, &A46_},
        {nullptr, nullptr, nullptr, nullptr, &A55_, &A56_}, {nullptr, nullptr, nullptr, nullptr, nullptr, &A66_}};
    return i < 6 && j < 6 ? *row[i][j] : 0.0;
}

// The shears in v must be engineering strains. As the inputs are read before the stores, out may
// be the same array as v.
void ModelAnisotropic::multiply(const double v[6], double out[6]) const noexcept
{
    // Everything is read before anything is written, so that the stores into out (which the
    // compiler cannot tell apart from the members) force no reloads.
    const double v0 = v[0], v1 = v[1], v2 = v[2], v3 = v[3], v4 = v[4], v5 = v[5];
    const double o0 = A11_ * v0 + A12_ * v1 + A13_ * v2 + A14_ * v3 + A15_ * v4 + A16_ * v5;
    const double o1 = A12_ * v0 + A22_ * v1 + A23_ * v2 + A24_ * v3 + A25_ * v4 + A26_ * v5;
    const double o2 = A13_ * v0 + A23_ * v1 + A33_ * v2 + A34_ * v3 + A35_ * v4 + A36_ * v5;
    const double o3 = A14_ * v0 + A24_ * v1 + A34_ * v2 + A44_ * v3 + A45_ * v4 + A46_ * v5;
    const double o4 = A15_ * v0 + A25_ * v1 + A35_ * v2 + A45_ * v3 + A55_ * v4 + A56_ * v5;
    const double o5 = A16_ * v0 + A26_ * v1 + A36_ * v2 + A46_ * v3 + A56_ * v4 + A66_ * v5;
    out[0] = o0;
    out[1] = o1;
    out[2] = o2;
    out[3] = o3;
    out[4] = o4;
    out[5] = o5;
}

void ModelAnisotropic::AnisotropicElasticTrial(State* s)
{
    const SymTensor& e = s->stnE_;
    // The state holds tensor shears, so they are doubled to suit the matrix: a d12_ of 0.001
    // enters as 0.002. The resulting stresses need no such factor and are added to those already
    // in the state.
    const double v[6] = {e.d11_, e.d22_, e.d33_, 2.0 * e.d12_, 2.0 * e.d13_, 2.0 * e.d23_};
    double ds[6];
    multiply(v, ds);
    SymTensor& st = s->stnS_;
    st.d11_ += ds[0];
    st.d22_ += ds[1];
    st.d33_ += ds[2];
    st.d12_ += ds[3];
    st.d13_ += ds[4];
    st.d23_ += ds[5];
}

void ModelAnisotropic::run(uint32 dim, State* state)
{
    ConstitutiveModel::run(dim, state);
    AnisotropicElasticTrial(state);
    state->viscous_ = false;
}

void ModelAnisotropic::addToStorage(ModelVector* vector, int index)
{
    vector->addToStorage(*this, index);
}

} // namespace models
