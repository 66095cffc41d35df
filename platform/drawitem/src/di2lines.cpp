/*
 * Collects polylines vertex by vertex, draws them as strips in one call and finds the piece, point
 * or value at a given place. Vertices gather from open_ onwards until markObject ends the piece
 * and extends the drawing arrays; render then draws the vertices before open_, in colours the
 * derived class supplies through vertexColors. Those colours are cached until coloursDirty_ is set
 * or the alpha changes, so a change to what they are made from has to end in a changed signal. The
 * derived classes also add their own words through modifyMore.
 */
#include "drawitem/src/di2lines.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvorxd {

namespace {

// The parameter (0 to 1) of the point of segment a-b nearest to q.
double linesNearestOnSegment(const DVect& a, const DVect& b, const DVect& q)
{
    // Projects q on the segment and clamps to its ends. For a = (0,0,0), b = (4,0,0) and q =
    // (1,3,0), dot(q - a, u) is 4 and uu is 16, which gives 0.25. A segment of no length gives 0,
    // avoiding the division by zero.
    const DVect u = b - a;
    const double uu = dot(u, u);
    return uu > 0.0 ? std::clamp(dot(q - a, u) / uu, 0.0, 1.0) : 0.0;
}

#if KELVOR_DIM == 3
// The parameter (0 to 1) of the point of segment a-b nearest to the line through o along d.
double linesNearestToRay(const DVect3& a, const DVect3& b, const DVect3& o, const DVect3& d)
{
    // Solves for the closest points of two lines and keeps the parameter on a-b; d need not have
    // unit length. For a = (0,0,0), b = (10,0,0), o = (4,3,0) and d = (0,0,1), uu is 100, dd is 1,
    // uw is -40 and ud and dw are 0, so the result is 40 / 100 = 0.4.
    const DVect3 u = b - a;
    const DVect3 w = a - o;
    const double uu = dot(u, u), ud = dot(u, d), dd = dot(d, d), uw = dot(u, w), dw = dot(d, w);
    const double denominator = uu * dd - ud * ud;
    // The denominator is also zero for a segment or a direction of no length, and the negated test
    // catches NaN as well.
    if (!(denominator > 1e-300 * std::max(1.0, uu * dd)))
        return 0.0; // parallel: any point will do
    return std::clamp((ud * dw - dd * uw) / denominator, 0.0, 1.0);
}

// Takes the part of p - o along d away; the length of what is left is the distance. The line runs
// both ways from o, so points behind o are measured alike. With a zero d the result is the
// distance to o itself.
double linesDistanceToRay(const DVect3& p, const DVect3& o, const DVect3& d)
{
    const double dd = dot(d, d);
    const DVect3 w = p - o;
    const DVect3 along = dd > 0.0 ? d * (dot(w, d) / dd) : DVect3();
    return (w - along).mag();
}
#endif

} // namespace

// ---- DI2LinesBase

DI2LinesBase::DI2LinesBase(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&line_, nullptr);
    connect(&line_, &Entity::changed, this, &Entity::changed);
    // Changes of line_ arrive here too, through the connection above, as do those of attributes
    // that derived classes connect to changed.
    connect(this, &Entity::changed, this, [this] { coloursDirty_ = true; });
}

DI2LinesBase::~DI2LinesBase() = default;

// The colours need no refresh here, since the vertex is not drawn until markObject takes it into a
// piece.
void DI2LinesBase::addVertex(const DVect& pos, double value)
{
    appendPosition(vertices_, pos);
    values_.push_back(float(value));
}

