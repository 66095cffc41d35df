// "wipp-drucker": the WIPP creep law of "wipp" (primary rate clipped at 0) with the
// Drucker-Prager shear yield function and the tension cut-off of "drucker-prager", solved
// together in up to four passes per step. A pass takes the rate stress Sr (the start deviator
// in pass 0, the mean of start and latest end deviators later) and the plastic multiplier l:
//   creep strain 3/2 ((es + ep) dt / q) Sr, plastic deviatoric strain (dt1 l / (2 tau_r)) Sr,
//   S' = S + 2G (de - creep - plastic),  sigma' = sigma + K (dev - q_psi l dt1),
// with dt1 the creep time step, or 1 without creep. Then, with f_s = q_phi sigma' + tau' - k_phi
// and f_t = sigma' - t: tension (f_t > 0 and f_t >= f_s / sqrt(1 + q_phi^2)) puts sigma' at t
// and ends the passes; shear (f_s > 0 with f_t below, or shear in an earlier pass of the step)
// adds f_s / ((G + K q_phi q_psi) dt1) to l; otherwise l is 0. Without creep two passes, the
// Drucker-Prager return; with creep four. The constants are derived at every step; the modulus
// reduction factor is not used.
#pragma once

#include "models/drucker/modeldrucker.h"

namespace models {

class ModelPWipp : public ModelDrucker {
public:
    explicit ModelPWipp(unsigned short option = 0);
    ModelPWipp(const ModelPWipp& other) noexcept;
    ModelPWipp& operator=(const ModelPWipp& other);

    std::string getName() const override { return "wipp-drucker"; }
    std::string getFullName() const override { return "WIPP with Drucker-Prager"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // The primary creep strain and rate and the plastic strains.
    bool isPropertyReadOnly(uint32 index) const override { return index >= 17 && index <= 20; }
    ConstitutiveModel* clone() const override { return new ModelPWipp(0); }
    void copy(const ConstitutiveModel* source) override;
    // Throws std::runtime_error before the stress changes: "Illegal dimension in WIPP-Drucker
    // model.", "Tempareture not assigned in WIPP-Drucker model." (a zero temperature, with or
    // without creep), "Timestep too large for WIPP-Drucker model.".
    void run(uint32 dim, State* state) override;
    // "WIPP-Drucker Model - Invalid modulus." unless K > 0 and G > 0, again at every step
    // until the moduli are mended.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

private:
    double temp_ = 0.0;
    double actE_ = 0.0;
    double aWipp_ = 0.0;
    double bWipp_ = 0.0;
    double dWipp_ = 0.0;
    double eDot_ = 0.0;
    double dGasC = 0.0;
    double nWipp_ = 0.0;
    double ePrim_ = 0.0;
    double eRate_ = 0.0;
    double sHP_ = 0.0;
    double tHP_ = 0.0;
};

} // namespace models
