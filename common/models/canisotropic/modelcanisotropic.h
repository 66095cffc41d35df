// "ubiquitous-anisotropic": the transversely isotropic elasticity of "anisotropic" with a
// Mohr-Coulomb strength of the matrix (shear with a tension cut-off) and joints parallel to
// the plane of isotropy with a Mohr-Coulomb strength of their own.
//
// Tension positive; principal values p1 <= p2 <= p3.
//   matrix:  f_s = N_phi p3 - p1 - 2 c sqrt(N_phi), f_t = p3 - t (t lowered to c / tan phi)
//   joint:   with sigma the normal stress and tau the shear stress on the plane,
//            f_sj = tan(phi_j) sigma + tau - c_j, f_tj = sigma - t_j
// Since the elasticity is anisotropic, the matrix returns go along quasi-stresses: the flow
// direction g (principal axes) resolved into a global tensor G and multiplied by the
// stiffness, Q = K G (engineering shears), and the stress moves by a multiple of Q that puts
// the principal value condition back on the surface. The joint returns work in the plane's
// local frame with e1 = (1 - v12) E3 / den, e2 = v13 E1 / den, den = 1 - v12 - 2 v13^2 E1 / E3,
// and g2 = 2 G13. A fresh object has unlimited matrix cohesion and tension.
//
// State bits: "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,
// j-tension-p". In large strain the joint normal follows the zone's rotation and deformation
// (working_ 10 to 12 sum the sub-zones' changes); the stiffness keeps its orientation until
// the next initialisation.
#pragma once

#include "models/anisotropic/modelanisotropic.h"

#include "base/src/axes.h"
#include "base/src/vect.h"

#include <cfloat>

namespace models {

class ModelCanisotropic : public ModelAnisotropic {
public:
    explicit ModelCanisotropic(unsigned short option = 0);
    ModelCanisotropic(const ModelCanisotropic& other) noexcept;
    ModelCanisotropic& operator=(const ModelCanisotropic& other);

    std::string getName() const override { return "ubiquitous-anisotropic"; }
    std::string getFullName() const override
    {
        return "Ubiquitous Joint with Anisotropic Elastic";
    }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override
    {
        return "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,j-tension-p";
    }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelCanisotropic(0); }
    double getConfinedModulus() const override { return ModelAnisotropic::getConfinedModulus(); }
    double getShearModulus() const override { return ModelAnisotropic::getShearModulus(); }
    double getBulkModulus() const override { return ModelAnisotropic::getBulkModulus(); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    void initialize(uint32 dim, State* state) override;
    void addToStorage(ModelVector* vector, int index) override;

    // Checks the matrix strength and derives N_phi, 2 c sqrt(N_phi), N_psi, sqrt(1 + N_phi^2);
    // may lower "tension".
    void updateMCParameters();
    // Checks the joint strength, derives its constants and the unit normal; may lower
    // "joint-tension".
    void updateUbiParameters();
    // t1 = K t0, the shear components taken as they are.
    void stressInGlobal(const SymTensor& t0, SymTensor* t1) const;

private:
    // True when bounds from the invariants put the stress inside the matrix shear, tension
    // and apex conditions, so that no principal decomposition is needed.
    bool surelyElastic(const SymTensor& s) const;
    // K (G11, G22, G33, 2 G12, 2 G13, 2 G23).
    SymTensor quasiStress(const SymTensor& g) const;
    void shearCorrection(State* s, const SymTensorInfo& info, double lode, const double& fs);
    // Returns the case (2 to 4); case 4 leaves p at the limit.
    unsigned tensionCorrection(State* s, const SymTensorInfo& info, DVect3* p, const double& ft,
                               bool brittle);
    // A principal value at or beyond the apex c / tan phi moves the stress to the isotropic
    // apex stress ("tension-n").
    void apexCorrection(State* s, const DVect3& p);
    void stressToLocal(const SymTensor& s);
    void stressToGlobal(SymTensor* s) const;
    void shearCorrectionJoint(State* s, const double& fsj);
    void tensionCorrectionJoint(State* s, const double& ftj);
    // True when it corrected the stress.
    bool apexCorrectionJoint(State* s);
    void largeStrainCorrection(State* s, const Axes3D& axes);

    double cohesion_ = DBL_MAX;
    double friction_ = 0.0;
    double dilation_ = 0.0;
    double tension_ = DBL_MAX;
    bool brittle_ = false;
    uint32 switch_ = 0;
    double e1_ = 0.0, e2_ = 0.0, g2_ = 0.0;
    double nph_ = 0.0, csn_ = 0.0, nps_ = 0.0, rc_ = 0.0;
    double apex_ = 0.0; // c / tan(phi) of the last derivation (0 without friction)
    double normX_ = 0.0, normY_ = 0.0, normZ_ = 0.0;
    double jCohesion_ = 0.0, jFriction_ = 0.0, jDilation_ = 0.0, jTension_ = 0.0;
    double sig_ = 0.0, tau_ = 0.0, sp13_ = 0.0, sp23_ = 0.0;
    double dsp11_ = 0.0, dsp33_ = 0.0, dsp13_ = 0.0, dsp23_ = 0.0;
    double qphi_ = 0.0, qpsi_ = 0.0, jrc_ = 0.0, jc1_ = 0.0, jc2_ = 0.0;
};

} // namespace models
