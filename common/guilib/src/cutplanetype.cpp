/*
 * Works out which part of a vertex, edge, face or solid lies in front of, behind or on a cut
 * surface made of one, two or three planes through a common origin. The front region is where no
 * signed plane distance is negative, so it is convex: the front yields one piece, while the back
 * may split into several. The geometry classes pack origin, normals and in-plane vectors into a
 * Planes view for the shared templates, which append to the caller's list. The in-plane vectors
 * derive from the normals, so updatePlaneState() must run after a normal changes and before the
 * next query.
 */
#include "guilib/src/cutplanetype.h"

#if KELVOR_DIM == 3

#include "viewframe/src/iview.h"

#include <algorithm>

namespace kelvorxd {

namespace cutplanetype_rules {

// The planes of a geometry as the shared rules read them: normals in plane order and, for each
// plane, the in-plane vectors towards the other planes' front sides.
struct Planes {
    // The origin is copied, but the normals and in-plane vectors are pointers into the geometry's
    // own members, so a Planes must not outlive the geometry it was made from.
    DVect3 origin;
    int count = 0;
    const DVect3* normal[3] = {};
    // Row i has count - 1 used entries, one per other plane, which is why the loops over it run
    // while j + 1 < count. With a single plane the row stays null and is not read.
    const DVect3* keep[3][2] = {};

    // Signed, and a true length only because the normals are unit vectors: positive on the side
    // the normal points to.
    double distance(int i, const DVect3& p) const noexcept { return dot(p - origin, *normal[i]); }
    // A point exactly on a plane counts as in front, because only a negative distance rejects it.
    bool inFront(const DVect3& p) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (distance(i, p) < 0.0)
                return false;
        return true;
    }
    // Both points must be strictly behind the same plane. The segment between them then stays
    // behind that plane and cannot reach the front region, which settles the edge without
    // computing intersections. Points behind different planes prove nothing: the segment may still
    // pass through the front region.
    bool behindOne(const DVect3& a, const DVect3& b) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (distance(i, a) < 0.0 && distance(i, b) < 0.0)
                return true;
        return false;
    }
    // Whether a point of plane i lies on its part of the surface.
    bool onSurfacePart(int i, const DVect3& p) const noexcept
    {
        for (int j = 0; j + 1 < count; ++j)
            if (dot(p - origin, *keep[i][j]) < 0.0)
                return false;
        return true;
    }
    // The smallest signed distance, so it is negative exactly when inFront() is false. Against the
    // default wedge (normals +x and +y), (1,2,0) gives 1 and (-3,-4,0) gives -4.
    double shortest(const DVect3& p) const noexcept
    {
        double d = distance(0, p);
        for (int i = 1; i < count; ++i)
            d = std::min(d, distance(i, p));
        return d;
    }
};

// The front piece: a clip by each plane in turn, appended when every clip left something.
template <typename Face, typename List>
bool frontPiece(const Planes& pl, const Face& face, List* out)
{
    // Two buffers suffice for three planes: step i writes work[i % 2] while its input is the other
    // buffer or the caller's face, so a clip does not overwrite what it is reading.
    Face work[2];
    const Face* piece = &face;
    for (int i = 0; i < pl.count; ++i) {
        Face& next = work[i % 2];
        if (!CPPlane::isFaceOnPlaneFrontside(pl.origin, *pl.normal[i], *piece, &next))
            return false;
        piece = &next;
    }
    out->push_back(*piece);
    return true;
}

// The back pieces in chain order: at each plane the front side before the back side, the
// chain that would stay in front of every plane left out; a shared prefix is clipped once and
// a chain stops at the first clip that leaves nothing. work holds one face per plane.
template <typename Face, typename List>
void backPieces(const Planes& pl, int level, const Face& piece, bool allFront, Face* work,
                List* out)
{
    if (level == pl.count) {
        out->push_back(piece);
        return;
    }
    // Deeper levels write only to higher slots, so piece is still intact for the back clip after
    // the front branch returns, and this slot can then be reused.
    Face& next = work[level];
    const DVect3& n = *pl.normal[level];
    // At the last plane of a chain that has stayed in front, another front clip would produce the
    // front piece, which belongs to frontPiece(), so only the back clip is made.
    if (!(allFront && level + 1 == pl.count) &&
        CPPlane::isFaceOnPlaneFrontside(pl.origin, n, piece, &next))
        backPieces(pl, level + 1, next, allFront, work, out);
    if (CPPlane::isFaceOnPlaneFrontside(pl.origin, -n, piece, &next))
        backPieces(pl, level + 1, next, false, work, out);
}

template <typename Face, typename List>
void backPieces(const Planes& pl, const Face& face, List* out)
{
    // One slot per recursion level; three covers the octant, the geometry with the most planes.
    Face work[3];
    backPieces(pl, 0, face, true, work, out);
}

// The segments where a face meets the surface, planes in order.
template <typename Face, typename Edge, typename List>
bool surfaceSegments(const Planes& pl, const Face& face, List* out)
{
    bool any = false;
    Edge segment;
    for (int i = 0; i < pl.count; ++i) {
        if (!CPPlane::isFaceOnPlane(pl.origin, *pl.normal[i], face, &segment))
            continue;
        bool kept = true;
        // The segment is clipped in place, with the same object as input and output, so
        // isEdgeOnPlaneFrontside() has to cope with that. A single plane skips the loop and keeps
        // the whole segment.
        for (int j = 0; j + 1 < pl.count && kept; ++j)
            kept = CPPlane::isEdgeOnPlaneFrontside(pl.origin, *pl.keep[i][j], segment, &segment);
        if (kept) {
            out->push_back(segment);
            any = true;
        }
    }
    return any;
}

// The caps of a solid: per plane, its cut joined into faces along the normal and kept to the
// plane's part of the surface.
template <typename Cap, typename EdgeList, typename Solid, typename CapList>
bool surfaceCaps(const Planes& pl, const Solid& solid, CapList* out)
{
    bool any = false;
    for (int i = 0; i < pl.count; ++i) {
        EdgeList edges;
        CapList caps;
        if (!CPPlane::isFaceListOnPlane(pl.origin, *pl.normal[i], solid, &edges))
            continue;
        CPPlane::createFacesFromEdges(edges, *pl.normal[i], &caps);
        for (const Cap& cap : caps) {
            // The buffers alternate as in frontPiece(), so the clip by the second in-plane vector
            // reads the result of the first and not its own output.
            Cap work[2];
            const Cap* piece = &cap;
            bool kept = true;
            for (int j = 0; j + 1 < pl.count && kept; ++j) {
                kept = CPPlane::isFaceOnPlaneFrontside(pl.origin, *pl.keep[i][j], *piece,
                                                       &work[j % 2]);
                piece = &work[j % 2];
            }
            if (kept) {
                out->push_back(*piece);
                any = true;
            }
        }
    }
    return any;
}

// These two overloads let the point tests below run on lists of vertices and on polygons of bare
// positions alike.
inline const DVect3& pointOf(const CPVertex& v) noexcept
{
    return v.pos_;
}
inline const DVect3& pointOf(const DVect3& p) noexcept
{
    return p;
}

// A point list changes side on some plane (a point on a plane counts as in front).
template <typename List> bool changesSide(const Planes& pl, const List& list)
{
    if (list.size() < 2)
        return false;
    for (int i = 0; i < pl.count; ++i) {
        const bool first = pl.distance(i, pointOf(list[0])) >= 0.0;
        for (std::uint64_t k = 1; k < list.size(); ++k)
            if ((pl.distance(i, pointOf(list[k])) >= 0.0) != first)
                return true;
    }
    return false;
}

// On some plane, points strictly on both sides or two or more on the plane.
template <typename List> bool straddles(const Planes& pl, const List& list)
{
    for (int i = 0; i < pl.count; ++i) {
        int front = 0, back = 0, on = 0;
        for (const auto& v : list) {
            const double d = pl.distance(i, pointOf(v));
            if (d > 0.0)
                ++front;
            else if (d < 0.0)
                ++back;
            else
                ++on;
            if ((front > 0 && back > 0) || on >= 2)
                return true;
        }
    }
    return false;
}

// An edge through the line where planes meet yields the same point once per plane. Callers that
// count crossings therefore go through distinctSurfacePoints().
bool surfacePoints(const Planes& pl, const CPEdge& edge, CPVertexList* out)
{
    bool any = false;
    CPVertex v;
    for (int i = 0; i < pl.count; ++i)
        if (CPPlane::isEdgeOnPlane(pl.origin, *pl.normal[i], edge, &v) &&
            pl.onSurfacePart(i, v.pos_)) {
            out->push_back(v);
            any = true;
        }
    return any;
}

// The edge's surface points by the geometry's own rule, those closer than 1e-9 of the edge's
// length taken as one.
void distinctSurfacePoints(const CPPlane& geometry, const CPEdge& edge, CPVertexList* points)
{
    geometry.isEdgeOnSurface(edge, points);
    // Scaled to the edge so that the result does not depend on model units: an edge of length 10
    // merges points within 1e-8. For an edge of no length the tolerance is zero, and the <= below
    // still merges identical points.
    const double tol = 1e-9 * (edge.v2_.pos_ - edge.v1_.pos_).mag();
    const double tol2 = tol * tol;
    std::uint64_t kept = 0;
    for (std::uint64_t k = 0; k < points->size(); ++k) {
        bool seen = false;
        // Compacts in place: the first kept entries are the distinct points found so far, and
        // since kept never exceeds k no unread point is overwritten. The list is expected to start
        // empty, as earlier entries would be compared too.
        for (std::uint64_t j = 0; j < kept && !seen; ++j)
            seen = ((*points)[k].pos_ - (*points)[j].pos_).mag2() <= tol2;
        if (!seen)
            (*points)[kept++] = (*points)[k];
    }
    points->clip(kept);
}

// Appends (from, to) unless it has no length; whether it did.
bool appendPiece(const CPVertex& from, const CPVertex& to, double length, CPEdgeList* out)
{
    const double tol = 1e-9 * length;
    if ((to.pos_ - from.pos_).mag2() <= tol * tol)
        return false;
    out->push_back(CPEdge(from, to, false));
    return true;
}

// Convexity settles the cheap cases: two ends in front keep the whole edge, two ends behind one
// plane drop it. What is left has one end in front, or ends behind different planes, and is
// decided by the number of distinct surface points.
bool edgeFront(const Planes& pl, const CPPlane& geometry, const CPEdge& edge, CPEdgeList* out)
{
    const DVect3& p1 = edge.v1_.pos_;
    const DVect3& p2 = edge.v2_.pos_;
    const bool front1 = pl.inFront(p1);
    const bool front2 = pl.inFront(p2);
    if (front1 && front2) {
        out->push_back(edge);
        return true;
    }
    if (pl.behindOne(p1, p2))
        return false;
    CPVertexList s;
    distinctSurfacePoints(geometry, edge, &s);
    switch (s.size()) {
    case 0:
        // Without a surface point the edge lies wholly on one side, and the midpoint tells which.
        // With the default wedge, (-3,1,0) to (1,-3,0) passes behind the corner; its midpoint
        // (-1,-1,0) is outside, so nothing is in front.
        if (!pl.inFront((p1 + p2) * 0.5))
            return false;
        out->push_back(edge);
        return true;
    case 1:
        // From the end in the front region; an edge that only touches the surface has none.
        if (!front1 && !front2)
            return false;
        // The piece starts at the front end, so it runs against the edge's own direction when that
        // end is v2_.
        return appendPiece(front1 ? edge.v1_ : edge.v2_, s[0], (p2 - p1).mag(), out);
    case 2:
        // Both ends are outside and the middle is in front: (-1,3,0) to (3,-1,0) against the
        // default wedge gives (0,2,0) to (2,0,0). The points come in plane order, so the reversed
        // edge yields the same segment.
        out->push_back(CPEdge(s[0], s[1], false));
        return true;
    default:
        return false;
    }
}

