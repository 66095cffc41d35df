/*
 * Decides whether a position, or an object's whole box, lies within a loop of vertices. In three
 * dimensions the vertices fix a plane, and points are projected onto it along its normal or along
 * the line of sight from an origin; the tests then work on plane coordinates. Changes to vertices,
 * projection or origin must end in refresh, which rebuilds the projected points, bounds, bands and
 * loop edges that the const tests read. Parsing and copying go through the setters, while restore
 * writes the fields and calls refresh itself.
 */
#include "kernel/src/rangeelementinteractive.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/baseexception.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kelvorxd {

namespace {

const char* const vertexIndent = "                       "; // 23 blanks

// d / |d|, with a zero length dividing by 1.
DVect2 unitOrSame(const DVect2& d)
{
    const double m = d.mag();
    return d / (m == 0.0 ? 1.0 : m);
}

#if KELVOR_DIM == 3
DVect3 unitOrSame(const DVect3& d)
{
    const double m = d.mag();
    return m == 0.0 ? d : d / m;
}
#endif

} // namespace

DVect2 RangeElementInteractivePolygonBased::outsidePoint()
{
    // Stands for a point that cannot be seen: it lies beyond the bounds of an ordinary loop and so
    // fails the tests like any far point.
    return DVect2(DBL_MAX, DBL_MAX);
}

RangeElementInteractivePolygonBased::RangeElementInteractivePolygonBased(
    kelvor::IProgram* program)
    : RangeElement(program)
{
    forwardToChanged(verticesChanged);
}

const void* RangeElementInteractivePolygonBased::convertToType(TType type) const
{
    if (type == RangeElementInteractivePolygonBased::type_)
        return this;
    if (type == IRangeElementPolygonBased::type_)
        return static_cast<const IRangeElementPolygonBased*>(this);
    return RangeElement::convertToType(type);
}

// ---- vertices, plane and projection ----

void RangeElementInteractivePolygonBased::changedVertices()
{
    // The derived data is rebuilt before the signal, so a listener that tests a point already sees
    // the new loop.
    refresh();
    verticesChanged();
}

void RangeElementInteractivePolygonBased::clearVertices()
{
    vertices_.clear();
#if KELVOR_DIM == 3
    // Without this the next vertices would be held to the plane of the old ones, because
    // computePlaneNormalAndBasisVectors keeps a normal and a basis once they are defined.
    planeBasisDefined_ = false;
    normalDefined_ = false;
#endif
    changedVertices();
}

#if KELVOR_DIM == 3

void RangeElementInteractivePolygonBased::derivePlane()
{
    // The centroid is the origin of the plane coordinates, so it has to be right before refresh
    // runs; no vertices give the zero point. Both flags are cleared below because the plane is to
    // be taken afresh from the current vertices.
    centroid_ = DVect3();
    if (!vertices_.isEmpty()) {
        for (const DVect3& v : vertices_)
            centroid_ += v;
        centroid_ /= double(vertices_.size());
    }
    planeBasisDefined_ = false;
    normalDefined_ = false;
    computePlaneNormalAndBasisVectors();
}

bool RangeElementInteractivePolygonBased::setVertices(const QVector<DVect>& vertices)
{
    if (!isPlane(vertices))
        return false;
    vertices_ = vertices;
    derivePlane();
    changedVertices();
    return true;
}

bool RangeElementInteractivePolygonBased::addVertex(const DVect& vertex)
{
    // Once the normal is fixed, a new vertex may be off the plane by at most planeTol_ times the
    // mean of |x| + |y| + |z| over the vertices. For (0,0,0), (4,0,0) and (0,5,0) that mean is 3.
    // The exception leaves the loop unchanged.
    if (!vertices_.isEmpty() && isNormalDefined()) {
        double scale = 0.0;
        for (const DVect3& v : vertices_)
            scale += std::fabs(v.x()) + std::fabs(v.y()) + std::fabs(v.z());
        scale /= double(vertices_.size());
        if (std::fabs(dot(vertex - vertices_.front(), normal_)) > scale * planeTol_)
            throw Exception("Vertex added is too far away from the defined plane.");
    }
    vertices_.append(vertex);
    computePlaneNormalAndBasisVectors();
    // Each vertex moves the centroid, and with it the origin of the plane coordinates, so it is
    // taken anew before changedVertices projects the loop. The basis directions stay as first
    // defined.
    centroid_ = DVect3();
    for (const DVect3& v : vertices_)
        centroid_ += v;
    centroid_ /= double(vertices_.size());
    changedVertices();
    return true;
}

void RangeElementInteractivePolygonBased::setProjectionType(bool perspective)
{
    if (perspective == projectionType_)
        return;
    projectionType_ = perspective;
    changedVertices();
}

void RangeElementInteractivePolygonBased::setOrigin(const DVect3& origin)
{
    if (origin == origin_)
        return;
    origin_ = origin;
    changedVertices();
}

bool RangeElementInteractivePolygonBased::isPlane(const QVector<DVect3>& v) const
{
    if (v.size() <= 3)
        return true;
    double s = 0.0;
    for (const DVect3& p : v)
        s = std::max(s, std::fabs(p.x()) + std::fabs(p.y()) + std::fabs(p.z()));
    // Closeness scales with the largest coordinates, so the test for distinct points does not
    // depend on the model's units. It is squared to compare with mag2, which spares a square root.
    const double closeness = s * 2.220446049250313e-13;
    const double h = closeness * closeness;
    const DVect3 p0 = v.front();
    DVect3 p1 = p0;
    for (const DVect3& p : v) {
        if ((p - p0).mag2() >= h) {
            p1 = p;
            break;
        }
    }
    DVect3 p2 = p0;
    for (const DVect3& p : v) {
        if ((p - p0).mag2() >= h && (p - p1).mag2() >= h) {
            p2 = p;
            break;
        }
    }
    DVect3 n = cross(p1 - p0, p2 - p0);
    if (n.mag() != 0.0)
        n = n / n.mag();
    if (h > n.mag2())
        return true;
    for (const DVect3& p : v) {
        const DVect3 w = p - p0;
        const double w2 = w.mag2();
        if (w2 == 0.0)
            continue;
        const double along = dot(w, n);
        // The quotient is the squared sine of the angle between the plane and the line from the
        // first point, so 1e-4 allows a sine of 0.01: of points 100 away, one 0.5 off the plane
        // passes and one 2 off fails.
        if (along * along / w2 > 1e-4)
            return false;
    }
    return true;
}

void RangeElementInteractivePolygonBased::computePlaneNormalAndBasisVectors()
{
    const int count = int(vertices_.size());
    if (count < 3)
        return;
    const DVect3 p0 = vertices_[0];
    int i1 = count - 1;
    for (int i = 0; i < count; ++i) {
        if (vertices_[i] != p0) {
            i1 = i;
            break;
        }
    }
    const DVect3 p1 = vertices_[i1];
    if (!normalDefined_) {
        DVect3 p2 = vertices_[count - 1];
        // Looks for a vertex off the line through p0 and p1, since three in a row give no normal.
        // If all are in line the cross product is zero and the normal stays undefined until a
        // later vertex settles it.
        for (int i = i1; i < count; ++i) {
            const DVect3& p = vertices_[i];
            if (p != p0 && cross(p1 - p0, p - p0) != DVect3()) {
                p2 = p;
                break;
            }
        }
        DVect3 n = cross(p1 - p0, p2 - p0);
        if (n.mag() != 0.0)
            n = n / n.mag();
        if (n.mag2() != 0.0) {
            normal_ = n;
            normalDefined_ = true;
        }
    }
    if (!planeBasisDefined_ && normalDefined_) {
        // The first axis points from the first vertex to the next distinct one, and the second
        // completes a right-handed set with the normal: for (0,0,0), (1,0,0), (0,1,0) the normal
        // is (0,0,1) and the axes are (1,0,0) and (0,1,0).
        planeBasisVector1_ = unitOrSame(p1 - p0);
        planeBasisVector2_ = unitOrSame(cross(normal_, planeBasisVector1_));
        planeBasisDefined_ = true;
    }
}

DVect2 RangeElementInteractivePolygonBased::projectOnPlane(const DVect3& p) const
{
    return project(p);
}

inline DVect2 RangeElementInteractivePolygonBased::project(const DVect3& p) const
{
    const DVect3& n = unitNormal_;
    const DVect3& c = centroid_;
    // The signed distance of p from the plane is d. Taking off d times each axis's share along the
    // normal gives the coordinates of the point's foot on the plane, relative to the centroid.
    const DVect3 w = p - c;
    const double d = dot(w, n);
    const DVect2 parallel(dot(planeBasisVector1_, w) - d * axis1AlongNormal_,
                          dot(planeBasisVector2_, w) - d * axis2AlongNormal_);
    if (!projectionType_ || d == 0.0)
        return parallel;
    const double e = eyeDistance_;
    if (d != e) {
        // The plane coordinates are affine, so the point where the line of sight meets the
        // plane, (e q - d foot) / (e - d) with q the point's foot, has the coordinates
        // (e parallel - d footPlane) / (e - d): one division. Only a point whose line of sight
        // meets the plane in front of the eye is seen: e / (e - d) must be positive.
        const double r = 1.0 / (e - d);
        // With e = 10, d = 5, a foot at x = 2 and the eye's foot at 0, r is 0.2 and x becomes (20
        // - 0) * 0.2 = 4. A point behind the eye, d = 12, gives 10 / -2 and is out of sight.
        if (!(e * r > 0.0))
            return outsidePoint();
        return DVect2((e * parallel.x() - d * eyeFootPlane_.x()) * r,
                      (e * parallel.y() - d * eyeFootPlane_.y()) * r);
    }
    // Level with the eye the line of sight runs parallel to the plane and never meets it; only the
    // eye's own position keeps its foot.
    const DVect3 q = p - d * n;
    return q == eyeFoot_ ? parallel : outsidePoint();
}

#else

bool RangeElementInteractivePolygonBased::setVertices(const QVector<DVect>& vertices)
{
    vertices_ = vertices;
    changedVertices();
    return true;
}

bool RangeElementInteractivePolygonBased::addVertex(const DVect& vertex)
{
    vertices_.append(vertex);
    changedVertices();
    return true;
}

#endif

void RangeElementInteractivePolygonBased::refresh()
{
#if KELVOR_DIM == 3
    // The order matters: project reads the unit normal, the eye's distance and foot and the axes'
    // shares along the normal, so these must be set before the vertices are projected.
    unitNormal_ = unitOrSame(normal_);
    unitAxis1_ = unitOrSame(planeBasisVector1_);
    unitAxis2_ = unitOrSame(planeBasisVector2_);
    eyeDistance_ = dot(origin_ - centroid_, unitNormal_);
    eyeFoot_ = origin_ - eyeDistance_ * unitNormal_;
    axis1AlongNormal_ = dot(planeBasisVector1_, unitNormal_);
    axis2AlongNormal_ = dot(planeBasisVector2_, unitNormal_);
    eyeFootPlane_ = DVect2(dot(planeBasisVector1_, eyeFoot_ - centroid_),
                           dot(planeBasisVector2_, eyeFoot_ - centroid_));
    planePoints_.resize(vertices_.size());
    projected_.resize(vertices_.size());
    for (int i = 0; i < vertices_.size(); ++i) {
        const DVect3 w = vertices_[i] - centroid_;
        planePoints_[i] = DVect2(dot(unitAxis1_, w), dot(unitAxis2_, w));
        projected_[i] = project(vertices_[i]);
    }
#else
    planePoints_ = vertices_;
    projected_ = vertices_;
#endif
    planeBounds_ = DExtent2::nothing();
    for (const DVect2& p : planePoints_)
        planeBounds_.expandToInclude(p);
    fileBands();
    const int n = int(projected_.size());
    loopEdges_.resize(size_t(n));
    for (int j = 0; j < n; ++j) {
        const DVect2& a = projected_[j];
        const DVect2& b = projected_[(j + 1) % n];
        loopEdges_[size_t(j)] = LoopEdge{a,
                                         b - a,
                                         unitOrSame(b - a),
                                         std::min(a.x(), b.x()),
                                         std::max(a.x(), b.x()),
                                         std::min(a.y(), b.y()),
                                         std::max(a.y(), b.y())};
    }
}

void RangeElementInteractivePolygonBased::fileBands()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // An edge with NaN ends holds no point and crosses no ray.
    const Edge idle{DVect2(nan, nan), DVect2(nan, nan), nan, nan, nan, nan};
    bandEdges_.clear();
    // Two zero offsets describe one empty band, so a loop without vertices still has a valid place
    // to look up.
    bandStart_.assign(2, 0);
    bandCount_ = 1;
    bandY0_ = 0.0;
    bandScale_ = 0.0;
    const int n = int(planePoints_.size());
    if (n == 0)
        return;
    // About eight bands per edge: a convex loop then has two edges in most bands, and more
    // only in the few that hold a vertex.
    const int bands = std::min(8 * n, 4096);
    const double height = planeBounds_.ty2_ - planeBounds_.ty1_;
    bandCount_ = bands;
    bandY0_ = planeBounds_.ty1_;
    // For 4 vertices and a height of 8 there are 32 bands, and the scale is 4 bands per unit of
    // height. A level loop, or one with no finite height, gets scale 0 in place of a division by
    // zero or infinity.
    bandScale_ = height > 0.0 && std::isfinite(height) ? double(bands) / height : 0.0;
    std::vector<uint32_t> count(size_t(bands), 0);
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const DVect2& a = planePoints_[(i + n - 1) % n];
        const DVect2& e = planePoints_[i];
        const int lo = bandOf(std::min(a.y(), e.y()));
        const int hi = bandOf(std::max(a.y(), e.y()));
        spans[size_t(i)] = {lo, hi};
        // An edge is entered in each band it passes through, so a test has to read just the one
        // band at its point's height.
        for (int b = lo; b <= hi; ++b)
            ++count[size_t(b)];
    }
    // Bands with fewer edges than most bands have are padded with idle edges to that usual
    // count: the test's loop then runs equally often for most points (a count that varies
    // from point to point would be mispredicted).
    std::vector<uint32_t> sorted(count);
    // The middle element of the sorted counts is the usual one. In an upright square the two
    // vertical sides pass through all bands, so it is 2, and only the lowest and the highest band
    // hold 3.
    std::nth_element(sorted.begin(), sorted.begin() + bands / 2, sorted.end());
    const uint32_t usual = sorted[size_t(bands / 2)];
    bandStart_.assign(size_t(bands) + 1, 0);
    // A running sum: band b owns the entries from bandStart_[b] up to bandStart_[b + 1], and the
    // last sum is the size of the whole table.
    for (int b = 0; b < bands; ++b)
        bandStart_[size_t(b) + 1] = bandStart_[size_t(b)] + std::max(count[size_t(b)], usual);
    bandEdges_.assign(bandStart_.back(), idle);
    std::vector<uint32_t> next(bandStart_.begin(), bandStart_.end() - 1);
    for (int i = 0; i < n; ++i) {
        const DVect2& a = planePoints_[(i + n - 1) % n];
        const DVect2& e = planePoints_[i];
        const Edge edge{a,
                        e,
                        std::min(a.x(), e.x()),
                        std::max(a.x(), e.x()),
                        std::min(a.y(), e.y()),
                        std::max(a.y(), e.y())};
        for (int b = spans[size_t(i)].first; b <= spans[size_t(i)].second; ++b)
            bandEdges_[next[size_t(b)]++] = edge;
    }
}

// ---- the tests ----

template <typename PlaneTest>
inline bool RangeElementInteractivePolygonBased::positionIsIn(const DVect& pos,
                                                              const kelvor::IThing* thing,
                                                              PlaneTest&& test) const
{
    // A loop with fewer than 3 vertices encloses nothing to test against and lets everything pass,
    // as does one whose plane is not yet defined.
    if (vertices_.size() < 3)
        return true;
    if (isExtent() && thing)
        return extentIsIn(thing);
#if KELVOR_DIM == 3
    if (!planeBasisDefined_ || !normalDefined_)
        return true;
    return test(project(pos));
#else
    return test(DVect2(pos));
#endif
}

bool RangeElementInteractivePolygonBased::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    return positionIsIn(pos, thing, [this](const DVect2& p) { return isIn(p); });
}

bool RangeElementInteractivePolygonBased::extentIsIn(const kelvor::IThing* thing) const
{
    const DExtent e = thing->getExtent();
#if KELVOR_DIM == 3
    constexpr int count = 8;
    const std::array<DVect3, count> box{
        DVect3(e.tx1_, e.ty1_, e.tz1_), DVect3(e.tx1_, e.ty1_, e.tz2_),
        DVect3(e.tx1_, e.ty2_, e.tz1_), DVect3(e.tx1_, e.ty2_, e.tz2_),
        DVect3(e.tx2_, e.ty1_, e.tz1_), DVect3(e.tx2_, e.ty1_, e.tz2_),
        DVect3(e.tx2_, e.ty2_, e.tz1_), DVect3(e.tx2_, e.ty2_, e.tz2_)};
    // Each corner is projected just before its test: most boxes fail at the first.
    std::array<DVect2, count> corners;
    for (int i = 0; i < count; ++i) {
        corners[i] = project(box[i]);
        if (!isIn(corners[i]))
            return false;
    }
#else
    constexpr int count = 4;
    const std::array<DVect2, count> corners{DVect2(e.tx1_, e.ty1_), DVect2(e.tx1_, e.ty2_),
                                            DVect2(e.tx2_, e.ty1_), DVect2(e.tx2_, e.ty2_)};
    for (const DVect2& c : corners)
        if (!isIn(c))
            return false;
#endif
    // Corners alone are not enough: a notch in a concave polygon can cut into the box between
    // them, and then a loop edge crosses the hull of the corners.
    return !intersect(corners.data(), count);
}

int RangeElementInteractivePolygonBased::chainHull(DVect2* p, int n, DVect2* hull)
{
    // Sorts the caller's points in place by x, then y. The hull array needs room for n + 1 points,
    // because the first is repeated at the end to close the loop.
    std::sort(p, p + n, [](const DVect2& a, const DVect2& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    int top = -1;
    int minmax = 0;
    while (minmax + 1 < n && p[minmax + 1].x() == p[0].x())
        ++minmax;
    if (minmax == n - 1) {
        hull[++top] = p[0];
        if (p[n - 1].y() != p[0].y())
            hull[++top] = p[n - 1];
        hull[++top] = p[0];
        return top + 1;
    }
    // The lower chain ends at maxmin, the first point at the largest x, and the upper one at
    // minmax, the last at the smallest. For the corners of a unit square they are 2 and 1, and the
    // result is (0,0), (1,0), (1,1), (0,1), (0,0).
    int maxmin = n - 1;
    while (maxmin - 1 >= 0 && p[maxmin - 1].x() == p[n - 1].x())
        --maxmin;
    // The lower chain, from the leftmost lowest point to the rightmost lowest.
    hull[++top] = p[0];
    for (int i = minmax + 1; i <= maxmin; ++i) {
        if (isLeft(p[0], p[maxmin], p[i]) >= 0.0 && i < maxmin)
            continue;
        // Takes back points that would make the chain turn right or run straight, so only true
        // corners remain and the hull goes counterclockwise.
        while (top > 0 && isLeft(hull[top - 1], hull[top], p[i]) <= 0.0)
            --top;
        hull[++top] = p[i];
    }
    // The upper chain, back from the rightmost highest point.
    if (maxmin != n - 1)
        hull[++top] = p[n - 1];
    // The upper chain must not pop points of the finished lower one.
    const int bottom = top;
    for (int i = maxmin - 1; i >= minmax; --i) {
        if (isLeft(p[n - 1], p[minmax], p[i]) >= 0.0 && i > minmax)
            continue;
        while (top > bottom && isLeft(hull[top - 1], hull[top], p[i]) <= 0.0)
            --top;
        hull[++top] = p[i];
    }
    // With a single leftmost point the upper chain has already ended on p[0], and adding it again
    // would give an edge of no length.
    if (minmax != 0)
        hull[++top] = p[0];
    return top + 1;
}

bool RangeElementInteractivePolygonBased::intersect(const DVect2* points, int count) const
{
    std::array<DVect2, 8> sorted;
    std::array<DVect2, 9> hull;
    count = std::min(count, int(sorted.size()));
    if (count < 2)
        return false;
    std::copy(points, points + count, sorted.begin());
    const int k = chainHull(sorted.data(), count, hull.data());
    if (k < 2)
        return false;
    // Only an edge whose box meets the hull's can cross it.
    double x1 = hull[0].x(), x2 = x1, y1 = hull[0].y(), y2 = y1;
    for (int i = 1; i < k; ++i) {
        x1 = std::min(x1, hull[i].x());
        x2 = std::max(x2, hull[i].x());
        y1 = std::min(y1, hull[i].y());
        y2 = std::max(y2, hull[i].y());
    }
    std::array<const LoopEdge*, 64> nearBuffer;
    std::vector<const LoopEdge*> nearMore;
    const LoopEdge** near = nearBuffer.data();
    // The buffer on the stack saves an allocation for loops of up to 64 edges; larger ones need
    // the vector, as every edge may be near.
    if (loopEdges_.size() > nearBuffer.size()) {
        nearMore.resize(loopEdges_.size());
        near = nearMore.data();
    }
    int m = 0;
    for (const LoopEdge& edge : loopEdges_)
        if (edge.x1 <= x2 && edge.x2 >= x1 && edge.y1 <= y2 && edge.y2 >= y1)
            near[m++] = &edge;
    for (int i = 0; i + 1 < k && m > 0; ++i) {
        const DVect2 d = hull[i + 1] - hull[i];
        const DVect2 e = unitOrSame(d);
        for (int j = 0; j < m; ++j) {
            const DVect2& a = near[j]->a;
            const DVect2& f = near[j]->f;
            const DVect2& g = near[j]->g;
            if (g.y() * e.x() - g.x() * e.y() == 0.0)
                continue; // parallel edges never cross
            const double df = cross(d, f);
            const DVect2 ha = hull[i] - a;
            const double t = cross(ha, f) / df;
            const double s = cross(ha, d) / df;
            // The crossing lies at -t along the hull edge and -s along the loop edge, hence the
            // range -1 to 0. For (0,0) to (2,0) against (1,-1) to (1,1), df is 4 and t and s are
            // both -0.5: they cross halfway. Touching at an end counts as a crossing.
            if (t >= -1.0 && t <= 0.0 && s >= -1.0 && s <= 0.0)
                return true;
        }
    }
    return false;
}

// ---- command text, listing, record ----

RangeElement* RangeElementInteractivePolygonBased::parse(const kelvor::IParse& parse,
                                                         kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword(getKeyword().toStdString(), nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    QVector<DVect> vertices;
    DVect3 origin;
    bool originGiven = false;
#if KELVOR_DIM == 3
    uint32_t index = 0;
    while (parse.isKeyword("vertices,origin", &index, mark) == kelvor::IParse::rcOK) {
        // The two words may come in any order and more than once: vertices add up, and the last
        // origin replaces an earlier one. The index counts from 1, so 1 is vertices.
        if (index == 1) {
            DVect3 v;
            while (parse.isDVect3(&v, mark) == kelvor::IParse::rcOK)
                vertices.append(v);
        } else {
            origin = parse.toDVect3(mark);
            originGiven = true;
        }
    }
#else
    while (parse.isKeyword("vertices", nullptr, mark) == kelvor::IParse::rcOK) {
        DVect2 v;
        while (parse.isDVect2(&v, mark) == kelvor::IParse::rcOK)
            vertices.append(v);
    }
#endif
    if (!isEligible(vertices, originGiven, origin) && !vertices.isEmpty())
        return nullptr;
    // The cast below relies on clone giving an element of the concrete class, which lets this one
    // parser serve different shapes and keywords.
    std::unique_ptr<RangeElement> made(clone());
    auto* e = static_cast<RangeElementInteractivePolygonBased*>(made.get());
    e->setVertices(vertices);
#if KELVOR_DIM == 3
    // Giving an origin is what selects the perspective projection; there is no word for it.
    e->setProjectionType(originGiven);
    if (originGiven)
        e->setOrigin(origin);
#endif
    return made.release();
}

void RangeElementInteractivePolygonBased::copy(const IRangeElement* other)
{
    RangeElement::copy(other);
    const auto* o = dynamic_cast<const RangeElementInteractivePolygonBased*>(other);
    if (!o)
        return;
    setVertices(o->vertices_);
#if KELVOR_DIM == 3
    setProjectionType(o->projectionType_);
    if (isPerspective())
        setOrigin(o->origin_);
#endif
}

QStringList RangeElementInteractivePolygonBased::getCommandSwitches() const
{
    QStringList list{getKeyword()};
#if KELVOR_DIM == 3
    if (projectionType_)
        list << QStringLiteral("origin") << switchVector(origin_);
#endif
    list << QStringLiteral("vertices");
    for (const DVect& v : vertices_)
        list << switchVector(v);
    list << RangeElement::getCommandSwitches();
    return list;
}

void RangeElementInteractivePolygonBased::print(kelvor::TextStream& out) const
{
    RangeElement::print(out);
#if KELVOR_DIM == 3
    if (projectionType_)
        out << "\n - Mode: Perspective \n          Origin :\n"
            << vertexIndent << printVector(origin_);
    else
        out << "\n - Mode: Parallel ";
#endif
    out << "\n        Vertices :";
    for (const DVect& v : vertices_)
        out << "\n" << vertexIndent << printVector(v);
}

void RangeElementInteractivePolygonBased::save(kelvor::Archive2& a) const
{
    RangeElement::save(a);
    a.save("Vertices", vertices_);
    a.save("Projection", projectionType_);
#if KELVOR_DIM == 3
    a.save("Origin", origin_);
#endif
}

bool RangeElementInteractivePolygonBased::restore(kelvor::Archive2& a, uint64_t label)
{
    if (RangeElement::restore(a, label))
        return true;
    using kelvor::Label;
    bool read = false;
    switch (label) {
    case Label("Vertices").encode_:
        // Read straight into the field, past setVertices, so the plane must be derived here.
        read = a.restore(vertices_);
#if KELVOR_DIM == 3
        derivePlane();
#endif
        break;
    case Label("Projection").encode_:
        read = a.restore(projectionType_);
        break;
#if KELVOR_DIM == 3
    case Label("Origin").encode_:
        read = a.restore(origin_);
        break;
#endif
    default:
        return false;
    }
    // Runs after each label, so the derived data is right whatever order the record's entries come
    // in.
    refresh();
    return read;
}

// ---- the shapes ----

const void* RangeElementInteractivePolygon::convertToType(TType type) const
{
    if (type == RangeElementInteractivePolygon::type_)
        return this;
    return RangeElementInteractivePolygonBased::convertToType(type);
}

bool RangeElementInteractivePolygon::isEligible(const QVector<DVect>& vertices, bool,
                                                const DVect3&) const
{
    if (vertices.size() < 3)
        throw Exception("At least 3 vertices must be defined");
#if KELVOR_DIM == 3
    if (!isPlane(vertices))
        throw Exception("The specified vertices do not share a same plane");
#endif
    return true;
}

bool RangeElementInteractivePolygon::isIn(const DVect& pos, const kelvor::IThing* thing) const
{
    return positionIsIn(pos, thing, [this](const DVect2& p) { return crossingTest(p); });
}

bool RangeElementInteractivePolygon::isIn(const DVect2& point) const
{
    return crossingTest(point);
}

inline bool RangeElementInteractivePolygon::crossingTest(const DVect2& point) const
{
    const QVector<DVect2>& v = planePoints();
    const int n = int(v.size());
    if (n == 0)
        return false;
    const double px = point.x();
    const double py = point.y();
    // Outside the vertices' box the point is neither on an edge nor inside. The branch is
    // mispredicted for some points, but it spares the band and its edges for the many outside
    // (measured faster than reading a band of idle edges for them without a branch).
    const DExtent2& bounds = planeBounds();
    if ((px < bounds.tx1_) | (px > bounds.tx2_) | (py < bounds.ty1_) | (py > bounds.ty2_))
        return false;
    // Only the edges near the point's height can hold it or cross the ray to its right. The
    // points come in no order, so the common case, a point outside an edge's box, is decided
    // without a branch; its outcome is that of the full test below.
    bool inside = false;
    // Kept apart from inside because the parity says nothing certain about a point on the border,
    // which has to count as in.
    bool onEdge = false;
    const auto [first, last] = edgesNear(py);
    for (const Edge* edge = first; edge != last; ++edge) {
        const DVect2& a = edge->a;
        const DVect2& e = edge->e;
        // An edge crosses the ray when its ends lie on either side of the ray's line, one end
        // counting as above when level with it: a vertex on the line counts once for the two
        // edges that meet there.
        const bool straddles = (a.y() > py) != (e.y() > py);
        // Left of the edge's box, the edge meets the ray's line (if at all) at x >= x1 > px.
        const bool left = px < edge->x1;
        // Each crossing flips the answer, so an odd number means inside. For (1,2) in the square
        // from 0 to 4, the right side is crossed and the left is not: one flip.
        inside ^= straddles & left;
        const bool within = !left & (px <= edge->x2) & (edge->y1 <= py) & (py <= edge->y2);
        if (within) {
            if (e.y() == a.y()) {
                onEdge = true; // on a level edge
            } else {
                const double x = (py - a.y()) * (e.x() - a.x()) / (e.y() - a.y()) + a.x();
                onEdge |= px == x;
                inside ^= straddles & (x > px);
            }
        }
    }
    return onEdge | inside;
}

const void* RangeElementInteractiveRectangle::convertToType(TType type) const
{
    if (type == RangeElementInteractiveRectangle::type_)
        return this;
    return RangeElementInteractivePolygon::convertToType(type);
}

bool RangeElementInteractiveRectangle::isEligible(const QVector<DVect>& vertices,
                                                  bool originGiven, const DVect3& origin) const
{
    if (vertices.size() != 4)
        throw Exception("Exactly 4 vertices must be specified to define a rectangle");
    if (!isRectangle(vertices))
        throw Exception("The specified vertices do not define a rectangle");
    return RangeElementInteractivePolygon::isEligible(vertices, originGiven, origin);
}

bool RangeElementInteractiveRectangle::isRectangle(const QVector<DVect>& vertices) const
{
    if (vertices.size() > 4)
        return false;
    if (vertices.size() < 4)
        return true;
    return (vertices[1] - vertices[0]).mag2() != 0.0 && (vertices[2] - vertices[1]).mag2() != 0.0;
}

const void* RangeElementInteractiveEllipse::convertToType(TType type) const
{
    if (type == RangeElementInteractiveEllipse::type_)
        return this;
    return RangeElementInteractiveRectangle::convertToType(type);
}

bool RangeElementInteractiveEllipse::isIn(const DVect2& point) const
{
    const QVector<DVect2>& q = projectedPoints();
    if (q.size() != 4)
        return true;
    const double a = (q[1] - q[0]).mag() / 2.0;
    const double b = (q[3] - q[0]).mag() / 2.0;
    if (a == 0.0 || b == 0.0)
        return false;
#if KELVOR_DIM == 3
    // Plane coordinates are already measured from the centroid, the centre of the four corners,
    // with the first axis along the first side, so no shift is needed.
    const DVect2 p = point;
#else
    // Axis-aligned with the model's axes, centred halfway along the first diagonal.
    const DVect2 p = point - (q[0] + (q[2] - q[0]) / 2.0);
#endif
    const double u = p.x() / a;
    const double v = p.y() / b;
    // With sides of 4 and 2 the half-axes are 2 and 1: (1, 0.5) gives 0.5 and is in, (2, 0) gives
    // 1 and is in on the border, (2, 0.5) gives 1.25 and is out.
    return u * u + v * v <= 1.0;
}

bool RangeElementInteractiveEllipse::intersect(const DVect2* points, int count) const
{
    std::array<DVect2, 8> sorted;
    std::array<DVect2, 9> hull;
    count = std::min(count, int(sorted.size()));
    if (count < 2)
        return false;
    std::copy(points, points + count, sorted.begin());
    const int k = chainHull(sorted.data(), count, hull.data());
    // An ellipse is convex, so if all hull corners lie in it the whole hull does, and no edges
    // have to be crossed. One corner outside answers true.
    for (int i = 0; i < k; ++i)
        if (!isIn(hull[i]))
            return true;
    return false;
}

// ---- remove ----

const void* RangeElementInteractiveHide::convertToType(TType type) const
{
    if (type == RangeElementInteractiveHide::type_)
        return this;
    return RangeElementIDList::convertToType(type);
}

RangeElement* RangeElementInteractiveHide::parse(const kelvor::IParse& parse,
                                                 kelvor::IParse::IMark* mark) const
{
    if (parse.isKeyword("remove", nullptr, mark) != kelvor::IParse::rcOK)
        return nullptr;
    auto* e = new RangeElementInteractiveHide(getIProgram());
    // The element is a raw pointer here, so a failure in parseRest has to release it through
    // destroy before the exception goes on.
    try {
        e->parseRest(parse, mark);
    } catch (...) {
        e->destroy();
        throw;
    }
    return e;
}

} // namespace kelvorxd