void DI2LinesBase::markObject(int colourIndex, int flags, bool closed)
{
    const size_t end = values_.size();
    // Without new vertices no piece is made, so no pick number is used up.
    if (end == open_)
        return;
    // Closing repeats the first vertex with its value: vertices 0, 1 and 2 become the piece [0,
    // 4). With two vertices the closing segment would only run back over the first one, so nothing
    // is added.
    if (closed && end - open_ > 2) {
        appendPosition(vertices_, positionAt(vertices_, open_));
        values_.push_back(values_[open_]);
    }
    const auto piece = uint32_t(pieces_.size());
    Piece p{open_, values_.size(), colourIndex, flags};
    pieces_.push_back(p);
    // A strip of one vertex has no segment to draw, so its position is copied to the point arrays.
    // pointVertex_ keeps its index in the vertex list, from which render fetches the colour.
    if (p.end_ - p.begin_ == 1) {
        points_.insert(points_.end(), vertices_.begin() + 3 * std::ptrdiff_t(p.begin_),
                       vertices_.begin() + 3 * std::ptrdiff_t(p.end_));
        pieceOfPoint_.push_back(piece);
        pointVertex_.push_back(p.begin_);
    }
    // Pieces of one vertex are entered here as well, which keeps ends_ in step with pieces_.
    // Pieces of 3 and 1 vertices give the ends 3 and 4 and the vertex owners 0, 0, 0, 1.
    ends_.push_back(p.end_);
    pieceOfVertex_.resize(p.end_, piece);
    open_ = p.end_;
    coloursDirty_ = true;
}

std::pair<size_t, size_t> DI2LinesBase::getPieceVertices(size_t piece) const
{
    if (piece >= pieces_.size())
        return {0, 0};
    return {pieces_[piece].begin_, pieces_[piece].end_};
}

int DI2LinesBase::getObjectNumber(RenderTarget* target, const QPoint& point, int radius, bool first) const
{
    const std::vector<uint32_t> picks = getLocalPicks(target, point, radius, first);
    for (const uint32_t p : picks) {
        // A piece takes one pick, so the local pick is the piece's index.
        if (p < pieces_.size())
            return int(p);
    }
    return -1;
}

DVect DI2LinesBase::getIntersection(RenderTarget* target, const QPoint& point, int piece) const
{
    if (!target || piece < 0 || size_t(piece) >= pieces_.size())
        return DVect();
    const Piece& p = pieces_[size_t(piece)];
    if (p.end_ - p.begin_ == 1)
        return getVertex(p.begin_);
#if KELVOR_DIM == 3
    // The ray goes from the window point at the near depth to the same point at the far depth.
    const DVect3 o = target->windowToReal(point, RenderTarget::near_win_);
    const DVect3 d = target->windowToReal(point, RenderTarget::far_win_) - o;
#else
    const DVect q = fromVect3(target->windowToReal(point, RenderTarget::near_win_));
#endif
    // The first vertex is the answer if no segment gives a smaller distance, as when the distances
    // come out NaN. On a tie the earlier segment is kept.
    DVect best = getVertex(p.begin_);
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t v = p.begin_ + 1; v < p.end_; ++v) {
        const DVect a = getVertex(v - 1);
        const DVect b = getVertex(v);
#if KELVOR_DIM == 3
        const DVect at = a + (b - a) * linesNearestToRay(a, b, o, d);
        const double distance = linesDistanceToRay(at, o, d);
#else
        const DVect at = a + (b - a) * linesNearestOnSegment(a, b, q);
        const double distance = (at - q).mag();
#endif
        if (distance < bestDistance) {
            bestDistance = distance;
            best = at;
        }
    }
    return best;
}

// Drops the vertices, the pieces and the arrays made from them, along with an unfinished piece.
// The line attribute stays as it is, and no changed signal is sent.
void DI2LinesBase::clear()
{
    vertices_.clear();
    values_.clear();
    pieces_.clear();
    open_ = 0;
    ends_.clear();
    pieceOfVertex_.clear();
    points_.clear();
    pieceOfPoint_.clear();
    pointVertex_.clear();
    stripPicks_.invalidate();
    pointPicks_.invalidate();
    coloursDirty_ = true;
}

