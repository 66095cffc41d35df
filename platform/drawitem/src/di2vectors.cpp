/*
 * Keeps vectors as flat float arrays with a colour index each, and draws them all with a single
 * instanced render. Adding, clearing and the changed signal only set a dirty flag; the next render
 * then rebuilds the scaled vectors, magnitudes and contour range, and after them the colours.
 * Settings arrive by command words, panels or an archive, and the radius and contour settings go
 * through the same slots on each of these routes. Extent, magnitudes and automatic scale are
 * worked out from the unscaled vectors, so scaling does not feed back into them.
 */
#include "drawitem/src/di2vectors.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"
#include "viewframe/src/viewtext.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kelvorxd {

namespace av = attvalues;

DI2Vectors::DI2Vectors(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&colourMap_, nullptr);
    insertEntityPrivate(&scale_, nullptr);
    // A change in the colour map or the scale is passed on as this item's own changed signal,
    // which the last connection turns into dirty_. That connection is made here, before an owner
    // can connect, so a listener that renders at once already finds the flag set.
    connect(&colourMap_, &Entity::changed, this, &Entity::changed);
    connect(&scale_, &Entity::changed, this, &Entity::changed);
    connect(this, &Entity::changed, this, [this] { dirty_ = true; });
}

DI2Vectors::~DI2Vectors() = default;

void DI2Vectors::addVector(const DVect& pos, const DVect& vec, int colourIndex, bool centred, bool reversed)
{
    // Reversal comes before centring, so the half-length offset follows the reversed direction:
    // position (0, 0, 0) and vector (2, 0, 0) with both flags store start (1, 0, 0) and vector
    // (-2, 0, 0).
    const DVect v = reversed ? -vec : vec;
    appendPosition(starts_, centred ? pos - v * 0.5 : pos);
    appendPosition(vectors_, v);
    // size() counts this array, so it must grow together with the other two, which take three
    // floats per vector.
    colours_.push_back(colourIndex);
    dirty_ = true;
}

void DI2Vectors::addVector(const CutPlaneInformation* cut, const DVect& pos, const DVect& vec, int colourIndex,
                           bool centred, bool reversed)
{
    // The cut plane selects nothing yet: every vector is drawn.
    Q_UNUSED(cut)
    addVector(pos, vec, colourIndex, centred, reversed);
}

DVect DI2Vectors::getPosition(size_t i) const { return i < size() ? positionAt(starts_, i) : DVect(); }
DVect DI2Vectors::getVector(size_t i) const { return i < size() ? positionAt(vectors_, i) : DVect(); }

double DI2Vectors::drawScale() const
{
    if (!scale_.getScaleAuto())
        return scale_.getScale();
    // With a diagonal of 50 and a longest vector of 2 the scale is 50 / 20 = 2.5, which draws that
    // vector 5 long, a tenth of the diagonal.
    double longest = 0.0;
    for (size_t i = 0; i < size(); ++i)
        longest = std::max(longest, getVector(i).mag());
    const DExtent e = getExtent();
    const double diagonal = e.isEmpty() ? 0.0 : e.size().mag();
    // No vectors, or zero vectors alone, would divide by zero; the scale is 1 then.
    return longest > 0.0 && diagonal > 0.0 ? diagonal / (10.0 * longest) : 1.0;
}

void DI2Vectors::setArrowBodyRadius(double radius)
{
    // Tested before the clamp, because std::clamp lets a NaN through; an infinite value is refused
    // too instead of becoming the maximum.
    if (!std::isfinite(radius))
        return;
    radius = std::clamp(radius, 1e-3, maxRadius_);
    // Compared after clamping, so 80 on top of a stored 50 emits nothing, and a control tied to
    // both slot and signal cannot keep triggering itself.
    if (radius == radius_)
        return;
    radius_ = radius;
    Q_EMIT arrowBodyRadiusChanged(radius);
    Q_EMIT changed();
}

void DI2Vectors::setContourByMagnitude(bool on)
{
    if (on == byMagnitude_)
        return;
    // Stored before the signals go out, so listeners read the new value; changed then makes the
    // next render rebuild the colours.
    byMagnitude_ = on;
    Q_EMIT contourByMagnitudeChanged(on);
    Q_EMIT changed();
}

void DI2Vectors::clear()
{
    starts_.clear();
    vectors_.clear();
    colours_.clear();
    // The drawing arrays keep their old contents, which does no harm: render returns before using
    // them while there are no vectors.
    dirty_ = true;
}

uint32_t DI2Vectors::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    const size_t n = size();
    // The pick range is settled before the early return, so the answer is the same without a
    // target.
    const uint32_t next = nextPick(firstPick, n);
    setFirstPick(firstPick);
    setLastPick(next);
    if (!target || n == 0)
        return next;
    if (dirty_) {
        const float scale = float(drawScale());
        drawVectors_.resize(vectors_.size());
        std::transform(vectors_.begin(), vectors_.end(), drawVectors_.begin(), [scale](float f) { return f * scale; });
        magnitudes_.resize(n);
        // Magnitudes come from the unscaled vectors, so contour colours and legend show the real
        // values whatever the drawing scale.
        for (size_t i = 0; i < n; ++i)
            magnitudes_[i] = float(getVector(i).mag());
        contour_.setRange(magnitudes_);
        // No valid alpha equals -1, so the colours are rebuilt below, after the contour range they
        // depend on.
        rgbaAlpha_ = -1;
        dirty_ = false;
    }
    // A different alpha alone redoes just the colours and leaves the scaled vectors as they are.
    if (rgbaAlpha_ != alpha) {
        rgba_.clear();
        rgba_.reserve(4 * n);
        for (size_t i = 0; i < n; ++i)
            appendColor(rgba_, byMagnitude_ ? contour_.color(magnitudes_[i]) : colourMap_.getColor(colours_[i]), alpha);
        rgbaAlpha_ = alpha;
    }
    RenderTarget::RenderRecord r;
    r.positions_ = starts_.data();
    r.vectors_ = drawVectors_.data();
    r.values_ = magnitudes_.data();
    r.colors_ = rgba_.data();
    r.count_ = uint32_t(n);
    // The size is the body's diameter, at least 1: radius 1 gives 2, radius 0.2 gives 1 instead of
    // 0.4.
    r.size_ = float(std::max(1.0, 2.0 * radius_));
    r.pick_ = firstPick;
    if (asLines_)
        target->renderVectorsAsLines(r);
    else
        target->renderVectorsAsArrows(r);
    return next;
}

DExtent DI2Vectors::getExtent() const
{
    DExtent e = DExtent::nothing();
    for (size_t i = 0; i < size(); ++i) {
        e.expandToInclude(getPosition(i));
        // The unscaled tip is used; drawScale calls this method, so a scaled tip would make the
        // two depend on each other.
        e.expandToInclude(getPosition(i) + getVector(i));
    }
    return e;
}

PickObject DI2Vectors::getPickObject(uint32_t localPick) const
{
    PickObject p;
    if (localPick < size())
        p.id_ = localPick;
    return p;
}

bool DI2Vectors::modify(const kelvor::IParse& par)
{
    bool any = false;
    for (;;) {
        // The ramp's words have no prefix, so it is offered each position first. It is not
        // connected in the constructor, hence the changed signal by hand.
        if (contour_.modify(par)) {
            any = true;
            Q_EMIT changed();
            continue;
        }
        if (!par.isToken())
            break;
        // The answer counts from 1 in the order of this list, so the branches below must follow
        // any reordering.
        const uint32_t word = par.keywordTestEnum("color-list,scale,radius,contour");
        if (word == 1)
            requireWords(par, colourMap_.modify(par));
        else if (word == 2)
            requireWords(par, scale_.modify(par));
        else if (word == 3)
            setArrowBodyRadius(av::readDouble(par, "radius", 0.0, maxRadius_, true));
        else if (word == 4)
            setContourByMagnitude(av::readBool(par));
        else
            break;
        any = true;
    }
    return any;
}

QStringList DI2Vectors::getCommandSwitches() const
{
    QStringList s = prefixed(QStringLiteral("color-list"), colourMap_.getCommandSwitches());
    s += prefixed(QStringLiteral("scale"), scale_.getCommandSwitches());
    s << QStringLiteral("radius ") + viewtext::number(radius_)
      << QStringLiteral("contour ") + av::onOff(byMagnitude_);
    s += contour_.getCommandSwitches();
    return s;
}

QList<QWidget*> DI2Vectors::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    appendPanels(list, colourMap_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("The colours of the vectors.")));
    appendPanels(list, scale_.addControls(parent, QStringLiteral("Scale"), QStringLiteral("The scale of the vector lengths.")));
    auto* radius = new AttributeWidget(QStringLiteral("Arrow Radius"), parent);
    radius->setWhatsThis(QStringLiteral("The radius of the arrow bodies, in pixels."));
    // The limits match the clamp in setArrowBodyRadius, so the slot keeps a value entered here as
    // it is.
    radius->addDoubleTool(radius_, 1e-3, maxRadius_);
    radius->doubleConnect(this, &DI2Vectors::setArrowBodyRadius, &DI2Vectors::arrowBodyRadiusChanged);
    radius->addStretchTool(1);
    auto* contour = new AttributeWidget(QStringLiteral("Contour"), parent);
    contour->setWhatsThis(QStringLiteral("Whether the vectors are coloured by their magnitude."));
    contour->addBoolTool(byMagnitude_);
    contour->boolConnect(this, &DI2Vectors::setContourByMagnitude, &DI2Vectors::contourByMagnitudeChanged);
    contour->addStretchTool(1);
    list << radius << contour;
    return list;
}

void DI2Vectors::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (!legend)
        return;
    if (byMagnitude_) {
        if (!legendRange_)
            return;
        // The range shown is the one render last set from the magnitudes.
        legendRange(painter, legend, contour_);
        return;
    }
    if (!legendColors_)
        return;
    legendColorList(painter, legend, colourMap_);
}

void DI2Vectors::save(kelvor::Archive2& a) const
{
    a.saveObj("ColorMap", colourMap_);
    a.saveObj("Scale", scale_);
    a.save("Radius", radius_);
    a.save("Contour", byMagnitude_);
    contour_.save(a);
}

bool DI2Vectors::restore(kelvor::Archive2& a, uint64_t label)
{
    // The ramp saves its labels straight among this item's, so it gets the first look at each
    // label.
    if (contour_.restore(a, label)) {
        dirty_ = true;
        return true;
    }
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("ColorMap").encode_:
        return a.restoreObj(colourMap_);
    case Label("Scale").encode_:
        return a.restoreObj(scale_);
    case Label("Radius").encode_: {
        double r = 1.0;
        a.restore(r);
        // Going through the slot clamps a stored radius and refuses one that is not finite.
        setArrowBodyRadius(r);
        return true;
    }
    case Label("Contour").encode_: {
        bool on = false;
        a.restore(on);
        setContourByMagnitude(on);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kelvorxd
