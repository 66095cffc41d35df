// The view-drawn range elements: "polygon", "rectangle" and "ellipse", whose shape the user
// draws in a view, and "remove", which holds the objects clicked away.
//
// Three dimensions: the vertices lie on a drawing plane, fixed by the first three vertices that
// give a normal (centroid_ is the origin of the plane coordinates, planeBasisVector1_ and
// planeBasisVector2_ its axes). An object's position is projected onto the plane, parallel or,
// when perspective, along the line from the eye point (origin_); a point whose line of sight
// does not meet the plane in front of the eye projects to the outside point (the largest double
// twice), so a shape selects only what the view shows. Two dimensions: the vertices are model
// coordinates, tested directly; the ellipse is axis-aligned.
//
// An element with fewer than three vertices, or without a plane, passes every object. With the
// extent setting every corner of the object's box must be inside and no edge of the shape may
// cross the outline of the projected box.
//
// Tests only read the element: what they need of the vertices is derived when the element
// changes (refresh), and the corners and their hull live in fixed arrays, so objects may be
// tested from several threads at once without allocating.
//
// Record: "Vertices" (array), "Projection", "Origin" (3D) after the base's labels.
#pragma once

#include "kernel/interface/irangeelementpolygonbased.h"
#include "kernel/src/rangeelementvalue.h"

#include "plugshape/include/rangeelement.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvorxd {

class RangeElementInteractivePolygonBased : public RangeElement, public IRangeElementPolygonBased {
public:
    static constexpr TType type_ = 1283546045;

    explicit RangeElementInteractivePolygonBased(kelvor::IProgram* program);

    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return nullptr; }
    // The base's state, the vertices, and (3D) the projection type and origin.
    void copy(const IRangeElement* other) override;
    void print(kelvor::TextStream& out) const override;
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    QString getKeywordTable() const override { return getKeyword(); }
    QStringList getCommandSwitches() const override;
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, uint64_t label) override;

    // IRangeElementPolygonBased.
    bool isPerspective() const override { return projectionType_; }
    QVector<DVect> getVertices() const override { return vertices_; }
    void clearVertices() override;
    bool setVertices(const QVector<DVect>& vertices) override;
    bool addVertex(const DVect& vertex) override;
    IRangeElement* getIRangeElement() override { return this; }
#if KELVOR_DIM == 3
    DVect3 getOrigin() const override { return origin_; }
    void setProjectionType(bool perspective) override;
    void setOrigin(const DVect3& origin) override;

    // True when the vertices lie in one plane, within a sine of 0.01 seen from the first;
    // three or fewer always do, and so do vertices whose first three distinct points give no
    // normal.
    virtual bool isPlane(const QVector<DVect3>& vertices) const;
#endif
    virtual QString getKeyword() const = 0;
    // Whether vertices parsed from a command suit the shape: raises Exception with the reason
    // when they do not (so never false).
    virtual bool isEligible(const QVector<DVect>& vertices, bool originGiven,
                            const DVect3& origin) const = 0;
    // The shape test of a point in plane coordinates (model coordinates in 2D).
    virtual bool isIn(const DVect2& point) const = 0;
    // True when an edge of the shape crosses the outline (the hull) of the points, which are
    // in plane coordinates; at most eight points.
    virtual bool intersect(const DVect2* points, int count) const;
#if KELVOR_DIM == 3
    // The plane and its axes from the vertices, once: nothing while they are defined.
    virtual void computePlaneNormalAndBasisVectors();
    // A model point in plane coordinates, parallel or through the eye point.
    virtual DVect2 projectOnPlane(const DVect3& p) const;
    virtual DVect3 getCentroid() const { return centroid_; }
    virtual DVect3 getNormal() const { return normal_; }
    virtual DVect3 getPlaneBasisVector1() const { return planeBasisVector1_; }
    virtual DVect3 getPlaneBasisVector2() const { return planeBasisVector2_; }
    virtual bool isPlaneBasisDefined() const { return planeBasisDefined_; }
    virtual bool isNormalDefined() const { return normalDefined_; }
    double planeTol() const { return planeTol_; }
