// IRangeElementSphere: the sphere (or spherical shell, the annulus) range element as the
// program edits it; in the two-dimensional build a circle or ring. Every setter emits its
// signal only when the value changes.
#pragma once

#include "base/src/vect.h"
#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElement;

class IRangeElementSphere {
public:
    static constexpr std::uint32_t type_ = 1283546029;

    shared::Signal<const DVect&> centerChanged;
    shared::Signal<double> radius1Changed;
    shared::Signal<double> radius2Changed;

    virtual DVect getCenter() const = 0;
    virtual double getRadius1() const = 0;
    virtual double getRadius2() const = 0;
    virtual bool isAnnulus() const = 0;
    virtual void setCenter(const DVect& center) = 0;
    // The inner radius never exceeds the outer one afterwards: the partner follows first.
    virtual void setRadius1(double radius) = 0;
    virtual void setRadius2(double radius) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementSphere() = default;
};

} // namespace kelvorxd
