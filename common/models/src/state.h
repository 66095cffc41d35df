// models::State: the per-zone record that a host hands to a constitutive model's initialize and
// run, one sub-zone at a time. The host fills the strain increment and the stress of the
// sub-zone, and implements the queries (volumes, time step, tables, ...) from its own data.
#pragma once

#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <cstdint>
#include <string>

namespace kelvor {
class IProgram;
}

namespace models {

// The zone and tetrahedron interfaces of the physics modules; opaque to the models here.
class IGenericZone;
class IGenericTet;

class State {
public:
    // The stress condition of the step.
    enum CondType : std::uint32_t {
        D3 = 0, // three-dimensional and plane strain
        D2 = 1, // plane stress
        D1 = 2  // uniaxial stress
    };
    static constexpr unsigned max_working_ = 50;
    static constexpr unsigned max_iworking_ = 10;

    // Index of the sub-zone being computed, from 0.
    std::uint32_t sub_zone_ = 0;
    // Number of sub-zones of the zone.
    std::uint32_t total_sub_zones_ = 0;
    // Overlay count of the zone's sub-zone sets: with 2 overlaid sets a per-zone average over
    // all sub-zones is halved.
    std::uint32_t overlay_ = 0;
    // Plasticity state bits: bit n is the n-th name of the model's getStates.
    std::uint64_t state_ = 0;
    // Strain increment of the step (tensor shear components).
    SymTensor stnE_;
    // The stress at the start of the step on entry, the new stress on return.
    SymTensor stnS_;
    // When above 0, the step runs with the shear modulus multiplied by it.
    double modulus_reduction_factor_ = 0.0;
    // Set by run after the elastic trial; cleared when the step corrected the stress
    // plastically.
    bool viscous_ = false;
    // Set by a model that changed its elastic moduli during the step.
    bool modulus_changed_ = false;
    // Pore-pressure increment of the step.
    double pore_pressure_increment_ = 0.0;
    CondType condition_ = D3;
    // Per-zone scratch a model may keep across the sub-zones of a step and across steps.
    double working_[max_working_] = {};
    int iworking_[max_iworking_] = {};

    State() = default;
    State(const State&) = default;
    State& operator=(const State&) = default;
    virtual ~State() = default;

    virtual double getSubZoneVolume() const = 0;
    virtual double getZoneVolume(bool deformed) const = 0;
    virtual DVect3 getRotation() const = 0;
    virtual double getDensity() const = 0;
    virtual void setDensity(const double& density) = 0;
    virtual double getTemperature() const = 0;
    virtual double getTimeStep() const = 0;
    virtual double getPorosity() const = 0;
    virtual bool isLarge() const = 0;
    virtual bool isThermal() const = 0;
    virtual bool isCreep() const = 0;
    virtual bool isFluid() const = 0;
    virtual bool isThermalInUse() const = 0;
    virtual bool isCreepInUse() const = 0;
    virtual bool isFluidInUse() const = 0;
    virtual SymTensor getEffectiveZoneStress() const = 0;
    virtual double getAveragePP() const = 0;
    virtual double getTMUtility(unsigned index) const = 0;
    virtual double getFMUtility(unsigned index) const = 0;
    // An opaque handle of the table with this identifier; null when there is none.
    virtual void* getTableIndexFromID(const std::string& id) const = 0;
    // The table's value and slope at x; the handle must come from getTableIndexFromID.
    virtual double getYFromX(void* table, const double& x) const = 0;
    virtual double getSlopeFromX(void* table, const double& x) const = 0;
    virtual kelvor::IProgram* getIProgram() const = 0;
    virtual IGenericZone* getIZone() const = 0;
    virtual IGenericTet* getITet() const = 0;
    virtual std::uint64_t getZoneID() const = 0;
    virtual std::uint64_t getTetID() const = 0;
};

} // namespace models
