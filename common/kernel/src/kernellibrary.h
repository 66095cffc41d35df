// KernelLibrary: the kernel's own scripting intrinsics, read-only values of the engine:
// "code.name()" (the engine's code name), "version.code.major()" (its code version),
// "version.code.minor()" (its update version), "code.debug()" (false: no build is a debug
// build for scripts) and "time.kernel()" (the kernel's processing time in milliseconds). One
// object per intrinsic, owned by the scripting runtime once registered.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class KernelLibrary : public LibraryModule {
public:
    enum Intrinsic : std::uint32_t { CodeName, VersionMajor, VersionMinor, CodeDebug, TimeKernel };

    KernelLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    // Registers the five intrinsics with the scripting runtime, in the order above.
    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    // None of the intrinsics can be assigned to.
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd
