/*
 * Collects polygons corner by corner and draws them as filled triangles and closed outlines.
 * addVertex appends to one flat vertex list, and markObject closes the run added since the last
 * close, tessellates it and notes for each fill and outline vertex which polygon it belongs to.
 * render asks the subclass for one colour per polygon and spreads it over the vertices through
 * those notes, redoing this only when the colours are marked dirty or the alpha differs. Vertices
 * added after the last markObject are neither drawn nor counted in the extent until they are
 * closed.
 */
#include "drawitem/src/di2polygons.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace {

// Twice the signed area of the triangle in the plane coordinates.
double polygonsCross(const DVect2& a, const DVect2& b, const DVect2& c)
{
    // Positive when a, b, c turn counter-clockwise: (0,0), (2,0), (0,1) gives 2 * 1 - 0 * 0 = 2,
    // for an area of 1.
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// Whether p lies inside or on the counter-clockwise triangle a, b, c.
bool polygonsInside(const DVect2& p, const DVect2& a, const DVect2& b, const DVect2& c)
{
    // A point on an edge gives a zero and counts as inside, so a corner touching a candidate ear
    // blocks it.
    return polygonsCross(a, b, p) >= 0.0 && polygonsCross(b, c, p) >= 0.0 && polygonsCross(c, a, p) >= 0.0;
}

// Newell's normal of the points (its length twice the area for a planar polygon).
DVect3 polygonsNormal(const std::vector<DVect3>& points)
{
    DVect3 n;
    for (size_t i = 0; i < points.size(); ++i) {
        const DVect3& a = points[i];
        // The modulo closes the ring with the edge from the last point to the first.
        const DVect3& b = points[(i + 1) % points.size()];
        // For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge adds to z, (1
        // - 0) * (1 + 1) = 2, so the normal points up z for a counter-clockwise ring.
        n += DVect3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                    (a.x() - b.x()) * (a.y() + b.y()));
    }
    return n;
}

} // namespace

// Three index spaces are in play: ring holds indices into points, corners and p run parallel to
// ring, and left holds the positions in ring not clipped yet. Results go out through ring, so the
// caller gets indices into its own points even when repeats were dropped.
std::vector<std::array<size_t, 3>> DI2PolygonsBase::tessellate(const std::vector<DVect3>& points)
{
    std::vector<std::array<size_t, 3>> out;
    // Scratch kept between calls: polygons come by the million.
    thread_local std::vector<size_t> ring;
    // Each thread has its own scratch, and its contents survive the call, so all four arrays must
    // be cleared before use.
    thread_local std::vector<DVect3> corners;
    thread_local std::vector<DVect2> p;
    thread_local std::vector<size_t> left;
    ring.clear();
    corners.clear();
    p.clear();
    left.clear();
    // The corners without repeats of the one before (the last against the first too).
    for (size_t i = 0; i < points.size(); ++i) {
        // Compares with the last corner kept, so a run of equal points leaves its first. A, A, B,
        // C, A gives ring 0, 2, 3, 4, and the loop below then removes 4 as equal to 0.
        if (ring.empty() || points[i] != points[ring.back()])
            ring.push_back(i);
    }
    while (ring.size() > 1 && points[ring.back()] == points[ring.front()])
        ring.pop_back();
    if (ring.size() < 3)
        return out;
    for (const size_t i : ring)
        corners.push_back(points[i]);
    const DVect3 n = polygonsNormal(corners);
    const double an[3] = {std::abs(n.x()), std::abs(n.y()), std::abs(n.z())};
    // Dropping the axis with the largest normal component leaves the projection with the most area
    // and never sees the polygon edge-on. A normal of (0, 0, 2) drops z; ties go to x, then y.
    const int drop = an[0] >= an[1] && an[0] >= an[2] ? 0 : an[1] >= an[2] ? 1 : 2;
    // The test is negated so that a NaN in the chosen component also returns here.
    if (!(an[drop] > 0.0) || !std::isfinite(an[drop]))
        return out; // no area
    // The plane coordinates in the cyclic order after the dropped axis, mirrored when the
    // normal points down that axis, so that the ring runs counter-clockwise.
    const bool mirror = (drop == 0 ? n.x() : drop == 1 ? n.y() : n.z()) < 0.0;
    for (const DVect3& c : corners) {
        // The pairs are (y,z), (z,x) and (x,y), which give the projected area the sign of the
        // dropped normal component. Swapping one pair would turn the ring clockwise, and no convex
        // corner would pass as an ear.
        const double u = drop == 0 ? c.y() : drop == 1 ? c.z() : c.x();
        const double v = drop == 0 ? c.z() : drop == 1 ? c.x() : c.y();
        p.emplace_back(mirror ? -u : u, v);
    }
    for (size_t i = 0; i < corners.size(); ++i)
        left.push_back(i);
    // Counts the corners tried in a row without finding an ear; it is the loop's guard against
    // running forever.
    size_t misses = 0;
    size_t at = 0;
    while (left.size() > 3) {
        const size_t m = left.size();
        // The previous corner, the candidate and the next one. Adding m before subtracting 1 keeps
        // the unsigned index from wrapping below zero: with m = 5 and at = 0 they are places 4, 0
        // and 1.
        const size_t ia = left[(at + m - 1) % m], ib = left[at % m], ic = left[(at + 1) % m];
        // Strictly positive, so reflex corners and corners on a straight edge are not cut off as
        // ears.
        bool ear = polygonsCross(p[ia], p[ib], p[ic]) > 0.0;
        for (size_t k = 0; ear && k < m; ++k) {
            const size_t q = left[k];
            // The three corners are skipped by position, not by coordinates, so a different corner
            // lying at the same place still blocks the ear.
            if (q != ia && q != ib && q != ic && polygonsInside(p[q], p[ia], p[ib], p[ic]))
                ear = false;
        }
        if (ear) {
            out.push_back({ring[ia], ring[ib], ring[ic]});
            // After the erase the same place holds the next corner, so at stays put and only wraps
            // when the last entry went. At least three entries remain, so the modulo is never by
            // zero.
            left.erase(left.begin() + std::ptrdiff_t(at % m));
            at = at % left.size();
            misses = 0;
            continue;
        }
        at = (at + 1) % m;
        // More than m misses means a full turn over an unchanged ring. With four corners left the
        // fan is (0,1,2) and (0,2,3).
        if (++misses > m) {
            // No ear (the ring crosses itself or is not planar): a fan of what is left.
            for (size_t k = 1; k + 1 < left.size(); ++k)
                out.push_back({ring[left[0]], ring[left[k]], ring[left[k + 1]]});
            return out;
        }
    }
    // The last three corners skip the ear test and are dropped only when they lie on one line. A
    // ring of r corners thus gives at most r - 2 triangles.
    if (polygonsCross(p[left[0]], p[left[1]], p[left[2]]) != 0.0)
        out.push_back({ring[left[0]], ring[left[1]], ring[left[2]]});
    return out;
}

// ---- DI2PolygonsBase

DI2PolygonsBase::DI2PolygonsBase(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&attPolygons_, nullptr);
    insertEntityPrivate(&cutLine_, nullptr);
    connect(&attPolygons_, &Entity::changed, this, &Entity::changed);
    connect(&cutLine_, &Entity::changed, this, &Entity::changed);
    // The attributes' changes arrive here through the two connections above, so whatever emits
    // changed, a subclass included, gets its colours rebuilt at the next render.
    connect(this, &Entity::changed, this, [this] { coloursDirty_ = true; });
}

DI2PolygonsBase::~DI2PolygonsBase() = default;

void DI2PolygonsBase::addVertex(const DVect& pos) { appendPosition(vertices_, pos); }

