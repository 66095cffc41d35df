// RandomLibrary: "math.random.uniform(<n>)" and "math.random.gauss(<n>)" over the engine's
// random-number generator: one number, or a list of n numbers drawn in list order.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class RandomLibrary : public LibraryModule {
public:
    enum Intrinsic : std::uint32_t { Uniform = 0, Gauss = 1 };

    RandomLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    // Neither intrinsic can be assigned to.
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd
