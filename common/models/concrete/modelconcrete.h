// "concrete": plastic-damage model of concrete. Compression negative, principal stresses
// s1 <= s2 <= s3. The uniaxial strengths harden and soften with the equivalent plastic strains
//   sc = fc0 ((1 + ac) exp(-bc kc) - ac exp(-2 bc kc)),  ac from fcp / fc0, bc from Gc / Lc,
//   st = ft0 ((1 + at) exp(-bt kt) - at exp(-2 bt kt)),
// damages Dc = 1 - exp(-dc kc), Dt = 1 - exp(-dt kt) combine into D = 1 - (1 - Dc)(1 - s Dt)
// (at most 0.95) that scales the elastic increment. Three surfaces in principal space:
//   tension ft = s3 - st_bar, Mohr-Coulomb type fs = kr s3 - s1 - sc_bar,
//   Drucker-Prager type fd = alpha I1 + q - (1 - alpha) sc_bar,
// the largest normalised value chooses (ties: tension, then the Mohr-Coulomb type), plus a
// tensile corner. The plastic strains are split by the weight w of the tensile principal
// stresses and summed over the sub-zones; strengths and damages change at the last sub-zone.
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelConcrete : public ConstitutiveModel {
public:
    explicit ModelConcrete(unsigned short option = 0);
    ModelConcrete(const ModelConcrete& other) noexcept;
    ModelConcrete& operator=(const ModelConcrete& other);

    std::string getName() const override { return "concrete"; }
    std::string getFullName() const override { return "Concrete"; }
    bool isKGEv() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return "bulk,shear,young,poisson,compression-strength,compression-initial,"
               "compression-energy-fracture,compression-d,compression-length-reference,"
               "tension-strength,tension-initial,tension-energy-fracture,tension-d,"
               "tension-length-reference,ratio-biaxial,dilation,tension-recovery,compression,"
               "tension,damage,damage-compression,damage-tension,strain-plastic-compression,"
               "strain-plastic-tension";
    }
    std::string getStates() const override { return "shear-n,tension-n,shear-p,tension-p"; }
    base::Property getProperty(uint32 index) const override;
    // "young" and "poisson" convert as in the elastic model.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyReadOnly(uint32 i) const override { return i >= 18 && i <= 24; }
    bool isPropertyAdvanced(uint32) const override { return false; }
    ConstitutiveModel* clone() const override { return new ModelConcrete(0); }
    double getConfinedModulus() const override { return bulk_ + shear_ * 4.0 / 3.0; }
    double getShearModulus() const override { return shear_; }
    double getBulkModulus() const override { return bulk_; }
    // The members behind the property list, nothing derived.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // The twelve checks ("Concrete model: ..." std::runtime_error), the derived constants,
    // then updateParameters().
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

    // Strengths and damages from the equivalent plastic strains and the recovery factor.
    void updateParameters();
    double flowConstant() const { return ap_; }
    double alpha() const { return alpha_; }
    double ac() const { return ac_; }

private:
    double bulk_ = 0.0;
    double shear_ = 0.0;
    double cp_ = 0.0;
    double tp_ = 0.0;
    double c0_ = 0.0;
    double t0_ = 0.0;
    double Gc_ = 0.0;
    double Gt_ = 0.0;
    double kbc0_ = 1.15;
    double s0_ = 0.2;
    double alpha_ = 0.0;
    double ap_ = 0.2;
    double dilation_ = 7.5;
    double ac_ = 0.0;
    double bc_ = 0.0;
    double dc_ = 0.0;
    double at_ = 0.0;
    double bt_ = 0.0;
    double dt_ = 0.0;
    double sc_ = 0.0;
    double st_ = 0.0;
    double sce_ = 0.0;
    double ste_ = 0.0;
    double Dc_ = 0.0;
    double Dt_ = 0.0;
    double damage_ = 0.0;
    double gc_ = 0.0;
    double gt_ = 0.0;
    double Lc_ = 0.0;
    double Lt_ = 0.0;
    double epc_ = 0.0;
    double ept_ = 0.0;
    double ss_ = 0.0;
};

} // namespace models
