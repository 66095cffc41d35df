// Globals: the model-wide values of the module layer (IGlobals), one object owned by the
// module command object and reached through Globals::global_. Setters announce a change only
// when the value changes. reset puts the model's values back (the cycle counts, time step,
// gravity, factor of safety and the switches); the defaults, the configuration flags of the
// session and the thread count survive it. The thread count is the user's, kept per computer
// through the settings store ("Globals/threads", 0 meaning one thread per processor) and
// applied to the thread pool at construction and on every change; it is not part of a save.
#pragma once

#include "kernel/interface/iglobals.h"

#include <cstdint>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class Globals : public IGlobals {
public:
    enum class LargeStrain { NotSet = 1, Off = 2, On = 3 };
    // The most digits a listing shows after the point: field widths grow with the precision,
    // so a larger one would ask for fields of billions of characters.
    static constexpr uint32_t maxPrecision = 20;

    Globals();
    virtual ~Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    static Globals* global_;
    static Globals* instance() { return global_; }

    double getTimestep() const override { return timestep_; }
    void setTimestep(double timestep) override;
    uint64_t getTotalCycles() const override { return totalCycles_; }
    void setTotalCycles(uint64_t cycles) override;
    uint64_t getSuperCycles() const override { return superCycles_; }
    void setSuperCycles(uint64_t cycles) override;
    DVect getGravity() const override { return gravity_; }
    void setGravity(const DVect& gravity) override;
    uint32_t getThreads() const override { return threads_; }
    void setThreads(uint32_t threads) override;
    bool getDeterministic() const override { return deterministic_; }
    void setDeterministic(bool on) override;
    bool getDeterministicDefault() const override { return deterministicDefault_; }
    void setDeterministicDefault(bool on) override;
    bool getUseDeterminism() const override { return useDeterminism_; }
    void setUseDeterminism(bool on) override;
    uint32_t getPrecision() const override { return precision_; }
    // Values above maxPrecision are taken as maxPrecision (also for the default).
    void setPrecision(uint32_t precision) override;
    uint32_t getPrecisionDefault() const override { return precisionDefault_; }
    void setPrecisionDefault(uint32_t precision) override;
    double getFactorOfSafety() const override { return factorOfSafety_; }
    void setFactorOfSafety(double factor) override;
    double getFactorOfSafetyTol() const override { return factorOfSafetyTol_; }
    void setFactorOfSafetyTol(double tolerance) override;
    bool getLargeStrain() const override { return largeStrain_ == LargeStrain::On; }
    void setLargeStrain(bool on) override;
    bool getOrientTracking() const override { return orientTracking_; }
    void setOrientTracking(bool on) override;
    bool getSimpleSaturation() const override { return simpleSaturation_; }
    void setSimpleSaturation(bool on) override;
    bool getConfiguredForPlugins() const override { return plugins_; }
    void setConfiguredForPlugins(bool on) override;
    bool getConfiguredForSecureInput() const override { return secureInput_; }
    void setConfiguredForSecureInput(bool on) override;
    bool getCluster() const override { return cluster_; }
    void setCluster(bool on) override;
    bool getCompressFiles() const override { return compressFiles_; }
    void setCompressFiles(bool on) override;
    bool getSavePlugins() const override { return savePlugins_; }
    void setSavePlugins(bool on) override;

    // Inline accessors of the listings.
    uint64_t totalCycles() const { return totalCycles_; }
    uint64_t superCycles() const { return superCycles_; }
    double timestep() const { return timestep_; }
    const DVect& gravity() const { return gravity_; }
    uint32_t threads() const { return threads_; }
    bool deterministic() const { return deterministic_; }
    double factorOfSafety() const { return factorOfSafety_; }
    double factorOfSafetyTol() const { return factorOfSafetyTol_; }
    uint32_t precision() const { return precision_; }
    LargeStrain largeStrain() const { return largeStrain_; }

    // Counts clean passes of the model (wraps at 2^32).
    uint32_t cleanCounter() const { return cleanCounter_; }
    void incrementCleanCounter() { ++cleanCounter_; }

    void reset();
    // The "Globals" block.
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void remap(kelvor::Archive2& archive);

private:
    double timestep_ = 0.0;
    uint64_t totalCycles_ = 0;
    uint64_t superCycles_ = 0;
    DVect gravity_ = DVect(0.0);
    uint32_t threads_ = 0;
    bool deterministic_ = true;
    bool deterministicDefault_ = true;
    bool useDeterminism_ = true;
    uint32_t precision_ = 6;
    uint32_t precisionDefault_ = 6;
    double factorOfSafety_ = 0.0;
    double factorOfSafetyTol_ = 0.0;
    LargeStrain largeStrain_ = LargeStrain::NotSet;
    bool orientTracking_ = false;
    bool simpleSaturation_ = false;
    bool plugins_ = false;
    bool secureInput_ = false;
    bool cluster_ = false;
    bool compressFiles_ = false;
    bool savePlugins_ = true;
    uint32_t cleanCounter_ = 0;
};

} // namespace kelvorxd
