// "double-yield": the strain-softening Mohr-Coulomb model with a third yield surface, a cap on
// the mean pressure. The cap pressure follows a table against the accumulated plastic
// volumetric strain ("strain-volumetric-plastic"), and the bulk modulus in use is the slope of
// that table times "multiplier", at most "bulk-maximum"; the shear modulus keeps the ratio
// "shear-maximum" / "bulk-maximum". Only the general condition: the model solves its own
// return to the shear, tension and cap surfaces and their corners in principal stresses.
//
// With N = N_phi, Q = 2 c sqrt(N), P = N_psi, the trial's p1 <= p2 <= p3, t the tensile
// strength and pc the cap pressure:
//   f_t = p3 - t,  f_s = N p3 - p1 - Q,  f_c = -(p1 + p2 + p3) / 3 - pc  (all > 0 at failure).
// A shear return by lambda moves p by lambda (e1 - P e2, e2 (1 - P), e2 - P e1); the cap
// return moves every p by the same amount, with the volumetric plastic strain f_c / K.
// State bits: those of Mohr-Coulomb, four blank positions, "volume-n" (0x100), "volume-p".
#pragma once

#include "models/strainsoftening/modelstrainsoftening.h"

namespace models {

class ModelDoubleYield : public ModelStrainSoftening {
public:
    explicit ModelDoubleYield(unsigned short option = 0);
    ModelDoubleYield(const ModelDoubleYield& other) noexcept;
    ModelDoubleYield& operator=(const ModelDoubleYield& other);

    std::string getName() const override { return "double-yield"; }
    std::string getFullName() const override { return "double-Yield"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return ModelStrainSoftening::getProperties() +
               ",pressure-cap,multiplier,table-pressure-cap,strain-volumetric-plastic,"
               "bulk-maximum,shear-maximum";
    }
    std::string getStates() const override
    {
        return ModelStrainSoftening::getStates() + ", , , , ,volume-n,volume-p";
    }
    // "young" and "poisson" are those of the maximum moduli; setting one converts it back
    // into "bulk-maximum" and "shear-maximum".
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyReadOnly(uint32 index) const override { return index == 14 || index == 15; }
    bool isPropertyAdvanced(uint32 index) const override
    {
        return (index >= 9 && index <= 13) || index == 18;
    }
    ConstitutiveModel* clone() const override { return new ModelDoubleYield(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Checks "bulk-maximum", fills in the defaults, reads the tables at the accumulated
    // strains and derives the plasticity constants (without range checks).
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return true; }
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    double capPressure_ = 0.0;
    double multiplier_ = 0.0;
    double vHP_ = 0.0;
    std::string pTable_;
    void* iCapPressure_ = nullptr;
    double bulk_max = 0.0;
    double shear_max = 0.0;

private:
    // N_phi, 2 c sqrt(N_phi), rc and N_psi from the current strength.
    void deriveConstants();
    // The return of the trial stress to the surfaces it violates, with the sub-zone's
    // increments (times its volume v) added to slots 0 to 2; k is the bulk modulus in use.
    void yieldReturn(State* state, double v, double k);

    // The strength the constants were last derived from; derived_ false: none yet.
    bool derived_ = false;
    double derivedCohesion_ = 0.0;
    double derivedFriction_ = 0.0;
    double derivedDilation_ = 0.0;
};

} // namespace models
