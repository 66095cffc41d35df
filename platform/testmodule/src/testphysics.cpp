// A test physics module; TESTPHYSICS_NAME (set per target) is its name, TESTPHYSICS_KIND its
// kind ("module3d" or "module2d"). It has a fixed extent, hook counters, a model-save block
// ("Value", "Hooks"), a project entry ("Note"), model-state entries, two test folders, and
// the ratio of a fake mechanical solution: it starts at 1 and shrinks at its cycle point
// (position 0) by 10 % a step while the factor-of-safety element is stable (the trial factor
// f at most the critical factor F), by 4 % otherwise but not below 0.01, so that an unstable
// model keeps moving. "testa" supplies its ratio as the
// mechanical "ratio" target and registers the element "testa-element"; "TestB" does neither.
#include "testmodule/include/testphysics.h"

#include "module/src/cyclelist.h"
#include "module/src/fosregistry.h"
#include "module/src/module.h"
#include "module/src/process.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#ifndef TESTPHYSICS_NAME
#error TESTPHYSICS_NAME must be defined
#endif

// C linkage keeps the plain function name for lookup by symbol, and default visibility exports it
// even when the library hides its other symbols.
#define TESTPHYSICS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The order must match the Hook enum, because hookCount() uses the position of a name as the index
// of its counter.
constexpr const char* hookNames[] = {"preResetModel", "calmModel",       "cleanModel",
                                     "filterModel",   "preResetProject", "resetProject",
                                     "resetModel"};
// HookCount is not a hook but their number; it sizes the counter array, so it must stay last.
enum Hook { PreResetModel, CalmModel, CleanModel, FilterModel, PreResetProject, ResetProject,
            ResetModel, HookCount };

bool isA()
{
    return std::strcmp(TESTPHYSICS_NAME, "testa") == 0;
}

// Until a test sets a factor, every finite trial factor counts as stable. The value belongs to the
// library, so it outlives any one module object.
double critical = std::numeric_limits<double>::max();

// Remembers the latest trial factor, which the cycle point compares with the critical factor. With
// a critical factor of 1.5, a trial at 1.5 is stable and one at 1.6 is not.
class Element final : public kelvorxd::FactorOfSafetyModelElement {
public:
    Element() : FactorOfSafetyModelElement(QStringLiteral("testa-element")) {}
    void scale(double factor, bool) override { factor_ = factor; }
    QStringList properties() const override { return {QStringLiteral("strength")}; }
    bool stable() const { return factor_ <= critical; }

private:
    double factor_ = 1.0;
};

// Set while the element is registered; null in "TestB" and after a refused registration.
Element* element = nullptr;

class Physics final : public kelvorxd::Module {
public:
    Physics()
    {
        // "TestB" stops here, so it has no cycle point and its ratio changes only through a
        // restore or a reset.
        if (!isA())
            return;
        // The mechanical process and the cycle list may each be absent, so both are tested. The
        // callbacks capture this and are filed under it as owner, which lets the destructor remove
        // them.
        if (auto* mechanical = kelvorxd::ProcessMechanical::global_)
            mechanical->supply(QStringLiteral("ratio"), this, [this]() { return ratio_; });
        if (auto* cycles = kelvorxd::CycleList::global_)
            cycles->addPoint(0.0, QStringLiteral("testa ratio"), this, [this]() {
                // Without an element the model counts as stable. Stable steps go 1, 0.9, 0.81 and
                // so on, with no lower bound.
                if (!element || element->stable())
                    ratio_ *= 0.9;
                else
                    ratio_ = std::max(ratio_ * 0.96, std::min(ratio_, 0.01));
            });
        element = new Element;
        if (!kelvorxd::FactorOfSafetyModelElement::registerElement(element))
            element = nullptr;
    }

