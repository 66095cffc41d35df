// "anisotropic": a transversely isotropic, linear elastic material whose plane of isotropy is
// the weak plane of ModelWeakplaneType. Also the base of "orthotropic" and
// "ubiquitous-anisotropic", which reuse its stiffness construction and its elastic step.
//
// Properties "young-plane" E1, "young-normal" E3 (a negative value is replaced by E1 at
// initialisation), "poisson-plane" v12, "poisson-normal" v13, "shear-normal" G13, then the
// weak-plane list. No state bits.
//
// Six-vectors of stress and strain are in the order 11, 22, 33, 12, 13, 23; strain vectors
// carry engineering shears (twice the tensor components), stress vectors tensor components.
// The local compliance S (axis 3 the plane normal) is inverted to D, and the stiffness in
// global axes is K = T^T D T with the strain rotation T = R3(rot) R2(-dip) R3(90 - dd), so that
// dip 0 with dip direction 90 keeps the local axes global. Every step adds K de to the stress.
#pragma once

#include "models/base/modelweakplanetype.h"
#include "models/src/constitutivemodel.h"

namespace models {

class ModelAnisotropic : public ConstitutiveModel, public ModelWeakplaneType {
public:
    // Number of the model's own properties before the weak-plane list.
    static constexpr uint32 ownProperties_ = 5;
    // Number of names in the property list.
    static constexpr uint32 propertyTotal_ = ownProperties_ + ModelWeakplaneType::propertyCount_;

    explicit ModelAnisotropic(unsigned short option = 0);
    ModelAnisotropic(const ModelAnisotropic& other) noexcept;
    ModelAnisotropic& operator=(const ModelAnisotropic& other);

    std::string getName() const override { return "anisotropic"; }
    std::string getFullName() const override { return "Anisotropic Elastic"; }
    bool isOriented() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override { return ""; }
    // Also the weak-plane interface's: both number the properties as this list does.
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelAnisotropic(0); }
    // The bulk modulus plus 4/3 of the shear modulus, both of the object's own class.
    double getConfinedModulus() const override;
    // max(G12, G13) with G12 = E1 / (2 (1 + v12)) (0 when 1 + v12 is 0).
    double getShearModulus() const override;
    // max(E1, E3) / (3 (1 - 2 max(v12, v13))).
    double getBulkModulus() const override;
    // The properties and the weak plane; the stiffness is rebuilt at the copy's first step.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Checks the properties and builds the stiffness; std::runtime_error for bad values and
    // for a compliance that cannot be inverted.
    void initialize(uint32 dim, State* state) override;
    void addToStorage(ModelVector* vector, int index) override;

    // In-place inversion by Gauss-Jordan elimination without pivoting; false (b partly
    // transformed) when a pivot is at most 2.220446049250313e-16 in magnitude.
    virtual bool xmatinv(double b[6][6]);
    // b3 = b1 b2; b3 must be neither b1 nor b2.
    virtual void xmatmul(double b1[6][6], double b2[6][6], double b3[6][6]);
    // Fills A11_ to A66_ from the local constants and the orientation (degrees). Compliance
    // entries are set only where their divisor is positive. Returns false, the stiffness left
    // as it was, when the compliance is singular.
    virtual bool buildMatrix(const double& e1, const double& e2, const double& e3,
                             const double& v23, const double& v13, const double& v12,
                             const double& g23, const double& g13, const double& g12,
                             const double& dd, const double& dip, const double& rot);
    // stnS_ += K (de11, de22, de33, 2 de12, 2 de13, 2 de23).
    virtual void AnisotropicElasticTrial(State* s);

    // K(i, j) of the global stiffness, 0-based in the six-vector order.
    double stiffness(unsigned i, unsigned j) const noexcept;

protected:
    // K v for a six-vector v.
    void multiply(const double v[6], double out[6]) const noexcept;

    double E1_ = 0.0;
    double E3_ = 0.0;
    double Nu12_ = 0.0;
    double Nu13_ = 0.0;
    double G13_ = 0.0;
    double A11_ = 0.0, A12_ = 0.0, A13_ = 0.0, A14_ = 0.0, A15_ = 0.0, A16_ = 0.0;
    double A22_ = 0.0, A23_ = 0.0, A24_ = 0.0, A25_ = 0.0, A26_ = 0.0;
    double A33_ = 0.0, A34_ = 0.0, A35_ = 0.0, A36_ = 0.0;
    double A44_ = 0.0, A45_ = 0.0, A46_ = 0.0;
    double A55_ = 0.0, A56_ = 0.0;
    double A66_ = 0.0;
};

} // namespace models
