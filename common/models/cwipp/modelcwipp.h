// "wipp-salt": crushed salt. The density rho grows from its initial value towards the intact
// density rho_f as the zone's volume shrinks (never falling, never beyond rho_f), and the
// moduli follow it: K = K_f exp(k1 (rho - rho_f)), G = min(G_f exp(g1 (rho - rho_f)), 1.5 K),
// with k1 = ln(K_f / K_0) / (rho_f - rho_0) and g1 likewise derived at the first
// initialisation from the given moduli K_0, G_0 of the initial density. With creep in use a
// compressed zone below rho_f consolidates (compaction constants b0, b1, b2, solved
// implicitly for the mean stress), and the deviator creeps by the WIPP law with the steady
// rate D (q / fd)^N F, fd = rho / rho_f, in four mid-point passes while J > 1e-4 sigma^2.
// Without creep the step is elastic with the moduli of the density. Density and moduli
// change at the zone's last sub-zone only, so all sub-zones of a step share them.
// Compression negative.
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelCWipp : public ConstitutiveModel {
public:
    explicit ModelCWipp(unsigned short option = 0);
    ModelCWipp(const ModelCWipp& other) noexcept;
    ModelCWipp& operator=(const ModelCWipp& other);

    std::string getName() const override { return "wipp-salt"; }
    std::string getFullName() const override { return "WIPP for Crashed Salts"; }
    bool isKGEv() const override { return true; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override { return ""; }
    base::Property getProperty(uint32 index) const override;
    // "young" and "poisson" as the elastic model's (the same message for a ratio set while
    // Young's modulus is 0).
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // The derived exponents and the fractional density.
    bool isPropertyReadOnly(uint32 index) const override { return index >= 20 && index <= 22; }
    ConstitutiveModel* clone() const override { return new ModelCWipp(0); }
    double getConfinedModulus() const override { return bulk_ + shear_ * 4.0 / 3.0; }
    double getShearModulus() const override { return shear_; }
    double getBulkModulus() const override { return bulk_; }
    // "Internal error: dynamic cast failed." for a null source or one of another class,
    // before anything is copied.
    void copy(const ConstitutiveModel* source) override;
    // Throws std::runtime_error before the stress changes: "Temperature not assigned in
    // WIPP-Salt model." (a zero temperature with creep in use), "Timestep too large for
    // WIPP-Salt model.".
    void run(uint32 dim, State* state) override;
    // Caps rho at rho_f and derives the exponents when not yet known, refusing moduli or a
    // density at or below 0 for that; "Property does not correspond to WIPP-Salt model." for
    // rho_f = 0. A refused initialisation is tried again at the next step.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

private:
    // K and G of the current density (G capped at 1.5 K and floored at 0).
    void densityModuli();

    double bulk_ = 0.0;
    double shear_ = 0.0;
    double temp_ = 0.0;
    double act_e_ = 0.0;
    double awipp_ = 0.0;
    double bwipp_ = 0.0;
    double dwipp_ = 0.0;
    double edot_ = 0.0;
    double gas_c_ = 0.0;
    double nwipp_ = 0.0;
    double kf_ = 0.0;
    double gf_ = 0.0;
    double rhof_ = 0.0;
    double b0_sk_ = 0.0;
    double b1_sk_ = 0.0;
    double b2_sk_ = 0.0;
    double rho_ = 0.0;
    double e_prim_ = 0.0;
    double e_rate_ = 0.0;
    double k1_ = 0.0;
    double g1_ = 0.0;
    double f_d_ = 0.0;
};

} // namespace models
