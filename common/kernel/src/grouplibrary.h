// The group intrinsics: "group.find(name)" gives the group's index, 4294967295 when there is
// no such group; "group.find.slot(name)" the slot's index as a real, 4294967294 when there is
// no such slot. Neither can be assigned to.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class GroupLibrary : public LibraryModule {
public:
    enum Intrinsic : std::uint32_t { FindGroup, FindSlot };

    GroupLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd
