// "burgers-mohr": the Burgers substance of "burgers" with a Mohr-Coulomb shear yield surface
// (non-associated, dilation angle) and a tension cut-off. Each step: the viscoelastic Burgers
// trial; while the model can fail, its return in principal space as in a Mohr-Coulomb
// material whose elastic constants are those of the step (shear stiffness 1 / (2 cn):
// e1 = K + 2 / (3 cn), e2 = K - 1 / (3 cn)); then the Kelvin strain advanced with the final
// deviator. Tension positive, p1 <= p2 <= p3:
//   f_s = N_phi p3 - p1 - 2 c sqrt(N_phi),   f_t = p3 - t,
// the apex c / tan(phi) for every principal value at or beyond it. Besides the Burgers bound
// the step needs 1 / (2 GM) >= (dt / 4)(1 / (A etaK) + 1 / etaM) ("Timestep too large for
// Burgers-Mohr model." for either).
//
// The plastic shear strain measure and the plastic tensile strain of each sub-zone, times its
// volume, are summed in working_ 6 and 7; the last sub-zone adds their zone averages to
// "strain-shear-plastic" and "strain-tension-plastic". State bits
// "shear-n,tension-n,shear-p,tension-p".
#pragma once

#include "models/burgers/modelburger.h"

namespace models {

class ModelCVisc : public ModelBurger {
public:
    explicit ModelCVisc(unsigned short option = 0);
    ModelCVisc(const ModelCVisc& other) noexcept;
    ModelCVisc& operator=(const ModelCVisc& other);

    std::string getName() const override { return "burgers-mohr"; }
    std::string getFullName() const override { return "Burgers-Substance with Mohr-Coulomb"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override { return "shear-n,tension-n,shear-p,tension-p"; }
    // The Burgers properties first (ModelBurger::propertyCount_ of them), then cohesion,
    // friction, dilation, tension and the two plastic strains.
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelCVisc(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // The Burgers corrections, then N_phi, N_psi, 2c sqrt(N_phi) and the tension limit.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    // The return of the trial's principal values; the failure case (0 none, 1 shear, 2, 3, 4
    // tension on one, two, three principal values or the apex) and the sub-zone's plastic
    // strain increments added to working_ 6 and 7, times v.
    int plasticCorrection(State* state, double cn, double v);

    double cohesion_ = 0.0;
    double friction_ = 0.0;
    double dilation_ = 0.0;
    double tension_ = 0.0;
    double sHP_ = 0.0;
    double tHP_ = 0.0;
    double nph_ = 0.0;
    double csn_ = 0.0;
    double rc_ = 0.0;
    double nps_ = 0.0;
};

} // namespace models