void DI2PolygonsBase::markObject(int colourIndex, int flags, bool outlineOnly)
{
    // Positions take three floats each, so 12 floats are 4 vertices.
    const size_t end = vertices_.size() / 3;
    if (end == open_)
        return;
    const auto index = uint32_t(polygons_.size());
    // Both triangle bounds start equal, which is how getTriangles recognises a polygon without
    // fill. They count vertices of the triangle list: two triangles are 18 floats, hence 6.
    Polygon p{open_, end, triangles_.size() / 3, triangles_.size() / 3, colourIndex, flags};
    coloursDirty_ = true;
    if (!outlineOnly) {
        corners_.clear();
        for (size_t v = open_; v < end; ++v)
            corners_.push_back(toVect3(getVertex(v)));
        for (const auto& t : tessellate(corners_)) {
            for (const size_t v : t) {
                // tessellate numbers the corners from 0 within this polygon, so open_ brings them
                // back to the vertex list.
                appendPosition(triangles_, getVertex(open_ + v));
                polygonOfTriangleVertex_.push_back(index);
            }
        }
        p.endTriangle_ = triangles_.size() / 3;
    }
    polygons_.push_back(p);
    // Only the entries added by the resize take the index. When a triangle follows a quad, the
    // size goes from 4 to 7 and entries 4 to 6 become 1.
    polygonOfVertex_.resize(end, index);
    ends_.push_back(end);
    open_ = end;
}

std::pair<size_t, size_t> DI2PolygonsBase::getPolygonVertices(size_t polygon) const
{
    if (polygon >= polygons_.size())
        return {0, 0};
    return {polygons_[polygon].begin_, polygons_[polygon].end_};
}

std::vector<std::array<size_t, 3>> DI2PolygonsBase::getTriangles(size_t polygon) const
{
    std::vector<std::array<size_t, 3>> out;
    if (polygon >= polygons_.size())
        return out;
    const Polygon& p = polygons_[polygon];
    // Found again from the corners, as the fill holds copies of them.
    std::vector<DVect3> corners;
    for (size_t v = p.begin_; v < p.end_; ++v)
        corners.push_back(toVect3(getVertex(v)));
    // Keeps an outline-only polygon empty here, although its corners could be tessellated.
    if (p.endTriangle_ == p.firstTriangle_)
        return out;
    for (auto t : tessellate(corners))
        out.push_back({p.begin_ + t[0], p.begin_ + t[1], p.begin_ + t[2]});
    return out;
}

DVect DI2PolygonsBase::getIntersection(RenderTarget* target, const QPoint& point, int polygon) const
{
    if (!target || polygon < 0 || size_t(polygon) >= polygons_.size())
        return DVect();
    const Polygon& p = polygons_[size_t(polygon)];
#if KELVOR_DIM == 3
    std::vector<DVect3> corners;
    DVect3 centre;
    for (size_t v = p.begin_; v < p.end_; ++v) {
        corners.push_back(getVertex(v));
        centre += corners.back();
    }
    // Not a division by zero, as markObject makes no polygon without vertices.
    centre /= double(corners.size());
    const DVect3 n = polygonsNormal(corners);
    const DVect3 o = target->windowToReal(point, RenderTarget::near_win_);
    const DVect3 d = target->windowToReal(point, RenderTarget::far_win_) - o;
    const double along = dot(n, d);
    // Relative to both lengths, so this bounds the cosine between ray and normal whatever the
    // model's units. A zero normal or a NaN fails the comparison too and yields the centre.
    if (!(std::abs(along) > 1e-12 * n.mag() * d.mag()))
        return centre;
    // Solves dot(n, o + d * t - centre) = 0 for t. With n = (0,0,1), o at z = 10, d.z = -20 and
    // the centre at z = 0, t is -10 / -20 = 0.5, halfway from near to far.
    return o + d * (dot(n, centre - o) / along);
#else
    Q_UNUSED(p)
    return fromVect3(target->windowToReal(point, RenderTarget::near_win_));
#endif
}

void DI2PolygonsBase::clear()
{
    vertices_.clear();
    polygons_.clear();
    // markObject and getExtent count from open_, so it must return to 0 together with the
    // vertices; any unfinished polygon goes with them.
    open_ = 0;
    triangles_.clear();
    polygonOfTriangleVertex_.clear();
    polygonOfVertex_.clear();
    ends_.clear();
    fillPicks_.invalidate();
    linePicks_.invalidate();
    coloursDirty_ = true;
}

