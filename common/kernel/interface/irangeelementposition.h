// IRangeElementPosition: the axis-aligned box range element as the program edits it: lower and
// upper bounds, or a centre and a half-width (the tolerance) per axis.
#pragma once

#include "base/src/vect.h"
#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElement;

class IRangeElementPosition {
public:
    static constexpr std::uint32_t type_ = 1461854980;

    shared::Signal<const DVect&> lowerBoundChanged;
    shared::Signal<const DVect&> upperBoundChanged;
    shared::Signal<const DVect&> toleranceChanged;
    shared::Signal<const DVect&> centerChanged;

    virtual DVect getLowerBound() const = 0;
    virtual DVect getUpperBound() const = 0;
    virtual DVect getTolerance() const = 0;
    virtual DVect getCenter() const = 0;
    virtual void setLowerBound(const DVect& v) = 0;
    virtual void setUpperBound(const DVect& v) = 0;
    // Keeps the centre.
    virtual void setTolerance(const DVect& t) = 0;
    // Keeps the half-width.
    virtual void setCenter(const DVect& c) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementPosition() = default;
};

} // namespace kelvorxd
