// "qedra": a rock-mass softening model (three-dimensional build only). The strength comes from
// the generalised Hoek-Brown envelope of the rock mass, from the intact rock (sci "in_stren_ucsi",
// mi "in_stren_mi", Ei "in_mod_youngintact") and the Geological Strength Index GSI:
//   mb = mi exp((GSI - 100) / 28),  s = exp((GSI - 100) / 9),
//   a = 1/2 + (exp(-GSI / 15) - exp(-20 / 3)) / 6,
//   sigma1 = sigma3 + sci (mb sigma3 / sci + s)^a       (compression positive),
//   E = Ei (0.02 + 1 / (1 + exp((60 - GSI) / 11))),  v = 0.32 - 0.0015 GSI unless given.
// At the first sub-zone of every step the envelope (softened towards a residual one by the
// strength-loss factor) is replaced by the Mohr-Coulomb line through its points at the zone's
// confinement sigma3 and at sigma3 + 10; the stress is then corrected with the Mohr-Coulomb
// returns of the solid and, with "flag_uj_usejoints", the joint returns of "ubiquitous-joint".
//
// Softening: the strength-loss factor falls from 1 (peak) to 0 (residual) with the plastic shear
// strain over the critical one, ep_crit = multecrit (12.5 - 0.125 GSI) / (100 zone size); with
// "flag_weak_barton" it continues to -1 with the bulking (total volumetric strain over its
// maximum), where the residual envelope has mb12 = 0.1614 exp(0.0836 phib). Bulking also softens
// the Young's modulus ("flag_bulking_modsoft"), lowers the density ("flag_bulking_denadj") and
// sets the automatic dilation angle ("in_bulking_dil" negative). The moduli, the loss factor and
// the density follow at the last sub-zone of a step from the zone averages of the plastic
// strains in working_ 0 to 4. The principal stresses at the first failure are recorded.
//
// Names keep the list's blanks: after some commas a blank starts the next name.
// Save record (native bytes): int32 format version, ten doubles, one byte, three doubles; 109
// bytes, 85 for records of versions before 2002121.
#pragma once

#include "models/ubiquitous/modelubiquitous.h"

#include <array>
#include <cstdint>
#include <string>

class SymTensorInfo;

namespace models {

class ModelQEDRA : public ModelUbiquitous {
public:
    static constexpr uint32 propertyCount_ = 65;
    // The format version of the save record, also the default of "version".
    static constexpr std::int32_t formatVersion_ = 2410291;
    // The first format version whose record holds the last three fields.
    static constexpr std::uint32_t fullRecordVersion_ = 2002121;
    static constexpr std::size_t recordBytes_ = 109;
    static constexpr std::size_t shortRecordBytes_ = 85;

    // Option 8.
    ModelQEDRA();
    // The option of other.
    ModelQEDRA(const ModelQEDRA& other) noexcept;
    ModelQEDRA& operator=(const ModelQEDRA& other);

    std::string getName() const override { return "qedra"; }
    std::string getFullName() const override
    {
        return "Kelvor Model for Advanced Strain Softening";
    }
    bool isKGEv() const override { return false; }
    uint32 getMinorVersion() const override { return minorVersion; }
    std::string getProperties() const override;
    base::Property getProperty(uint32 index) const override;
    // Values are stored as given and checked at the next initialisation. "version" (61) is the
    // class-wide version of every qedra object; it decides only whether a negative target
    // volumetric strain is taken as its magnitude.
    void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion) override;
    bool isPropertyReadOnly(uint32 index) const override;
    bool isPropertyAdvanced(uint32 index) const override { return index >= 23 && index <= 32; }
    // The record of the history without a property; always of the current format version.
    void save(std::ostream& out) const override;
    // Reads a record of either length (by the version at its head). Throws std::runtime_error
    // on a short or failed read, and then changes nothing.
    void restore(std::istream& in, uint32 version) override;
    ConstitutiveModel* clone() const override { return new ModelQEDRA(); }
    double getConfinedModulus() const override;
    double getShearModulus() const override { return shear_; }
    double getBulkModulus() const override { return bulk_; }
    // The ubiquitous-joint part and every member of this model except the current Young's
    // modulus and the table handle, derived again at initialisation.
    void copy(const ConstitutiveModel* source) override;
    void run(uint32 dim, State* state) override;
    // Checks the properties (zone messages), derives the rock-mass constants and takes over an
    // imposed strength loss or bulking once. A failed initialisation leaves the model invalid,
    // so that the next step reports the error again.
    void initialize(uint32 dim, State* state) override;
    bool supportsHystereticDamping() const override { return false; }
    bool supportsStrengthStressRatio() const override { return true; }
    bool supportsPropertyScaling() const override { return false; }
    void addToStorage(ModelVector* vector, int index) override;

