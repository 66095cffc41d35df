// The clipping geometries of the cut tools (three dimensions only): CPSimple (one plane),
// CPWedge (two planes) and CPOctant (three planes), all through the origin.
//
// With normals Ni and d_i(p) = (p - origin) . Ni, the front region is where every d_i >= 0
// (a point on a plane counts as in front), the back region everything else, and the surface
// the part of the planes that bounds the front region. The in-plane vectors dij lie in plane
// i, perpendicular to the line where planes i and j meet, pointing to the front side of plane
// j: they keep of a cut on plane i the part that is surface. nij are the unit directions of
// those lines. Back-side pieces of faces come in a fixed order of clip chains, plane 1 first
// (F: front of a plane, B: behind it): wedge F1B2, B1F2, B1B2; octant F1F2B3, F1B2F3, F1B2B3,
// B1F2F3, B1F2B3, B1B2F3, B1B2B3; bare polygons are cut by the same chains as faces.
//
// Edges of the wedge and the octant are cut at their surface points; points closer together
// than 1e-9 of the edge's length count as one (an edge through the line where two planes meet
// or through the octant's corner), and a cut piece of no length is dropped.
#pragma once

#include "viewframe/src/cpplane.h"

namespace kelvorxd {

#if KELVOR_DIM == 3

namespace cutplanetype_rules {
struct Planes;
}

class CPSimple : public CPPlane {
public:
    CPSimple();

    const Orientation3& getOrientation(int i) const override;
    Orientation3& getOrientation(int i) override;
    void updatePlaneState() override;
    // Origin at the view centre, normal along the view's forward axis; without a view the
    // origin (0,0,0) and the normal (0,1,0).
    void initialize(const IView* view) override;

    bool isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const override;
    bool isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const override;
    bool doesVertexListCrossSurface(const CPVertexList& list) const override;
    bool doesVertexListCrossSurface(const CPPolygon& list) const override;
    bool isFaceOnFrontside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const override;
    bool isFaceOnBackside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const override;
    bool isFaceOnSurface(const CPFace& face, CPEdgeList* out) const override;
    bool isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const override;
    bool isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const override;
    bool isVertexOnFrontside(const CPVertex& v) const override;
    double shortestDistance(const CPVertex& v) const override;

    // An in-plane basis: n12 = unit(A x N) with the axis A = (0,1,0) when N.x > 0.9 and
    // (1,0,0) otherwise, d12 = N x n12.
    const DVect3& n12() const noexcept { return n12_; }
    const DVect3& d12() const noexcept { return d12_; }

private:
    // The planes as the shared rules read them.
    cutplanetype_rules::Planes planes() const;

    Orientation3 orient_;
    DVect3 n12_;
    DVect3 d12_;
};

class CPWedge : public CPPlane {
public:
    // Normals (1,0,0) and (0,1,0).
    CPWedge();

    // Index 1 is the second plane, any other the first.
    const Orientation3& getOrientation(int i) const override;
    Orientation3& getOrientation(int i) override;
    void updatePlaneState() override;
    // Origin at the view centre, N1 = forward x up, N2 = forward; without a view forward
    // (0,1,0), up (0,0,1) and the origin (0,0,0).
    void initialize(const IView* view) override;

    bool isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const override;
    bool isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const override;
    // True when, for plane 1 or plane 2, the points lie strictly on both sides or two or more
    // lie on it.
    bool doesVertexListCrossSurface(const CPVertexList& list) const override;
    bool doesVertexListCrossSurface(const CPPolygon& list) const override;
    bool isFaceOnFrontside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const override;
    // Always true; the pieces, if any, are in out.
    bool isFaceOnBackside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const override;
    bool isFaceOnSurface(const CPFace& face, CPEdgeList* out) const override;
    bool isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const override;
    bool isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const override;
    bool isVertexOnFrontside(const CPVertex& v) const override;
    double shortestDistance(const CPVertex& v) const override;

    // n12 = unit(N2 x N1), d12 = N1 x n12, d21 = n12 x N2.
    const DVect3& n12() const noexcept { return n12_; }
    const DVect3& d12() const noexcept { return d12_; }
    const DVect3& d21() const noexcept { return d21_; }

private:
    // The planes as the shared rules read them.
    cutplanetype_rules::Planes planes() const;

    Orientation3 orient1_;
    Orientation3 orient2_;
    DVect3 n12_;
    DVect3 d12_;
    DVect3 d21_;
};

class CPOctant : public CPPlane {
public:
    // Normals (1,0,0), (0,1,0) and (0,0,1).
    CPOctant();

    // Index 2 is the third plane, 1 the second, any other the first.
    const Orientation3& getOrientation(int i) const override;
    Orientation3& getOrientation(int i) override;
    void updatePlaneState() override;
    // Origin at the view centre, N1 = forward, N2 = up, N3 = forward x up; without a view
    // forward (0,1,0), up (0,0,1) and the origin (0,0,0).
    void initialize(const IView* view) override;

    bool isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const override;
    bool isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const override;
    bool doesVertexListCrossSurface(const CPVertexList& list) const override;
    bool doesVertexListCrossSurface(const CPPolygon& list) const override;
    bool isFaceOnFrontside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const override;
    // Always true; the pieces, if any, are in out.
    bool isFaceOnBackside(const CPFace& face, CPFaceList* out) const override;
    bool isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const override;
    bool isFaceOnSurface(const CPFace& face, CPEdgeList* out) const override;
    bool isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const override;
    bool isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const override;
    bool isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const override;
    bool isVertexOnFrontside(const CPVertex& v) const override;
    double shortestDistance(const CPVertex& v) const override;

    // nij = unit(Nj x Ni) for i < j; d12 = N1 x n12, d13 = N1 x n13, d21 = n12 x N2,
    // d23 = N2 x n23, d31 = n13 x N3, d32 = n23 x N3.
    const DVect3& n12() const noexcept { return n12_; }
    const DVect3& n13() const noexcept { return n13_; }
    const DVect3& n23() const noexcept { return n23_; }
    const DVect3& d12() const noexcept { return d12_; }
    const DVect3& d13() const noexcept { return d13_; }
    const DVect3& d21() const noexcept { return d21_; }
    const DVect3& d23() const noexcept { return d23_; }
    const DVect3& d31() const noexcept { return d31_; }
    const DVect3& d32() const noexcept { return d32_; }

private:
    // The planes as the shared rules read them.
    cutplanetype_rules::Planes planes() const;

    Orientation3 orient1_;
    Orientation3 orient2_;
    Orientation3 orient3_;
    DVect3 n12_;
    DVect3 n13_;
    DVect3 n23_;
    DVect3 d12_;
    DVect3 d13_;
    DVect3 d21_;
    DVect3 d23_;
    DVect3 d31_;
    DVect3 d32_;
};

#endif

} // namespace kelvorxd
