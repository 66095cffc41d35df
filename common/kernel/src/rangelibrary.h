// The range intrinsics: "range.isin(range, point)" tests a point (a 2- or 3-component vector;
// in the two-dimensional build a 3-component one loses its z) or an object against a named
// range, given by pointer or by name ("Range not found." when there is none);
// "range.find(name)" gives a pointer to the named range, null when there is none. The ranges
// are the model's (RangeListNamed::global_). Neither can be assigned to.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class RangeLibrary : public LibraryModule {
public:
    enum Intrinsic : std::uint32_t { IsIn, Find };

    RangeLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd
