// What the test physics modules ("testa", "TestB") export besides the loader's entry points,
// for the tests that drive them.
#pragma once

namespace testmodule {

// Sets the critical factor F of the module's factor-of-safety element: a trial at factor f is
// stable when f <= F. Exported as testmoduleSetCritical.
using SetCriticalFunc = void (*)(double);
// The number of times the module's hook `hook` ran ("preResetModel", "resetModel",
// "cleanModel", "calmModel", "filterModel", "preResetProject", "resetProject"); -1 for an
// unknown name. Exported as testmoduleHookCount.
using HookCountFunc = int (*)(const char* hook);

} // namespace testmodule
