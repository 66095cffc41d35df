/*
 * Draws a box around the model with minor and major grid lines, value labels on its outline edges
 * and optional arrows along the axes. Each render() runs one chain in a fixed order: autoRange()
 * takes the corners from the target, updateRange() derives centre, radii and widened bounds,
 * autoSpacing() picks the grid steps, and updateCorners() fills cube_ and the box polygons. The
 * drawing methods read that derived state. Values from commands, panels and the archive pass
 * through the same setters, which signal only on a real change, so render() can call them without
 * asking for endless redraws.
 */
#include "guilib/src/plotitemscalebox.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "base/src/formatcore.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kelvorxd {

namespace {

using kelvor::IParse;

#if KELVOR_DIM == 3
// The faces by their corners: y minimum, y maximum, x maximum, x minimum, z minimum, z maximum.
constexpr int scaleBoxFaces[6][4] = {{0, 1, 5, 4}, {2, 6, 7, 3}, {1, 3, 7, 5}, {0, 4, 6, 2}, {0, 2, 3, 1}, {4, 5, 7, 6}};
// The edges by axis, four each: along x, along y, along z.
constexpr int scaleBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
#endif

QString onOff(bool on) { return toQString(on, QStringLiteral("on,off")); }

// Command numbers: the shortest text that reads back to the same double.
QString commandNumber(double v) { return toQString(v); }

QString commandVector(const DVect& v)
{
    QStringList parts;
    for (unsigned k = 0; k < DVect::size(); ++k)
        parts << commandNumber(v[k]);
    return parts.join(QLatin1Char(' '));
}

QString legendNumber(double v) { return QString::number(v, 'g', -1); }

// The corner setter and the command reader use this to keep NaN and infinity out of the corners,
// since the centre, the radii and the grid steps all derive from them.
bool finiteVector(const DVect& v)
{
    for (unsigned k = 0; k < DVect::size(); ++k) {
        if (!std::isfinite(v[k]))
            return false;
    }
    return true;
}

// The sum of absolute components serves two ends: the mean side of the box in updateRange() and
// the size of the coordinates when drawScaleEdge() decides what counts as zero.
double sumAbs(const DVect& v)
{
    double s = 0.0;
    for (unsigned k = 0; k < DVect::size(); ++k)
        s += std::abs(v[k]);
    return s;
}

// A number by command: any finite value; anything else is the parser's error at the word.
double readFinite(const IParse& par)
{
    double v = 0.0;
    const IParse::RetCode rc = par.isDouble(&v);
    if (rc != IParse::rcOK)
        par.checkError(rc);
    if (!std::isfinite(v)) {
        // The number has already been consumed, so the parser steps back one word and the error
        // falls on the number itself.
        par.decrement();
        par.checkError(IParse::rcBad);
    }
    return v;
}

// A corner by command: the components as numbers ("1 2 3", as the switches write them) or
// the parser's vector "(1,2,3)"; finite components only.
DVect readFiniteVector(const IParse& par)
{
    DVect v;
    // The bracketed form is tried first. When it is not there, one number per dimension is read,
    // and a missing component is an error at its place.
    if (par.isDVect(&v) == IParse::rcOK) {
        if (!finiteVector(v)) {
            par.decrement();
            par.checkError(IParse::rcBad);
        }
        return v;
    }
    for (unsigned k = 0; k < DVect::size(); ++k)
        v[k] = readFinite(par);
    return v;
}

// Where the multiples of a step fall on an edge a-b: parameters t0 + i dt (0 at a, 1 at b)
// for i from -below to above, on the edge's axis.
struct EdgeSteps {
    // The defaults describe an edge without steps: a loop from -below to above runs from 0 to -1
    // and so draws nothing. Early returns in edgeSteps() rely on this.
    float t0 = 0.0f;
    float dt = 0.0f;
    int below = 0;
    int above = -1;
    unsigned axis = 0;
    bool abandon = false; // the counts are out of step: draw no more of this face or edge
};

// Picks the axis along which the edge runs. The components are compared with their signs, so the
// edge must go from its low end to its high end, as the pairs taken from the face and edge tables
// do. For (0, 10, 0) the first test fails, y is greater than z, and the result is 1.
unsigned edgeAxis(const DVect& d)
{
#if KELVOR_DIM == 3
    if (d.x() > d.y() && d.x() > d.z())
        return 0;
    return d.y() <= d.z() ? 2 : 1;
#else
    return d.x() <= d.y() ? 1 : 0;
#endif
}

// Finds the multiples of the step on an edge, counted outward from the one at or below its middle.
// For an edge from -3 to 12 with step 5, mid is 0, below is 0, above is 2, t0 is 3/15 = 0.2 and dt
// is 5/15; the parameters 0.2, 0.533 and 0.867 give the coordinates 0, 5 and 10.
EdgeSteps edgeSteps(const DVect& a, const DVect& b, double step, int limit)
{
    EdgeSteps out;
    const double length = (b - a).mag();
    // The comparisons are written negated so that a NaN step or length also ends here.
    if (!(step > 0.0) || !(length > 0.0) || !std::isfinite(length))
        return out;
    const double s = PlotItemScaleBox::coarsenStep(length, step, limit);
    out.axis = edgeAxis(b - a);
    const double u = a[out.axis];
    const double v = b[out.axis];
    // A reversed or flat edge has no steps. The test also protects the divisions by v - u below.
    if (!(v - u > 0.0))
        return out;
    const double mid = std::floor((u + v) / 2.0 / s) * s;
    const double cap = PlotItemScaleBox::sideCap_;
    // The cap is applied while the counts are still doubles, so an enormous quotient is cut down
    // before it is converted to int. A NaN passes through std::min and is caught by the next test.
    const double below = std::min(std::floor((mid - u) / s), cap);
    const double above = std::min(std::floor((v - mid) / s), cap);
    // In exact arithmetic the two counts differ by at most two, because mid lies within one step
    // of the centre. A difference above 1000 shows that the coordinates have lost the precision
    // the step needs.
    if (!std::isfinite(below) || !std::isfinite(above) || std::abs(below - above) > 1000.0) {
        out.abandon = true;
        return out;
    }
    out.below = int(below);
    out.above = int(above);
    out.t0 = float((mid - u) / (v - u));
    out.dt = float(s / (v - u));
    return out;
}

void line(RenderTarget* target, const DVect& a, const DVect& b)
{
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(a);
    target->setVertex(b);
    target->end();
}

// Panels: the title and help; a child that follows a switch of the item.
AttributeWidget* scaleBoxPanel(QWidget* parent, const QString& title, const QString& help)
{
    auto* w = new AttributeWidget(title, parent);
    if (!help.isEmpty())
        w->setWhatsThis(help);
    return w;
}

} // namespace

// Registers the parts as entities of this item and sets their starting look. The final
// updateRange() derives centre, radii and bounds from the default corners, so getExtent() has
// values before the first drawing pass.
PlotItemScaleBox::PlotItemScaleBox(QObject* parent) : PlotItem(parent)
{
    for (Entity* e : std::initializer_list<Entity*>{&rangeCaption_, &axes_, &dipoly_, &attLineMajor_, &attLineMinor_,
                                                    &attLineLabel_, &gridScaleCaption_, &diLabels_, &scaleExponent_})
        insertEntityPrivate(e, nullptr);
    LegendBase::setDefaultFont(rangeCaption_);
    rangeCaption_.setUsesBool(true);
    LegendBase::setDefaultFont(gridScaleCaption_);
    gridScaleCaption_.setUsesBool(true);
    attLineMajor_.setWidth(2.0f);
    dipoly_.getColorMap().setCategory(QStringLiteral("ScaleBox"), false);
    dipoly_.getAttPolygons().setCull(true);
    dipoly_.getAttPolygons().setWireframeTransparency(0);
    diLabels_.setUniformColor(true);
    diLabels_.getAttText().setUsesBool(false);
    // The axes and the two grid line attributes are not in this list; addControls() connects them
    // when panels are made.
    for (Entity* e : std::initializer_list<Entity*>{&rangeCaption_, &gridScaleCaption_, &attLineLabel_, &dipoly_,
                                                    &diLabels_, &scaleExponent_})
        connect(e, &Entity::changed, this, &Entity::changed);
#if KELVOR_DIM == 3
    setUsesTransparency(true);
    setTransparency(75);
#endif
    updateRange();
}

PlotItemScaleBox::~PlotItemScaleBox() = default;

// The new item starts with the default settings. Nothing of this item's state is carried over.
PlotItem* PlotItemScaleBox::clone(QObject* parent, uint32_t code) const
{
    Q_UNUSED(code)
    return new PlotItemScaleBox(parent);
}

QStringList PlotItemScaleBox::getTreeNames2() const
{
    return {QStringLiteral("Misc"), QStringLiteral("ScaleBox"), QStringLiteral("Scalebox"),
            QStringLiteral("Box to provide extent and scale of the visualization")};
}

// ---- setters

namespace {
// Stores a value and signals it when it differs, and returns true only then, so that callers ask
// for a redraw only on a change. The signal must take the value by copy for T to be deduced;
// signals that take a const reference go through setScale() or setCorner() instead.
template <class Item, class T>
bool storeValue(Item* item, T& member, const T& value, void (Item::*signal)(T))
{
    if (member == value)
        return false;
    member = value;
    Q_EMIT(item->*signal)(value);
    return true;
}
} // namespace

void PlotItemScaleBox::setShowBoxBool(bool on)
{
    if (storeValue(this, showBoxBool_, on, &PlotItemScaleBox::showBoxBoolChanged))
        Q_EMIT renderRequired();
}

void PlotItemScaleBox::setShowGridMinorBool(bool on)
{
    if (storeValue(this, showGridMinorBool_, on, &PlotItemScaleBox::showGridMinorBoolChanged))
        Q_EMIT renderRequired();
}

void PlotItemScaleBox::setShowGridMajorBool(bool on)
{
    if (storeValue(this, showGridMajorBool_, on, &PlotItemScaleBox::showGridMajorBoolChanged))
        Q_EMIT renderRequired();
}

void PlotItemScaleBox::setAutoGridMinorBool(bool on)
{
    if (storeValue(this, autoGridMinorBool_, on, &PlotItemScaleBox::autoGridMinorBoolChanged))
        Q_EMIT renderRequired();
}

void PlotItemScaleBox::setAutoGridMajorBool(bool on)
{
    if (storeValue(this, autoGridMajorBool_, on, &PlotItemScaleBox::autoGridMajorBoolChanged))
        Q_EMIT renderRequired();
}

// Shared by the user's setters and autoSpacing(). Non-finite values are refused and anything below
// minScale_ is raised to it. The clamp comes before the comparison, so entering a too small value
// twice signals once at most.
bool PlotItemScaleBox::setScale(double& member, double value, void (PlotItemScaleBox::*signal)(const double&))
{
    if (!std::isfinite(value))
        return false;
    value = std::max(value, minScale_);
    if (value == member)
        return false;
    member = value;
    Q_EMIT(this->*signal)(member);
    Q_EMIT renderRequired();
    return true;
}

void PlotItemScaleBox::setGridMinorScale(const double& scale)
{
    setScale(gridMinorScale_, scale, &PlotItemScaleBox::gridMinorScaleChanged);
}

void PlotItemScaleBox::setGridMajorScale(const double& scale)
{
    setScale(gridMajorScale_, scale, &PlotItemScaleBox::gridMajorScaleChanged);
}

void PlotItemScaleBox::setShowFrontBool(bool on)
{
    if (storeValue(this, showFrontBool_, on, &PlotItemScaleBox::showFrontBoolChanged))
        Q_EMIT changed();
}

void PlotItemScaleBox::setShowLabelsBool(bool on)
{
    if (storeValue(this, showLabelsBool_, on, &PlotItemScaleBox::showLabelsBoolChanged))
        Q_EMIT renderRequired();
}

void PlotItemScaleBox::setShowAxesBool(bool on)
{
    if (storeValue(this, showAxesBool_, on, &PlotItemScaleBox::showAxesBoolChanged))
        Q_EMIT changed();
}

void PlotItemScaleBox::setShowAxesLabelsBool(bool on)
{
    if (storeValue(this, showAxesLabelsBool_, on, &PlotItemScaleBox::showAxesLabelsBoolChanged))
        Q_EMIT changed();
}

void PlotItemScaleBox::setRangeMargin(const double& margin)
{
    if (!std::isfinite(margin))
        return;
    // A negative margin becomes 0, so the margin can widen the box but never shrink it below the
    // model corners.
    const double m = std::max(margin, 0.0);
    if (m == relmargin_)
        return;
    relmargin_ = m;
    Q_EMIT rangeMarginChanged(relmargin_);
    Q_EMIT renderRequired();
    updateRange();
}

void PlotItemScaleBox::setAutoRangeBool(bool on)
{
    if (storeValue(this, autoRangeBool_, on, &PlotItemScaleBox::autoRangeBoolChanged))
        Q_EMIT renderRequired();
}

// Each corner is stored as given, and the minimum may lie above the maximum on any axis, because
// updateRange() sorts them by component. The exponent and the derived range are renewed here at
// once, so generate() can start from them without deriving them again.
bool PlotItemScaleBox::setCorner(DVect& member, const DVect& value, void (PlotItemScaleBox::*signal)(const DVect&))
{
    if (!finiteVector(value) || value == member)
        return false;
    member = value;
    Q_EMIT(this->*signal)(member);
    updateExponent();
    updateRange();
    return true;
}

void PlotItemScaleBox::setModelMin(const DVect& corner) { setCorner(modelMin_, corner, &PlotItemScaleBox::modelMinChanged); }

void PlotItemScaleBox::setModelMax(const DVect& corner) { setCorner(modelMax_, corner, &PlotItemScaleBox::modelMaxChanged); }

void PlotItemScaleBox::updateExponent()
{
    // An exponent set by hand is left alone. Otherwise one exponent serves all axes, computed from
    // the smallest and largest component of both corners: (0, -5, 0) and (10, 20, 3000) give -5
    // and 3000.
    if (!scaleExponent_.getAutoExponent())
        return;
    const double lo = std::min(modelMin_.minComp(), modelMax_.minComp());
    const double hi = std::max(modelMin_.maxComp(), modelMax_.maxComp());
    scaleExponent_.computeExponent(lo, hi);
}

// Returns the step itself while at most limit steps fit in the length, otherwise the first larger
// step from the series 1, 2, 5 times a power of ten that fits. Length 100, step 1 and limit 20
// give wanted 5 and decade 1; 1 is not larger than the step, 2 still gives 50 intervals, and 5
// gives 20, so 5 is returned. The limit must be above 0, because the length is divided by it.
double PlotItemScaleBox::coarsenStep(double length, double step, int limit)
{
    if (!(step > 0.0) || !std::isfinite(length) || std::floor(length / step) <= limit)
        return step;
    const double wanted = length / limit;
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    static constexpr double series[3] = {1.0, 2.0, 5.0};
    // Ten times the first decade already exceeds wanted, so the answer normally lies in the first
    // or second round. The guard bounds the search if rounding or underflow spoils the decade, and
    // the plain quotient is then used.
    for (int guard = 0; guard < 8; ++guard, decade *= 10.0) {
        for (double m : series) {
            const double s = m * decade;
            if (s > step && std::floor(length / s) <= limit)
                return s;
        }
    }
    return wanted;
}

// ---- range, spacing and corners

void PlotItemScaleBox::updateRange()
{
    // Nothing is done while corners and margin equal the copies from the last derivation. Without
    // this return each render() would emit renderRequired and cause the next one. derived_ forces
    // the first run, when the copies mean nothing yet.
    if (derived_ && modelMin_ == copymodelmin_ && modelMax_ == copymodelmax_ && relmargin_ == copyrelmargin_)
        return;
    derived_ = true;
    copymodelmin_ = modelMin_;
    copymodelmax_ = modelMax_;
    copyrelmargin_ = relmargin_;
    DVect lo, hi;
    for (unsigned k = 0; k < DVect::size(); ++k) {
        // The corners are sorted by component, so they may be given in any order.
        lo[k] = std::min(modelMin_[k], modelMax_[k]);
        hi[k] = std::max(modelMin_[k], modelMax_[k]);
    }
    rangeCenter_ = (lo + hi) / 2.0;
    const DVect half = (hi - lo) / 2.0;
#if KELVOR_DIM == 3
    // This is the mean side of the box. Corners (0, 0, 0) and (10, 20, 30) give half sides 5, 10,
    // 15 and a mean of 2 * 30 / 3 = 20. In two dimensions the sum of the two half sides is already
    // the mean.
    rangeDiameter_ = 2.0 * sumAbs(half) / 3.0;
#else
    rangeDiameter_ = sumAbs(half);
#endif
    // Half the margin goes on each side, by the same length on every axis. With the mean side 20
    // and a margin of 0.1 this is 1, so that box runs from (-1, -1, -1) to (11, 21, 31). A margin
    // above 0 therefore gives thickness to a model that is flat along one axis.
    const double m = relmargin_ * rangeDiameter_ * 0.5;
    rangeRadius_ = half + DVect(m);
    rangeMin_ = rangeCenter_ - rangeRadius_;
    rangeMax_ = rangeCenter_ + rangeRadius_;
    Q_EMIT renderRequired();
}

// Follows the model as the target reports it, and falls back to the box from 0 to 1 when there is
// no target or nothing in the model has an extent. Going through the setters keeps the panel
// fields showing the corners in use.
void PlotItemScaleBox::autoRange(RenderTarget* target)
{
    const DExtent e = target ? target->getModelExtent() : DExtent::nothing();
    if (e.isEmpty()) {
        setModelMin(DVect(0.0));
        setModelMax(DVect(1.0));
    } else {
        setModelMin(e.lowerBound());
        setModelMax(e.upperBound());
    }
    // Done even when neither corner moved, which covers an exponent that has turned automatic
    // since the last pass.
    updateExponent();
}

// Picks the steps from the mean side, so updateRange() must have run before. Either grid may be
// automatic without the other.
void PlotItemScaleBox::autoSpacing()
{
    if (!autoGridMinorBool_ && !autoGridMajorBool_)
        return;
    if (rangeMin_.x() > rangeMax_.x())
        return;
    // A mean side of 0 (a box of one point) has no spacing of its own: keep the last.
    const double d = rangeDiameter_;
    if (!(d > 0.0) || !std::isfinite(d))
        return;
    // This power of ten is one decade below the leading digit of d, so count falls between 10 and
    // 100. The choice below then keeps the steps at 1, 2 or 5 times a power of ten.
    const double p = std::pow(10.0, std::floor(std::log10(d) - 1.0));
    if (!(p > 0.0) || !std::isfinite(p))
        return;
    const double count = std::floor(d / p + 0.5);
    if (!std::isfinite(count))
        return;
    const int n = int(count);
    // For d = 20, p is 1 and n is 20, giving minor 1 and major 10. For d = 37 the steps are 2 and
    // 10, for d = 70 they are 5 and 20, and for d = 100, where p is 10 and n is 10, they are 10
    // and 50. The two limits differ by one on purpose of the table: n = 20 keeps the fine minor
    // step but already takes the wider major step.
    const double minor = n <= 20 ? p : (n <= 50 ? 2.0 * p : 5.0 * p);
    const double major = n <= 19 ? 5.0 * p : (n <= 50 ? 10.0 * p : 20.0 * p);
    if (autoGridMinorBool_)
        setScale(gridMinorScale_, minor, &PlotItemScaleBox::gridMinorScaleChanged);
    if (autoGridMajorBool_)
        setScale(gridMajorScale_, major, &PlotItemScaleBox::gridMajorScaleChanged);
}

void PlotItemScaleBox::updateCorners()
{
    // On an unusable range the corners of the last good pass stay in cube_. The comparison is
    // negated so that a NaN centre is refused as well, and the loop below does the same for a side
    // without length.
    if (rangeMin_.x() > rangeMax_.x() || !(rangeCenter_.mag() <= 1e20))
        return;
    for (unsigned k = 0; k < DVect::size(); ++k) {
        if (!(rangeRadius_[k] > 0.0) || !std::isfinite(rangeRadius_[k]))
            return;
    }
    // Bit k of the corner number chooses the high side of axis k. Corner 5 is binary 101: high x,
    // low y, high z. The face and edge tables and the two-dimensional calls below depend on this
    // numbering.
    for (int i = 0; i < cornerCount_; ++i) {
        DVect c = rangeCenter_;
        for (unsigned k = 0; k < DVect::size(); ++k)
            c[k] += (i & (1 << k)) ? rangeRadius_[k] : -rangeRadius_[k];
        cube_[size_t(i)] = c;
    }
#if KELVOR_DIM == 3
    AttColorMap& map = dipoly_.getColorMap();
    const int colours[3] = {map.indexFromLabelFast(QStringLiteral("X"), true),
                            map.indexFromLabelFast(QStringLiteral("Y"), true),
                            map.indexFromLabelFast(QStringLiteral("Z"), true)};
    // The polygons are rebuilt from nothing on each pass, so the clear must come first or faces
    // would pile up. The quotient f / 2 gives 0, 0, 1, 1, 2, 2, so opposite faces share a colour.
    if (usesBox_ && showBoxBool_) {
        dipoly_.clear();
        for (int f = 0; f < 6; ++f) {
            for (int j = 0; j < 4; ++j)
                dipoly_.addVertex(cube_[size_t(scaleBoxFaces[f][j])]);
            dipoly_.markObject(colours[f / 2], 0, false);
        }
    }
#endif
}

// updateRange() is not needed here, since the constructor and the setters of corners and margin
// have already run it.
void PlotItemScaleBox::generate(RenderTarget* target)
{
    PlotItem::generate(target);
    autoSpacing();
    updateCorners();
}