#endif

    // The extent test: every corner of the object's box inside, no edge crossing its outline.
    bool extentIsIn(const kelvor::IThing* thing) const;
    // The monotone-chain convex hull of count (at least two) points, which it sorts in place.
    // Writes the closed hull (its last point repeats the first) to hull, which holds count + 1
    // points, and returns the number of hull points written.
    static int chainHull(DVect2* points, int count, DVect2* hull);
    // Positive when p2 lies left of the line from p0 to p1, zero on it.
    static double isLeft(const DVect2& p0, const DVect2& p1, const DVect2& p2)
    {
        return (p1.x() - p0.x()) * (p2.y() - p0.y()) - (p2.x() - p0.x()) * (p1.y() - p0.y());
    }

    // The outside point of a projection: the largest double twice.
    static DVect2 outsidePoint();

protected:
    // The vertices in plane coordinates as the polygon test reads them (the vertices
    // themselves in 2D).
    const QVector<DVect2>& planePoints() const { return planePoints_; }
    // The vertices through projectOnPlane, as the edge crossing and the ellipse read them.
    const QVector<DVect2>& projectedPoints() const { return projected_; }
    // The box of planePoints.
    const DExtent2& planeBounds() const { return planeBounds_; }

    // An edge of planePoints' closed loop, from a to e, with its box.
    struct Edge {
        DVect2 a;
        DVect2 e;
        double x1, x2, y1, y2;
    };
    // The edges of planePoints' loop filed under the horizontal band that holds height y: every
    // edge whose height range holds y is among them (and some that only come near it, and
    // idle edges that hold nothing).
    std::pair<const Edge*, const Edge*> edgesNear(double y) const
    {
        const int b = bandOf(y);
        const Edge* base = bandEdges_.data();
        return {base + bandStart_[size_t(b)], base + bandStart_[size_t(b) + 1]};
    }

    // isIn(pos, thing) with the plane test given: a shape whose test is known passes its own,
    // called directly rather than through isIn(DVect2).
    template <typename PlaneTest>
    bool positionIsIn(const DVect& pos, const kelvor::IThing* thing, PlaneTest&& test) const;

private:
    // Derives what the tests read from the vertices, the plane and the projection.
    void refresh();
    // refresh, then verticesChanged.
    void changedVertices();
#if KELVOR_DIM == 3
    [[gnu::always_inline]] DVect2 project(const DVect3& p) const;
    void derivePlane();
#endif

    QVector<DVect> vertices_;
    bool projectionType_ = false;
#if KELVOR_DIM == 3
    DVect3 origin_;
    DVect3 centroid_;
    DVect3 normal_;
    DVect3 planeBasisVector1_;
    DVect3 planeBasisVector2_;
    bool planeBasisDefined_ = false;
    bool normalDefined_ = false;
    double planeTol_ = 1e-4;

    // Derived by refresh for the tests: the unit normal and axes, the eye's distance from the
    // plane and its foot on it.
    DVect3 unitNormal_;
    DVect3 unitAxis1_;
    DVect3 unitAxis2_;
    double eyeDistance_ = 0.0;
    DVect3 eyeFoot_;
    // The axes' components along the unit normal (zero but for rounding), so that a parallel
    // projection needs no foot point: axis . (p - d n - c) = axis . (p - c) - d (axis . n).
    double axis1AlongNormal_ = 0.0;
    double axis2AlongNormal_ = 0.0;
    // The eye's foot in plane coordinates.
    DVect2 eyeFootPlane_;
#endif
    QVector<DVect2> planePoints_;
    QVector<DVect2> projected_;
    DExtent2 planeBounds_ = DExtent2::nothing();

    // planePoints' edges by horizontal band, so that the point test reads a few edges instead
    // of all: band b holds bandEdges_[bandStart_[b]] up to bandEdges_[bandStart_[b + 1]].
    // A band is found as floor((y - bandY0_) * bandScale_), clamped, for edge ends and points
    // alike, so that the band of any height between an edge's ends lies between its ends' bands.
    std::vector<Edge> bandEdges_;
    std::vector<uint32_t> bandStart_;
    double bandY0_ = 0.0;
    double bandScale_ = 0.0;
    int bandCount_ = 1;
    int bandOf(double y) const
    {
        // Clamped, then truncated, which within the clamp is the floor; a NaN lands in band 0.
        // Written as maxsd and minsd where there are: with std::max and std::min the compiler
        // branches around the conversion for a clamped value, a branch that points below the
        // box mispredict.
        const double b = (y - bandY0_) * bandScale_;
#if defined(__SSE2__)
        return _mm_cvttsd_si32(_mm_min_sd(_mm_max_sd(_mm_set_sd(b), _mm_setzero_pd()),
                                          _mm_set_sd(double(bandCount_ - 1))));
#else
        return int(std::max(0.0, std::min(b, double(bandCount_ - 1))));
#endif
    }
    void fileBands();

    // projected_'s edges with what the crossing test derives of each: the start, the edge
    // vector, its direction and its box.
    struct LoopEdge {
        DVect2 a;
        DVect2 f;
        DVect2 g;
        double x1, x2, y1, y2;
    };
    std::vector<LoopEdge> loopEdges_;
};

