// CPPlane (three dimensions only): the base of a cut's clipping geometry, an origin and one or
// more oriented planes, with the records that a plot item's renderer hands it (vertices, edges,
// faces, bare polygons, solids as face lists) and the static functions that clip them against
// one plane.
//
// Conventions shared by everything here:
// - A plane is a point and a direction; a point p is on its front side when
//   (p - point) . direction >= 0, so a point exactly on a plane counts as in front of it.
// - A new vertex on an edge takes the position and the value the same fraction along the edge.
// - The static functions replace their output and answer whether it is non-empty (a polygon of
//   three or more corners, a segment of non-zero length); the virtual predicates append to
//   their output lists and never clear them.
// - Faces are taken as convex polygons, as the renderer's triangles and quads are.
//
// Working lists are FArrays with 32 inline elements on the stack: a triangle or a quad goes
// through every predicate without a heap allocation.
#pragma once

#include "base/src/orientation.h"
#include "base/src/vect.h"
#include "utility/src/farray.h"

#include <QtCore/QVariant>

namespace kelvorxd {

#if KELVOR_DIM == 3

class IView;

// A vertex: its position and the value it carries (a scalar in x, a plane vector in x and y).
class CPVertex {
public:
    CPVertex() noexcept = default;
    explicit CPVertex(const DVect3& pos) noexcept : pos_(pos) {}
    CPVertex(const DVect3& pos, double val) noexcept : pos_(pos), val_(val, 0.0, 0.0) {}
    CPVertex(const DVect3& pos, const DVect2& val) noexcept : pos_(pos), val_(toVect3(val)) {}
    CPVertex(const DVect3& pos, const DVect3& val) noexcept : pos_(pos), val_(val) {}
    // The vertex the fraction f of the way from a to b.
    CPVertex(const CPVertex& a, const CPVertex& b, double f) noexcept
        : pos_(computeOnEdge(a.pos_, b.pos_, f)), val_(computeOnEdge(a.val_, b.val_, f))
    {
    }

    static CPVertex computeOnEdge(const CPVertex& a, const CPVertex& b, double f) noexcept
    {
        return CPVertex(a, b, f);
    }
    static DVect3 computeOnEdge(const DVect3& a, const DVect3& b, double f) noexcept
    {
        return f == 1.0 ? b : a + (b - a) * f; // the far end exactly
    }

    DVect3 pos_;
    DVect3 val_;
};

class CPEdge {
public:
    CPEdge() noexcept = default;
    CPEdge(const CPVertex& v1, const CPVertex& v2, bool flag = false) noexcept
        : v1_(v1), v2_(v2), flag_(flag)
    {
    }
    void setVertices(const CPVertex& v1, const CPVertex& v2) noexcept
    {
        v1_ = v1;
        v2_ = v2;
    }

    CPVertex v1_;
    CPVertex v2_;
    bool flag_ = false;
};

// An edge without values.
class CPBaldEdge {
public:
    CPBaldEdge() noexcept = default;
    CPBaldEdge(const DVect3& v1, const DVect3& v2, bool flag = false) noexcept
        : v1_(v1), v2_(v2), flag_(flag)
    {
    }
    void setVertices(const DVect3& v1, const DVect3& v2) noexcept
    {
        v1_ = v1;
        v2_ = v2;
    }

    DVect3 v1_;
    DVect3 v2_;
    bool flag_ = false;
};

using CPVertexList = kelvor::FArray<CPVertex, 32>;
using CPEdgeList = kelvor::FArray<CPEdge, 32>;
using CPBaldEdgeList = kelvor::FArray<CPBaldEdge, 32>;
// A bare polygon: its corners in order.
using CPPolygon = kelvor::FArray<DVect3, 32>;
using CPArrayList = kelvor::FArray<CPPolygon, 32>;

// A polygon with the renderer's tag.
class CPFace {
public:
    CPFace() noexcept = default;
    explicit CPFace(const QVariant& variant) : variant_(variant) {}

    void addVertex(const CPVertex& v) { vlist_.push_back(v); }
    void clearVertices() noexcept { vlist_.clear(); }
    const CPVertexList& getVList() const noexcept { return vlist_; }
    CPVertexList& getVList() noexcept { return vlist_; }
    // The mean of the corners ((0,0,0) without any).
    DVect3 computeCenter() const noexcept;
    // The unit normal by Newell's rule (counter-clockwise corners seen from where it points);
    // the zero vector for a degenerate polygon.
    DVect3 computeNormal() const noexcept;
    void reverseVList() noexcept;
    CPVertex& operator[](std::uint64_t i) noexcept { return vlist_[i]; }
    const CPVertex& operator[](std::uint64_t i) const noexcept { return vlist_[i]; }

    QVariant variant_;
    CPVertexList vlist_;
};

using CPFaceList = kelvor::FArray<CPFace, 32>;

class CPPlane {
public:
    explicit CPPlane(const DVect3& origin = DVect3()) noexcept : origin_(origin) {}
    virtual ~CPPlane();

    const DVect3& getOrigin() const noexcept { return origin_; }
    void setOrigin(const DVect3& origin) noexcept { origin_ = origin; }

    // Plane i through its orientation (see getOrientation for the indices).
    const DVect3& getNormal(int i) const { return getOrientation(i).getNormal(); }
    const DVect3& getNormalUser(int i) const { return getOrientation(i).getNormalUser(); }
    double getDip(int i) const { return getOrientation(i).getDip(); }
    double getDipDirection(int i) const { return getOrientation(i).getDipDirection(); }
    // Sets the normal and recomputes the derived vectors.
    void setNormal(int i, const DVect3& normal)
    {
        getOrientation(i).setNormal(normal);
        updatePlaneState();
    }

    virtual const Orientation3& getOrientation(int i) const = 0;
    virtual Orientation3& getOrientation(int i) = 0;
    // Recomputes what derives from the normals; due after every change of a normal made
    // through getOrientation.
    virtual void updatePlaneState() = 0;
    // Places the geometry in a view (null: the default view).
    virtual void initialize(const IView* view) = 0;

    // A solid to a side: its faces to that side and the caps where the surface cuts it, turned
    // to face out of that side.
    virtual bool isSolidOnFrontside(const CPFaceList& solid, CPFaceList* out) const;
    virtual bool isSolidOnBackside(const CPFaceList& solid, CPFaceList* out) const;
    // The caps: the parts of the surface inside the solid, facing along the normals.
    virtual bool isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const = 0;
    virtual bool isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const = 0;
    virtual bool doesVertexListCrossSurface(const CPVertexList& list) const = 0;
    virtual bool doesVertexListCrossSurface(const CPPolygon& list) const = 0;
    virtual bool isFaceListOnFrontside(const CPFaceList& faces, CPFaceList* out) const;
    virtual bool isFaceListOnBackside(const CPFaceList& faces, CPFaceList* out) const;
    virtual bool isFaceListOnSurface(const CPFaceList& faces, CPEdgeList* out) const;
    virtual bool isFaceOnFrontside(const CPFace& face, CPFaceList* out) const = 0;
    virtual bool isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const = 0;
    virtual bool isFaceOnBackside(const CPFace& face, CPFaceList* out) const = 0;
    virtual bool isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const = 0;
    virtual bool isFaceOnSurface(const CPFace& face, CPEdgeList* out) const = 0;
    virtual bool isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const = 0;
    // An open face is its boundary edges, the closing one included.
    virtual bool isOpenFaceListOnFrontside(const CPFaceList& faces, CPEdgeList* out) const;
    virtual bool isOpenFaceListOnBackside(const CPFaceList& faces, CPEdgeList* out) const;
    virtual bool isOpenFaceListOnSurface(const CPFaceList& faces, CPVertexList* out) const;
    virtual bool isOpenFaceOnFrontside(const CPFace& face, CPEdgeList* out) const;
    virtual bool isOpenFaceOnBackside(const CPFace& face, CPEdgeList* out) const;
    virtual bool isOpenFaceOnSurface(const CPFace& face, CPVertexList* out) const;
    virtual bool isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const = 0;
    virtual bool isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const = 0;
    virtual bool isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const = 0;
    virtual bool isVertexOnFrontside(const CPVertex& v) const = 0;
    virtual bool isVertexOnBackside(const CPVertex& v) const { return !isVertexOnFrontside(v); }
    // Signed: positive inside the front region.
    virtual double shortestDistance(const CPVertex& v) const = 0;

    // Clipping against the plane through origin with the given direction. Each replaces its
    // output (a face keeps the input's variant_; a face answered false is left without
    // corners, an edge or vertex answered false holds nothing of use) and answers whether it
    // is non-empty; the output may be the input.
    //
    // The part of a polygon on the front side (Sutherland-Hodgman).
    static bool isFaceOnPlaneFrontside(const DVect3& origin, const DVect3& dir, const CPFace& face,
                                       CPFace* out);
    static bool isFaceOnPlaneFrontside(const DVect3& origin, const DVect3& dir,
                                       const CPPolygon& face, CPPolygon* out);
    // The segment where a polygon crosses the plane (none for a polygon lying in it).
    static bool isFaceOnPlane(const DVect3& origin, const DVect3& dir, const CPFace& face,
                              CPEdge* out);
    static bool isFaceOnPlane(const DVect3& origin, const DVect3& dir, const CPPolygon& face,
                              CPBaldEdge* out);
    // The part of an edge on the front side; an edge cut keeps its flag_.
    static bool isEdgeOnPlaneFrontside(const DVect3& origin, const DVect3& dir, const CPEdge& edge,
                                       CPEdge* out);
    static bool isEdgeOnPlaneFrontside(const DVect3& origin, const DVect3& dir,
                                       const CPBaldEdge& edge, CPBaldEdge* out);
    // The point where an edge goes from one side to the other, with its value.
    static bool isEdgeOnPlane(const DVect3& origin, const DVect3& dir, const CPEdge& edge,
                              CPVertex* out);
    // The segments where a solid's faces cross the plane, appended; nothing when false.
    static bool isFaceListOnPlane(const DVect3& origin, const DVect3& dir, const CPFaceList& solid,
                                  CPEdgeList* out);
    static bool isFaceListOnPlane(const DVect3& origin, const DVect3& dir, const CPArrayList& solid,
                                  CPBaldEdgeList* out);
    // Joins segments end to end into closed polygons, appended, each facing along dir. Ends
    // closer than 1e-9 of the segments' extent meet; shorter segments are dropped; a chain
    // that does not come back to its start is closed by a last segment; a chain of fewer than
    // three corners gives nothing.
    static bool createFacesFromEdges(const CPEdgeList& edges, const DVect3& dir, CPFaceList* out);
    static bool createFacesFromEdges(const CPBaldEdgeList& edges, const DVect3& dir,
                                     CPArrayList* out);

protected:
    CPPlane(const CPPlane&) = default;
    CPPlane& operator=(const CPPlane&) = default;

    DVect3 origin_;
};

#endif

} // namespace kelvorxd
