// "power": isotropic elasticity with a deviatoric creep rate that is the sum of two power laws
// of the von Mises equivalent stress q = sqrt(3/2 S:S) of the stress at the start of the step:
//   rate = A1 q^N1 (when q >= "stress-reference-1") + A2 q^N2 (when q <= "stress-reference-2"),
// with the creep strain increment 3/2 (dt rate / q) S over the creep time step dt (0 unless
// creep is in use), so that the stress moves by 2G (de - creep) + K dev. A stress with
// S:S <= 1e-8 does not creep. Stable for G dt rate / q <= 1 ("Timestep too large for Power
// model." beyond). Under a constant shear strain rate e12' the stress settles at
// q = (2 e12' / (sqrt(3) A1))^(1/N1) (first law only).
#pragma once

#include "models/elastic/modelelastic.h"

namespace models {

// The two power laws of a creep model.
struct PowerCreepLaw {
    double a1 = 0.0;
    double a2 = 0.0;
    double n1 = 0.0;
    double n2 = 0.0;
    double rs1 = 0.0;
    double rs2 = 0.0;

    // Property k of the laws in the order of powerCreepProperties (0 beyond the sixth).
    double get(unsigned k) const
    {
        const double values[] = {a1, a2, n1, n2, rs1, rs2};
        return k < 6 ? values[k] : 0.0;
    }
    void set(unsigned k, double value)
    {
        double* values[] = {&a1, &a2, &n1, &n2, &rs1, &rs2};
        if (k < 6)
            *values[k] = value;
    }
};

// One elastic and creep step of the state's stress (steps of "power" and "power-mohr"):
// bulk K, shear modulus G (for the time-step bound) and g2 = 2G of the elastic constants.
// Throws std::runtime_error before the stress changes when the step is too long.
void powerCreepStep(State* state, const PowerCreepLaw& law, double bulk, double shear, double g2);

class ModelPower : public ModelElastic {
public:
    explicit ModelPower(unsigned short option = 0);
    ModelPower(const ModelPower& other) noexcept;
    ModelPower& operator=(const ModelPower& other);

    std::string getName() const override { return "power"; }
    std::string getFullName() const override { return "Power Law"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelPower(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // The elastic constants of the general condition; the reference stresses must not cross.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    const PowerCreepLaw& law() const { return law_; }

    PowerCreepLaw law_;
};

// The names of the power-law properties, after a model's own.
inline constexpr const char* powerCreepProperties =
    "constant-1,constant-2,exponent-1,exponent-2,stress-reference-1,stress-reference-2";

} // namespace models
