// The element-test host: drives one constitutive-model object through strain increments for
// one zone of given sub-zones, as a physics module would, so that a model's tests can set
// properties by name, step it under general, plane-stress or uniaxial conditions or along a
// loading path with some stress components held, and read back stresses and state bits.
//
//     ElementHost h(ModelElastic(0));
//     h.set("young", 1e9).set("poisson", 0.25);
//     h.step(SymTensor(1e-4, 0, 0));
//     h.stress().d11_;    // 1.2e5
#pragma once

#include "matlawutil/host/hoststate.h"

#include "models/src/constitutivemodel.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace models::test {

// Tensor components, as bits of PathStep::held.
enum Component : unsigned { C11 = 1, C22 = 2, C33 = 4, C12 = 8, C13 = 16, C23 = 32 };

// One row of a loading path: `cycles` steps, each applying the strain increment dE, except
// that the components in `held` are solved for in every step so that their volume-averaged
// stress equals that of `target` (held = C22 | C33 and a target of -p there is a triaxial
// test at confinement p, compression negative).
struct PathStep {
    SymTensor dE;
    unsigned cycles = 1;
    unsigned held = 0;
    SymTensor target;
};

// The zone after one step of a path.
struct PathRecord {
    SymTensor strain; // strain accumulated by the host's steps (tensor shear components)
    SymTensor stress; // volume-averaged stress
    std::uint64_t state = 0; // the sub-zones' state bits, or-ed together
};

class ElementHost {
public:
    // The zone gets a new default object of the prototype's class, `subZones` sub-zones in
    // `overlay` overlaid sets (total_sub_zones_ = subZones), each of volume 1, at zero
    // stress, and runs it with dimension dim.
    explicit ElementHost(const ConstitutiveModel& prototype, unsigned subZones = 1,
                         unsigned overlay = 1, unsigned dim = KELVOR_DIM);
    ElementHost(const ElementHost&) = delete;
    ElementHost& operator=(const ElementHost&) = delete;
    ~ElementHost();

    ConstitutiveModel& model() { return *model_; }
    const ConstitutiveModel& model() const { return *model_; }
    // The zone record: its settings (time step, tables, condition_, ...) apply from the next
    // step. A model derives its constants for condition_ when it initialises: after changing
    // the condition of a model that has run, call initialize().
    HostState& zone() { return zone_; }
    const HostState& zone() const { return zone_; }
    unsigned dim() const { return dim_; }
    unsigned subZones() const { return static_cast<unsigned>(subs_.size()); }

    // The 1-based index of a property; std::invalid_argument for a name not in the list.
    uint32 index(const std::string& name) const;
    ElementHost& set(const std::string& name, const base::Property& value,
                     uint32 restoreVersion = 0);
    base::Property get(const std::string& name) const;
    double value(const std::string& name) const { return get(name).to<double>(); }

    // Initialises the model now, as its next step would.
    void initialize();

    // Stress and state bits of one sub-zone, or of all.
    void setStress(const SymTensor& s);
    void setStress(unsigned sub, const SymTensor& s);
    const SymTensor& stress(unsigned sub = 0) const { return subs_.at(sub).stress; }
    // Weighted by the sub-zone volumes.
    SymTensor averageStress() const;
    void setState(std::uint64_t bits);
    std::uint64_t state(unsigned sub = 0) const { return subs_.at(sub).state; }
    std::uint64_t zoneState() const;
    // Whether the bit with this name (from getStates) is set; std::invalid_argument for a
    // name the model does not list.
    bool has(const std::string& bit, unsigned sub = 0) const;
    // The names of the set bits, comma-separated, for messages.
    std::string stateText(unsigned sub = 0) const;
    // viscous_ and modulus_changed_ as the last step left them (both cleared before each
    // sub-zone runs).
    bool viscous(unsigned sub = 0) const { return subs_.at(sub).viscous; }
    bool modulusChanged(unsigned sub = 0) const { return subs_.at(sub).modulusChanged; }

    // One step: sub-zones 0 to n-1 in order with the same record and the same strain
    // increment, each from its own stress and state bits.
    void step(const SymTensor& dE);
    void steps(const SymTensor& dE, unsigned count);
    // A loading path, one record per step. Held components are found by Newton iteration on
    // trial steps of a twin object (a copy of the model and of the zone), so the model itself
    // runs once per step. Throws std::runtime_error when the held stresses cannot be met, and
    // when the model's own step misses them (its copy() leaves out part of its state); the
    // message gives the component and the difference.
    std::vector<PathRecord> run(std::span<const PathStep> path);
    const SymTensor& strain() const { return strain_; }

    // The model's save record; restoring one into the model.
    std::string save() const;
    void restore(const std::string& bytes, uint32 version);

private:
    struct SubZone {
        SymTensor stress;
        std::uint64_t state = 0;
        bool viscous = false;
        bool modulusChanged = false;
    };
    void stepWith(ConstitutiveModel& m, HostState& z, std::vector<SubZone>& subs,
                  const SymTensor& dE) const;
    SymTensor average(const std::vector<SubZone>& subs) const;
    // The increment that meets the held stresses of one path row.
    SymTensor solveHeld(const PathStep& row, SymTensor guess);
    // Throws when the zone's stress misses a held target of the row.
    void checkHeld(const PathStep& row) const;

    ConstitutiveModel* model_;
    ConstitutiveModel* twin_ = nullptr;
    HostState zone_;
    std::vector<SubZone> subs_;
    unsigned dim_;
    SymTensor strain_;
};

// The comma-separated names of a property or state list, blanks kept.
std::vector<std::string> splitNames(const std::string& list);

} // namespace models::test
