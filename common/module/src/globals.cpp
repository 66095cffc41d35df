/*
 * Holds the model-wide values and tells listeners when one of them changes. Most setters hand the
 * member, the new value and its signal to changeAndNotify; those that must clamp or convert first
 * do the comparison themselves. Reset and restore go through the same setters, so listeners follow
 * a new or loaded model as they follow a user's change. The thread count takes a path of its own,
 * through the settings store and the thread pool.
 */
#include "module/src/globals.h"

#include "module/src/changenotify.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/settings.h"
#include "threadpool/include/threadpool.h"

#include <algorithm>
#include <climits>

namespace kelvorxd {

namespace {

constexpr const char* settingsLocation = "Globals";
constexpr const char* threadsKey = "threads";

// The 0 is turned into a processor count only here; threads_ keeps the 0, so the choice of one
// thread per processor is remembered as such and not as a fixed number.
void applyThreads(uint32_t threads)
{
    kelvor::ThreadPool::setThreadCount(threads ? threads
                                               : kelvor::ThreadPool::numberOfProcessors());
}

} // namespace

Globals* Globals::global_ = nullptr;

Globals::Globals()
{
    // A negative stored value is treated like 0, one thread per processor.
    const int32_t stored = shared::Settings(settingsLocation).readInt(threadsKey, 0);
    threads_ = stored > 0 ? uint32_t(stored) : 0;
    applyThreads(threads_);
    global_ = this;
}

Globals::~Globals()
{
    // Only the object that is still current clears the pointer; a later one may have replaced it.
    if (global_ == this)
        global_ = nullptr;
}

void Globals::setTimestep(double timestep)
{
    changeAndNotify(timestep_, timestep, timestepChanged);
}

void Globals::setTotalCycles(uint64_t cycles)
{
    changeAndNotify(totalCycles_, cycles, totalCyclesChanged);
}

void Globals::setSuperCycles(uint64_t cycles)
{
    changeAndNotify(superCycles_, cycles, superCyclesChanged);
}

void Globals::setGravity(const DVect& gravity)
{
    if (gravity_ == gravity)
        return;
    // The member is set before the signal, so a listener that reads the globals back sees the new
    // gravity.
    gravity_ = gravity;
    gravityChanged(gravity_);
}

void Globals::setThreads(uint32_t threads)
{
    // The store holds a signed 32-bit number. Without the limit, 3000000000 would be written as
    // -1294967296 and read back as 0 at the next start; with it, 2147483647 is written.
    shared::Settings(settingsLocation).storeInt(threadsKey, int32_t(std::min<uint32_t>(threads, INT32_MAX)));
    // The pool is adjusted before the signal goes out, so listeners already run with the new
    // thread count. Storing and applying happen even when the value is unchanged; only the signal
    // depends on a change.
    applyThreads(threads);
    changeAndNotify(threads_, threads, threadsChanged);
}

void Globals::setDeterministic(bool on)
{
    changeAndNotify(deterministic_, on, determinismChanged);
}

void Globals::setDeterministicDefault(bool on)
{
    changeAndNotify(deterministicDefault_, on, determinismDefaultChanged);
}

void Globals::setUseDeterminism(bool on)
{
    changeAndNotify(useDeterminism_, on, useDeterminismChanged);
}

void Globals::setPrecision(uint32_t precision)
{
    // The limit comes before the comparison: with 20 in force, a request for 25 becomes 20 and
    // counts as no change, so nothing is announced.
    precision = std::min(precision, maxPrecision);
    if (precision_ == precision)
        return;
    precision_ = precision;
    precisionChanged(unsigned(precision));
}

void Globals::setPrecisionDefault(uint32_t precision)
{
    precision = std::min(precision, maxPrecision);
    if (precisionDefault_ == precision)
        return;
    precisionDefault_ = precision;
    precisionDefaultChanged(unsigned(precision));
}

void Globals::setFactorOfSafety(double factor)
{
    changeAndNotify(factorOfSafety_, factor, factorOfSafetyChanged);
}

void Globals::setFactorOfSafetyTol(double tolerance)
{
    changeAndNotify(factorOfSafetyTol_, tolerance, factorOfSafetyTolChanged);
}

void Globals::setLargeStrain(bool on)
{
    const LargeStrain value = on ? LargeStrain::On : LargeStrain::Off;
    // The comparison is on the three-way state, not on the bool that getLargeStrain gives. Going
    // from NotSet to Off is therefore a change and is announced, although getLargeStrain returns
    // false before and after.
    if (largeStrain_ == value)
        return;
    largeStrain_ = value;
    largeStrainChanged(on);
}

void Globals::setOrientTracking(bool on)
{
    changeAndNotify(orientTracking_, on, orientTrackingChanged);
}

void Globals::setSimpleSaturation(bool on)
{
    changeAndNotify(simpleSaturation_, on, simpleSaturationChanged);
}

void Globals::setConfiguredForPlugins(bool on)
{
    changeAndNotify(plugins_, on, configuredForPluginsChanged);
}

void Globals::setConfiguredForSecureInput(bool on)
{
    changeAndNotify(secureInput_, on, configuredForSecureInputChanged);
}

void Globals::setCluster(bool on)
{
    changeAndNotify(cluster_, on, clusterChanged);
}

void Globals::setCompressFiles(bool on)
{
    changeAndNotify(compressFiles_, on, compressFilesChanged);
}

void Globals::setSavePlugins(bool on)
{
    changeAndNotify(savePlugins_, on, savePluginsChanged);
}

void Globals::reset()
{
    setTimestep(0.0);
    setTotalCycles(0);
    setSuperCycles(0);
    setGravity(DVect(0.0));
    setFactorOfSafety(0.0);
    setFactorOfSafetyTol(0.0);
    // setLargeStrain takes a bool and can only choose On or Off, so the return to NotSet is
    // written out here, with its own check and signal. Listeners receive false, which matches
    // getLargeStrain.
    if (largeStrain_ != LargeStrain::NotSet) {
        largeStrain_ = LargeStrain::NotSet;
        largeStrainChanged(false);
    }
    setOrientTracking(false);
    setSimpleSaturation(false);
    // The counter has no signal, so it is set directly.
    cleanCounter_ = 0;
}

// The labels must match those in restore. The thread count, the two defaults and the session's
// configuration flags are not written, so loading a model leaves them alone.
void Globals::save(kelvor::Archive2& a) const
{
    a.save("Timestep", timestep_);
    a.save("TotalCycles", totalCycles_);
    a.save("SuperCycles", superCycles_);
    a.save("Gravity", gravity_);
    a.save("Determinism", deterministic_);
    a.save("Precision", precision_);
    a.save("FoS", factorOfSafety_);
    a.save("FoSTolerance", factorOfSafetyTol_);
    // Written as the number of the enumerator (1, 2 or 3), so those numbers are part of the
    // archive format.
    a.save("LargeStrain", int32_t(largeStrain_));
    a.save("OrientTrack", orientTracking_);
    a.save("SimpleSat", simpleSaturation_);
    a.save("CleanCounter", cleanCounter_);
}

// Handles one labelled value per call and returns false for a label it does not know. Values are
// read into a local and then passed to the setter, because reading straight into the member would
// hide the change from listeners.
bool Globals::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Timestep").encode_: {
        double v = 0.0;
        a.restore(v);
        setTimestep(v);
        return true;
    }
    case Label("TotalCycles").encode_: {
        uint64_t v = 0;
        a.restore(v);
        setTotalCycles(v);
        return true;
    }
    case Label("SuperCycles").encode_: {
        uint64_t v = 0;
        a.restore(v);
        setSuperCycles(v);
        return true;
    }
    case Label("Gravity").encode_: {
        DVect v;
        a.restore(v);
        setGravity(v);
        return true;
    }
    case Label("Determinism").encode_: {
        bool v = true;
        a.restore(v);
        setDeterministic(v);
        return true;
    }
    case Label("Precision").encode_: {
        uint32_t v = 6;
        a.restore(v);
        // The setter limits the value, so an archive holding a larger precision cannot widen the
        // listings beyond maxPrecision.
        setPrecision(v);
        return true;
    }
    case Label("FoS").encode_: {
        double v = 0.0;
        a.restore(v);
        setFactorOfSafety(v);
        return true;
    }
    case Label("FoSTolerance").encode_: {
        double v = 0.0;
        a.restore(v);
        setFactorOfSafetyTol(v);
        return true;
    }
    case Label("LargeStrain").encode_: {
        int32_t v = 1;
        a.restore(v);
        // 3 and 2 go through the setter. Any other number, such as 1 or 7, becomes NotSet, so
        // largeStrain_ holds one of its three enumerators whatever the archive contains.
        if (v == int32_t(LargeStrain::On) || v == int32_t(LargeStrain::Off))
            setLargeStrain(v == int32_t(LargeStrain::On));
        else if (largeStrain_ != LargeStrain::NotSet) {
            largeStrain_ = LargeStrain::NotSet;
            largeStrainChanged(false);
        }
        return true;
    }
    case Label("OrientTrack").encode_: {
        bool v = false;
        a.restore(v);
        setOrientTracking(v);
        return true;
    }
    case Label("SimpleSat").encode_: {
        bool v = false;
        a.restore(v);
        setSimpleSaturation(v);
        return true;
    }
    case Label("CleanCounter").encode_:
        // No signal belongs to this value, so it is read straight into the member and the result
        // of the read is returned.
        return a.restore(cleanCounter_);
    default:
        return false;
    }
}

void Globals::remap(kelvor::Archive2&) {}

} // namespace kelvorxd
