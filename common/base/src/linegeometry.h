// lineIntersection: where the line point + s * direction meets the plane through planePoint
// with normal planeNormal (neither need be of unit length). The result is (1, s) when they
// meet and (0, 0) when the line runs parallel to the plane (or has no direction).
#pragma once

#include "base/src/vect.h"

inline DVect2 lineIntersection(const DVect3& point, const DVect3& direction, const DVect3& planePoint,
                               const DVect3& planeNormal)
{
    const double along = dot(direction, planeNormal);
    if (along == 0.0)
        return DVect2(0.0, 0.0);
    return DVect2(1.0, dot(planePoint - point, planeNormal) / along);
}