uint32_t DI2PolygonsBase::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The pick range is set and returned before the early return, so hiding the fill or outline
    // does not shift the picks of what is drawn next.
    const uint32_t next = nextPick(firstPick, polygons_.size());
    setFirstPick(firstPick);
    setLastPick(next);
    const bool fill = attPolygons_.getFill() && !triangles_.empty();
    const bool outline = attPolygons_.getOutline();
    if (!target || polygons_.empty() || (!fill && !outline))
        return next;
    // One colour per polygon is fetched first, then repeated per vertex, so polygonColor is not
    // called again for each corner.
    if (coloursDirty_ || rgbaAlpha_ != alpha) {
        std::vector<QColor> colours(polygons_.size());
        for (size_t i = 0; i < polygons_.size(); ++i)
            colours[i] = polygonColor(i);
        fillRgba_.clear();
        fillRgba_.reserve(4 * polygonOfTriangleVertex_.size());
        for (const uint32_t i : polygonOfTriangleVertex_)
            appendColor(fillRgba_, colours[i], alpha);
        // The transparency is a percentage taken off the item's alpha: 200 with 25 percent gives
        // 200 * 75 / 100 = 150.
        const int lineAlpha = alpha * (100 - attPolygons_.getWireframeTransparency()) / 100;
        lineRgba_.clear();
        lineRgba_.reserve(4 * polygonOfVertex_.size());
        // darker(150) divides the brightness by 1.5, which sets the outline off from its fill.
        for (const uint32_t i : polygonOfVertex_)
            appendColor(lineRgba_, colours[i].darker(150), lineAlpha);
        coloursDirty_ = false;
        rgbaAlpha_ = alpha;
    }
    target->setState(RenderTarget::LightingState, false);
    target->setClientState(RenderTarget::VertexArrayClientState, true);
    target->setClientState(RenderTarget::ColorArrayClientState, true);
    if (fill) {
        const bool cull = attPolygons_.getCull();
        // Set in both cases, so the fill does not depend on the state left by an earlier item.
        // Which side counts as back follows from the order the corners were added in.
        target->setState(RenderTarget::CullFaceState, cull);
        if (cull)
            target->setCullFace(RenderTarget::BackPolygonType);
        // Outlines drawn over the fill stay in front of it.
        target->setState(RenderTarget::PolygonOffsetFillState, outline);
        if (outline)
            target->setPolygonOffset(1.0f, 1.0f);
        target->setPolygonMode(RenderTarget::FrontAndBackPolygonType, RenderTarget::FillPolygonMode);
        target->setVertexPointer(3, triangles_.data(), polygonOfTriangleVertex_.size(), 0);
        target->setColorPointer(4, fillRgba_.data(), 0);
        target->setPickColorPointer(fillPicks_.get(firstPick, polygonOfTriangleVertex_), 0);
        target->drawArray(RenderTarget::TrianglesObject, polygonOfTriangleVertex_.size(), nullptr);
        target->setState(RenderTarget::PolygonOffsetFillState, false);
        target->setState(RenderTarget::CullFaceState, false);
    }
    if (outline) {
        target->setLineWidth(1.0f);
        // The count comes from polygonOfVertex_, not vertices_, which leaves out the corners of a
        // polygon still open.
        target->setVertexPointer(3, vertices_.data(), polygonOfVertex_.size(), 0);
        target->setColorPointer(4, lineRgba_.data(), 0);
        target->setPickColorPointer(linePicks_.get(firstPick, polygonOfVertex_), 0);
        // ends_ splits the array into loops, each end being one past its last vertex: ends 4 and 7
        // draw vertices 0 to 3 and 4 to 6.
        target->drawArray(RenderTarget::LineLoopObject, polygonOfVertex_.size(), &ends_);
    }
    target->setClientState(RenderTarget::ColorArrayClientState, false);
    target->setClientState(RenderTarget::VertexArrayClientState, false);
    return next;
}

DExtent DI2PolygonsBase::getExtent() const
{
    DExtent e = DExtent::nothing();
    for (size_t v = 0; v < open_; ++v)
        e.expandToInclude(getVertex(v));
    return e;
}

PickObject DI2PolygonsBase::getPickObject(uint32_t localPick) const
{
    PickObject p;
    if (localPick < polygons_.size())
        p.id_ = localPick;
    return p;
}

bool DI2PolygonsBase::modify(const kelvor::IParse& par)
{
    // Takes words until none fits and returns whether it took at least one. The subclass is asked
    // last, so it cannot redefine the two words here.
    bool any = false;
    for (;;) {
        const uint32_t word = par.isToken() ? par.keywordTestEnum("polygons,cut-line") : 0;
        if (word == 1)
            requireWords(par, attPolygons_.modify(par));
        else if (word == 2)
            requireWords(par, cutLine_.modify(par));
        else if (!modifyMore(par))
            break;
        any = true;
    }
    return any;
}

QStringList DI2PolygonsBase::getCommandSwitches() const
{
    return prefixed(QStringLiteral("polygons"), attPolygons_.getCommandSwitches()) +
           prefixed(QStringLiteral("cut-line"), cutLine_.getCommandSwitches()) + switchesMore();
}

QList<QWidget*> DI2PolygonsBase::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    appendPanels(list, attPolygons_.addControls(parent, QStringLiteral("Polygons"), QStringLiteral("How the polygons are drawn.")));
    appendPanels(list, cutLine_.addControls(parent, QStringLiteral("Cut Line"),
                                            QStringLiteral("The lines where a cut plane crosses the polygons.")));
    return list;
}

void DI2PolygonsBase::save(kelvor::Archive2& a) const
{
    a.saveObj("Polygons", attPolygons_);
    a.saveObj("CutLine", cutLine_);
}

bool DI2PolygonsBase::restore(kelvor::Archive2& a, uint64_t label)
{
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case kelvor::Label("Polygons").encode_:
        return a.restoreObj(attPolygons_);
    case kelvor::Label("CutLine").encode_:
        return a.restoreObj(cutLine_);
    // False tells the caller that the label is not one of these; a subclass checks its own labels
    // before coming here.
    default:
        return false;
    }
}

// ---- DI2Polygons

DI2Polygons::DI2Polygons(QObject* parent) : DI2PolygonsBase(parent)
{
    insertEntityPrivate(&colourMap_, nullptr);
    // Passing the change on as this item's own also marks the colours dirty, through the base
    // class's connection.
    connect(&colourMap_, &Entity::changed, this, &Entity::changed);
}

DI2Polygons::~DI2Polygons() = default;

QColor DI2Polygons::polygonColor(size_t polygon) const { return colourMap_.getColor(getColorIndex(polygon)); }

bool DI2Polygons::modifyMore(const kelvor::IParse& par)
{
    // Must return false when it takes no word, as that is what ends the loop in
    // DI2PolygonsBase::modify.
    if (!par.isToken() || par.keywordTestEnum("color-list") != 1)
        return false;
    requireWords(par, colourMap_.modify(par));
    return true;
}

QStringList DI2Polygons::switchesMore() const { return prefixed(QStringLiteral("color-list"), colourMap_.getCommandSwitches()); }

QList<QWidget*> DI2Polygons::addControls(QWidget* parent)
{
    QList<QWidget*> list = DI2PolygonsBase::addControls(parent);
    appendPanels(list, colourMap_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("The colours of the polygons.")));
    return list;
}

void DI2Polygons::renderLegend(QPainter& painter, LegendBase* legend)
{
    legendColorList(painter, legend, colourMap_);
}

void DI2Polygons::save(kelvor::Archive2& a) const
{
    DI2PolygonsBase::save(a);
    a.saveObj("ColorMap", colourMap_);
}

bool DI2Polygons::restore(kelvor::Archive2& a, uint64_t label)
{
    if (label == kelvor::Label("ColorMap").encode_)
        return a.restoreObj(colourMap_);
    return DI2PolygonsBase::restore(a, label);
}

} // namespace kelvorxd