void PlotItemScaleBox::initialize()
{
    PlotItem::initialize();
    axes_.initialize(nullptr);
    dipoly_.initialize(nullptr);
    diLabels_.initialize(nullptr);
}

void PlotItemScaleBox::reset()
{
    PlotItem::reset();
    axes_.reset(nullptr);
    dipoly_.reset(nullptr);
    diLabels_.reset(nullptr);
}

// ---- drawing

uint32_t PlotItemScaleBox::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    if (!target)
        return firstPick;
    // The order matters: the bounds come from the corners, the steps from the bounds, and cube_
    // must be current before any face, edge or label is drawn.
    if (autoRangeBool_)
        autoRange(target);
    updateRange();
    autoSpacing();
    updateCorners();

    // The base and the box polygons are the users of pick numbers here. Grid lines, labels and
    // arrows leave the count as it is.
    uint32_t pick = PlotItem::render(target, alpha, firstPick);
    if (usesBox_ && showBoxBool_)
        pick = dipoly_.render(target, alpha, pick);

    // Grid lines and labels are drawn unlit and blended. The state is popped again only when the
    // push succeeded.
    const bool pushed = target->pushAll();
    target->setState(RenderTarget::LightingState, false);
    target->setState(RenderTarget::BlendState, true);
#if KELVOR_DIM == 3
    for (const auto& f : scaleBoxFaces)
        drawScaleRectangle(target, alpha, cube_[size_t(f[0])], cube_[size_t(f[1])], cube_[size_t(f[2])], cube_[size_t(f[3])]);
#else
    // The corners are passed as 0, 1, 3, 2 to go around the rectangle; in numeric order the second
    // side would be a diagonal.
    drawScaleRectangle(target, alpha, cube_[0], cube_[1], cube_[3], cube_[2]);
#endif
    if (showLabelsBool_)
        drawLabels(target, alpha);
    if (pushed)
        target->popAll();

    if (showAxesBool_) {
        // The arrows are lit, filled solids, so they get a state of their own after the line state
        // has been popped.
        const bool again = target->pushAll();
        target->setState(RenderTarget::LightingState, true);
        target->setSmoothShadeModel(false);
        target->setPolygonMode(RenderTarget::FrontAndBackPolygonType, RenderTarget::FillPolygonMode);
        // The arrows start at the low corner, and twice the radius is the full side, so each spans
        // its side of the widened box.
        axes_.setPosition(rangeMin_);
        // The flag labels the arrows along the standard axes.
        axes_.drawAbsoluteAxesWithLength(target, alpha, rangeRadius_ * 2.0, showAxesLabelsBool_);
        if (again)
            target->popAll();
    }
    return pick;
}

// Paints the text over the finished picture. diLabels_ holds what drawLabels() collected during
// render(), so a drawing pass has to come before.
void PlotItemScaleBox::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    PlotItem::renderDevice(painter, target, pass);
    if (showLabelsBool_)
        diLabels_.renderDevice(painter, target);
    if (showAxesBool_ && showAxesLabelsBool_)
        axes_.renderDevice(painter, target);
}

void PlotItemScaleBox::drawScaleRectangle(RenderTarget* target, int alpha, const DVect& p0, const DVect& p1,
                                          const DVect& p2, const DVect& p3)
{
#if KELVOR_DIM == 3
    // With the front off, a face turned toward the viewer gets no grid. The face table lists its
    // corners so that this cross product points out of the box: for the face 0, 1, 5, 4 it is x
    // cross z, which is -y, the outward direction at the y minimum.
    if (!showFrontBool_) {
        const IView* view = target->getIView();
        const DVect3 normal = cross(p1 - p0, p2 - p0).unit();
        if (view && view->isPlaneTowardViewer(p0, normal))
            return;
    }
#endif
    struct Grid {
        bool on;
        const AttLine& line;
        double step;
    };
    const Grid grids[2] = {{showGridMinorBool_, attLineMinor_, gridMinorScale_},
                           {showGridMajorBool_, attLineMajor_, gridMajorScale_}};
    // The minor grid is drawn before the major one, so where their lines coincide the major line
    // comes later.
    for (const Grid& g : grids) {
        if (!g.on)
            continue;
        g.line.renderState(target, alpha, 0);
        // Lines across the face at the multiples along p0-p1, then along p0-p3.
        const EdgeSteps a = edgeSteps(p0, p1, g.step, gridLimit_);
        // Leaves the face altogether, so a major grid that has not been drawn yet is dropped with
        // it.
        if (a.abandon)
            return;
        for (int i = -a.below; i <= a.above; ++i) {
            const double t = a.t0 + float(i) * a.dt;
            // The same parameter on two opposite sides gives the ends of one line across the face.
            // This is why the corners must be in order around the face, p3 opposite p1.
            line(target, p0 + (p1 - p0) * t, p3 + (p2 - p3) * t);
        }
        // The second family runs the other way, between the sides p0-p3 and p1-p2, with its own
        // counts because this side may have another length.
        const EdgeSteps b = edgeSteps(p0, p3, g.step, gridLimit_);
        if (b.abandon)
            return;
        for (int i = -b.below; i <= b.above; ++i) {
            const double t = b.t0 + float(i) * b.dt;
            line(target, p0 + (p3 - p0) * t, p1 + (p2 - p1) * t);
        }
    }
}

