// "softening-ubiquitous": the ubiquitous-joint model whose solid and joints soften or harden
// through tables of strength against their own accumulated plastic strains, each with an
// optional bilinear Mohr-Coulomb envelope (a second line with its own cohesion, friction and
// dilation).
//
// "flag-bilinear" (solid) and "flag-bilinear-joint" (joints) choose per part:
//   negative  the part takes no shear or tension check (the solid's apex still runs; the
//             joints are left out entirely: no bits, no sums, no turn of the normal);
//   0         one line;
//   positive  two lines; the second line's strength tables are read only at exactly 1.
// With two lines a tension failure is checked first; then the line whose yield value leads
// (by the normalised value, compared as the slopes order them) returns the stress.
//
// Plastic strains: the solid's shear measure Sh of the principal plastic increments and its
// tensile increments (as "strain-softening"), the joints' fjs jc1 sqrt(1 + tan^2 psi_j / 3)
// and fjt / e1; each sub-zone adds its increments times its volume to working_ 0 and 1
// (solid) and 2 and 3 (joints); the last sub-zone adds the zone averages to the four strain
// properties and reads the tables again. Strength read from a table takes effect through the
// parameter updates at the start of the next step, which also re-check the ranges.
#pragma once

#include "models/ubiquitous/modelubiquitous.h"

#include <array>
#include <cstdint>
#include <string>

namespace models {

class ModelSoftUbiquitous : public ModelUbiquitous {
public:
    // Names before this model's own in its property list.
    static constexpr uint32 baseProperties_ = ModelUbiquitous::propertyTotal_;
    static constexpr uint32 ownProperties_ = 26;

    explicit ModelSoftUbiquitous(unsigned short option = 0);
    ModelSoftUbiquitous(const ModelSoftUbiquitous& other) noexcept;
    ModelSoftUbiquitous& operator=(const ModelSoftUbiquitous& other);

    std::string getName() const override { return "softening-ubiquitous"; }
    std::string getFullName() const override { return "Softening Ubiquitous Joint"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // The four plastic strains are read-only to users, yet settable.
    bool isPropertyReadOnly(uint32 index) const override;
    bool isPropertyAdvanced(uint32 index) const override;
    ConstitutiveModel* clone() const override { return new ModelSoftUbiquitous(0); }
    // The ubiquitous-joint part, the table identifiers, the second lines, both flags and the
    // plastic strains.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Looks the tables up and takes their values at the accumulated strains; the tension
    // cut-offs. The parameter updates follow in every step.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return true; }
    bool supportsStrengthStressRatio() const override { return false; }
    bool supportsPropertyScaling() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    // The solid's second line: N_phi2, csn2 and its return coefficients; sf12 and sf32 the
    // flow factors. Throws Exception when the lines are parallel or cross at or beyond the
    // tension cut-off.
    void updateParameters2(double* sf12, double* sf32);
    // The joints' second line, with the same checks.
    void updateJointParameters2();
    // The shear return on the solid's second line (iPlasticity 5, "shear-n").
    void shearCorrection2(State* s, DVect3* prin, uint32* iPlasticity, const double& fjs2);
    // The joint shear return on the joints' second line (jPlasticity 3, "j-shear-n").
    void shearCorrectionJoint2(State* s, uint32* jPlasticity, const double& fjs2);

    double cohesion2_ = 0.0;
    double friction2_ = 0.0;
    double dilation2_ = 0.0;
    double jCohesion2_ = 0.0;
    double jFriction2_ = 0.0;
    double jDilation2_ = 0.0;
    std::int32_t bIM_ = 0;
    std::int32_t bIJ_ = 0;
    double sHP_ = 0.0;
    double tHP_ = 0.0;
    double sJHP_ = 0.0;
    double tJHP_ = 0.0;
    std::string cTable_;
    std::string fTable_;
    std::string dTable_;
    std::string tTable_;
    std::string jCTable_;
    std::string jFTable_;
    std::string jDTable_;
    std::string jTTable_;
    std::string cTable2_;
    std::string fTable2_;
    std::string dTable2_;
    std::string jCTable2_;
    std::string jFTable2_;
    std::string jDTable2_;
    void* iCohesion_ = nullptr;
    void* iFriction_ = nullptr;
    void* iDilation_ = nullptr;
    void* iTension_ = nullptr;
    void* iJCohesion_ = nullptr;
    void* iJFriction_ = nullptr;
    void* iJDilation_ = nullptr;
    void* iJTension_ = nullptr;
    void* iCohesion2_ = nullptr;
    void* iFriction2_ = nullptr;
    void* iDilation2_ = nullptr;
    void* iJCohesion2_ = nullptr;
    void* iJFriction2_ = nullptr;
    void* iJDilation2_ = nullptr;
    double sf1_ = 0.0;
    double sf3_ = 0.0;
    double sf12_ = 0.0;
    double sf32_ = 0.0;
    double nph2_ = 0.0;
    double csn2_ = 0.0;
    double sc12_ = 0.0;
    double sc22_ = 0.0;
    double sc32_ = 0.0;
    double zc2_ = 0.0;
    double nps2_ = 0.0;
    double qphi2_ = 0.0;
    double qpsi2_ = 0.0;
    double jzc2_ = 0.0;
    double jc12_ = 0.0;
    double jc22_ = 0.0;

private:
    // What the parameter updates of a step depend on (the strengths of both lines of both
    // parts, the tension limits and the elastic constants), as the last complete update left
    // them. An update from these same values would give the same constants again.
    using UpdateInputs = std::array<double, 17>;
    UpdateInputs updateInputs() const;
    void updateParametersOfStep(State* state);

    // The inputs after the last complete update; none since initialisation when false.
    bool updated_ = false;
    bool updatedGeneral_ = false;
    UpdateInputs updatedInputs_{};

    // The strength of one part from its tables at its plastic strains.
    void readSolidTables(State* state, bool shear, bool tension);
    void readJointTables(State* state, bool shear, bool tension);
    void runSolid(State* state, double v);
    void runJoints(State* state, double v);
};

} // namespace models
