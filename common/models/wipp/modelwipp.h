// "wipp": isotropic elasticity with the WIPP creep law for salt. The deviatoric creep rate is
// the sum of a thermally activated steady-state rate and a primary rate that decays with the
// zone's accumulated primary creep strain eps:
//   steady  es = D q^N F,  F = exp(-Q / (R T)),  q = sqrt(3/2 S:S)
//   primary ep = (A - B eps) es          when es >= e*
//           ep = A es - e* B eps         otherwise (the two meet at es = e*)
// with the creep strain increment 3/2 ((es + ep) dt / q) S over the creep time step dt (0
// unless creep is in use). Each step is a mid-point iteration of four passes: the first with
// the start-of-step stress and strain, the next three with the averages of the start values
// and the latest end values; without creep one elastic pass. Stable for
// G (es + ep) dt / q <= 1 ("Timestep too large for WIPP model." beyond). A thermal zone's
// temperature replaces "temperature". "creep-rate-primary" is the zone's primary rate of the
// last pass, volume-averaged like "creep-strain-primary".
#pragma once

#include "models/elastic/modelelastic.h"

namespace models {

// The rate constants of the WIPP law, shared by the models built on it.
struct WippLaw {
    double a = 0.0;    // A
    double b = 0.0;    // B
    double d = 0.0;    // D
    double eDot = 0.0; // e*
    double n = 0.0;    // N

    // The steady-state rate D q^N F of an equivalent stress q and thermal factor f.
    double steady(double q, double f) const;
    // The primary rate of a steady rate es at primary strain eps (unclipped).
    double primary(double es, double eps) const
    {
        return es >= eDot ? (a - b * eps) * es : a * es - eDot * b * eps;
    }
};

class ModelWipp : public ModelElastic {
public:
    explicit ModelWipp(unsigned short option = 0);
    ModelWipp(const ModelWipp& other) noexcept;
    ModelWipp& operator=(const ModelWipp& other);

    std::string getName() const override { return "wipp"; }
    std::string getFullName() const override { return "WIPP"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // "creep-strain-primary" and "creep-rate-primary".
    bool isPropertyReadOnly(uint32 index) const override { return index == 13 || index == 14; }
    ConstitutiveModel* clone() const override { return new ModelWipp(0); }
    void copy(const ConstitutiveModel* source) override;
    // Throws std::runtime_error before the stress changes: "Illegal dimension model wipp.",
    // "Tempreture not assigned in model wipp." (a zero temperature, with or without creep),
    // "Timestep too large for WIPP model.".
    void run(uint32 dim, State* state) override;
    // The elastic constants of the general condition.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

private:
    WippLaw law() const { return {aWipp_, bWipp_, dWipp_, eDot_, nWipp_}; }

    double actE_ = 0.0;
    double aWipp_ = 0.0;
    double bWipp_ = 0.0;
    double dWipp_ = 0.0;
    double eDot_ = 0.0;
    double gasC_ = 0.0;
    double nWipp_ = 0.0;
    double dTemp_ = 0.0;
    double ePrim_ = 0.0;
    double eRate_ = 0.0;
};

// The names of the WIPP law's properties after a model's elastic or plastic ones.
inline constexpr const char* wippCreepProperties =
    "activation-energy,constant-a,constant-b,constant-d,creep-rate-critical,constant-gas,"
    "exponent,temperature,creep-strain-primary,creep-rate-primary";

} // namespace models
