// "strain-softening": the Mohr-Coulomb model whose cohesion, friction and dilation follow
// tables against the accumulated plastic shear strain and whose tensile strength follows a
// table against the accumulated plastic tensile strain. The model measures the plastic strain
// of each sub-zone step itself, sums it volume-weighted over the sub-zones of a zone in slots 0
// (shear) and 1 (tension) of the zone record's working_ array, and at the last sub-zone adds
// the zone average to "strain-shear-plastic" and "strain-tension-plastic" and reads the tables
// again. The tables belong to the zone's host; the model keeps their identifiers and the
// handles the host gave for them at initialisation.
//
// Shear strain measure of principal plastic increments (a, 0, b):
//   Sh(a, b) = sqrt(((a - m)^2 + m^2 + (b - m)^2) / 2),  m = (a + b) / 3.
// Tensile increments: ft / e1 (p3 only), ((p2 - t) + ft) / (e1 + e2) (p2 and p3),
// ((p1 - t) + (p2 - t) + ft) / (e1 + 2 e2) (all three, also a shear return beyond the apex).
#pragma once

#include "models/mohr/modelmohr.h"

#include <string>

namespace models {

class ModelStrainSoftening : public ModelMohr {
public:
    explicit ModelStrainSoftening(unsigned short option = 0);
    ModelStrainSoftening(const ModelStrainSoftening& other) noexcept;
    ModelStrainSoftening& operator=(const ModelStrainSoftening& other);

    std::string getName() const override { return "strain-softening"; }
    std::string getFullName() const override { return "Strain Softening"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return ModelMohr::getProperties() +
               ",table-cohesion,table-friction,table-dilation,table-tension,"
               "strain-shear-plastic,strain-tension-plastic";
    }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // The plastic strains (14, 15) are read-only to users, yet settable.
    bool isPropertyReadOnly(uint32 index) const override { return index == 14 || index == 15; }
    bool isPropertyAdvanced(uint32 index) const override { return index >= 9 && index <= 13; }
    ConstitutiveModel* clone() const override { return new ModelStrainSoftening(0); }
    // Copies the Mohr-Coulomb part, the table identifiers and the plastic strains.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Looks the tables up, takes their values at the accumulated strains and derives the
    // Mohr-Coulomb constants (with their range checks).
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return true; }
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return false; }
    // No property scaling: the framework's std::logic_error, as for every model without it.
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override
    {
        ConstitutiveModel::scaleProperties(scale, indices);
    }
    bool supportsPlaneStress() const override { return true; }
    bool supportsUniaxial() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

protected:
    // The host's handles of the non-empty identifiers; throws when a tension table meets
    // "flag-brittle".
    void findTables(State* state);
    // Sh(a, b) above.
    static double shearMeasure(double a, double b);

    double sHP_ = 0.0;
    double tHP_ = 0.0;
    double sf1_ = 0.0;
    double sf3_ = 0.0;
    std::string cTable_;
    std::string fTable_;
    std::string dTable_;
    std::string tTable_;
    void* iCohesion_ = nullptr;
    void* iFriction_ = nullptr;
    void* iDilation_ = nullptr;
    void* iTension_ = nullptr;

private:
    // The parameter update of a zone's end, skipped when none of its inputs changed since the
    // last one (it would give the same constants again).
    void updateAtZoneEnd(State* state);
    void recordUpdate(const State* state);

    // The three conditions; each adds the sub-zone's increments (times its volume v) to
    // slots 0 and 1.
    void softenGeneral(State* state, double v);
    void softenPlaneStress(State* state, double v);
    void softenUniaxial(State* state, double v);

    // The inputs of the last parameter update; updated_ false: none since initialisation.
    bool updated_ = false;
    bool updatedGeneral_ = false;
    double updatedCohesion_ = 0.0;
    double updatedFriction_ = 0.0;
    double updatedDilation_ = 0.0;
    double updatedTension_ = 0.0;
    double updatedE1_ = 0.0;
    double updatedE2_ = 0.0;
};

} // namespace models
