// "elastic": isotropic linear elasticity, and the base of most other models, which reuse its
// moduli, its stiffness constants for the three stress conditions, its elastic trial and its
// modulus reduction.
//
// Properties: "bulk" K and "shear" G (stress units), "young" E and "poisson" v derived from
// them and converting back to K and G when set (E = 9KG/(3K+G), v = (3K-2G)/(2(3K+G));
// K = E/(3(1-2v)), G = E/(2(1+v))). No state bits.
//
// Stress increment of a step, with constants e1, e2, g2 derived at initialisation:
//   general (3D and plane strain): e1 = K + 4G/3, e2 = K - 2G/3, g2 = 2G,
//       ds11 = e1 de11 + e2 (de22 + de33), and cyclically; ds12 = g2 de12, ...
//   plane stress (s33 = s13 = s23 = 0 kept): with a1 = K + 4G/3, a2 = K - 2G/3,
//       g2 = 2G, e1 = a1 - a2^2/a1, e2 = e1 - g2;
//       ds11 = e1 de11 + e2 de22, ds22 = e2 de11 + e1 de22, ds12 = g2 de12
//   uniaxial stress: e1 = 9KG/(3K+G) = E, ds11 = e1 de11.
// Tensor shear components throughout (ds12 = 2G de12).
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelElastic : public ConstitutiveModel {
public:
    explicit ModelElastic(unsigned short option = 0);
    ModelElastic(const ModelElastic& other) noexcept;
    ModelElastic& operator=(const ModelElastic& other);

    std::string getName() const override { return "elastic"; }
    std::string getFullName() const override { return "Isotropic Elastic"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override { return "bulk,shear,young,poisson"; }
    std::string getStates() const override { return ""; }
    base::Property getProperty(uint32 index) const override;
    // Setting "poisson" while the Young's modulus derived from K and G is exactly 0 throws
    // std::runtime_error and changes nothing; so does a ratio outside (-1, 0.5) when setting
    // "young" or "poisson". With restoreVersion non-zero "young" and "poisson" change nothing.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelElastic(0); }
    // The stored moduli, never reduced ones.
    double getConfinedModulus() const override { return bulk_ + shear_ * 4.0 / 3.0; }
    double getShearModulus() const override { return shear_; }
    double getBulkModulus() const override { return bulk_; }
    void copy(const ConstitutiveModel* source) override;
    // Derives e1_, e2_, g2_ for the state's condition; zero moduli are accepted.
    void initialize(uint32 dim, State* state) override;
    void run(uint32 dim, State* state) override;
    bool isKGEv() const override { return true; }
    bool supportsHystereticDamping() const override { return true; }
    bool supportsPlaneStress() const override { return true; }
    bool supportsUniaxial() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

    // Adds the elastic stress increment of state->stnE_ to state->stnS_.
    virtual void elasticTrial(State* state);
    // Sets e1_, e2_, g2_ from K and G; always true.
    virtual bool updateParameters(State* state);
    // Sets e1_, e2_, g2_ from K and G x factor (G itself unchanged) and returns G x factor.
    virtual double moduliReduction(const double& factor, State* state);

protected:
    // The condition the constants are for: uniaxial or plane stress only when this class
    // supports it and the state asks for it; general otherwise, also without a state.
    enum class Condition { General, PlaneStress, Uniaxial };
    Condition conditionOf(const State* state) const;
    // e1_, e2_, g2_ from K and the given shear modulus.
    void setConstants(double shear, const State* state);

    double bulk_ = 0.0;
    double shear_ = 0.0;
    double e1_ = 0.0;
    double e2_ = 0.0;
    double g2_ = 0.0;
};

} // namespace models