// The counterpart of edgeFront(), with the same tests in mirrored order. The two must be changed
// together, or a part of an edge could end up on both sides or on neither.
bool edgeBack(const Planes& pl, const CPPlane& geometry, const CPEdge& edge, CPEdgeList* out)
{
    const DVect3& p1 = edge.v1_.pos_;
    const DVect3& p2 = edge.v2_.pos_;
    if (pl.behindOne(p1, p2)) {
        out->push_back(edge);
        return true;
    }
    const bool front1 = pl.inFront(p1);
    const bool front2 = pl.inFront(p2);
    if (front1 && front2)
        return false;
    CPVertexList s;
    distinctSurfacePoints(geometry, edge, &s);
    switch (s.size()) {
    case 0:
        // The opposite answer to the midpoint test in edgeFront(), so an uncut edge goes to
        // exactly one side.
        if (pl.inFront((p1 + p2) * 0.5))
            return false;
        out->push_back(edge);
        return true;
    case 1:
        // From the end outside the front region; the whole edge when both are outside.
        if (!front1 && !front2) {
            out->push_back(edge);
            return true;
        }
        return appendPiece(front1 ? edge.v2_ : edge.v1_, s[0], (p2 - p1).mag(), out);
    case 2: {
        // The surface points come in plane order, not along the edge, so each end is paired with
        // the point nearer to it. For (3,-1,0) to (-1,3,0) the points are (0,2,0) and (2,0,0); a0
        // is about 4.24 and a1 about 1.41, so v1_ goes with s[1]. Pairing them the other way would
        // make the pieces overlap across the front region.
        const double a0 = (p1 - s[0].pos_).mag();
        const double a1 = (p1 - s[1].pos_).mag();
        if (a1 > a0) {
            out->push_back(CPEdge(edge.v1_, s[0], false));
            out->push_back(CPEdge(edge.v2_, s[1], false));
        } else {
            out->push_back(CPEdge(edge.v2_, s[0], false));
            out->push_back(CPEdge(edge.v1_, s[1], false));
        }
        return true;
    }
    default:
        return false;
    }
}

// The default view's forward and up axes.
constexpr DVect3 defaultForward(0.0, 1.0, 0.0);
constexpr DVect3 defaultUp(0.0, 0.0, 1.0);

struct ViewAxes {
    DVect3 centre;
    DVect3 forward = defaultForward;
    DVect3 up = defaultUp;
};

// A null view is allowed and gives forward +y and up +z, for which forward x up is +x.
ViewAxes axesOf(const IView* view)
{
    ViewAxes axes;
    if (view) {
        axes.centre = view->getViewCenter();
        axes.forward = view->getForward();
        axes.up = view->getUp();
    }
    return axes;
}

} // namespace cutplanetype_rules

namespace cprules = cutplanetype_rules;

// ---------------------------------------------------------------- CPSimple

CPSimple::CPSimple()
{
    updatePlaneState();
}

// There is one plane, so the index is ignored.
const Orientation3& CPSimple::getOrientation(int) const
{
    return orient_;
}

// Gives write access to the orientation without refreshing the in-plane vectors; whoever changes
// the normal has to call updatePlaneState() afterwards, as initialize() does.
Orientation3& CPSimple::getOrientation(int)
{
    return orient_;
}

void CPSimple::updatePlaneState()
{
    const DVect3& n = orient_.normal_;
    const DVect3 axis = n.x() > 0.9 ? DVect3(0.0, 1.0, 0.0) : DVect3(1.0, 0.0, 0.0);
    n12_ = cross(axis, n).unit();
    d12_ = cross(n, n12_);
}

// Places the plane through the view centre, facing along the view direction, so the front side is
// the half away from the viewer.
void CPSimple::initialize(const IView* view)
{
    const cprules::ViewAxes axes = cprules::axesOf(view);
    setOrigin(axes.centre);
    getOrientation(0).setNormal(axes.forward);
    updatePlaneState();
}

// The in-plane rows stay null: a single plane is the whole surface and nothing has to be trimmed.
cprules::Planes CPSimple::planes() const
{
    cprules::Planes pl;
    pl.origin = origin_;
    pl.count = 1;
    pl.normal[0] = &orient_.normal_;
    return pl;
}

// The caps need no trimming, so this bypasses surfaceCaps(). The result says whether the plane cut
// the solid, not how many faces were built.
bool CPSimple::isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const
{
    CPEdgeList edges;
    if (!isFaceListOnPlane(origin_, orient_.normal_, solid, &edges))
        return false;
    createFacesFromEdges(edges, orient_.normal_, out);
    return true;
}