uint32_t DI2LinesBase::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The pick range is set even if nothing gets drawn, so switching the lines off does not alter
    // the returned number.
    const uint32_t next = nextPick(firstPick, pieces_.size());
    setFirstPick(firstPick);
    setLastPick(next);
    if (!target || pieces_.empty() || !line_.getBool())
        return next;
    if (coloursDirty_ || rgbaAlpha_ != alpha) {
        vertexColors(rgba_, alpha);
        coloursDirty_ = false;
        rgbaAlpha_ = alpha;
    }
    // open_ is the end of the last finished piece, which leaves out vertices still waiting for
    // markObject. rgba_ and pieceOfVertex_ cover the same vertices.
    const uint64_t drawn = open_;
    line_.renderState(target, alpha, 0);
    target->setState(RenderTarget::LightingState, false);
    target->setClientState(RenderTarget::VertexArrayClientState, true);
    target->setClientState(RenderTarget::ColorArrayClientState, true);
    target->setVertexPointer(3, vertices_.data(), drawn, 0);
    target->setColorPointer(4, rgba_.data(), 0);
    target->setPickColorPointer(stripPicks_.get(firstPick, pieceOfVertex_), 0);
    target->drawArray(RenderTarget::LineStripObject, drawn, &ends_);
    if (!points_.empty()) {
        // rgba_ follows the vertex list at four bytes a vertex, so the colours of the single
        // points have to be gathered into an array of their own.
        pointRgba_.clear();
        for (const size_t v : pointVertex_)
            pointRgba_.insert(pointRgba_.end(), rgba_.begin() + 4 * std::ptrdiff_t(v), rgba_.begin() + 4 * std::ptrdiff_t(v) + 4);
        // Twice the line width, with the width taken as at least 1: a width of 3 gives points of
        // 6, a width of 0.5 points of 2.
        target->setPointSize(std::max(line_.getWidth(), 1.0f) * 2.0f);
        target->setVertexPointer(3, points_.data(), pointVertex_.size(), 0);
        target->setColorPointer(4, pointRgba_.data(), 0);
        target->setPickColorPointer(pointPicks_.get(firstPick, pieceOfPoint_), 0);
        target->drawArray(RenderTarget::PointsObject, pointVertex_.size(), nullptr);
    }
    // The client arrays and the stipple are switched off again, so that they do not carry over to
    // what is drawn next.
    target->setClientState(RenderTarget::ColorArrayClientState, false);
    target->setClientState(RenderTarget::VertexArrayClientState, false);
    target->setState(RenderTarget::LineStippleState, false);
    return next;
}

DExtent DI2LinesBase::getExtent() const
{
    DExtent e = DExtent::nothing();
    for (size_t v = 0; v < open_; ++v)
        e.expandToInclude(getVertex(v));
    return e;
}

PickObject DI2LinesBase::getPickObject(uint32_t localPick) const
{
    PickObject p;
    if (localPick < pieces_.size())
        p.id_ = localPick;
    return p;
}

bool DI2LinesBase::modify(const kelvor::IParse& par)
{
    bool any = false;
    // Words of the line and of the derived class may come in any order. modifyMore is also called
    // when no token is left, so it has to cope with that and return false to end the loop.
    for (;;) {
        if (par.isToken() && par.keywordTestEnum("line") == 1)
            requireWords(par, line_.modify(par));
        else if (!modifyMore(par))
            break;
        any = true;
    }
    return any;
}

QStringList DI2LinesBase::getCommandSwitches() const
{
    return prefixed(QStringLiteral("line"), line_.getCommandSwitches()) + switchesMore();
}

QList<QWidget*> DI2LinesBase::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    appendPanels(list, line_.addControls(parent, QStringLiteral("Line"), QStringLiteral("The look of the lines.")));
    return list;
}

void DI2LinesBase::save(kelvor::Archive2& a) const { a.saveObj("Line", line_); }

bool DI2LinesBase::restore(kelvor::Archive2& a, uint64_t label)
{
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case kelvor::Label("Line").encode_:
        return a.restoreObj(line_);
    default:
        return false;
    }
}

// ---- DI2Lines

DI2Lines::DI2Lines(QObject* parent) : DI2LinesBase(parent)
{
    insertEntityPrivate(&colourMap_, nullptr);
    connect(&colourMap_, &Entity::changed, this, &Entity::changed);
}

DI2Lines::~DI2Lines() = default;

// Writes one colour for each vertex of a piece, the repeated closing vertex included, since render
// reads the array by vertex index.
void DI2Lines::vertexColors(std::vector<uint8_t>& rgba, int alpha)
{
    rgba.clear();
    for (const Piece& p : pieces()) {
        const QColor c = colourMap_.getColor(p.colour_);
        for (size_t v = p.begin_; v < p.end_; ++v)
            appendColor(rgba, c, alpha);
    }
}

bool DI2Lines::modifyMore(const kelvor::IParse& par)
{
    if (!par.isToken() || par.keywordTestEnum("color-list") != 1)
        return false;
    requireWords(par, colourMap_.modify(par));
    return true;
}

