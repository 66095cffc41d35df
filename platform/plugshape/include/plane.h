// Plane: a plane (a line in the two-dimensional build) given by a point on it (the origin) and
// an orientation, with its offset n·o (the unit normal dotted with the origin) kept by
// validate(). The signed distance of a point p is n·p - offset.
//
// Its record: "Origin", "Orientation" and "Offset".
#pragma once

#include "base/src/orientation.h"
#include "base/src/vect.h"
#include "utility/src/textstream.h"

#include <cstdint>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class Plane {
public:
    Plane() = default;
    Plane(const DVect& origin, const Orientation& orientation)
        : origin_(origin), orientation_(orientation)
    {
        validate();
    }
    virtual ~Plane() = default;
    Plane(const Plane&) = default;
    Plane& operator=(const Plane&) = default;

    virtual DVect getOrigin() const { return origin_; }
    const Orientation& getOrientation() const { return orientation_; }
    const DVect& getNormal() const { return orientation_.getNormal(); }
    double getOffset() const { return offset_; }

    // Store without recomputing the offset (validate() does that).
    void orientation(const Orientation& o) { orientation_ = o; }
    void origin(const DVect& p) { origin_ = p; }
    void validate() { offset_ = dot(orientation_.getNormal(), getOrigin()); }

    double signedDistance(const DVect& p) const { return dot(getNormal(), p) - offset_; }

    // "origin (x,y,z) normal (x,y,z)" in the listing's field widths.
    void print(kelvor::TextStream& out) const;

    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, uint64_t label);
    void remap(kelvor::Archive2& a) { (void)a; }

private:
    DVect origin_;
    Orientation orientation_;
    double offset_ = 0.0;
};

} // namespace kelvorxd
