// "modified-cam-clay": critical-state plasticity for soft soils. Pressure p positive in
// compression, q the von Mises stress; the elliptic yield surface
//   f = q^2 + M^2 p (p - pc) = 0
// with an associated return found from a f(p - l ap, q - l aq) = 0 (the smaller root).
// The zone values p, q, the specific volume v and the volumetric strains are volume averages
// over the sub-zones, updated after the last sub-zone of a step; then
//   v = (1 + dev) v,  K = max(0.001 p1, p) v / kappa  (bounded by "bulk-maximum"),
//   pc = p1 exp((v_lambda - (kappa ln(p/p1) + v)) / (lambda - kappa))   when p > 0.4 pc,
//   pc = pc (1 + devp v_old / (lambda - kappa))                          otherwise,
// and G from Poisson's ratio, or (ratio 0) the given G capped at 4K.
// State bits 8 "volume-n" and 9 "volume-p".
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelCamClay : public ConstitutiveModel {
public:
    explicit ModelCamClay(unsigned short option = 0);
    ModelCamClay(const ModelCamClay& other) noexcept;
    ModelCamClay& operator=(const ModelCamClay& other);

    std::string getName() const override { return "modified-cam-clay"; }
    std::string getFullName() const override { return "Modified Cam-Clay"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return "bulk,shear,bulk-maximum,poisson,kappa,lambda,ratio-critical-state,"
               "pressure-preconsolidation,pressure-reference,specific-volume-reference,"
               "specific-volume,strain-volumetric-plastic,pressure-effective,stress-deviatoric";
    }
    std::string getStates() const override { return " , , , , , , , ,volume-n,volume-p"; }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // Properties 1, 11, 12 and 14.
    bool isPropertyReadOnly(uint32 i) const override { return i < 15 && ((0x5802u >> i) & 1u); }
    bool isPropertyAdvanced(uint32) const override { return false; }
    ConstitutiveModel* clone() const override { return new ModelCamClay(0); }
    double getConfinedModulus() const override;
    double getShearModulus() const override { return shear_; }
    double getBulkModulus() const override { return bulk_; }
    // Every member but the specific volume and the accumulated volumetric strain.
    void copy(const ConstitutiveModel* source) override;
    // Checks the properties and derives v, K and G where not given; std::runtime_error with
    // the "Cam-clay: ..." texts.
    void initialize(uint32 dim, State* state) override;
    void run(uint32 dim, State* state) override;
    void addToStorage(ModelVector* vector, int index) override;

private:
    double bulk_ = 0.0;
    double bulkB_ = 0.0;
    double shear_ = 0.0;
    double poisson_ = 0.0;
    double Kappa_ = 0.0;
    double Lambda_ = 0.0;
    double MM_ = 0.0;
    double MPC_ = 0.0;
    double MP1_ = 0.0;
    double MV_L_ = 0.0;
    double MV_ = 0.0;
    double EV_ = 0.0;
    double EV_P_ = 0.0;
    double MP_ = 0.0;
    double MQ_ = 0.0;
};

} // namespace models
