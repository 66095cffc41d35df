// "maxwell": the Maxwell viscoelastic substance: the deviator follows a spring of the elastic
// shear modulus G in series with a dashpot of viscosity eta ("viscosity"); the volume change
// is elastic. With the creep time step dt (0 unless creep is in use) and b = G dt / (2 eta)
// (0 without a dashpot), the Crank-Nicolson step of each deviatoric component is
//   S' = ((1 - b) S + 2G de) / (1 + b),
// stable for b <= 0.5 ("Timestep too large for Maxwell model." beyond). Without strain the
// deviator relaxes by (1 - b) / (1 + b) per step (exp(-G t / eta) as dt falls); a constant
// strain rate e' ends at S = 2 eta e'.
#pragma once

#include "models/elastic/modelelastic.h"

namespace models {

class ModelViscous : public ModelElastic {
public:
    explicit ModelViscous(unsigned short option = 0);
    ModelViscous(const ModelViscous& other) noexcept;
    ModelViscous& operator=(const ModelViscous& other);

    std::string getName() const override { return "maxwell"; }
    std::string getFullName() const override { return "Maxwell Substance"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return ModelElastic::getProperties() + ",viscosity";
    }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelViscous(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // The elastic constants of the general condition and G / (2 eta).
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    double viscosity_ = 0.0;
    double gD2V_ = 0.0;
};

} // namespace models
