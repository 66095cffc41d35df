// "power-mohr": the power-law creep of "power" (two laws of the equivalent stress, see
// models/power/modelpower.h) on the elastic constants of "mohr-coulomb", followed in the same
// step by the Mohr-Coulomb shear, tension and apex returns of the crept stress (general
// condition only). Unlike "power" the reference stresses may cross: no law then acts between
// them.
#pragma once

#include "models/mohr/modelmohr.h"
#include "models/power/modelpower.h"

namespace models {

class ModelCPow : public ModelMohr {
public:
    explicit ModelCPow(unsigned short option = 0);
    ModelCPow(const ModelCPow& other) noexcept;
    ModelCPow& operator=(const ModelCPow& other);

    std::string getName() const override { return "power-mohr"; }
    std::string getFullName() const override { return "Power-Law with Mohr-Coulumb"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelCPow(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    void initialize(uint32 dim, State* state) override { ModelMohr::initialize(dim, state); }
    bool supportsHystereticDamping() const override { return false; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    PowerCreepLaw law_;
};

} // namespace models
