// The zone side of the element-test host: HostState answers every query of models::State
// from public settings, as a physics module would from its zone, and Table is the
// piecewise-linear table that the models look up by identifier.
#pragma once

#include "models/src/state.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace models::test {

// A piecewise-linear table of (x, y) points in ascending x.
class Table {
public:
    Table() = default;
    // Throws std::invalid_argument unless x strictly ascends.
    Table(std::initializer_list<std::pair<double, double>> points);
    explicit Table(std::vector<std::pair<double, double>> points);

    // Linear between the points; the first or last value beyond them; 0 for an empty table.
    double y(double x) const;
    // The slope of the segment that holds x; 0 beyond the points and for fewer than two.
    double slope(double x) const;
    const std::vector<std::pair<double, double>>& points() const { return points_; }

private:
    std::vector<std::pair<double, double>> points_;
};

class HostState : public State {
public:
    // Volumes of the sub-zones, indexed by sub_zone_; sub-zones past the list have volume 1.
    std::vector<double> subZoneVolumes;
    // The zone volume; below 0 (the default) it is the sum of the sub-zone volumes over the
    // overlay count.
    double zoneVolume = -1.0;
    DVect3 rotation;
    double density = 0.0;
    double temperature = 0.0;
    double timeStep = 0.0;
    double porosity = 0.0;
    bool large = false;
    bool thermal = false;
    bool creep = false;
    bool fluid = false;
    bool thermalInUse = false;
    bool creepInUse = false;
    bool fluidInUse = false;
    SymTensor effectiveZoneStress;
    double averagePP = 0.0;
    std::map<unsigned, double> tmUtility;
    std::map<unsigned, double> fmUtility;
    // Tables by identifier.
    std::map<std::string, Table> tables;
    std::uint64_t zoneID = 1;
    std::uint64_t tetID = 1;

    double getSubZoneVolume() const override;
    double getZoneVolume(bool deformed) const override;
    DVect3 getRotation() const override { return rotation; }
    double getDensity() const override { return density; }
    void setDensity(const double& d) override { density = d; }
    double getTemperature() const override { return temperature; }
    double getTimeStep() const override { return timeStep; }
    double getPorosity() const override { return porosity; }
    bool isLarge() const override { return large; }
    bool isThermal() const override { return thermal; }
    bool isCreep() const override { return creep; }
    bool isFluid() const override { return fluid; }
    bool isThermalInUse() const override { return thermalInUse; }
    bool isCreepInUse() const override { return creepInUse; }
    bool isFluidInUse() const override { return fluidInUse; }
    SymTensor getEffectiveZoneStress() const override { return effectiveZoneStress; }
    double getAveragePP() const override { return averagePP; }
    double getTMUtility(unsigned index) const override;
    double getFMUtility(unsigned index) const override;
    // The table itself as the handle; null for an unknown identifier.
    void* getTableIndexFromID(const std::string& id) const override;
    // A null handle is a fault of the model: std::logic_error.
    double getYFromX(void* table, const double& x) const override;
    double getSlopeFromX(void* table, const double& x) const override;
    kelvor::IProgram* getIProgram() const override { return nullptr; }
    IGenericZone* getIZone() const override { return nullptr; }
    IGenericTet* getITet() const override { return nullptr; }
    std::uint64_t getZoneID() const override { return zoneID; }
    std::uint64_t getTetID() const override { return tetID; }
};

} // namespace models::test