    IString getName() const override { return IString(TESTPHYSICS_NAME); }
    QString getPluginName() const override { return QString::fromLatin1(TESTPHYSICS_NAME); }
    std::string getTestDirectories() const override
    {
        return std::string(TESTPHYSICS_NAME) + "-tests;" + TESTPHYSICS_NAME + "-tests/more";
    }
    void modelStateInformation(kelvorxd::ModelStateMap& info) const override
    {
        const QString base = QStringLiteral("Modules/") + getPluginName();
        info[base + QStringLiteral("/Ratio")] << QString::number(ratio_);
        info[base + QStringLiteral("/Value")] << QString::number(value_);
    }
    void preResetModel() override { ++hooks_[PreResetModel]; }
    // Puts back the saved model values only. The hook counters and the project note are kept, so a
    // test can count across resets.
    void resetModel() override
    {
        ++hooks_[ResetModel];
        ratio_ = 1.0;
        value_ = 0;
    }
    void cleanModel(bool) override { ++hooks_[CleanModel]; }
    void calmModel() override { ++hooks_[CalmModel]; }
    void filterModel(const kelvorxd::IRange&) override { ++hooks_[FilterModel]; }
    void preResetProject() override { ++hooks_[PreResetProject]; }
    void resetProject() override { ++hooks_[ResetProject]; }
    DExtent getExtent() const override
    {
        return isA() ? DExtent(DVect(0.0), DVect(1.0)) : DExtent(DVect(-2.0), DVect(0.5));
    }
    bool shouldSaveModel() const override { return true; }
    void save(kelvor::Archive2& a) const override
    {
        a.save("Value", value_);
        a.save("Ratio", ratio_);
    }
    // Called with the label of one entry at a time, so the order of entries does not matter. False
    // tells the caller that the label is not one of this module's; the labels must match those in
    // save().
    bool restore(kelvor::Archive2& a, uint64_t label) override
    {
        if (label == kelvor::Label("Value").encode_)
            return a.restore(value_);
        if (label == kelvor::Label("Ratio").encode_)
            return a.restore(ratio_);
        return false;
    }
    bool shouldSaveProject() const override { return true; }
    void saveProject(kelvor::Archive2& a) const override { a.save("Note", note_); }
    // The destructor is private, so outside code ends the object through this call, and the memory
    // is freed by the library that allocated it.
    void destroy() override { delete this; }
    bool shouldSaveResults() const override { return isA(); }

    // Compares the name with the table, case included; an unknown name gives -1, which cannot be
    // mistaken for a hook that never ran.
    int hookCount(const char* hook) const
    {
        for (int i = 0; i < HookCount; ++i) {
            if (std::strcmp(hookNames[i], hook) == 0)
                return hooks_[size_t(i)];
        }
        return -1;
    }

private:
    ~Physics() override
    {
        // The ratio source and the cycle point hold this pointer, so they are removed before the
        // object is gone.
        if (auto* mechanical = kelvorxd::ProcessMechanical::global_)
            mechanical->withdraw(this);
        if (auto* cycles = kelvorxd::CycleList::global_)
            cycles->removeOwner(this);
        if (element) {
            // Unregistered before it is destroyed, so the registry never holds a dead element.
            kelvorxd::FactorOfSafetyModelElement::unregisterElement(element);
            element->destroy();
            element = nullptr;
        }
        // Cleared only by the object it points to; destroying an older instance leaves the newer
        // one reachable.
        if (live == this)
            live = nullptr;
    }

public:
    // The instance made last by createInstance(), which is the one testmoduleHookCount() reads.
    static Physics* live;

private:
    double ratio_ = 1.0;
    int value_ = 0;
    QString note_ = QStringLiteral(TESTPHYSICS_NAME " project");
    std::array<int, HookCount> hooks_{};
};

Physics* Physics::live = nullptr;

} // namespace

TESTPHYSICS_EXPORT const char* getName()
{
    return TESTPHYSICS_KIND;
}

TESTPHYSICS_EXPORT int getMajorVersion()
{
    return 9;
}

TESTPHYSICS_EXPORT int getMinorVersion()
{
    return 1;
}

TESTPHYSICS_EXPORT void* createInstance()
{
    auto* module = new Physics;
    Physics::live = module;
    // The void pointer loses its type, so it is made from the base class pointer and must be cast
    // back to that same base.
    return static_cast<kelvorxd::Module*>(module);
}

TESTPHYSICS_EXPORT void testmoduleSetCritical(double factor)
{
    critical = factor;
}

// Gives -1 when no module is alive, the same answer as for an unknown hook.
TESTPHYSICS_EXPORT int testmoduleHookCount(const char* hook)
{
    return Physics::live ? Physics::live->hookCount(hook) : -1;
}
