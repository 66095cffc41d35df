// IRangeElementPolygonBased: a view-drawn range element (polygon, rectangle, ellipse) as the
// program's range tools drive it. In the three-dimensional build the vertices lie on a drawing
// plane (the view's near plane) and objects are projected onto it, parallel or from the eye
// point (the origin); in the two-dimensional build the vertices are model coordinates and there
// is neither origin nor projection. Every operation that changes something emits
// verticesChanged once, after the change.
#pragma once

#include "base/src/vect.h"
#include "shared/src/signal.h"

#include <QtCore/QVector>

#include <cstdint>

namespace kelvorxd {

class IRangeElement;

class IRangeElementPolygonBased {
public:
    static constexpr std::uint32_t type_ = 1283546046;

    shared::Signal<> verticesChanged;

    virtual bool isPerspective() const = 0;
    virtual QVector<DVect> getVertices() const = 0;
#if KELVOR_DIM == 3
    virtual DVect3 getOrigin() const = 0;
#endif
    virtual void clearVertices() = 0;
    // False, with nothing changed, for vertices that do not share a plane (3D).
    virtual bool setVertices(const QVector<DVect>& vertices) = 0;
    // Raises Exception for a vertex too far from a plane already defined (3D).
    virtual bool addVertex(const DVect& vertex) = 0;
#if KELVOR_DIM == 3
    virtual void setOrigin(const DVect3& origin) = 0;
    virtual void setProjectionType(bool perspective) = 0;
#endif
    virtual IRangeElement* getIRangeElement() = 0;

protected:
    ~IRangeElementPolygonBased() = default;
};

} // namespace kelvorxd
