// The engine library's exported entry points.
#include "zazevavir/src/exports.h"

#include "kernel/src/buildinfo.h"
#include "kernel/src/docmanager.h"
#include "zazevavir/src/ruvavuvar.h"

#define ZAZEVAVIR_EXPORT extern "C" __attribute__((visibility("default")))

// Grammar texts handed to the engine as string lists are read while this is true.
extern "C" {
__attribute__((visibility("default"))) bool bEnableValidation = true;
}

namespace {

// The documentation database reads the exported switch from the moment the library is loaded.
const bool validationSwitchSet = (kelvorxd::DocManager::setValidationSwitch(&bEnableValidation),
                                  true);

} // namespace

ZAZEVAVIR_EXPORT const char* getName()
{
    return kelvorxd::buildinfo::engineName;
}

ZAZEVAVIR_EXPORT int getMajorVersion()
{
    return int(kelvorxd::buildinfo::majorVersion);
}

ZAZEVAVIR_EXPORT int getMinorVersion()
{
    return int(kelvorxd::buildinfo::minorVersion);
}

// The engine object is made with no input interface (it comes with initialize). Whatever its
// construction throws frees what was built and gives null.
ZAZEVAVIR_EXPORT void* createInstance()
{
    try {
        kelvor::IProgram* program = new zazevavir::RuvavuVAR();
        return static_cast<void*>(program);
    } catch (...) {
        return nullptr;
    }
}
