/*
 * Clips polygons and edges against planes, finds where they cross a plane, and chains the crossing
 * segments into closed polygons. The templates in cpplane_clip do the geometry for both CPVertex
 * corners and bare positions, and the static CPPlane functions wrap them for one plane given by an
 * origin and a direction. The list, solid and open-face operations are loops over the operations
 * for a single face or edge. They append to the output list and report success by whether it grew,
 * so entries already there are kept, and an output list must not also be the input.
 */
#include "viewframe/src/cpplane.h"

#if KELVOR_DIM == 3

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace cpplane_clip {

// The position of a polygon corner, and the corner the fraction f along an edge, for both
// kinds of polygon.
inline const DVect3& posOf(const CPVertex& v) noexcept
{
    return v.pos_;
}
inline const DVect3& posOf(const DVect3& p) noexcept
{
    return p;
}
inline CPVertex along(const CPVertex& a, const CPVertex& b, double f) noexcept
{
    return CPVertex(a, b, f);
}
inline DVect3 along(const DVect3& a, const DVect3& b, double f) noexcept
{
    return CPVertex::computeOnEdge(a, b, f);
}

// Positive on the side that dir points to. The value is the distance times the length of dir,
// which need not be 1, because the callers use only signs and ratios of these values.
inline double side(const DVect3& origin, const DVect3& dir, const DVect3& p) noexcept
{
    return dot(p - origin, dir);
}

// Newell's normal of a corner list, not normalised.
template <typename List> DVect3 newell(const List& corners) noexcept
{
    DVect3 n;
    const auto count = corners.size();
    // The modulo closes the loop from the last corner to the first. For the unit square (0,0),
    // (1,0), (1,1), (0,1) in the xy plane the sum is (0, 0, 2): along +z for counter-clockwise
    // corners, with twice the area as its length.
    for (std::uint64_t k = 0; k < count; ++k) {
        const DVect3& a = posOf(corners[k]);
        const DVect3& b = posOf(corners[(k + 1) % count]);
        n += DVect3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                    (a.x() - b.x()) * (a.y() + b.y()));
    }
    return n;
}

// One Sutherland-Hodgman pass; in and out are different lists. A corner on the plane is kept
// and a new corner is made only where an edge goes strictly from one side to the other, so
// no corner is doubled.
template <typename List>
bool clipCorners(const DVect3& origin, const DVect3& dir, const List& in, List& out)
{
    out.clear();
    const auto count = in.size();
    if (count < 3)
        return false;
    // Starting from the last corner means the closing edge is handled first, without a special
    // case after the loop.
    const auto* prev = &in[count - 1];
    double dp = side(origin, dir, posOf(*prev));
    for (const auto& cur : in) {
        const double dc = side(origin, dir, posOf(cur));
        // The strict signs keep dp - dc away from zero. With dp = 3 and dc = -1 the new corner
        // lies at 3 / 4 of the way from prev to cur.
        if ((dp > 0.0 && dc < 0.0) || (dp < 0.0 && dc > 0.0))
            out.push_back(along(*prev, cur, dp / (dp - dc)));
        // Zero counts as kept, so a polygon lying in the plane comes through whole. Corners are
        // appended in input order, which preserves the direction the polygon faces.
        if (dc >= 0.0)
            out.push_back(cur);
        prev = &cur;
        dp = dc;
    }
    // A polygon that only touches the plane from behind leaves one or two corners, which are not a
    // polygon; the list is emptied so that no remnant stays in it.
    if (out.size() < 3) {
        out.clear();
        return false;
    }
    return true;
}

// The ends of the segment where a convex polygon crosses the plane: the two points farthest
// apart among the points where an edge changes side (a non-convex polygon gives its widest
// span). False for fewer than two such points or a segment shorter than 1e-9 of the edges
// crossed.
template <typename List, typename Corner>
bool crossSegment(const DVect3& origin, const DVect3& dir, const List& in, Corner* a, Corner* b)
{
    const auto count = in.size();
    if (count < 2)
        return false;
    kelvor::FArray<Corner, 32> hits;
    double span2 = 0.0;
    const auto* prev = &in[count - 1];
    double dp = side(origin, dir, posOf(*prev));
    for (const auto& cur : in) {
        const double dc = side(origin, dir, posOf(cur));
        // Zero counts as the front here. A polygon in front that touches the plane, or one lying
        // in it, gives no points, while one behind with an edge in the plane gives that edge. Two
        // faces on opposite sides of the plane that share such an edge therefore produce it once,
        // not twice.
        if ((dp >= 0.0) != (dc >= 0.0)) {
            hits.push_back(along(*prev, cur, dp / (dp - dc)));
            span2 = std::max(span2, (posOf(cur) - posOf(*prev)).mag2());
        }
        prev = &cur;
        dp = dc;
    }
    if (hits.size() < 2)
        return false;
    // Compares each pair of crossing points. A convex polygon has just two, so the search matters
    // only for shapes that cross the plane more often.
    std::uint64_t ia = 0, ib = 1;
    double best = (posOf(hits[1]) - posOf(hits[0])).mag2();
    for (std::uint64_t i = 0; i < hits.size(); ++i)
        for (std::uint64_t j = i + 1; j < hits.size(); ++j) {
            const double d2 = (posOf(hits[j]) - posOf(hits[i])).mag2();
            if (d2 > best) {
                best = d2;
                ia = i;
                ib = j;
            }
        }
    // Both sides are squared lengths, so the factor is 1e-9 squared. This drops the case where a
    // polygon behind the plane touches it with one corner, which yields the same point twice.
    if (best <= 1e-18 * span2)
        return false;
    *a = hits[ia];
    *b = hits[ib];
    return true;
}

// The front part of an edge (v1, v2); the ends keep their order.
template <typename Corner>
bool clipEdge(const DVect3& origin, const DVect3& dir, const Corner& v1, const Corner& v2,
              Corner* o1, Corner* o2)
{
    const double d1 = side(origin, dir, posOf(v1));
    const double d2 = side(origin, dir, posOf(v2));
    // Tested before the case behind the plane, so an edge lying in the plane, with both values
    // zero, is kept whole.
    if (d1 >= 0.0 && d2 >= 0.0) {
        *o1 = v1;
        *o2 = v2;
        return true;
    }
    if (d1 <= 0.0 && d2 <= 0.0)
        return false; // behind, or touching the plane at one end only
    // The two ends are now strictly on opposite sides, so the divisor is not zero. With d1 = 2 and
    // d2 = -6 the cut is at 0.25, and the quarter next to v1 is kept.
    const Corner cut = along(v1, v2, d1 / (d1 - d2));
    if (d1 > 0.0) {
        *o1 = v1;
        *o2 = cut;
    } else {
        *o1 = cut;
        *o2 = v2;
    }
    return true;
}

// The two overloads let joinSegments fill a CPFace, which holds its corners in vlist_, and a
// CPPolygon, which is itself the corner list, with the same code.
inline CPVertexList& cornersOf(CPFace& f) noexcept
{
    return f.vlist_;
}
inline CPPolygon& cornersOf(CPPolygon& p) noexcept
{
    return p;
}

// Chains segments into polygons facing along dir (see createFacesFromEdges).
template <typename Poly, typename EdgeList, typename PolyList>
bool joinSegments(const EdgeList& edges, const DVect3& dir, PolyList* out)
{
    const auto count = edges.size();
    if (count == 0)
        return false;
    // The bounding box of the segment ends sets the scale for the tolerance, so matching does not
    // depend on the model's units: a diagonal of 10 lets ends 1e-8 apart count as the same point.
    DVect3 lo = posOf(edges[0].v1_), hi = lo;
    for (const auto& e : edges)
        for (const DVect3& p : {posOf(e.v1_), posOf(e.v2_)})
            for (unsigned k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    const double tol = 1e-9 * (hi - lo).mag();
    const double tol2 = tol * tol;
    const auto near = [tol2](const DVect3& a, const DVect3& b) { return (a - b).mag2() <= tol2; };

    kelvor::FArray<bool, 32> used(count, false);
    // Segments shorter than the tolerance are marked as used at once. As the start of a chain,
    // such a segment would look closed straight away.
    for (std::uint64_t s = 0; s < count; ++s)
        used[s] = near(posOf(edges[s].v1_), posOf(edges[s].v2_));

    bool any = false;
    for (std::uint64_t s = 0; s < count; ++s) {
        if (used[s])
            continue;
        used[s] = true;
        Poly poly;
        auto& corners = cornersOf(poly);
        corners.push_back(edges[s].v1_);
        corners.push_back(edges[s].v2_);
        const DVect3 start = posOf(edges[s].v1_);
        for (;;) {
            // Copied rather than referenced, because the push_back below changes the list this
            // position comes from.
            const DVect3 end = posOf(corners.back());
            if (near(end, start)) {
                corners.pop_back(); // closed: the last corner is the first one again
                break;
            }
            bool found = false;
            // Takes the first unused segment with an end at the current point, in either
            // direction, so the input needs neither order nor consistent orientation. Each segment
            // is used once, which also bounds the outer loop.
            for (std::uint64_t t = 0; t < count && !found; ++t) {
                if (used[t])
                    continue;
                if (near(posOf(edges[t].v1_), end)) {
                    corners.push_back(edges[t].v2_);
                    found = true;
                } else if (near(posOf(edges[t].v2_), end)) {
                    corners.push_back(edges[t].v1_);
                    found = true;
                }
                if (found)
                    used[t] = true;
            }
            if (!found)
                break; // open: the polygon closes from its last corner to its first
        }
        // Two segments that run there and back leave only two corners; they are used up without
        // making a polygon.
        if (corners.size() < 3)
            continue;
        // A normal pointing against dir means the corners run the wrong way round. Each loop is
        // turned on its own, so a loop inside another one also faces along dir.
        if (dot(newell(corners), dir) < 0.0)
            std::reverse(corners.begin(), corners.end());
        out->push_back(std::move(poly));
        any = true;
    }
    return any;
}

} // namespace cpplane_clip

DVect3 CPFace::computeCenter() const noexcept
{
    DVect3 c;
    // Returns before the division by the corner count, which would be zero. The result is the mean
    // of the corners, not the centroid of the area, so extra corners along one edge pull it
    // towards that edge.
    if (vlist_.empty())
        return c;
    for (const CPVertex& v : vlist_)
        c += v.pos_;
    return c / double(vlist_.size());
}

DVect3 CPFace::computeNormal() const noexcept
{
    // Sums over all the corners, so three corners in a line at the start do not spoil the
    // direction as a single cross product would.
    return cpplane_clip::newell(vlist_).unit();
}

void CPFace::reverseVList() noexcept
{
    std::reverse(vlist_.begin(), vlist_.end());
}

CPPlane::~CPPlane() = default;

// ---- the base's operations, on top of the face, edge and cap operations ----

bool CPPlane::isSolidOnFrontside(const CPFaceList& solid, CPFaceList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : solid)
        isFaceOnFrontside(face, out);
    // Marks where the caps begin. Only the faces from here on are reversed; the clipped ones
    // before them already face the right way.
    const auto caps = out->size();
    isSolidOnSurface(solid, out);
    for (auto i = caps; i < out->size(); ++i)
        (*out)[i].reverseVList(); // out of the front side, against the normals
    return out->size() > before;
}

bool CPPlane::isSolidOnBackside(const CPFaceList& solid, CPFaceList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : solid)
        isFaceOnBackside(face, out);
    // The caps stay as they are, facing along the normals, which is outwards for the part behind.
    isSolidOnSurface(solid, out);
    return out->size() > before;
}

bool CPPlane::isFaceListOnFrontside(const CPFaceList& faces, CPFaceList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isFaceOnFrontside(face, out);
    return out->size() > before;
}

bool CPPlane::isFaceListOnBackside(const CPFaceList& faces, CPFaceList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isFaceOnBackside(face, out);
    return out->size() > before;
}

bool CPPlane::isFaceListOnSurface(const CPFaceList& faces, CPEdgeList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isFaceOnSurface(face, out);
    // Counting is enough to detect a result because the calls in the loop append to the list.
    return out->size() > before;
}

namespace cpplane_clip {
// Calls fn with each boundary edge of a face (one edge for two corners).
template <typename Fn> void forBoundary(const CPFace& face, Fn fn)
{
    const auto count = face.vlist_.size();
    if (count < 2)
        return;
    // With two corners the wrap-around would produce the same edge a second time in reverse. With
    // three corners the edges are 0-1, 1-2 and 2-0.
    const auto edges = count == 2 ? 1 : count;
    for (std::uint64_t k = 0; k < edges; ++k)
        fn(CPEdge(face.vlist_[k], face.vlist_[(k + 1) % count]));
}
} // namespace cpplane_clip

bool CPPlane::isOpenFaceOnFrontside(const CPFace& face, CPEdgeList* out) const
{
    const auto before = out->size();
    // Treats the face as an outline: each boundary edge is clipped by itself, so the result has no
    // edge along the cut, unlike the closed polygon that comes from clipping the face.
    cpplane_clip::forBoundary(face, [&](const CPEdge& e) { isEdgeOnFrontside(e, out); });
    return out->size() > before;
}

bool CPPlane::isOpenFaceOnBackside(const CPFace& face, CPEdgeList* out) const
{
    const auto before = out->size();
    cpplane_clip::forBoundary(face, [&](const CPEdge& e) { isEdgeOnBackside(e, out); });
    return out->size() > before;
}

bool CPPlane::isOpenFaceOnSurface(const CPFace& face, CPVertexList* out) const
{
    const auto before = out->size();
    // Gives the points where the outline meets the surface, where isFaceListOnSurface gives edges
    // across the faces.
    cpplane_clip::forBoundary(face, [&](const CPEdge& e) { isEdgeOnSurface(e, out); });
    return out->size() > before;
}

bool CPPlane::isOpenFaceListOnFrontside(const CPFaceList& faces, CPEdgeList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isOpenFaceOnFrontside(face, out);
    return out->size() > before;
}

bool CPPlane::isOpenFaceListOnBackside(const CPFaceList& faces, CPEdgeList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isOpenFaceOnBackside(face, out);
    return out->size() > before;
}

bool CPPlane::isOpenFaceListOnSurface(const CPFaceList& faces, CPVertexList* out) const
{
    const auto before = out->size();
    for (const CPFace& face : faces)
        isOpenFaceOnSurface(face, out);
    return out->size() > before;
}

// ---- clipping against one plane ----

bool CPPlane::isFaceOnPlaneFrontside(const DVect3& origin, const DVect3& dir, const CPFace& face,
                                     CPFace* out)
{
    // clipCorners empties its output before it reads the input, so clipping a face into itself
    // needs a copy; the second call then takes the normal path.
    if (out == &face) {
        const CPFace copy(face);
        return isFaceOnPlaneFrontside(origin, dir, copy, out);
    }
    // The clipped face keeps the variant of its source. It is set even when nothing is left in
    // front, in which case the corner list is empty and the result false.
    out->variant_ = face.variant_;
    return cpplane_clip::clipCorners(origin, dir, face.vlist_, out->vlist_);
}

bool CPPlane::isFaceOnPlaneFrontside(const DVect3& origin, const DVect3& dir, const CPPolygon& face,
                                     CPPolygon* out)
{
    // The same guard as for CPFace: without the copy the corners would be cleared before they are
    // read.
    if (out == &face) {
        const CPPolygon copy(face);
        return cpplane_clip::clipCorners(origin, dir, copy, *out);
    }
    return cpplane_clip::clipCorners(origin, dir, face, *out);
}

bool CPPlane::isFaceOnPlane(const DVect3& origin, const DVect3& dir, const CPFace& face,
                            CPEdge* out)
{
    // The ends go into local variables first, so the output stays untouched when the face does not
    // cross the plane.
    CPVertex a, b;
    if (!cpplane_clip::crossSegment(origin, dir, face.vlist_, &a, &b))
        return false;
    *out = CPEdge(a, b, false);
    return true;
}

bool CPPlane::isFaceOnPlane(const DVect3& origin, const DVect3& dir, const CPPolygon& face,
                            CPBaldEdge* out)
{
    DVect3 a, b;
    if (!cpplane_clip::crossSegment(origin, dir, face, &a, &b))
        return false;
    *out = CPBaldEdge(a, b, false);
    return true;
}

bool CPPlane::isEdgeOnPlaneFrontside(const DVect3& origin, const DVect3& dir, const CPEdge& edge,
                                     CPEdge* out)
{
    // The flag and the order of the ends carry over to the clipped edge. Because the result is
    // built from locals, out may be the edge itself.
    CPVertex a, b;
    if (!cpplane_clip::clipEdge(origin, dir, edge.v1_, edge.v2_, &a, &b))
        return false;
    *out = CPEdge(a, b, edge.flag_);
    return true;
}

bool CPPlane::isEdgeOnPlaneFrontside(const DVect3& origin, const DVect3& dir,
                                     const CPBaldEdge& edge, CPBaldEdge* out)
{
    DVect3 a, b;
    if (!cpplane_clip::clipEdge(origin, dir, edge.v1_, edge.v2_, &a, &b))
        return false;
    *out = CPBaldEdge(a, b, edge.flag_);
    return true;
}

bool CPPlane::isEdgeOnPlane(const DVect3& origin, const DVect3& dir, const CPEdge& edge,
                            CPVertex* out)
{
    const double d1 = cpplane_clip::side(origin, dir, edge.v1_.pos_);
    const double d2 = cpplane_clip::side(origin, dir, edge.v2_.pos_);
    // Zero counts as the front, so an edge in the plane or touching it from the front gives no
    // point, while one touching from behind gives its end. Past this test the divisor d1 - d2
    // cannot be zero; d1 = 1 and d2 = -3 give the fraction 0.25.
    if ((d1 >= 0.0) == (d2 >= 0.0))
        return false;
    *out = CPVertex(edge.v1_, edge.v2_, d1 / (d1 - d2));
    return true;
}

bool CPPlane::isFaceListOnPlane(const DVect3& origin, const DVect3& dir, const CPFaceList& solid,
                                CPEdgeList* out)
{
    bool any = false;
    // Reused for each face, since isFaceOnPlane overwrites it whenever it returns true. A face
    // adds at most one segment, and the collected segments can go to createFacesFromEdges to build
    // the cap.
    CPEdge segment;
    for (const CPFace& face : solid)
        if (isFaceOnPlane(origin, dir, face, &segment)) {
            out->push_back(segment);
            any = true;
        }
    return any;
}

bool CPPlane::isFaceListOnPlane(const DVect3& origin, const DVect3& dir, const CPArrayList& solid,
                                CPBaldEdgeList* out)
{
    bool any = false;
    CPBaldEdge segment;
    for (const CPPolygon& face : solid)
        if (isFaceOnPlane(origin, dir, face, &segment)) {
            out->push_back(segment);
            any = true;
        }
    return any;
}

bool CPPlane::createFacesFromEdges(const CPEdgeList& edges, const DVect3& dir, CPFaceList* out)
{
    // The polygon type has to be named because it appears only inside the template. The new faces
    // keep the default variant_, as a segment does not tell which face it came from.
    return cpplane_clip::joinSegments<CPFace>(edges, dir, out);
}

bool CPPlane::createFacesFromEdges(const CPBaldEdgeList& edges, const DVect3& dir, CPArrayList* out)
{
    return cpplane_clip::joinSegments<CPPolygon>(edges, dir, out);
}

} // namespace kelvorxd

#endif
