// ISlotID and IGroupID: how a group membership of a model object is named. A slot is named by
// its object, its index or its name; a group in that slot by its object or by its name.
#pragma once

#include "base/src/istring.h"

#include <cstdint>

namespace kelvor {

class ISlot;
class IGroup;

struct ISlotID {
    // slotIndex_ when no slot is chosen.
    static constexpr std::uint32_t noSlot_ = 0xFFFFFFFFu;

    ISlotID() = default;
    ISlotID(const ISlot* slot, std::uint32_t index, const IString& name = IString(),
            std::uint32_t thread = 0)
        : slot_(slot), slotIndex_(index), slotName_(name), thread_(thread)
    {
    }

    const ISlot* slot_ = nullptr;
    std::uint32_t slotIndex_ = noSlot_;
    IString slotName_;
    std::uint32_t thread_ = 0;
};

struct IGroupID : ISlotID {
    IGroupID() = default;
    explicit IGroupID(const ISlotID& slot) : ISlotID(slot) {}
    IGroupID(const ISlotID& slot, const IGroup* group) : ISlotID(slot), group_(group) {}
    IGroupID(const ISlotID& slot, const IString& name) : ISlotID(slot), groupName_(name) {}

    const IGroup* group_ = nullptr;
    IString groupName_;
};

} // namespace kelvor
