// The number that names a model object in a save file (IThing::Handle). 0 is the empty handle.
#pragma once

#include <cstdint>

namespace kelvor::thingcore {

struct Handle {
    std::uint64_t val_ = 0;

    constexpr Handle() noexcept = default;
    constexpr explicit Handle(std::uint64_t v) noexcept : val_(v) {}
    constexpr bool valid() const noexcept { return val_ != 0; }
    constexpr bool operator==(const Handle& other) const noexcept { return val_ == other.val_; }
    constexpr bool operator!=(const Handle& other) const noexcept { return val_ != other.val_; }
};

} // namespace kelvor::thingcore
