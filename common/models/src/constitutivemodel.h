// models::ConstitutiveModel: the interface every constitutive model implements, with the
// defaults of the operations a model need not define. The base part (the valid-dimension
// marker, the can-fail flag, allocation, copying, save and restore, the modulus conversions)
// is built by the matlaw library.
//
// A host constructs a model, sets its properties, and calls run(dim, state) once per sub-zone
// and step. The first run, and the first after any property change, initialises the model.
// Models report bad properties and internal errors by throwing std::runtime_error.
#pragma once

#include "base/src/property.h"
#include "base/src/symtensor.h"
#include "shared/src/polyvector.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace models {

using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

class ConstitutiveModel;
class State;

// The vector that holds one prototype per model class.
using ModelVector = poly::vector<ConstitutiveModel>;

// The minor version every model reports.
inline constexpr uint32 minorVersion = 184;

class ConstitutiveModel {
public:
    // option: 0 from every model class except the default construction of "qedra" (8). A
    // fresh base must initialise before its first step and may fail (can-fail set).
    explicit ConstitutiveModel(unsigned short option);
    // Run in place by the prototype vector; the deleting form frees through operator delete.
    virtual ~ConstitutiveModel();

    // Every model object made with new comes from this pair (clone, registration, destroy).
    // The prototype vector never uses it: it builds its elements in its own block.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The marker holds the dimension of the last initialisation, 0 when the model must
    // initialise before its next step. Only its low byte is kept.
    void setValid(uint32 d) noexcept { valid_ = static_cast<unsigned char>(d); }
    bool isValid(uint32 d) const noexcept { return valid_ == static_cast<unsigned char>(d); }
    // The plastic models apply their yield corrections only while this is set. A host clears
    // it for elastic-only steps.
    bool canFail() const noexcept { return canFail_ != 0; }
    void setCanFail(bool b) noexcept { canFail_ = b ? 1 : 0; }
    // |a| at most the double machine epsilon.
    static bool isD0(const double& a) noexcept
    {
        return (a < 0.0 ? -a : a) <= 2.220446049250313e-16;
    }
    // The option word of construction (0 for copies).
    unsigned short option() const noexcept { return option_; }

    // The model's keyword, such as "mohr-coulomb".
    virtual std::string getName() const = 0;
    virtual std::string getPluginName() const { return getName(); }
    // The display name, such as "Mohr-Coulomb".
    virtual std::string getFullName() const = 0;
    virtual bool isNull() const { return false; }
    virtual bool isModelAdvanced() const { return false; }
    // True for models whose first four properties are "bulk", "shear", "young", "poisson".
    virtual bool isKGEv() const { return false; }
    // True for models with a weak-plane or fabric orientation.
    virtual bool isOriented() const { return false; }
    // True for time-dependent models.
    virtual bool isCreep() const { return false; }
    virtual bool isLiquefaction() const { return false; }
    virtual uint32 getMinorVersion() const = 0;
    // Comma-separated property names; property index n (from 1) is the n-th name.
    virtual std::string getProperties() const = 0;
    // Comma-separated state-bit names: the n-th (from 0) names bit n of State::state_; a
    // single blank marks an unused bit. Names ending "-n" are set in the current step, names
    // ending "-p" in some earlier step.
    virtual std::string getStates() const = 0;
    // Index 0 and indices past the list read as 0.
    virtual base::Property getProperty(uint32 index) const = 0;
    // restoreVersion is 0 for an ordinary change; non-zero (the version of the saved data) when
    // a host restores saved values, which are then stored without conversions or checks. The
    // base version forces a new initialisation; every model except "null" calls it first.
    // Indices outside the list are ignored.
    virtual void setProperty(uint32 index, const base::Property& p, uint32 restoreVersion);
    virtual bool isPropertyReadOnly(uint32) const { return false; }
    virtual bool isPropertyAdvanced(uint32) const { return false; }
    // The model's internal state other than its properties, as raw bytes. The base record is
    // empty.
    virtual void save(std::ostream& out) const;
    virtual void restore(std::istream& in, uint32 version);
    // A new default object of the model's class; property values are not carried over.
    virtual ConstitutiveModel* clone() const = 0;
    virtual double getConfinedModulus() const = 0;
    virtual double getShearModulus() const = 0;
    virtual double getBulkModulus() const = 0;
    // Copies the property values and the persistent state of source, an object of the same
    // class or of one derived from it; a model's copy calls its parent's first. Throws
    // std::runtime_error for a null source or one of another class. Derived constants are not
    // copied: the marker is left at 0. The base version copies the base part.
    virtual void copy(const ConstitutiveModel* source) = 0;
    virtual bool performMixing() const { return false; }
    virtual void mixStrain(uint32, State*, SymTensor*, double*) {}
    // The step of one sub-zone. The base version initialises when the marker differs from dim;
    // every model except "null" calls it first.
    virtual void run(uint32 dim, State* state)
    {
        if (!isValid(dim))
            initialize(dim, state);
    }
    virtual void mixStress(uint32, State*, SymTensor*, double*) {}
    // Derives the model's constants and checks its properties. The base version stores dim in
    // the marker; every model except "null" calls it first.
    virtual void initialize(uint32 dim, State*) { setValid(dim); }
    // Strength over stress, capped at 10 by every model that defines it.
    virtual double getStrengthStressRatio(const SymTensor&) const { return 10.0; }
    // Scales the listed properties; throws std::logic_error unless the model supports it.
    virtual void scaleProperties(const double& scale, const std::vector<uint32>& indices);
    virtual bool supportsHystereticDamping() const { return false; }
    virtual bool supportsStrengthStressRatio() const { return false; }
    virtual bool supportsPropertyScaling() const { return false; }
    virtual bool supportsSmallStrainEffect() const { return false; }
    virtual bool supportsPlaneStress() const { return false; }
    virtual bool supportsUniaxial() const { return false; }
    // Ends an object made with new (clone, registration).
    virtual void destroy() { delete this; }
    // Hands a copy of this model to the vector: vector->addToStorage<Own class>(*this, index),
    // index -1 to append, else to replace the element at index. One override per model class.
    virtual void addToStorage(ModelVector* vector, int index) = 0;

    // Young's modulus E = 9KG/(3K+G) and Poisson's ratio v = (3K-2G)/(2(3K+G)) from bulk K
    // and shear G; a null output is not written. When 3K+G is exactly 0 (K = G = 0 in
    // particular) both are 0.
    static void getYPfromBS(const double& bulk, const double& shear, double* young,
                            double* poisson);
    // Bulk K = E/(3(1-2v)) and shear G = E/(2(1+v)) from Young's modulus E and Poisson's
    // ratio v; a null output is not written. Throws std::runtime_error, writing nothing, unless
    // -1 < v < 0.5 (at the bounds a modulus is infinite, beyond them negative).
    static void getBSfromYP(const double& young, const double& poisson, double* bulk,
                            double* shear);

protected:
    // The base part of a copy: the can-fail flag; the marker starts at 0 and the option at 0.
    ConstitutiveModel(const ConstitutiveModel& other) noexcept;
    // Assigns the base part: the can-fail flag, with the marker reset to 0.
    ConstitutiveModel& operator=(const ConstitutiveModel& other) noexcept;

private:
    unsigned char valid_ = 0;
    unsigned char canFail_ = 1;
    unsigned short option_ = 0;
};

} // namespace models
