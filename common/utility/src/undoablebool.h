// UndoableBool: a boolean with a short undo history (the hidden and selected states of model
// objects). Twelve positions in one 16-bit word: the value is bit index_ of bits_; advance()
// makes room for a new step, undo() goes back one.
#pragma once

#include <cstdint>

namespace kelvor {

class UndoableBool {
public:
    static constexpr std::uint32_t indexBits_ = 4;
    static constexpr std::uint32_t boolBits_ = 12;

    constexpr UndoableBool() noexcept : index_(0), bits_(0) {}
    constexpr explicit UndoableBool(bool value) noexcept : index_(0), bits_(value ? 1u : 0u) {}

    constexpr bool value() const noexcept { return (bits_ >> index_) & 1u; }
    constexpr operator bool() const noexcept { return value(); }
    // Writes the value at the current position.
    constexpr void set(bool value) noexcept
    {
        if (value)
            bits_ = bits_ | mask();
        else
            bits_ = bits_ & ~mask();
    }
    // One step forward, keeping the current value: up to position 11; at 11 the oldest value
    // is dropped instead.
    constexpr void advance() noexcept
    {
        const bool current = value();
        if (index_ < boolBits_ - 1)
            index_ = index_ + 1;
        else
            bits_ = bits_ >> 1;
        set(current);
    }
    // One step back; nothing at position 0.
    constexpr void undo() noexcept
    {
        if (index_ > 0)
            index_ = index_ - 1;
    }
    // The bit of the current position within bits_.
    constexpr std::uint32_t mask() const noexcept { return 1u << index_; }
    constexpr std::uint32_t index() const noexcept { return index_; }
    constexpr std::uint32_t bits() const noexcept { return bits_; }

private:
    std::uint16_t index_ : indexBits_;
    std::uint16_t bits_ : boolBits_;
};

static_assert(sizeof(UndoableBool) == 2, "UndoableBool is one 16-bit word");

} // namespace kelvor
