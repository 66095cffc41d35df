// One test plug-in library; TESTPLUGIN_ID (set per target) selects its name and behaviour, and
// TESTPLUGIN_KIND its kind ("module3d" or "module2d").
#include "testmodule/include/testplugin.h"

#include <atomic>
#include <stdexcept>

#ifndef TESTPLUGIN_ID
#error TESTPLUGIN_ID must be defined
#endif

#define TESTPLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum class Behaviour { Normal, ReturnNull, Throw };

struct Spec {
    const char* name;
    Behaviour behaviour;
};

// 1 and 2 report names that differ only in letter case.
constexpr Spec specs[] = {
    {"", Behaviour::Normal},     {"Alpha", Behaviour::Normal},    {"ALPHA", Behaviour::Normal},
    {"Beta", Behaviour::Normal}, {"Null", Behaviour::ReturnNull}, {"Throw", Behaviour::Throw},
};
// Chosen at compile time, so an id outside the table does not compile. Id 3 selects "Beta" with
// normal behaviour.
constexpr Spec spec = specs[TESTPLUGIN_ID];

std::atomic<int> live{0};

// The constructor and the private destructor keep the live count in step, and destroy() is the way
// to end an object.
class Plugin final : public testmodule::TestPlugin {
public:
    Plugin() { ++live; }
    QString getPluginName() const override { return QString::fromUtf8(spec.name); }
    void destroy() override { delete this; }

private:
    ~Plugin() override { --live; }
};

} // namespace

TESTPLUGIN_EXPORT const char* getName() { return TESTPLUGIN_KIND; }

TESTPLUGIN_EXPORT int getMajorVersion() { return 9; }

// The id is part of the version, so the libraries can be told apart: id 3 reports 23.
TESTPLUGIN_EXPORT int getMinorVersion() { return 20 + TESTPLUGIN_ID; }

// The null and throwing variants leave before an object is made, so their live count stays 0.
TESTPLUGIN_EXPORT void* createInstance()
{
    switch (spec.behaviour) {
    case Behaviour::ReturnNull:
        return nullptr;
    case Behaviour::Throw:
        throw std::runtime_error("test plug-in refuses to start");
    case Behaviour::Normal:
        break;
    }
    // Converted to the shared base first, because the receiver can only cast the void pointer back
    // to that type.
    return static_cast<testmodule::TestPlugin*>(new Plugin);
}

TESTPLUGIN_EXPORT int testLiveObjects() { return live.load(); }
