// "ubiquitous-joint": the Mohr-Coulomb solid of "mohr-coulomb" containing one family of weak
// planes, the joints, with a Mohr-Coulomb strength of their own. Each step first returns the
// stress for failure of the solid (in principal space), then for failure on the joint plane
// (in the plane's local frame: a1, a2 in the plane, n the normal).
//
// Tension positive. With sigma = n.(S n) and tau the magnitude of the shear traction,
//   joint shear:    f_sj = tan(phi_j) sigma + tau - c_j
//   joint tension:  f_tj = sigma - t_j   (t_j lowered to the apex c_j / tan(phi_j))
// The shear return moves tau by -f_sj 2G / (e1 tan(phi_j) tan(psi_j) + 2G) and sigma by
// -f_sj tan(psi_j) e1 / (...), which ends on f_sj = 0; the in-plane normal stresses follow
// through e2. The joint apex removes the shear traction and puts sigma at the apex.
//
// State bits: the solid's "shear-n,tension-n,shear-p,tension-p" and the joint's
// "j-shear-n,j-tension-n,j-shear-p,j-tension-p" (0x10 to 0x80). In large strain the joint
// normal follows the zone's rotation and deformation (working_ 10 to 12 sum the sub-zones).
//
// The protected joint operations are virtual and used as they are by derived models.
#pragma once

#include "models/base/modelweakplanetype.h"
#include "models/mohr/modelmohr.h"

#include "base/src/axes.h"

namespace models {

class ModelUbiquitous : public ModelMohr, public ModelWeakplaneType {
public:
    // Names in the Mohr-Coulomb list, and in the whole list.
    static constexpr uint32 mohrProperties_ = 9;
    static constexpr uint32 jointProperties_ = 4;
    static constexpr uint32 propertyTotal_ =
        mohrProperties_ + jointProperties_ + ModelWeakplaneType::propertyCount_;

    explicit ModelUbiquitous(unsigned short option = 0);
    ModelUbiquitous(const ModelUbiquitous& other) noexcept;
    ModelUbiquitous& operator=(const ModelUbiquitous& other);

    std::string getName() const override { return "ubiquitous-joint"; }
    std::string getFullName() const override { return "Ubiquitous Joint"; }
    bool isOriented() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override
    {
        return ModelMohr::getStates() + ",j-shear-n,j-tension-n,j-shear-p,j-tension-p";
    }
    // Also the weak-plane interface's: both number the properties as this list does.
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelUbiquitous(0); }
    // The Mohr-Coulomb part, the joint strength and the plane; derived constants are
    // rebuilt at the copy's first step.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    void initialize(uint32 dim, State* state) override;
    // As "mohr-coulomb" for 5 to 8; 10 and 13 are multiplied, 11 and 12 scaled through the
    // tangent and clamped to 0..89 degrees.
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override;
    bool supportsHystereticDamping() const override { return true; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return true; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    // Checks the joint strength (std::runtime_error), derives the joint constants, lowers
    // "joint-tension" to the apex, rebuilds a zero normal from dip and dip direction and
    // stores the unit normal. Recomputes the elastic constants first when bEUpdated is false.
    virtual void updateJointParameters(bool bEUpdated);
    // sig_, sp13_, sp23_ and tau_ of the state's stress on the plane of aAxes; returns tau_.
    virtual double stressToLocal(State* s, const Axes3D& aAxes);
    // Adds the local corrections dsp11_ (both in-plane normals), dsp33_, dsp13_, dsp23_.
    virtual void stressToGlobal(State* s, const Axes3D& aAxes);
    virtual void apexCorrectionJoint(State* s, uint32* jPlasticity);
    virtual void tensionCorrectionJoint(State* s, uint32* jPlasticity, const double& fjt);
    virtual void shearCorrectionJoint(State* s, uint32* jPlasticity, const double& fjs);
    // Moves the joint normal by the zone's rotation and strain, averaged over the sub-zones.
    virtual void largeStrainCorrection(State* s, const Axes3D& aAxes);

    double jCohesion_ = 0.0;
    double jFriction_ = 0.0;
    double jDilation_ = 0.0;
    double jTension_ = 0.0;
    double normX_ = 0.0;
    double normY_ = 0.0;
    double normZ_ = 0.0;
    double sig_ = 0.0;
    double tau_ = 0.0;
    double sp13_ = 0.0;
    double sp23_ = 0.0;
    double dsp11_ = 0.0;
    double dsp33_ = 0.0;
    double dsp13_ = 0.0;
    double dsp23_ = 0.0;
    double qphi_ = 0.0;
    double qpsi_ = 0.0;
    double jrc_ = 0.0;
    double jc1_ = 0.0;
    double jc2_ = 0.0;
};

} // namespace models
