// What the model classes share besides the interface: the degree factor, the checked cast of a
// copy source, and the state-bit layout with the step that turns "now" bits into "past" bits.
#pragma once

#include "models/src/constitutivemodel.h"
#include "models/src/state.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace models {

// Degrees to radians.
inline constexpr double degrad = 0.017453292519943295;

// The spacing of doubles at 1 (DBL_EPSILON): a magnitude at most this counts as zero.
inline constexpr double doubleEpsilon = 2.220446049250313e-16;

// (1 + sin a) / (1 - sin a) for an angle in degrees: the flow factor of a friction or dilation
// angle.
inline double flowFactor(double degrees)
{
    const double s = std::sin(degrees * degrad);
    return (1.0 + s) / (1.0 - s);
}

inline constexpr const char* brittleText =
    "Internal error: flag-brittle not allowed on when assigning table-tension.";

inline constexpr const char* castErrorText =
    "Internal error: constitutive model dynamic cast failed.";

// A copy source must exist; checked before anything is copied.
inline void requireSource(const ConstitutiveModel* source)
{
    if (!source)
        throw std::runtime_error(castErrorText);
}

// The source as the copying class; it must be of that class or derived from it.
template <class T>
const T* castSource(const ConstitutiveModel* source)
{
    const T* t = dynamic_cast<const T*>(source);
    if (!t)
        throw std::runtime_error(castErrorText);
    return t;
}

// The shared layout of the state bits.
namespace bits {
inline constexpr uint64 shearNow = 0x1;
inline constexpr uint64 tensionNow = 0x2;
inline constexpr uint64 shearPast = 0x4;
inline constexpr uint64 tensionPast = 0x8;
inline constexpr uint64 jointShearNow = 0x10;
inline constexpr uint64 jointTensionNow = 0x20;
inline constexpr uint64 jointShearPast = 0x40;
inline constexpr uint64 jointTensionPast = 0x80;
inline constexpr uint64 volumeNow = 0x100;
inline constexpr uint64 volumePast = 0x200;
} // namespace bits

// The start of a plastic step for the shear and tension bits: "shear-n" and "tension-n" become
// "shear-p" and "tension-p" (which stay set), the "now" bits are cleared, and so is everything
// above bit 31, since the state is computed in 32 bits:
// (old AND 0xFFFFFFFC) OR ((old << 2) AND 0xC).
constexpr uint64 nowToPast(uint64 state) noexcept
{
    const auto old = static_cast<std::uint32_t>(state);
    return (old & 0xFFFFFFFCu) | ((old << 2) & 0xCu);
}

// The weight that turns the sub-zone sums of a zone into its averages: one over the zone's
// volume, halved with two overlaid sets of sub-zones (each point of the zone counted twice).
inline double zoneAverageFactor(const State& state)
{
    double f = 1.0 / state.getZoneVolume(false);
    if (state.overlay_ == 2)
        f *= 0.5;
    return f;
}

// The symmetric product a b + b a of two vectors, as a tensor.
inline SymTensor dyad(const DVect3& a, const DVect3& b)
{
    return SymTensor(2.0 * a.x() * b.x(), 2.0 * a.y() * b.y(), 2.0 * a.z() * b.z(),
                     a.x() * b.y() + a.y() * b.x(), a.x() * b.z() + a.z() * b.x(),
                     a.y() * b.z() + a.z() * b.y());
}

} // namespace models