class RangeElementInteractivePolygon : public RangeElementInteractivePolygonBased {
public:
    static constexpr TType type_ = 1283546042;

    using RangeElementInteractivePolygonBased::RangeElementInteractivePolygonBased;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Polygon"); }
    QString getKeyword() const override { return QStringLiteral("polygon"); }
    Category getCategory() const override { return GeometricCategory; }
    bool isGeometric() const override { return true; }
    bool isModelPaneCompatible() const override { return true; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementInteractivePolygon(getIProgram()); }
    bool isEligible(const QVector<DVect>& vertices, bool originGiven,
                    const DVect3& origin) const override;
    // Calls the crossing test below directly (a shape deriving from this one with its own test
    // overrides this too).
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override;
    // Crossings of the ray from the point towards +x; a point on an edge or a vertex is inside.
    bool isIn(const DVect2& point) const override;

private:
    [[gnu::always_inline]] bool crossingTest(const DVect2& point) const;
};

class RangeElementInteractiveRectangle : public RangeElementInteractivePolygon {
public:
    static constexpr TType type_ = 1283546043;

    using RangeElementInteractivePolygon::RangeElementInteractivePolygon;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Rectangle"); }
    QString getKeyword() const override { return QStringLiteral("rectangle"); }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override
    {
        return new RangeElementInteractiveRectangle(getIProgram());
    }
    bool isEligible(const QVector<DVect>& vertices, bool originGiven,
                    const DVect3& origin) const override;
    // Four vertices whose first two edges have a length (fewer: true; more: false).
    virtual bool isRectangle(const QVector<DVect>& vertices) const;
};

class RangeElementInteractiveEllipse : public RangeElementInteractiveRectangle {
public:
    static constexpr TType type_ = 1283546044;

    using RangeElementInteractiveRectangle::RangeElementInteractiveRectangle;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Ellipse"); }
    QString getKeyword() const override { return QStringLiteral("ellipse"); }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementInteractiveEllipse(getIProgram()); }
    // Through isIn(DVect2), the ellipse's test, not the polygon's.
    bool isIn(const DVect& pos, const kelvor::IThing* thing) const override
    {
        return RangeElementInteractivePolygonBased::isIn(pos, thing);
    }
    // The ellipse inscribed in the four vertices: the first edge gives the first axis, the edge
    // from the first vertex to the fourth the second. Other than four vertices: true; an axis
    // of length zero: false.
    bool isIn(const DVect2& point) const override;
    // True when a hull point of the corners is outside the ellipse.
    bool intersect(const DVect2* points, int count) const override;
};

// "remove": passes the objects whose own ID is not in its list (so an empty list passes all),
// and a position without an object. Everything else is the id list's.
class RangeElementInteractiveHide : public RangeElementIDList {
public:
    static constexpr TType type_ = 1283546041;

    using RangeElementIDList::RangeElementIDList;

    TType getType() const override { return type_; }
    QString getName() const override { return QStringLiteral("Remove"); }
    QString getKeyword() const override { return QStringLiteral("remove"); }
    bool isModelPaneCompatible() const override { return false; }
    const void* convertToType(TType type) const override;
    RangeElement* clone() const override { return new RangeElementInteractiveHide(getIProgram()); }
    RangeElement* parse(const kelvor::IParse& parse, kelvor::IParse::IMark* mark) const override;
    bool isIn(const DVect&, const kelvor::IThing* thing) const override
    {
        return !thing || !isInUPtr(thing->getID());
    }
};

} // namespace kelvorxd
