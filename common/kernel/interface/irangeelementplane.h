// IRangeElementPlane: the plane range element (a line in the two-dimensional build) as the
// program edits it: what lies above the plane, below it or within a distance of it.
#pragma once

#include "base/src/orientation.h"
#include "base/src/vect.h"
#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElementPlane {
public:
    static constexpr std::uint32_t type_ = 1283546033;

    enum Kind : uint32_t { kAbove = 0, kBelow = 1, kDist = 2 };

    // The normal as the user gave it.
    shared::Signal<const DVect&> normalChanged;
    shared::Signal<const DVect&> originChanged;
    shared::Signal<Kind> kindChanged;
    shared::Signal<double> distanceChanged;

    virtual Orientation getOrientation() const = 0;
    virtual DVect getOrigin() const = 0;
    virtual Kind getKind() const = 0;
    virtual double getDistance() const = 0;
    // Nothing happens when the unit normal is unchanged.
    virtual void setOrientation(const Orientation& orientation) = 0;
    virtual void setOrigin(const DVect& origin) = 0;
    virtual void setKind(Kind kind) = 0;
    virtual void setDistance(double distance) = 0;

protected:
    ~IRangeElementPlane() = default;
};

} // namespace kelvorxd
