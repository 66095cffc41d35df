// ModuleLibrary: the module layer's scripting intrinsics over the domain and the global values
// (domain.min, domain.max, domain.strain.rate, domain.condition, global.gravity,
// global.timestep, global.cycle, global.step, global.dim, global.threads,
// global.deterministic, global.fos, global.largestrain, global.title). One object per
// registered intrinsic; the vector and matrix intrinsics come with one component intrinsic per
// component, sharing the code. registerAll() runs once, from the module command object's
// constructor, after the domain, the global values and the scripting runtime exist.
//
// While scripts run on several threads each access is serialised: the domain's on the domain's
// spin flag, the others on the intrinsic's own flag.
#pragma once

#include "module/src/librarymodule.h"

#include "base/src/spinlock.h"

#include <cstdint>

namespace kelvorxd {

class ModuleLibrary : public LibraryModule {
public:
    enum Code : std::uint32_t {
        DomainMin = 0,
        DomainMax = 1,
        DomainCondition = 2,
        Timestep = 3,
        Cycle = 4,
        Step = 5,
        Gravity = 6,
        Dim = 7,
        Threads = 8,
        Deterministic = 9,
        FactorOfSafety = 11,
        LargeStrain = 12,
        StrainRate = 13,
        Title = 14,
    };

    ModuleLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    // Registers every intrinsic with the scripting runtime (tavi::Main::global_).
    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;

private:
    void getDomain(const tavi::GetArgument& arg, tavi::Parameter* result) const;
    void setDomain(const tavi::SetArgumentList& arg) const;
    void getGlobal(tavi::Parameter* result) const;
    void setGlobal(const tavi::SetArgumentList& arg) const;

    mutable SpinLock lock_;
};

} // namespace kelvorxd
