// "drucker-prager": isotropic elasticity with a Drucker-Prager shear yield function of the mean
// stress and the square root of J2, a non-associated volumetric flow, a tension cut-off on the
// mean stress and an apex return. General condition only (plane-stress and uniaxial states
// are treated as general). Also the base of the creep model "wipp-drucker".
//
// Stresses positive in tension; sigma = I1 / 3, tau = sqrt(J2). Properties (after
// "bulk,shear,young,poisson", both moduli > 0):
//   "friction-drucker" q_phi, "cohesion-drucker" k_phi (stress), "dilation-drucker" q_psi,
//   "tension" t (on the mean stress; lowered at initialisation to the apex k_phi / q_phi).
// State bits: "shear-n,tension-n,shear-p,tension-p".
//
//   shear:    f_s = q_phi sigma + tau - k_phi        (yield when f_s > 0)
//   tension:  f_t = sigma - t
//   flow:     g_s = q_psi sigma + tau
// Shear return with the multiplier l = -f_s / (K q_psi q_phi + G):
//   tau' = tau + l G,  sigma' = sigma + l K q_psi,  deviator scaled by tau' / tau,
// which gives f_s = 0 afterwards. G is the shear modulus of the constants in use: under
// modulus reduction the reduced one, in the multiplier and in the update alike.
#pragma once

#include "models/elastic/modelelastic.h"

namespace models {

class ModelDrucker : public ModelElastic {
public:
    explicit ModelDrucker(unsigned short option = 0);
    ModelDrucker(const ModelDrucker& other) noexcept;
    ModelDrucker& operator=(const ModelDrucker& other);

    std::string getName() const override { return "drucker-prager"; }
    std::string getFullName() const override { return "Drucker Prager"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return "bulk,shear,young,poisson,friction-drucker,cohesion-drucker,dilation-drucker,"
               "tension";
    }
    std::string getStates() const override { return "shear-n,tension-n,shear-p,tension-p"; }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelDrucker(0); }
    void copy(const ConstitutiveModel* source) override;
    // Throws std::runtime_error "Drucker Model - Invalid modulus." unless K > 0 and G > 0.
    void initialize(uint32 dim, State* state) override;
    // Throws std::runtime_error "Illegal dimension in ModelDrucker" for a dim other than 2, 3.
    void run(uint32 dim, State* state) override;
    double getStrengthStressRatio(const SymTensor& stress) const override;
    bool isKGEv() const override { return true; }
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

    // The general-condition elastic constants (the state is not used), kQ_, gKQ_, rc_ and the
    // lowered tension.
    bool updateParameters(State* state) override;
    // Reduces the constants and gKQ_ with G x factor; returns the reduced modulus.
    double moduliReduction(const double& factor, State* state) override;

    // A mean stress at or beyond the apex k_phi / q_phi puts the stress on the apex
    // (iPlasticity 2, "tension-n"); nothing when q_phi is 0.
    virtual void apexCorrection(State* s, uint32* iPlasticity);
    // The mean stress returns to the tension limit (by ft): iPlasticity 2, "tension-n".
    virtual void tensionCorrection(State* s, uint32* iPlasticity, const double& ft);
    // The shear return by fs with dev the deviator of the trial stress: iPlasticity 1,
    // "shear-n". A trial stress without a deviator (tau 0) keeps its tensor.
    virtual void shearCorrection(State* s, uint32* iPlasticity, const double& fs,
                                 const SymTensor& dev);

protected:
    double qPhi_ = 0.0;
    double kPhi_ = 0.0;
    double qPsi_ = 0.0;
    double tension_ = 0.0;
    double gKQ_ = 0.0;
    double kQ_ = 0.0;
    double rc_ = 0.0;
    double tau_ = 0.0;
    double sig_ = 0.0;
    // The shear modulus the current elastic constants and gKQ_ were built with: G, or the
    // reduced modulus after a reduction (until the next initialisation).
    double shearInUse_ = 0.0;
};

} // namespace models