void PlotItemScaleBox::drawLabels(RenderTarget* target, int alpha)
{
    diLabels_.clear();
    // The diagonal of the model corners, without the margin, sets the size of the ticks, so they
    // keep the same length on every edge.
    const double length = (modelMax_ - modelMin_).mag();
#if KELVOR_DIM == 3
    // An outline edge lies between a face toward the viewer and one turned away: it belongs to
    // exactly one face whose plane the eye is on the outer side of.
    int counts[8][8] = {};
    // Without a view no face is counted, so no edge qualifies and neither edges nor labels are
    // drawn.
    if (const IView* view = target->getIView()) {
        for (const auto& f : scaleBoxFaces) {
            const DVect3& q0 = cube_[size_t(f[0])];
            const DVect3 normal = cross(cube_[size_t(f[1])] - q0, cube_[size_t(f[2])] - q0);
            // Negated so that a NaN distance skips the face.
            if (!(view->getPlaneViewDistance(q0, normal) >= 0.0))
                continue;
            for (int j = 0; j < 4; ++j) {
                const int a = f[j];
                // The remainder joins the last corner back to the first. The smaller number is
                // used as the first index, so both faces count the same cell whichever way they
                // run along the edge, and the pairs of the edge table, also low number first, find
                // it.
                const int b = f[(j + 1) % 4];
                ++counts[std::min(a, b)][std::max(a, b)];
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int j = 0; j < 4; ++j) {
            const int* e = scaleBoxEdges[axis * 4 + j];
            // Edge 0-1 belongs to the faces at the y minimum and the z minimum. It counts 2 when
            // both are seen, 0 when neither is, and 1 when it lies on the outline. The first
            // outline edge of an axis is labelled and the search for that axis stops, so each axis
            // gets one labelled edge at most.
            if (counts[e[0]][e[1]] == 1) {
                drawScaleEdge(target, alpha, cube_[size_t(e[0])], cube_[size_t(e[1])], length, rangeCenter_, axis);
                break;
            }
        }
    }
#else
    // In two dimensions the labelled edges are fixed: the lower one for x and the left one for y.
    drawScaleEdge(target, alpha, cube_[0], cube_[1], length, rangeCenter_, 0);
    drawScaleEdge(target, alpha, cube_[0], cube_[2], length, rangeCenter_, 1);
#endif
    diLabels_.render(target, alpha, 0);
}

void PlotItemScaleBox::drawScaleEdge(RenderTarget* target, int alpha, const DVect& p0, const DVect& p1, double length,
                                     const DVect& centre, int axis)
{
    attLineLabel_.render(target, alpha, 0);
    line(target, p0, p1);
    const DVect along = (p1 - p0).unit();
    // The tick: perpendicular to the edge, in the plane of the edge and the centre, toward the
    // centre; drawn outward from the edge.
#if KELVOR_DIM == 3
    const DVect3 m = cross(p0 - centre, p1 - centre).unit();
    // m is perpendicular to the plane through the edge and the centre, so its product with the
    // edge direction lies in that plane at a right angle to the edge. A diagonal of 50 gives a
    // tick of length 2.
    const DVect tick = cross(m, along) * (length / 25.0);
#else
    const double side = cross(p0 - centre, p1 - centre);
    // The sign tells on which side of the edge the centre lies. For the lower edge from (-1, -1)
    // to (1, -1) around the origin the product is 2, and the tick vector points up toward the
    // centre. A centre on the edge gives a tick of no length.
    const double sign = side > 0.0 ? 1.0 : (side < 0.0 ? -1.0 : 0.0);
    const DVect tick = DVect(-along.y(), along.x()) * (sign * length / 25.0);
#endif
    // Labels use the major step but a limit of their own, so on a long edge they can stand farther
    // apart than the major lines.
    const EdgeSteps steps = edgeSteps(p0, p1, gridMajorScale_, labelLimit_);
    if (steps.abandon)
        return;
    // Coordinates computed from a parameter rarely come out as exactly 0. The threshold grows with
    // the coordinates: if the largest of the three sums is 30, a value smaller than 0.00003 is
    // labelled 0 instead of a tiny number.
    const double eps = 1e-6 * std::max({sumAbs(p0), sumAbs(p1), sumAbs(centre)});
    const double factor = scaleExponent_.getScaleFactor();
    for (int i = -steps.below; i <= steps.above; ++i) {
        const double t = steps.t0 + float(i) * steps.dt;
        const DVect p = p0 + (p1 - p0) * t;
        // Subtracting the tick draws it away from the centre, outside the box. The text is placed
        // at 1.2 times the tick, just beyond its end.
        line(target, p, p - tick);
        double value = p[steps.axis];
        if (std::abs(value) < eps)
            value = 0.0;
        // Only the text is multiplied by the exponent's factor; the position stays in model
        // coordinates.
        diLabels_.addLabel(p - tick * 1.2, p, toQString(value * factor, 0, 'g', 6, ' '), axis);
    }
}

// The widened box counts toward the extent while the box or one of the grids is switched on.
// Labels and arrows alone do not add it.
DExtent PlotItemScaleBox::getExtent() const
{
    DExtent e = PlotItem::getExtent();
    if (showBoxBool_ || showGridMinorBool_ || showGridMajorBool_) {
        e.expandToInclude(rangeMin_);
        e.expandToInclude(rangeMax_);
    }
    return e;
}

DExtent PlotItemScaleBox::getModelExtent() const
{
    // While automatic the box follows the model: it must not widen what it follows.
    return autoRangeBool_ ? DExtent::nothing() : getExtent();
}

bool PlotItemScaleBox::getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    if (out)
        *out = dipoly_.getIntersection(target, pos, int(localPick));
    return true;
}

// ---- legend

void PlotItemScaleBox::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    if (!legend)
        return;
    if (showBoxBool_)
        dipoly_.renderLegend(painter, legend);
    if (gridScaleCaption_.getBool()) {
        // The text attribute is set before the lines that use it, once for each group of entries.
        legend->setAttText(gridScaleCaption_);
        legend->add(painter, QStringLiteral("Major Scale = %1").arg(legendNumber(gridMajorScale_)), 2, true);
        legend->add(painter, QStringLiteral("Minor Scale = %1").arg(legendNumber(gridMinorScale_)), 2, true);
        if (showLabelsBool_)
            legend->add(painter, QStringLiteral("Exponent Multiplier = %1").arg(scaleExponent_.getExponent()), 2, true);
    }
    if (rangeCaption_.getBool()) {
        legend->setAttText(rangeCaption_);
        static const char* const names[3] = {"X", "Y", "Z"};
        // The bounds shown include the margin, so they can differ from the corners entered in the
        // panel. Two dimensions use the first two names.
        for (unsigned k = 0; k < DVect::size(); ++k)
            legend->add(painter,
                        QStringLiteral("%1= %2 to %3")
                            .arg(QLatin1String(names[k]), legendNumber(rangeMin_[k]), legendNumber(rangeMax_[k])),
                        2, true);
    }
}

// ---- commands

bool PlotItemScaleBox::modify(const kelvor::IParse& par)
{
    bool any = false;
    // Each turn takes one word with its arguments. The loop ends at the first word that neither
    // this item nor its base knows, and the result tells whether anything was taken before that.
    while (par.isToken()) {
        bool taken = true;
        uint32_t word = 0;
        // keywordTestEnum() gives the position of the matching word in its list, counted from 1,
        // or 0 for no match. A list of one word is therefore compared with 1, and the longer lists
        // below branch on the number.
        if (usesBox_ && par.keywordTestEnum("box") == 1)
            setShowBoxBool(par.toBool());
        else if (showBoxBool_ && dipoly_.modify(par))
            ;
        else if (par.keywordTestEnum("minor-grid") == 1)
            setShowGridMinorBool(par.toBool());
        else if (showGridMinorBool_ && (word = par.keywordTestEnum("minor-auto,minor-scale,minor-line")) != 0) {
            // These words are accepted only while the minor grid is on, so "minor-grid on" must
            // come before "minor-scale 2". A scale given while the grid is automatic lasts until
            // autoSpacing() next runs, so "minor-auto off" belongs before it too.
            if (word == 1)
                setAutoGridMinorBool(par.toBool());
            else if (word == 2)
                setGridMinorScale(readFinite(par));
            else
                DisplayItem2::requireWords(par, attLineMinor_.modify(par));
        } else if (par.keywordTestEnum("major-grid") == 1)
            setShowGridMajorBool(par.toBool());
        else if (showGridMajorBool_ && (word = par.keywordTestEnum("major-auto,major-scale,major-line")) != 0) {
            // The major grid follows the same rules as the minor one, with its own switch and line
            // attribute.
            if (word == 1)
                setAutoGridMajorBool(par.toBool());
            else if (word == 2)
                setGridMajorScale(readFinite(par));
            else
                DisplayItem2::requireWords(par, attLineMajor_.modify(par));
        }
#if KELVOR_DIM == 3
        else if (par.keywordTestEnum("front") == 1)
            setShowFrontBool(par.toBool());
        else if (par.keywordTestEnum("arrows") == 1)
            setShowAxesBool(par.toBool());
        else if (showAxesBool_ && par.keywordTestEnum("arrow-label") == 1)
            setShowAxesLabelsBool(par.toBool());
#endif
        else if (par.keywordTestEnum("labels") == 1)
            setShowLabelsBool(par.toBool());
        else if (showLabelsBool_ && diLabels_.modify(par))
            ;
        else if (showLabelsBool_ && par.keywordTestEnum("label-lines") == 1)
            DisplayItem2::requireWords(par, attLineLabel_.modify(par));
        else if (par.keywordTestEnum("exponent") == 1) {
            DisplayItem2::requireWords(par, scaleExponent_.modify(par));
            // The words may have turned the automatic exponent on, so it is computed at once from
            // the present corners.
            updateExponent();
        } else if (showAxesBool_ && showAxesLabelsBool_ && axes_.modify(par))
            ;
        else if (par.keywordTestEnum("auto-range") == 1)
            setAutoRangeBool(par.toBool());
        else if (!autoRangeBool_ && (word = par.keywordTestEnum("range-margin,range-min,range-max")) != 0) {
            // Corners and margin are taken by command only while the range is manual. With an
            // automatic range the next render() would replace the corners from the model.
            if (word == 1)
                setRangeMargin(readFinite(par));
            else if (word == 2)
                setModelMin(readFiniteVector(par));
            else
                setModelMax(readFiniteVector(par));
        } else
            taken = PlotItem::modify(par);
        if (!taken)
            break;
        any = true;
    }
    return any;
}

