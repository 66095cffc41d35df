// "mohr-coulomb": isotropic elasticity with a Mohr-Coulomb shear yield surface, a
// non-associated flow rule (dilation angle), a tension cut-off and an optional brittle tension
// mode. Also the base of the Mohr-Coulomb family, which reuses its parameter update and its
// three stress corrections.
//
// Stresses are positive in tension; principal values p1 <= p2 <= p3 (p1 most compressive).
// Properties (after "bulk,shear,young,poisson"):
//   "cohesion" c (stress, >= 0), "friction" phi (degrees, 0 <= phi < 90),
//   "dilation" psi (degrees, <= phi), "tension" t (stress; lowered at initialisation to the
//   apex c / tan phi, and to 0 when phi = 0 and c = 0), "flag-brittle" (bool).
// State bits: "shear-n,tension-n,shear-p,tension-p".
//
//   N_phi = (1 + sin phi) / (1 - sin phi),   N_psi = (1 + sin psi) / (1 - sin psi)
//   shear:    f_s = N_phi p3 - p1 - 2 c sqrt(N_phi)         (yield when f_s > 0)
//   tension:  f_t = p3 - t
//   flow:     g_s = N_psi p3 - p1, so the plastic strain increments are (-1, 0, N_psi) lambda
// With the elastic constants e1, e2 the shear return is p_i += f_s sc_i, where
//   ra = e1 - N_psi e2, rb = e2 - N_psi e1, rd = ra - N_phi rb,
//   sc1 = ra / rd, sc2 = e2 (1 - N_psi) / rd, sc3 = rb / rd,
// which puts the stress back on f_s = 0. Tension returns p3 (and, where they exceed the
// limit, p2 and p1) to t; a stress beyond the apex c / tan phi goes to the apex. In brittle
// mode a tensile failure drops t to 0 for good (until "tension" is set again).
#pragma once

#include "models/elastic/modelelastic.h"

#include "base/src/vect.h"

namespace models {

class ModelMohr : public ModelElastic {
public:
    explicit ModelMohr(unsigned short option = 0);
    ModelMohr(const ModelMohr& other) noexcept;
    ModelMohr& operator=(const ModelMohr& other);

    std::string getName() const override { return "mohr-coulomb"; }
    std::string getFullName() const override { return "Mohr-Coulomb"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return "bulk,shear,young,poisson,cohesion,friction,dilation,tension,flag-brittle";
    }
    std::string getStates() const override { return "shear-n,tension-n,shear-p,tension-p"; }
    base::Property getProperty(uint32 index) const override;
    // Values are stored as given; they are checked when the model next initialises.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyAdvanced(uint32 index) const override { return index == 9; }
    ConstitutiveModel* clone() const override { return new ModelMohr(0); }
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    double getStrengthStressRatio(const SymTensor& stress) const override;
    // The same ratio for the line of the given friction angle, cohesion and tensile limit.
    static double strengthStressRatio(const SymTensor& stress, double friction, double cohesion,
                                      double tension);
    // Indices 5 ("cohesion") and 8 ("tension") are multiplied by scale; 6 ("friction") and 7
    // ("dilation") become atan(scale tan(angle)), clamped to 0..89 degrees.
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override;
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return true; }
    bool supportsPlaneStress() const override { return true; }
    bool supportsUniaxial() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

    // Checks the properties (std::runtime_error with the model's texts), then derives N_phi,
    // N_psi, the lowered tension and the shear-return coefficients for the state's condition.
    bool updateParameters(State* state) override;
    double moduliReduction(const double& factor, State* state) override;

    // The parameter update of derived models: as updateParameters(State*), but without the
    // dilation check, and the elastic constants are derived only when bEUpdated is false.
    // sf1 and sf3 (when not null) receive -1 / rd and N_psi / rd. Returns !bEUpdated.
    virtual bool updateParameters(bool bEUpdated, double* sf1, double* sf3, State* s);
    // A stress at or beyond the apex c / tan(fric) in any principal value goes to the apex
    // (iPlasticity 4, "tension-n"); nothing when fric <= 0.
    virtual void apexCorrection(const double& fric, State* s, DVect3* prin, uint32* iPlasticity,
                                bool bBrittle);
    // Tension return with the excess ftz = p3 - t: iPlasticity 2 (p3 only), 3 (p2 and p3) or
    // 4 (all three); "tension-n"; brittle drops the limit (and tension_) to 0.
    virtual void tensionCorrection(State* s, DVect3* prin, uint32* iPlasticity,
                                   const double& ftz, bool bBrittle);
    // Shear return by fs (the shear yield value): iPlasticity 1, "shear-n".
    virtual void shearCorrection(State* s, DVect3* prin, uint32* iPlasticity, const double& fs);

protected:
    // The shear-return coefficients sc1_, sc3_ (and, when wanted, sc2_) from the current
    // elastic constants; returns rd.
    double setReturnCoefficients(bool withIntermediate);
    void runUniaxial(State* state);
    void runPlaneStress(State* state);
    void runGeneral(State* state);
    // The general return of the principal values prin: shear where the shear yield value over
    // rc_ leads, else tension, then the apex. fs and ft receive the trial's shear and tension
    // yield values; returns the failure code (0 when elastic).
    uint32 returnGeneral(State* state, DVect3* prin, double* fs, double* ft);
    // True when bounds from the invariants show that the trial stress violates none of the
    // shear, tension and apex conditions, so that no principal decomposition is needed.
    bool surelyElastic(const SymTensor& s) const;
    // c / tan(fric), cached for the friction and cohesion of the last derivation.
    double apexOf(double fric) const;

    double cohesion_ = 0.0;
    double friction_ = 0.0;
    double dilation_ = 0.0;
    double tension_ = 0.0;
    bool brittle_ = false;
    double nph_ = 0.0;
    double csn_ = 0.0;
    double nps_ = 0.0;
    double rc_ = 0.0;
    double sc1_ = 0.0;
    double sc2_ = 0.0;
    double sc3_ = 0.0;
    // The apex c / tan(phi) for the friction and cohesion it was computed with, so that a step
    // computes a tangent only when a derived model changed them.
    double apex_ = 0.0;
    double apexFriction_ = 0.0;
    double apexCohesion_ = 0.0;

private:
    // Steps 1 to 8 of both parameter updates.
    void deriveParameters(const char* cohesionText, bool checkDilation, bool elastic,
                          double* sf1, double* sf3, State* state);
};

} // namespace models
