// "von-mises": isotropic elasticity with a von Mises yield surface on the stress minus a back
// stress, associated (deviatoric) flow and linear kinematic hardening, in the general,
// plane-stress and uniaxial conditions.
//
// Properties (after "bulk,shear,young,poisson", both moduli > 0): "strength-yield" Y
// (equivalent stress, > 0) and "modulus-plastic" H (any value). State bits "shear-n, ,shear-p".
//
//   x = dev(sigma) - a,  q = sqrt(3/2 x:x),  f = q - Y         (yield when f > 0)
//   flow r = 3/2 x / q;  d = f / (3G + H);  sigma' = sigma - 2G d r;  da = 2/3 H d r
// (uniaxial: x = s11 - a11, d = f / (E + H), s11' = s11 - E d sign x, da11 = H d sign x, so
// the tangent beyond yield is E H / (E + H)).
// The back stress a is one tensor per zone: each sub-zone adds its volume-weighted increment
// to the record's working_ slots 0 to 5 (11, 22, 33, 12, 23, 13), and the last sub-zone adds
// their sum over the zone volume to a (halved with two overlaid sub-zone sets). It is saved in
// the model stream: an int32 version 0, then a11, a22, a33, a12, a13, a23 as doubles (52 bytes).
#pragma once

#include "models/elastic/modelelastic.h"

namespace models {

class ModelVonMises : public ModelElastic {
public:
    explicit ModelVonMises(unsigned short option = 0);
    ModelVonMises(const ModelVonMises& other) noexcept;
    ModelVonMises& operator=(const ModelVonMises& other);

    std::string getName() const override { return "von-mises"; }
    std::string getFullName() const override { return "Von Mises"; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override
    {
        return "bulk,shear,young,poisson,strength-yield,modulus-plastic";
    }
    std::string getStates() const override { return "shear-n, ,shear-p"; }
    base::Property getProperty(uint32 index) const override;
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    // The back stress, 52 bytes; restore throws std::runtime_error on a short record and then
    // leaves the back stress as it was.
    void save(std::ostream& out) const override;
    void restore(std::istream& in, uint32 version) override;
    ConstitutiveModel* clone() const override { return new ModelVonMises(0); }
    // Copies the properties and the back stress.
    void copy(const ConstitutiveModel* source) override;
    // Throws std::runtime_error "VonMises Model - Invalid modulus." unless K > 0 and G > 0,
    // and "VonMises Model - strength-yield must be positive." unless Y > 0.
    void initialize(uint32 dim, State* state) override;
    // Throws std::runtime_error "Illegal dimension in ModelVonMises" for a dim other than 2, 3.
    // The sub-zones of a zone must run in order with the same record.
    void run(uint32 dim, State* state) override;
    // Y / sqrt(3 J2) of the given stress (the back stress ignored), at most 10.
    double getStrengthStressRatio(const SymTensor& stress) const override;
    // Index 5 ("strength-yield") is multiplied by scale; others are ignored.
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override;
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return true; }
    bool supportsPlaneStress() const override { return true; }
    bool supportsUniaxial() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

    bool updateParameters(State* state) override;

private:
    // The yield test and return of one sub-zone; dv is its volume.
    void returnUniaxial(State* state, double dv);
    void returnPlaneStress(State* state, double dv);
    void returnGeneral(State* state, double dv);

    double strength_ = 0.0;
    double hardening_ = 0.0;
    SymTensor backStress_;
};

} // namespace models