bool PlotItemScaleBox::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken()) {
        // The base and the box polygons are offered each word before the item's own "scale" and
        // "range", so a word they know never reaches those two.
        if (PlotItem::modifyLegend(par) || dipoly_.modifyLegend(par))
            ;
        else if (par.keywordTestEnum("scale") == 1)
            DisplayItem2::requireWords(par, gridScaleCaption_.modify(par));
        else if (par.keywordTestEnum("range") == 1)
            DisplayItem2::requireWords(par, rangeCaption_.modify(par));
        else
            break;
        any = true;
    }
    return any;
}

// Writes the words in the order modify() needs when reading them back: a switch first, then the
// words it unlocks, and those only while it is on. With the minor grid on and manual this gives
// "minor-grid on", "minor-auto off", "minor-scale 2". Settings under a switch that is off are left
// out, because modify() would not accept them.
QStringList PlotItemScaleBox::getCommandSwitches() const
{
    QStringList s;
    if (usesBox_) {
        s << QStringLiteral("box ") + onOff(showBoxBool_);
        if (showBoxBool_)
            s += dipoly_.getCommandSwitches();
    }
    s << QStringLiteral("minor-grid ") + onOff(showGridMinorBool_);
    if (showGridMinorBool_) {
        s << QStringLiteral("minor-auto ") + onOff(autoGridMinorBool_)
          << QStringLiteral("minor-scale ") + commandNumber(gridMinorScale_);
        s += DisplayItem2::prefixed(QStringLiteral("minor-line"), attLineMinor_.getCommandSwitches());
    }
    s << QStringLiteral("major-grid ") + onOff(showGridMajorBool_);
    if (showGridMajorBool_) {
        s << QStringLiteral("major-auto ") + onOff(autoGridMajorBool_)
          << QStringLiteral("major-scale ") + commandNumber(gridMajorScale_);
        s += DisplayItem2::prefixed(QStringLiteral("major-line"), attLineMajor_.getCommandSwitches());
    }
#if KELVOR_DIM == 3
    s << QStringLiteral("front ") + onOff(showFrontBool_);
    s << QStringLiteral("arrows ") + onOff(showAxesBool_);
    if (showAxesBool_) {
        s << QStringLiteral("arrow-label ") + onOff(showAxesLabelsBool_);
        if (showAxesLabelsBool_)
            s += axes_.getCommandSwitches();
    }
#endif
    s << QStringLiteral("labels ") + onOff(showLabelsBool_);
    if (showLabelsBool_) {
        s += diLabels_.getCommandSwitches();
        s += DisplayItem2::prefixed(QStringLiteral("label-lines"), attLineLabel_.getCommandSwitches());
        s += DisplayItem2::prefixed(QStringLiteral("exponent"), scaleExponent_.getCommandSwitches());
    }
    s << QStringLiteral("auto-range ") + onOff(autoRangeBool_);
    // The word for the manual range has been written just before, so these three are accepted when
    // the text is read back.
    if (!autoRangeBool_) {
        s << QStringLiteral("range-margin ") + commandNumber(relmargin_)
          << QStringLiteral("range-min ") + commandVector(modelMin_)
          << QStringLiteral("range-max ") + commandVector(modelMax_);
    }
    s += PlotItem::getCommandSwitches();
    return s;
}

QStringList PlotItemScaleBox::getLegendCommandSwitches() const
{
    QStringList s = PlotItem::getLegendCommandSwitches();
    // The polygons' legend words follow the box switch, while the two caption groups are always
    // written.
    if (showBoxBool_)
        s += dipoly_.getLegendCommandSwitches();
    s += DisplayItem2::prefixed(QStringLiteral("scale"), gridScaleCaption_.getCommandSwitches());
    s += DisplayItem2::prefixed(QStringLiteral("range"), rangeCaption_.getCommandSwitches());
    return s;
}

// ---- controls