QStringList DI2Lines::switchesMore() const { return prefixed(QStringLiteral("color-list"), colourMap_.getCommandSwitches()); }

QList<QWidget*> DI2Lines::addControls(QWidget* parent)
{
    QList<QWidget*> list = DI2LinesBase::addControls(parent);
    appendPanels(list, colourMap_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("The colours of the lines.")));
    return list;
}

void DI2Lines::renderLegend(QPainter& painter, LegendBase* legend)
{
    legendColorList(painter, legend, colourMap_);
}

void DI2Lines::save(kelvor::Archive2& a) const
{
    DI2LinesBase::save(a);
    a.saveObj("ColorMap", colourMap_);
}

bool DI2Lines::restore(kelvor::Archive2& a, uint64_t label)
{
    // The own label is tested first; the start and finish labels are left to the base.
    if (label == kelvor::Label("ColorMap").encode_)
        return a.restoreObj(colourMap_);
    return DI2LinesBase::restore(a, label);
}

// ---- DI2LineContoursVertex

DI2LineContoursVertex::DI2LineContoursVertex(QObject* parent) : DI2LinesBase(parent) {}

DI2LineContoursVertex::~DI2LineContoursVertex() = default;

void DI2LineContoursVertex::vertexColors(std::vector<uint8_t>& rgba, int alpha)
{
    rgba.clear();
    double lo = std::numeric_limits<double>::max();
    double hi = -lo;
    const size_t drawn = pieces().empty() ? 0 : pieces().back().end_;
    for (size_t v = 0; v < drawn; ++v) {
        const double value = getVertexValue(v);
        // NaN and infinite values are kept out of the range, as one of them would spoil the scale
        // for the other vertices.
        if (std::isfinite(value)) {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    }
    // lo is still above hi when no finite value was found, and the range then becomes 0 to 0.
    if (lo > hi)
        lo = hi = 0.0;
    contour_.setRange(lo, hi);
    // Vertices with a value that is not finite get an entry too, or the later colours would move
    // to the wrong vertices.
    for (size_t v = 0; v < drawn; ++v)
        appendColor(rgba, contour_.color(getVertexValue(v)), alpha);
}

double DI2LineContoursVertex::getContourValue(int piece, const DVect& point) const
{
    if (piece < 0 || size_t(piece) >= getPieceCount())
        return 0.0;
    const auto [begin, end] = getPieceVertices(size_t(piece));
    // Starts from the first vertex, which also settles a piece of one vertex because the loop
    // below does not run.
    double value = getVertexValue(begin);
    double best = (getVertex(begin) - point).mag();
    for (size_t v = begin + 1; v < end; ++v) {
        const DVect a = getVertex(v - 1);
        const DVect b = getVertex(v);
        const double t = linesNearestOnSegment(a, b, point);
        const double distance = (a + (b - a) * t - point).mag();
        if (distance < best) {
            best = distance;
            // Linear between the two ends: values 10 and 20 with t = 0.25 give 12.5.
            value = getVertexValue(v - 1) + (getVertexValue(v) - getVertexValue(v - 1)) * t;
        }
    }
    return value;
}

bool DI2LineContoursVertex::modifyMore(const kelvor::IParse& par)
{
    if (!contour_.modify(par))
        return false;
    // contour_ is not connected to changed in the constructor, so the signal is sent by hand. It
    // also marks the cached colours as out of date.
    Q_EMIT changed();
    return true;
}

QStringList DI2LineContoursVertex::switchesMore() const { return contour_.getCommandSwitches(); }

void DI2LineContoursVertex::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (getPieceCount() == 0)
        return;
    // Shows the range held by contour_, which vertexColors sets from the vertex values.
    legendRange(painter, legend, contour_);
}

void DI2LineContoursVertex::save(kelvor::Archive2& a) const
{
    DI2LinesBase::save(a);
    contour_.save(a);
}

bool DI2LineContoursVertex::restore(kelvor::Archive2& a, uint64_t label)
{
    // The ramp is offered the label first, and what it does not take goes to the base.
    if (contour_.restore(a, label)) {
        Q_EMIT changed();
        return true;
    }
    return DI2LinesBase::restore(a, label);
}

} // namespace kelvorxd
