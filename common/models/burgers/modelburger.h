// "burgers": the Burgers viscoelastic substance. The deviator follows a Kelvin element (shear
// modulus GK parallel to a dashpot of viscosity etaK) in series with a Maxwell element (shear
// modulus GM in series with a dashpot etaM); the volume change is elastic with the bulk
// modulus K. Time enters through the creep time step of the zone record while creep is in use;
// otherwise the step is elastic with GM.
//
// With dt the time step, iK = 1/etaK and iM = 1/etaM (0 without the dashpot), the
// Crank-Nicolson step of each deviatoric component (stress S, strain increment de, Kelvin
// strain Ke) is
//   t = GK dt iK / 2,  A = 1 + t,  a = (1 - t) / A,  X = (dt / 4)(iK / A + iM),
//   Y = 1 / (2 GM),  cn = Y + X,  co = Y - X,  beta = dt iK / (4 A),
//   S' = (de + co S - (a - 1) Ke) / cn,   Ke' = a Ke + beta (S + S'),
// stable for GK dt / etaK <= 1 ("Timestep too large for Burger model." beyond). A constant
// strain rate e' ends at S = 2 etaM e' with Ke = S / (2 GK).
//
// The Kelvin strain is kept per zone: the sub-zones sum their new values times their volumes
// in working_ 0 to 5 and the last one stores the zone average (halved with two overlays). It
// is visible as "strain-kelvin-xx" ... (four components, to xy, in the two-dimensional build,
// which leaves the xz and yz stresses alone). Tensor shear components throughout.
#pragma once

#include "models/src/constitutivemodel.h"

namespace models {

class ModelBurger : public ConstitutiveModel {
public:
#if KELVOR_DIM == 3
    static constexpr uint32 kelvinComponents_ = 6;
#else
    static constexpr uint32 kelvinComponents_ = 4;
#endif
    // Names in the property list.
    static constexpr uint32 propertyCount_ = 5 + kelvinComponents_;

    explicit ModelBurger(unsigned short option = 0);
    ModelBurger(const ModelBurger& other) noexcept;
    ModelBurger& operator=(const ModelBurger& other);

    std::string getName() const override { return "burgers"; }
    std::string getFullName() const override { return "Burgers Substance"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override { return ""; }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelBurger(0); }
    double getConfinedModulus() const override;
    double getShearModulus() const override { return Mshear_; }
    double getBulkModulus() const override { return bulk_; }
    // The five constants and the Kelvin strain.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // GM <= 0 becomes 1e-20; etaK <= 0 removes the Kelvin element (GK 0), etaM <= 0 the
    // Maxwell dashpot.
    void initialize(uint32 dim, State* state) override;
    void addToStorage(ModelVector* vector, int index) override;

protected:
    // The coefficients of one step.
    struct Step {
        double a = 1.0;
        double beta = 0.0;
        double co = 0.0;
        double cn = 0.0;
        double dt = 0.0;
        double iK = 0.0;
        double iM = 0.0;
        double A = 1.0;
    };
    // The step's coefficients from the time step (0 unless creep is in use); throws
    // std::runtime_error with tooLong when GK dt / etaK > 1.
    Step stepOf(const State* state, const char* tooLong) const;
    // Writes the viscoelastic trial into stnS_ (the Kelvin strain unchanged); S receives the
    // deviator of the stress at the start of the step, Snew the new deviator S'.
    void viscoelasticTrial(State* state, const Step& c, SymTensor* S, SymTensor* Snew) const;
    // Adds the sub-zone's new Kelvin strain a Ke + beta (S + S'), times v, to working_.
    void addKelvin(State* state, const Step& c, const SymTensor& S, const SymTensor& Snew,
                   double v) const;
    // At the last sub-zone: the Kelvin strain becomes the zone average of the sums.
    void storeKelvin(const State* state);

    double bulk_ = 0.0;
    double Kshear_ = 0.0;
    double Mshear_ = 0.0;
    double Kviscosity_ = 0.0;
    double Mviscosity_ = 0.0;
    double Mekd_[kelvinComponents_] = {};
};

// The deviator of a stress (normal components less their mean, shears unchanged).
SymTensor burgerDeviator(const SymTensor& s);

} // namespace models
