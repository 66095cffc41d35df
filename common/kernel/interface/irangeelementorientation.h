// IRangeElementOrientation: the orientation range element as the program edits it: the
// orientation (normal, or dip and dip direction) that objects are compared with, and the
// tolerances in radians (the normal tolerance, which is also the dip tolerance, and the dip
// direction tolerance). Each setter that changes something emits its signal.
#pragma once

#include "base/src/orientation.h"
#include "shared/src/signal.h"

#include <cstdint>

namespace kelvorxd {

class IRangeElement;

class IRangeElementOrientation {
public:
    static constexpr std::uint32_t type_ = 1284453822;

    shared::Signal<const Orientation3&> orientationChanged;
    shared::Signal<double> tolerance1Changed;
    shared::Signal<double> tolerance2Changed;

    virtual Orientation3 getOrientation() const = 0;
    virtual double getNormalTolerance() const = 0;
    virtual double getDipTolerance() const = 0;
    virtual double getDipDirectionTolerance() const = 0;
    virtual IRangeElement* getIRangeElement() = 0;
    virtual void setOrientation(const Orientation3& orientation) = 0;
    virtual void setNormalTolerance(double tolerance) = 0;
    virtual void setDipTolerance(double tolerance) = 0;
    virtual void setDipDirectionTolerance(double tolerance) = 0;

protected:
    ~IRangeElementOrientation() = default;
};

} // namespace kelvorxd