bool CPSimple::isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const
{
    CPBaldEdgeList edges;
    if (!isFaceListOnPlane(origin_, orient_.normal_, solid, &edges))
        return false;
    createFacesFromEdges(edges, orient_.normal_, out);
    return true;
}

bool CPSimple::doesVertexListCrossSurface(const CPVertexList& list) const
{
    return cprules::changesSide(planes(), list);
}

bool CPSimple::doesVertexListCrossSurface(const CPPolygon& list) const
{
    return cprules::changesSide(planes(), list);
}

bool CPSimple::isFaceOnFrontside(const CPFace& face, CPFaceList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

bool CPSimple::isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

// One plane has a single back region, so one clip with the negated normal replaces the chain of
// backPieces().
bool CPSimple::isFaceOnBackside(const CPFace& face, CPFaceList* out) const
{
    CPFace piece;
    if (!isFaceOnPlaneFrontside(origin_, -orient_.normal_, face, &piece))
        return false;
    out->push_back(piece);
    return true;
}

bool CPSimple::isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const
{
    CPPolygon piece;
    if (!isFaceOnPlaneFrontside(origin_, -orient_.normal_, face, &piece))
        return false;
    out->push_back(piece);
    return true;
}

bool CPSimple::isFaceOnSurface(const CPFace& face, CPEdgeList* out) const
{
    return cprules::surfaceSegments<CPFace, CPEdge>(planes(), face, out);
}

bool CPSimple::isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const
{
    return cprules::surfaceSegments<CPPolygon, CPBaldEdge>(planes(), face, out);
}

bool CPSimple::isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const
{
    CPEdge piece;
    if (!isEdgeOnPlaneFrontside(origin_, orient_.normal_, edge, &piece))
        return false;
    out->push_back(piece);
    return true;
}

bool CPSimple::isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const
{
    CPEdge piece;
    if (!isEdgeOnPlaneFrontside(origin_, -orient_.normal_, edge, &piece))
        return false;
    out->push_back(piece);
    return true;
}

bool CPSimple::isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const
{
    CPVertex v;
    if (!isEdgeOnPlane(origin_, orient_.normal_, edge, &v))
        return false;
    out->push_back(v);
    return true;
}

bool CPSimple::isVertexOnFrontside(const CPVertex& v) const
{
    return dot(v.pos_ - origin_, orient_.normal_) >= 0.0;
}

double CPSimple::shortestDistance(const CPVertex& v) const
{
    // Signed: negative for a vertex behind the plane.
    return dot(v.pos_ - origin_, orient_.normal_);
}

// ---------------------------------------------------------------- CPWedge

cprules::Planes CPWedge::planes() const
{
    cprules::Planes pl;
    pl.origin = origin_;
    pl.count = 2;
    pl.normal[0] = &orient1_.normal_;
    pl.normal[1] = &orient2_.normal_;
    // Plane 1 is kept on plane 2's front side and the reverse, which reduces two full planes to
    // the two half-planes that bound the wedge.
    pl.keep[0][0] = &d12_;
    pl.keep[1][0] = &d21_;
    return pl;
}

CPWedge::CPWedge()
{
    orient1_.setNormal(DVect3(1.0, 0.0, 0.0));
    orient2_.setNormal(DVect3(0.0, 1.0, 0.0));
    updatePlaneState();
}

const Orientation3& CPWedge::getOrientation(int i) const
{
    // Indices are zero-based while the member names count from 1, so index 1 is orient2_. Any
    // other index falls back to the first plane.
    return i == 1 ? orient2_ : orient1_;
}

Orientation3& CPWedge::getOrientation(int i)
{
    return i == 1 ? orient2_ : orient1_;
}

// n12_ runs along the line where the planes meet. d12_ works out as n2 less its part along n1,
// scaled to unit length, so it lies in plane 1 and points to plane 2's front; d21_ is the reverse.
// For normals +x and +y, n12_ is (0,0,-1), d12_ is (0,1,0) and d21_ is (1,0,0). The operand order
// of the cross products sets these signs; swapping one would keep the wrong half of a plane.
void CPWedge::updatePlaneState()
{
    const DVect3& n1 = orient1_.normal_;
    const DVect3& n2 = orient2_.normal_;
    n12_ = cross(n2, n1).unit();
    d12_ = cross(n1, n12_);
    d21_ = cross(n12_, n2);
}

// The first normal is the view's right-hand direction, the second its forward axis; without a view
// that is +x and +y, as in the constructor. After the first update the vectors still mix the new
// first normal with the old second one, so the last update is the one that counts.
void CPWedge::initialize(const IView* view)
{
    const cprules::ViewAxes axes = cprules::axesOf(view);
    setOrigin(axes.centre);
    getOrientation(0).setNormal(cross(axes.forward, axes.up));
    updatePlaneState();
    getOrientation(1).setNormal(axes.forward);
    updatePlaneState();
}

bool CPWedge::isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const
{
    return cprules::surfaceCaps<CPFace, CPEdgeList>(planes(), solid, out);
}

bool CPWedge::isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const
{
    return cprules::surfaceCaps<CPPolygon, CPBaldEdgeList>(planes(), solid, out);
}

// Uses straddles() where the single plane and the octant use changesSide(), so two points lying on
// a plane already count as a crossing.
bool CPWedge::doesVertexListCrossSurface(const CPVertexList& list) const
{
    return cprules::straddles(planes(), list);
}

bool CPWedge::doesVertexListCrossSurface(const CPPolygon& list) const
{
    return cprules::straddles(planes(), list);
}

bool CPWedge::isFaceOnFrontside(const CPFace& face, CPFaceList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

bool CPWedge::isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

// Returns true even when no piece was appended; only the list shows whether something lies behind.
bool CPWedge::isFaceOnBackside(const CPFace& face, CPFaceList* out) const
{
    cprules::backPieces(planes(), face, out);
    return true;
}

bool CPWedge::isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const
{
    cprules::backPieces(planes(), face, out);
    return true;
}

bool CPWedge::isFaceOnSurface(const CPFace& face, CPEdgeList* out) const
{
    return cprules::surfaceSegments<CPFace, CPEdge>(planes(), face, out);
}

bool CPWedge::isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const
{
    return cprules::surfaceSegments<CPPolygon, CPBaldEdge>(planes(), face, out);
}

// Passes itself along with the planes because edgeFront() gets its surface points from this
// class's own isEdgeOnSurface().
bool CPWedge::isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const
{
    return cprules::edgeFront(planes(), *this, edge, out);
}

bool CPWedge::isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const
{
    return cprules::edgeBack(planes(), *this, edge, out);
}

bool CPWedge::isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const
{
    return cprules::surfacePoints(planes(), edge, out);
}

bool CPWedge::isVertexOnFrontside(const CPVertex& v) const
{
    return planes().inFront(v.pos_);
}

double CPWedge::shortestDistance(const CPVertex& v) const
{
    return planes().shortest(v.pos_);
}

// ---------------------------------------------------------------- CPOctant

cprules::Planes CPOctant::planes() const
{
    cprules::Planes pl;
    pl.origin = origin_;
    pl.count = 3;
    pl.normal[0] = &orient1_.normal_;
    pl.normal[1] = &orient2_.normal_;
    pl.normal[2] = &orient3_.normal_;
    // Row i holds plane i's vectors towards the other two planes in ascending order. Both have to
    // accept a point, which leaves a quarter of each plane as surface.
    pl.keep[0][0] = &d12_;
    pl.keep[0][1] = &d13_;
    pl.keep[1][0] = &d21_;
    pl.keep[1][1] = &d23_;
    pl.keep[2][0] = &d31_;
    pl.keep[2][1] = &d32_;
    return pl;
}

CPOctant::CPOctant()
{
    orient1_.setNormal(DVect3(1.0, 0.0, 0.0));
    orient2_.setNormal(DVect3(0.0, 1.0, 0.0));
    orient3_.setNormal(DVect3(0.0, 0.0, 1.0));
    updatePlaneState();
}

const Orientation3& CPOctant::getOrientation(int i) const
{
    // Zero-based like the wedge's; an index other than 1 or 2 gives the first plane.
    return i == 2 ? orient3_ : (i == 1 ? orient2_ : orient1_);
}

Orientation3& CPOctant::getOrientation(int i)
{
    return i == 2 ? orient3_ : (i == 1 ? orient2_ : orient1_);
}

// The wedge's construction repeated for the three pairs: dij_ lies in plane i and points to the
// front of plane j. With normals +x, +y and +z, d13_ and d23_ are (0,0,1), d31_ is (1,0,0) and
// d32_ is (0,1,0).
void CPOctant::updatePlaneState()
{
    const DVect3& n1 = orient1_.normal_;
    const DVect3& n2 = orient2_.normal_;
    const DVect3& n3 = orient3_.normal_;
    n12_ = cross(n2, n1).unit();
    n13_ = cross(n3, n1).unit();
    n23_ = cross(n3, n2).unit();
    d12_ = cross(n1, n12_);
    d13_ = cross(n1, n13_);
    d21_ = cross(n12_, n2);
    d23_ = cross(n2, n23_);
    d31_ = cross(n13_, n3);
    d32_ = cross(n23_, n3);
}

// The order is forward, up, right, so without a view the normals are +y, +z and +x, not the
// constructor's +x, +y, +z. The vectors are consistent only after the last update.
void CPOctant::initialize(const IView* view)
{
    const cprules::ViewAxes axes = cprules::axesOf(view);
    setOrigin(axes.centre);
    getOrientation(0).setNormal(axes.forward);
    updatePlaneState();
    getOrientation(1).setNormal(axes.up);
    updatePlaneState();
    getOrientation(2).setNormal(cross(axes.forward, axes.up));
    updatePlaneState();
}

bool CPOctant::isSolidOnSurface(const CPFaceList& solid, CPFaceList* out) const
{
    return cprules::surfaceCaps<CPFace, CPEdgeList>(planes(), solid, out);
}

bool CPOctant::isSolidOnSurface(const CPArrayList& solid, CPArrayList* out) const
{
    return cprules::surfaceCaps<CPPolygon, CPBaldEdgeList>(planes(), solid, out);
}

bool CPOctant::doesVertexListCrossSurface(const CPVertexList& list) const
{
    return cprules::changesSide(planes(), list);
}

bool CPOctant::doesVertexListCrossSurface(const CPPolygon& list) const
{
    return cprules::changesSide(planes(), list);
}

bool CPOctant::isFaceOnFrontside(const CPFace& face, CPFaceList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

bool CPOctant::isFaceOnFrontside(const CPPolygon& face, CPArrayList* out) const
{
    return cprules::frontPiece(planes(), face, out);
}

bool CPOctant::isFaceOnBackside(const CPFace& face, CPFaceList* out) const
{
    cprules::backPieces(planes(), face, out);
    return true;
}

bool CPOctant::isFaceOnBackside(const CPPolygon& face, CPArrayList* out) const
{
    cprules::backPieces(planes(), face, out);
    return true;
}

bool CPOctant::isFaceOnSurface(const CPFace& face, CPEdgeList* out) const
{
    return cprules::surfaceSegments<CPFace, CPEdge>(planes(), face, out);
}

bool CPOctant::isFaceOnSurface(const CPPolygon& face, CPBaldEdgeList* out) const
{
    return cprules::surfaceSegments<CPPolygon, CPBaldEdge>(planes(), face, out);
}

bool CPOctant::isEdgeOnFrontside(const CPEdge& edge, CPEdgeList* out) const
{
    return cprules::edgeFront(planes(), *this, edge, out);
}

bool CPOctant::isEdgeOnBackside(const CPEdge& edge, CPEdgeList* out) const
{
    return cprules::edgeBack(planes(), *this, edge, out);
}

bool CPOctant::isEdgeOnSurface(const CPEdge& edge, CPVertexList* out) const
{
    return cprules::surfacePoints(planes(), edge, out);
}

bool CPOctant::isVertexOnFrontside(const CPVertex& v) const
{
    return planes().inFront(v.pos_);
}

double CPOctant::shortestDistance(const CPVertex& v) const
{
    return planes().shortest(v.pos_);
}

} // namespace kelvorxd

#endif