    // The loss factor, the moduli (with bulkmax_, shearmax_ and modulus_changed_), the density
    // and the table tension, from the current history.
    void parameterUpdate(State* state);
    // Cohesion, friction and tension of the line through the (softened) envelope at s3 and
    // s3 + 10 (s3 compression positive); the friction is at most 89 degrees.
    void get_coh_fric_for_Calculation(const double& s3);
    // The automatic dilation angle (degrees) at the confinement s3.
    double dilation(double s3) const;
    // The first-failure record: principal values, trends and plunges of their axes.
    bool recordYieldingPrincipleStresses(const DVect3& prin, SymTensorInfo& info);

    // The class-wide "version".
    static std::int32_t version();

private:
    // Throws "Zone ID <the zone's identifier>: <message>", cut to at most 199 characters.
    [[noreturn]] static void zoneError(const State* state, const char* message);
    void initializeChecked(State* state);

    // The strength, moduli and condition the Mohr-Coulomb constants were last derived from
    // (after the derivation, which may lower the tension); none since initialisation or a copy
    // when derived_ is false.
    using DerivedFrom = std::array<double, 7>;
    DerivedFrom derivedFrom_{};
    bool derived_ = false;

    double young_ = 0.0;
    double poisson_ = 0.0;
    double gsi_ = 0.0;
    double ucsi_ = 0.0;
    double mi_ = 0.0;
    double youngi_ = 0.0;
    double fricb_ = 30.0;
    double multecrit_ = 0.0;
    double in_dilation_ = 10.0;
    double vsitgt_ = 0.0;
    double vsimax_ = 0.6666666666666666;
    bool f_joint_ = false;
    bool f_den_adj_ = false;
    bool f_mod_soft_ = true;
    bool f_fail_track_ = true;
    double rm_global_ = 0.0;
    double rm_tension_ = 0.0;
    double rm_ucs_ = 0.0;
    double mb_ = 0.0;
    double s_ = 0.0;
    double a_ = 0.0;
    double rm_young_ = 0.0;
    double ep_crit_ = 0.0;
    double sloss_ = 1.0;
    double istenweak_ = 0.0;
    double sHP_ = 0.0;
    double jHP_ = 0.0;
    double zdensity_ = 0.0;
    double vsi_ = 0.0;
    double pmax_ = 0.0;
    double plungepmax_ = 0.0;
    double trendpmax_ = 0.0;
    double pmid_ = 0.0;
    double plungepmid_ = 0.0;
    double trendpmid_ = 0.0;
    double pmin_ = 0.0;
    double plungepmin_ = 0.0;
    double trendpmin_ = 0.0;
    double zsize_ = 0.0;
    double denom1_ = 0.0;
    double denom2_ = 0.0;
    double bulkmax_ = 0.0;
    double shearmax_ = 0.0;
    double sf1_ = 0.0;
    double sf3_ = 0.0;
    double mb12_ = 0.0;
    double denini_ = 0.0;
    bool isyield_ = false;
    double vsiextra_ = 0.0;
    double vsiincr_ = 0.0;
    bool flag_ams_ = false;
    bool flag_barton_ = true;
    double mbr_ = 4.33;
    double ar_ = 1.0;
    double ar12_ = 0.0;
    double sloss0_ = 1.0;
    double slossp_ = 1.0;
    double vsitgtp_ = 0.0;
    double youngp_ = 0.0;
    double et_plastic_ = 0.0;
    std::string tTable_;
    void* iTension_ = nullptr;
    double minYoung_ = 1e8;
};

} // namespace models