QList<QWidget*> PlotItemScaleBox::addControls(QWidget* parent)
{
    // The panel's check box joined to a switch; then a stretch.
    using BoolSetter = void (PlotItemScaleBox::*)(bool);
    // Joins a check box to a setter and its signal, so the panel changes the item and also follows
    // changes made by command or by another panel.
    auto switchPanel = [&](const QString& title, const QString& help, bool value, BoolSetter setter,
                           BoolSetter signal) {
        AttributeWidget* w = scaleBoxPanel(parent, title, help);
        w->addBoolTool(value);
        w->boolConnect(this, setter, signal);
        w->addStretchTool(1);
        return w;
    };
    // A child panel enabled while a switch is on (or, with whenOff, off).
    auto follow = [this](AttributeWidget* owner, QWidget* child, bool now, BoolSetter signal, bool whenOff = false) {
        if (auto* panel = qobject_cast<AttributeWidget*>(child))
            owner->addAttributeWidget(panel);
        else
            owner->addContentWidget(child);
        child->setEnabled(now != whenOff);
        // The child is the context of the connection, so the connection ends when the child is
        // destroyed and the captured pointer is not used after that. Both values are captured by
        // copy because the lambda outlives this call.
        connect(this, signal, child, [child, whenOff](bool on) { child->setEnabled(on != whenOff); });
    };
    // Panels may be made more than once for an item. The unique connection keeps a single link, so
    // one edit does not emit changed several times.
    for (Entity* e : std::initializer_list<Entity*>{&attLineMinor_, &attLineMajor_, &axes_})
        connect(e, &Entity::changed, this, &Entity::changed, Qt::UniqueConnection);

    QList<QWidget*> list;
    if (usesBox_) {
        AttributeWidget* box = switchPanel(
            QStringLiteral("Box"),
            QStringLiteral("sets whether to render the box according to the settings of its sub-attributes;  \nif not "
                           "(unchecked), the box is renedered in black and white, unfilled."),
            showBoxBool_, &PlotItemScaleBox::setShowBoxBool, &PlotItemScaleBox::showBoxBoolChanged);
        for (QWidget* child : dipoly_.addControls(box))
            follow(box, child, showBoxBool_, &PlotItemScaleBox::showBoxBoolChanged);
        list << box;
    }

    // Holds everything in which the two grid panels differ, so that one loop can build both. The
    // line attribute is a reference because its controls must edit the item's own attribute, not a
    // copy.
    struct GridPanel {
        QString title, help, scaleHelp;
        bool on, autoOn;
        double scale;
        AttLine& line;
        BoolSetter setShow, showChanged, setAuto, autoChanged;
        void (PlotItemScaleBox::*setScale)(const double&);
        void (PlotItemScaleBox::*scaleChanged)(const double&);
    };
    const GridPanel grids[2] = {
        {QStringLiteral("Minor Grid"), QStringLiteral("sets whether to display the minor grid of the item."),
         QStringLiteral("sets auto or manual grid scaling;  \nwhen unchecked (manual scaling), the interval value may "
                        "be set by the user"),
         showGridMinorBool_, autoGridMinorBool_, gridMinorScale_, attLineMinor_, &PlotItemScaleBox::setShowGridMinorBool,
         &PlotItemScaleBox::showGridMinorBoolChanged, &PlotItemScaleBox::setAutoGridMinorBool,
         &PlotItemScaleBox::autoGridMinorBoolChanged, &PlotItemScaleBox::setGridMinorScale,
         &PlotItemScaleBox::gridMinorScaleChanged},
        {QStringLiteral("Major grid"), QStringLiteral("sets the display state of the major grid."),
         QStringLiteral("sets auto or manual grid scaling; \nwhen unchecked (manual scaling), the interval value may "
                        "be set by the user."),
         showGridMajorBool_, autoGridMajorBool_, gridMajorScale_, attLineMajor_, &PlotItemScaleBox::setShowGridMajorBool,
         &PlotItemScaleBox::showGridMajorBoolChanged, &PlotItemScaleBox::setAutoGridMajorBool,
         &PlotItemScaleBox::autoGridMajorBoolChanged, &PlotItemScaleBox::setGridMajorScale,
         &PlotItemScaleBox::gridMajorScaleChanged},
    };
    for (const GridPanel& g : grids) {
        AttributeWidget* grid = switchPanel(g.title, g.help, g.on, g.setShow, g.showChanged);
        for (AttributeWidget* child : g.line.addControls(grid, QStringLiteral("Line")))
            follow(grid, child, g.on, g.showChanged);
        AttributeWidget* scale = scaleBoxPanel(grid, QStringLiteral("Scale"), g.scaleHelp);
        scale->addBoolTool(g.autoOn);
        scale->boolConnect(this, g.setAuto, g.autoChanged);
        scale->addLabelTool(QStringLiteral("auto, Interval="));
        // The field admits any double; the lower bound is enforced by the setter, which raises
        // small or negative entries to minScale_.
        const int field = scale->addDoubleTool(g.scale, -DBL_MAX, DBL_MAX);
        scale->doubleConnect(this, g.setScale, g.scaleChanged);
        scale->boolEnabled(field, true);
        follow(grid, scale, g.on, g.showChanged);
        list << grid;
    }

#if KELVOR_DIM == 3
    list << switchPanel(QStringLiteral("Front"), QStringLiteral("sets whether to render the box front (unchecked = off)."),
                        showFrontBool_, &PlotItemScaleBox::setShowFrontBool, &PlotItemScaleBox::showFrontBoolChanged);
#endif

    AttributeWidget* labels =
        switchPanel(QStringLiteral("Labels"),
                    QStringLiteral("sets whether to include labels for the values at each major grid interval."),
                    showLabelsBool_, &PlotItemScaleBox::setShowLabelsBool, &PlotItemScaleBox::showLabelsBoolChanged);
    for (AttributeWidget* child : attLineLabel_.addControls(labels, QStringLiteral("Label Line")))
        follow(labels, child, showLabelsBool_, &PlotItemScaleBox::showLabelsBoolChanged);
    // These panels are added directly and not through follow(), so they stay enabled while the
    // labels are off.
    for (QWidget* child : diLabels_.addControls(labels)) {
        if (auto* panel = qobject_cast<AttributeWidget*>(child))
            labels->addAttributeWidget(panel);
        else
            labels->addContentWidget(child);
    }
    for (AttributeWidget* child : scaleExponent_.addControls(labels, QStringLiteral("Exponent")))
        follow(labels, child, showLabelsBool_, &PlotItemScaleBox::showLabelsBoolChanged);
    list << labels;

#if KELVOR_DIM == 3
    AttributeWidget* arrows =
        switchPanel(QStringLiteral("Arrows"), QStringLiteral("sets whether to include axis-labeled arrows on the item."),
                    showAxesBool_, &PlotItemScaleBox::setShowAxesBool, &PlotItemScaleBox::showAxesBoolChanged);
    AttributeWidget* arrowLabels = switchPanel(QStringLiteral("Labels"),
                                               QStringLiteral("sets whether to display labels on the axis arrows."),
                                               showAxesLabelsBool_, &PlotItemScaleBox::setShowAxesLabelsBool,
                                               &PlotItemScaleBox::showAxesLabelsBoolChanged);
    follow(arrows, arrowLabels, showAxesBool_, &PlotItemScaleBox::showAxesBoolChanged);
    using ColorSetter = void (DI2Axes::*)(const QColor&);
    // One row per axis, in the order of the axis numbers given to getColor() below.
    const struct {
        const char* title;
        const char* help;
        ColorSetter setter;
        ColorSetter signal;
    } colours[3] = {{"X-Color", "sets the x-axis color.", &DI2Axes::setColorX, &DI2Axes::colorXChanged},
                    {"Y-Color", "sets the y-axis color.", &DI2Axes::setColorY, &DI2Axes::colorYChanged},
                    {"Z-Color", "sets the z-axis color.", &DI2Axes::setColorZ, &DI2Axes::colorZChanged}};
    for (int axis = 0; axis < 3; ++axis) {
        AttributeWidget* c =
            scaleBoxPanel(arrows, QString::fromLatin1(colours[axis].title), QString::fromLatin1(colours[axis].help));
        c->addColorTool(axes_.getColor(axis));
        // The colour tools act on axes_ itself. The item hears of the edit through the changed
        // connection made at the start of this method.
        c->colorConnect(&axes_, colours[axis].setter, colours[axis].signal);
        c->addStretchTool(1);
        follow(arrows, c, showAxesBool_, &PlotItemScaleBox::showAxesBoolChanged);
    }
    list << arrows;
#endif

    AttributeWidget* range = scaleBoxPanel(parent, QStringLiteral("Range"),
                                           QStringLiteral("sets automatic or manual control of the grid range."));
    range->addLabelTool(QStringLiteral("auto"));
    range->addBoolTool(autoRangeBool_);
    range->boolConnect(this, &PlotItemScaleBox::setAutoRangeBool, &PlotItemScaleBox::autoRangeBoolChanged);
    range->addStretchTool(1);
    AttributeWidget* margin = scaleBoxPanel(range, QStringLiteral("Margin"), QString());
    margin->addDoubleTool(relmargin_, -DBL_MAX, DBL_MAX);
    margin->doubleConnect(this, &PlotItemScaleBox::setRangeMargin, &PlotItemScaleBox::rangeMarginChanged);
    // The last argument reverses the rule, so margin, minimum and maximum can be edited only while
    // the range is manual. The fields still follow the signals, so with an automatic range they
    // show the corners taken from the model.
    follow(range, margin, autoRangeBool_, &PlotItemScaleBox::autoRangeBoolChanged, true);
    AttributeWidget* low =
        scaleBoxPanel(range, QStringLiteral("Min"), QStringLiteral("sets the minimum x, y, and z values of the grid's range."));
    low->addDVectTool(modelMin_, -DBL_MAX, DBL_MAX);
    low->dvectConnect(this, &PlotItemScaleBox::setModelMin, &PlotItemScaleBox::modelMinChanged);
    follow(range, low, autoRangeBool_, &PlotItemScaleBox::autoRangeBoolChanged, true);
    AttributeWidget* high =
        scaleBoxPanel(range, QStringLiteral("Max"), QStringLiteral("sets the maximum x, y, and z values of the grid's range."));
    high->addDVectTool(modelMax_, -DBL_MAX, DBL_MAX);
    high->dvectConnect(this, &PlotItemScaleBox::setModelMax, &PlotItemScaleBox::modelMaxChanged);
    follow(range, high, autoRangeBool_, &PlotItemScaleBox::autoRangeBoolChanged, true);
    list << range;

    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemScaleBox::addLegendControls(QWidget* parent)
{
    QList<QWidget*> list = PlotItem::addLegendControls(parent);
    list += dipoly_.addLegendControls(parent);
    DisplayItem2::appendPanels(list, gridScaleCaption_.addControls(parent, QStringLiteral("Scale"),
                                                                   QStringLiteral("Font used for the grid scale entry in the legend")));
    DisplayItem2::appendPanels(list, rangeCaption_.addControls(parent, QStringLiteral("Range"),
                                                               QStringLiteral("Font used for the box range entry in the legend")));
    return list;
}

// ---- archive

void PlotItemScaleBox::save(kelvor::Archive2& a) const
{
    // The base writes its part first. Each label here has a case with the same text in restore();
    // changing a label means that values stored under the old one are no longer recognised.
    PlotItem::save(a);
    a.save("AutoRange", autoRangeBool_);
    a.save("ModelMin", modelMin_);
    a.save("ModelMax", modelMax_);
    a.save("Margin", relmargin_);
    a.save("ShowAxes", showAxesBool_);
    a.save("ShowAxesLabels", showAxesLabelsBool_);
    a.save("ShowBox", showBoxBool_);
    a.save("ShowGridMinor", showGridMinorBool_);
    a.save("ShowGridMajor", showGridMajorBool_);
    a.save("AutoGridMinor", autoGridMinorBool_);
    a.save("AutoGridMajor", autoGridMajorBool_);
    a.save("ScaleGridMinor", gridMinorScale_);
    a.save("ScaleGridMajor", gridMajorScale_);
    a.save("ShowLabels", showLabelsBool_);
    a.saveObj("Exponent", scaleExponent_);
    a.save("ShowFront", showFrontBool_);
    a.saveObj("LineLabel", attLineLabel_);
    a.saveObj("Labels", diLabels_);
    a.saveObj("LineMinor", attLineMinor_);
    a.saveObj("LineMajor", attLineMajor_);
    a.saveObj("Polygons", dipoly_);
    a.saveObj("Axes", axes_);
    a.saveObj("RangeCaption", rangeCaption_);
    a.saveObj("ScaleCaption", gridScaleCaption_);
}

bool PlotItemScaleBox::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base sees every label first, and those it takes do not reach the switch below.
    if (PlotItem::restore(a, label))
        return true;
    // Values go through the setters: their bounds, signals and redraws, and non-finite
    // numbers refused.
    auto readValue = [&a, this](auto setter, auto value) {
        // The value is read into a local of the type given by the second argument, so a number
        // that the setter refuses leaves the member unchanged. The label still counts as read.
        a.restore(value);
        (this->*setter)(value);
        return true;
    };
    auto readBool = [&](void (PlotItemScaleBox::*setter)(bool), PlotItemScaleBox*) { return readValue(setter, false); };
    auto readDouble = [&](void (PlotItemScaleBox::*setter)(const double&), PlotItemScaleBox*) {
        return readValue(setter, 0.0);
    };
    auto readVector = [&](void (PlotItemScaleBox::*setter)(const DVect&), PlotItemScaleBox*) {
        return readValue(setter, DVect());
    };
    switch (label) {
    // The markers at the start and end carry no value for this item and are simply accepted.
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    // The encoded labels are compile-time constants, so two labels with the same code in this
    // switch would be refused by the compiler as duplicate cases.
    case Label("AutoRange").encode_:
        return readBool(&PlotItemScaleBox::setAutoRangeBool, this);
    case Label("ModelMin").encode_:
        return readVector(&PlotItemScaleBox::setModelMin, this);
    case Label("ModelMax").encode_:
        return readVector(&PlotItemScaleBox::setModelMax, this);
    case Label("Margin").encode_:
        return readDouble(&PlotItemScaleBox::setRangeMargin, this);
    case Label("ShowAxes").encode_:
        return readBool(&PlotItemScaleBox::setShowAxesBool, this);
    case Label("ShowAxesLabels").encode_:
        return readBool(&PlotItemScaleBox::setShowAxesLabelsBool, this);
    case Label("ShowBox").encode_:
        return readBool(&PlotItemScaleBox::setShowBoxBool, this);
    case Label("ShowGridMinor").encode_:
        return readBool(&PlotItemScaleBox::setShowGridMinorBool, this);
    case Label("ShowGridMajor").encode_:
        return readBool(&PlotItemScaleBox::setShowGridMajorBool, this);
    case Label("AutoGridMinor").encode_:
        return readBool(&PlotItemScaleBox::setAutoGridMinorBool, this);
    case Label("AutoGridMajor").encode_:
        return readBool(&PlotItemScaleBox::setAutoGridMajorBool, this);
    case Label("ScaleGridMinor").encode_:
        return readDouble(&PlotItemScaleBox::setGridMinorScale, this);
    case Label("ScaleGridMajor").encode_:
        return readDouble(&PlotItemScaleBox::setGridMajorScale, this);
    case Label("ShowLabels").encode_:
        return readBool(&PlotItemScaleBox::setShowLabelsBool, this);
    case Label("Exponent").encode_: {
        const bool ok = a.restoreObj(scaleExponent_);
        // save() writes the exponent after the corners, so an automatic exponent is computed again
        // here to fit the corners already restored.
        updateExponent();
        return ok;
    }
    case Label("ShowFront").encode_:
        return readBool(&PlotItemScaleBox::setShowFrontBool, this);
    case Label("LineLabel").encode_:
        // Whole objects restore themselves in place and bypass the item's setters. Their result is
        // passed on, so a failure reaches the caller.
        return a.restoreObj(attLineLabel_);
    case Label("Labels").encode_:
        return a.restoreObj(diLabels_);
    case Label("LineMinor").encode_:
        return a.restoreObj(attLineMinor_);
    case Label("LineMajor").encode_:
        return a.restoreObj(attLineMajor_);
    case Label("Polygons").encode_:
        return a.restoreObj(dipoly_);
    case Label("Axes").encode_:
        return a.restoreObj(axes_);
    case Label("RangeCaption").encode_:
        return a.restoreObj(rangeCaption_);
    case Label("ScaleCaption").encode_:
        return a.restoreObj(gridScaleCaption_);
    default:
        // An unknown label is reported as not taken and changes nothing.
        return false;
    }
}

} // namespace kelvorxd
