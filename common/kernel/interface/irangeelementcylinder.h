// IRangeElementCylinder: the solid or hollow cylinder range element between two end points,
// as the program edits it. Every setter emits its signal only when the value changes.
#pragma once

#include "base/src/vect.h"
#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElement;

class IRangeElementCylinder {
public:
    static constexpr std::uint32_t type_ = 1283546031;

    shared::Signal<const DVect&> beginChanged;
    shared::Signal<const DVect&> endChanged;
    shared::Signal<double> radius1Changed;
    shared::Signal<double> radius2Changed;

    virtual DVect getBegin() const = 0;
    virtual DVect getEnd() const = 0;
    virtual double getRadius1() const = 0;
    virtual double getRadius2() const = 0;
    virtual void setBegin(const DVect& begin) = 0;
    virtual void setEnd(const DVect& end) = 0;
    // The smaller radius becomes the inner one.
    virtual void setRadius(double r1, double r2) = 0;
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementCylinder() = default;
};

} // namespace kelvorxd
