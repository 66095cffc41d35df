// IGlobals: the model-wide values of the module layer as the program and the modules see them:
// time step, cycle counts, gravity, threads, deterministic mode, output precision, factor of
// safety, the large-strain, orientation-tracking and saturation switches, the configuration
// flags and the file options. Each value announces its changes through its own signal.
#pragma once

#ifndef KELVOR_DIM
#error "iglobals.h is compiled per dimension"
#endif

#include "shared/src/signal.h"

#include "base/src/vect.h"

#include <cstdint>

namespace kelvorxd {

class IGlobals {
public:
    virtual double getTimestep() const = 0;
    virtual void setTimestep(double timestep) = 0;
    virtual uint64_t getTotalCycles() const = 0;
    virtual void setTotalCycles(uint64_t cycles) = 0;
    virtual uint64_t getSuperCycles() const = 0;
    virtual void setSuperCycles(uint64_t cycles) = 0;
    virtual DVect getGravity() const = 0;
    virtual void setGravity(const DVect& gravity) = 0;
    // The thread count loops run on; setting it stores it for this user and computer and
    // applies it at once (0: the number of processors).
    virtual uint32_t getThreads() const = 0;
    virtual void setThreads(uint32_t threads) = 0;
    virtual bool getDeterministic() const = 0;
    virtual void setDeterministic(bool on) = 0;
    virtual bool getDeterministicDefault() const = 0;
    virtual void setDeterministicDefault(bool on) = 0;
    virtual bool getUseDeterminism() const = 0;
    virtual void setUseDeterminism(bool on) = 0;
    // Digits after the point in listings.
    virtual uint32_t getPrecision() const = 0;
    virtual void setPrecision(uint32_t precision) = 0;
    virtual uint32_t getPrecisionDefault() const = 0;
    virtual void setPrecisionDefault(uint32_t precision) = 0;
    virtual double getFactorOfSafety() const = 0;
    virtual void setFactorOfSafety(double factor) = 0;
    virtual double getFactorOfSafetyTol() const = 0;
    virtual void setFactorOfSafetyTol(double tolerance) = 0;
    virtual bool getLargeStrain() const = 0;
    virtual void setLargeStrain(bool on) = 0;
    virtual bool getOrientTracking() const = 0;
    virtual void setOrientTracking(bool on) = 0;
    virtual bool getSimpleSaturation() const = 0;
    virtual void setSimpleSaturation(bool on) = 0;
    virtual bool getConfiguredForPlugins() const = 0;
    virtual void setConfiguredForPlugins(bool on) = 0;
    virtual bool getConfiguredForSecureInput() const = 0;
    virtual void setConfiguredForSecureInput(bool on) = 0;
    virtual bool getCluster() const = 0;
    virtual void setCluster(bool on) = 0;
    virtual bool getCompressFiles() const = 0;
    virtual void setCompressFiles(bool on) = 0;
    virtual bool getSavePlugins() const = 0;
    virtual void setSavePlugins(bool on) = 0;

    shared::Signal<double> timestepChanged;
    shared::Signal<uint64_t> totalCyclesChanged;
    shared::Signal<uint64_t> superCyclesChanged;
    shared::Signal<const DVect&> gravityChanged;
    shared::Signal<uint32_t> threadsChanged;
    shared::Signal<bool> determinismChanged;
    shared::Signal<bool> determinismDefaultChanged;
    shared::Signal<bool> useDeterminismChanged;
    shared::Signal<unsigned> precisionChanged;
    shared::Signal<unsigned> precisionDefaultChanged;
    shared::Signal<double> factorOfSafetyChanged;
    shared::Signal<double> factorOfSafetyTolChanged;
    shared::Signal<bool> largeStrainChanged;
    shared::Signal<bool> orientTrackingChanged;
    shared::Signal<bool> simpleSaturationChanged;
    shared::Signal<bool> configuredForPluginsChanged;
    shared::Signal<bool> configuredForSecureInputChanged;
    shared::Signal<bool> clusterChanged;
    shared::Signal<bool> compressFilesChanged;
    shared::Signal<bool> savePluginsChanged;

protected:
    ~IGlobals() = default;
};

} // namespace kelvorxd
