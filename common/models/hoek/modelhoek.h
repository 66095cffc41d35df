// "hoek-brown": the generalized Hoek-Brown strength of rock masses,
//   sigma1 = sigma3 + sci (mb sigma3 / sci + s)^a      (compression positive here),
// replaced in every step by its tangent at the current confinement p = -p3 of the trial
// stress (0 when p3 is tensile): a Mohr-Coulomb line of slope
//   k = 1 + a mb (mb p / sci + s)^(a - 1) = N_phi,  sin phi = (k - 1) / (k + 1),
//   cohesion = ((1 - k) p + q) / (2 sqrt(k)),  q = sci (mb p / sci + s)^a,
// which meets the envelope at p. The stress is then corrected with the Mohr-Coulomb returns.
// "cohesion", "friction" and "dilation" are outputs: each step overwrites them.
//
// mb, s and a are "constant-mb", "constant-s", "constant-a", or, when all three are 0, derived
// from "geological-strength-index" GSI, " disturbance" D and " constant-mi" mi:
//   mb = mi exp((GSI - 100) / (28 - 14 D)), s = exp((GSI - 100) / (9 - 3 D)),
//   a = 1/2 + (exp(-GSI / 15) - exp(-20 / 3)) / 6.
// Tables against the accumulated plastic strain (optionally scaled by a multiplier table of
// the mean confinement and by "length-calibration" over the zone size) give the current
// values ("current-mb", ...) at every last sub-zone of a zone, and the tensile strength.
// Dilation: "flag-dilation" 0 takes "constant-dilation", -1 the friction angle, any other v
// v times it; never more than the friction angle. A strength reduction factor acts on the
// equivalent cohesion and tan(friction), or with "flag-fos" on "constant-sci" alone.
#pragma once

#include "models/mohr/modelmohr.h"

#include <string>

namespace models {

class ModelHoek : public ModelMohr {
public:
    explicit ModelHoek(unsigned short option = 0);
    ModelHoek(const ModelHoek& other) noexcept;
    ModelHoek& operator=(const ModelHoek& other);

    std::string getName() const override { return "hoek-brown"; }
    std::string getFullName() const override { return "Hoek-Brown"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    // The last two names keep their leading blank.
    std::string getProperties() const override
    {
        return ModelMohr::getProperties() +
               ",constant-mb,constant-s,constant-a,constant-sci,table-mb,table-s,table-a,"
               "table-sci,table-multiplier,table-tension,flag-dilation,flag-evolution,flag-fos,"
               "constant-dilation,length-calibration,strain-plastic,current-mb,current-s,"
               "current-a,current-sci,geological-strength-index, disturbance, constant-mi";
    }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyReadOnly(uint32 index) const override
    {
        return (index >= 5 && index <= 7) || (index >= 26 && index <= 29);
    }
    bool isPropertyAdvanced(uint32 index) const override
    {
        return index == 9 || (index >= 14 && index <= 25);
    }
    ConstitutiveModel* clone() const override { return new ModelHoek(0); }
    // Everything but the reduction factor and the table handles.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Derives the constants from the classification when they are all 0, reads the tables at
    // the accumulated strain, checks sci and mb, and starts the current values from them.
    void initialize(uint32 dim, State* state) override;
    // Keeps the factor; the last index of a non-empty list decides whether it acts on the
    // compressive strength (13 or 29) or on cohesion and friction.
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override;
    double getStrengthStressRatio(const SymTensor& stress) const override;
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return true; }
    bool supportsPlaneStress() const override { return false; }
    bool supportsUniaxial() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    double scale_ = 0.0;
    double hb_mmi_ = 0.0;
    double hb_mmc_ = 0.0;
    double hb_ssi_ = 0.0;
    double hb_ssc_ = 0.0;
    double hb_aai_ = 0.0;
    double hb_aac_ = 0.0;
    double hb_sci_ = 0.0;
    double hb_scc_ = 0.0;
    double hb_cd_ = 0.0;
    double hoek_psi_ = 0.0;
    double hb_len = 0.0;
    bool hb_sop = false;
    bool bEplas_s_ = false;
    std::string mTab_;
    std::string sTab_;
    std::string aTab_;
    std::string cTab_;
    std::string mULTab_;
    std::string tTab_;
    void* iMTab_ = nullptr;
    void* iSTab_ = nullptr;
    void* iATab_ = nullptr;
    void* iCTab_ = nullptr;
    void* iMULTab_ = nullptr;
    void* iTTab_ = nullptr;
    double hb_evolution_ = 0.0;
    double gsi_ = 0.0;
    double dist_ = 0.0;
    double mi_ = 0.0;

private:
    struct Tangent {
        double friction, dilation, cohesion, tension;
    };
    // The tangent Mohr-Coulomb line at confinement p: friction, dilation, cohesion, tension.
    Tangent tangentAt(double p) const;
    void fitTangent(double p);
    // The line the last step would have fitted: that of the pending stress, if any.
    Tangent currentTangent() const;
    // Fits the line of the pending stress, so that nothing that changes the constants or reads
    // the line sees an older one.
    void applyPendingFit();
    // True when the stress lies, by a margin above rounding, inside the envelope, the tensile
    // limit and the apex of the tangent line at its own confinement, found from invariants
    // alone. Only for a concave envelope (a < 1) with strength at no confinement (s > 0).
    bool surelyInside(const SymTensor& s) const;
    // The fit and the Mohr-Coulomb returns of a step, with the plastic strain of sub-zone volume v.
    void runPlastic(State* state, double v);
    // The accumulated strain and the table updates at the last sub-zone of a zone.
    void endOfStep(uint32 dim, State* state);

    // An elastic step leaves the fit of its line to whatever reads it next: the stress of that
    // step, fitTangent not yet applied. The line depends on that stress alone, since the
    // tensile limit is already below the apex of every tangent.
    SymTensor pendingStress_;
    bool fitPending_ = false;
};

} // namespace models
