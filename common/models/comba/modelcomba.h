// "columnar-basalt": a jointed rock mass. An isotropic elastic matrix, which may fail by
// Mohr-Coulomb shear with a tension cut-off, is crossed by up to four sets of parallel joints,
// each with a spacing, normal and shear stiffness, orientation, Coulomb strength with dilation
// and tension cut-off, optional strength tables against its plastic strain, and power-law creep
// of its shear stress. The elastic response is the matrix and the joint sets in series
// (anisotropic). At most one joint set fails per step: the one furthest beyond its limit.
//
// Per-set values are kept in arrays indexed by set (0 to 3). 6x6 matrices use the component
// order 11, 22, 33, 12, 13, 23 and act on engineering shear strains.
//
// Zone scratch in the state: working_ 0, 2, 4, 6 plastic shear and 1, 3, 5, 7 plastic tensile
// increments of sets 1 to 4; 8 to 13 the shear stress along the two in-plane axes of sets 1 to
// 3 (only with an amplification table); all weighted by sub-zone volume.
#pragma once

#include "models/src/constitutivemodel.h"

#include "base/src/axes.h"
#include "base/src/vect.h"

#include <string>

namespace models {

class ModelComba : public ConstitutiveModel {
public:
    static constexpr unsigned sets_ = 4;
    using Matrix = double[6][6];

    explicit ModelComba(unsigned short option = 0);
    ModelComba(const ModelComba& other) noexcept;
    ModelComba& operator=(const ModelComba& other);

    std::string getName() const override { return "columnar-basalt"; }
    std::string getFullName() const override { return "Columnar-Basalt"; }
    bool isCreep() const override { return true; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    std::string getStates() const override
    {
        return "shear-n,tension-n,shear-p,tension-p,j-shear-n,j-tension-n,j-shear-p,"
               "j-tension-p";
    }
    base::Property getProperty(uint32 index) const override;
    // A dip or dip direction recomputes the set's normal and a normal component its dip and
    // dip direction, unless restoring.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    ConstitutiveModel* clone() const override { return new ModelComba(0); }
    double getConfinedModulus() const override;
    double getShearModulus() const override;
    double getBulkModulus() const override;
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Checks the elastic properties, binds the tables, derives the strength constants and the
    // global and per-set local stiffness of the jointed mass. Throws std::runtime_error.
    void initialize(uint32 dim, State* state) override;
    void scaleProperties(const double& scale, const std::vector<uint32>& indices) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsPropertyScaling() const override { return true; }
    void addToStorage(ModelVector* vector, int index) override;

    // adBB (a compliance in the axes aAxes) becomes T adBB T^t in global axes and is added to
    // adGG.
    static void complmat(const Axes3D& aAxes, Matrix& adBB, Matrix& adGG);
    // adBB = T^t adGG T: the global stiffness adGG in the axes aAxes.
    static void lstifmat(const Axes3D& aAxes, Matrix& adBB, const Matrix& adGG);
    // Inverts b in place (Gauss-Jordan without pivoting); false at a pivot of magnitude at
    // most the machine epsilon.
    static bool xmatinv(Matrix& b);
    // b3 = b1 b2.
    static void xmatmul(const Matrix& b1, const Matrix& b2, Matrix& b3);
    // The smaller root lambda of (c1 - l c2)^2 + (c3 - l c4)^2 = (c6 - l c5)^2 (c[0] unused),
    // the discriminant taken as 0 when negative.
    static double findlam(const double* c);

    // The derived stiffness, for inspection: global, and in the local axes of set j.
    const Matrix& stiffness() const { return D_; }
    const Matrix& localStiffness(unsigned j) const { return L_[j]; }
    const Axes3D& axes(unsigned j) const { return lAxesj_[j]; }

private:
    void creep(State* s);
    void zoneUpdate(State* s);
    void copyProperties(const ModelComba& m);

    double E_ = 0.0, Nu_ = 0.0;
    double kn_[sets_] = {}, ks_[sets_] = {};
    double S_[sets_] = {};
    double dip_[sets_] = {}, dd_[sets_] = {};
    DVect3 n_[sets_];
    Matrix D_ = {};
    Matrix L_[sets_] = {};
    double jCohesion_[sets_] = {}, jFriction_[sets_] = {}, jDilation_[sets_] = {};
    double jTension_[sets_] = {};
    double crl_[sets_] = {}, crc_[sets_] = {}, cre_[sets_] = {};
    double qjPhi_[sets_] = {}, qjPsi_[sets_] = {};
    Axes3D lAxes_;
    Axes3D lAxesj_[sets_];
    double Cohesion_ = 0.0, Friction_ = 0.0, Dilation_ = 0.0, Tension_ = 0.0;
    double e1_ = 0.0, e2_ = 0.0;
    double qPhi_ = 0.0, qPsi_ = 0.0;
    bool matplas_ = true;
    // Per set: cohesion, friction, dilation and tension table identifiers.
    std::string jTable_[sets_][4];
    DVect3 na_;
    std::string jATable_;
    double sHP_[sets_] = {}, tHP_[sets_] = {};
    void* iJ_[sets_][4] = {};
    void* iJAmplification_ = nullptr;
};

} // namespace models
