/*
 * Keeps markers in parallel lists and draws them with one instanced render, coloured by value, by
 * colour index or uniformly. render caches the colours together with the model scale and makes
 * both again after invalidateColours or for another alpha, while the pixel sizes are worked out at
 * each draw. Changes of the colour map, the mark and the scale clear that cache and are passed on
 * as changed. The contour ramp has no such connection, so the code that alters it has to clear the
 * cache itself.
 */
#include "drawitem/src/di2markers.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace av = attvalues;

DI2Markers::DI2Markers(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&colourMap_, nullptr);
    insertEntityPrivate(&mark_, nullptr);
    insertEntityPrivate(&scale_, nullptr);
    mark_.setType(AttMark::PointMark);
    // The scale belongs in this list although it has no effect on colour: drawScale_ is renewed
    // only in the block of render that remakes the colours.
    for (Entity* e : std::initializer_list<Entity*>{&colourMap_, &mark_, &scale_}) {
        connect(e, &Entity::changed, this, &Entity::changed);
        connect(e, &Entity::changed, this, [this] { invalidateColours(); });
    }
}

DI2Markers::~DI2Markers() = default;

// Keeps the lists in step, so one index serves position, size, colour and pick. A value is stored
// only while setUsesValue is on; it has to be on before the first marker, because render ignores
// values_ unless there is one for each marker.
void DI2Markers::addMarker(const DVect& pos, double size, int colourIndex, double value, const PickObject& pick)
{
    appendPosition(positions_, pos);
    sizes_.push_back(float(size));
    colours_.push_back(colourIndex);
    if (usesValue_)
        values_.push_back(float(value));
    picks_.push_back(pick);
    invalidateColours();
}

DVect DI2Markers::getPosition(size_t i) const { return i < sizes_.size() ? positionAt(positions_, i) : DVect(); }

void DI2Markers::setUsesPixelRadius(bool on) { pixelRadius_ = on; }
void DI2Markers::setUsesColorIndex(bool on)
{
    colorIndex_ = on;
    invalidateColours();
}
void DI2Markers::setUsesValue(bool on)
{
    usesValue_ = on;
    if (!on)
        values_.clear();
}
void DI2Markers::setColorByValue(bool on)
{
    colorByValue_ = on;
    invalidateColours();
}

void DI2Markers::setShowColorList(bool on)
{
    // Without a change no signal goes out, which also ends the exchange with the tool in
    // addLegendControls that is connected both ways.
    if (on == showColorList_)
        return;
    showColorList_ = on;
    Q_EMIT showColorListChanged(on);
    Q_EMIT changed();
}

void DI2Markers::clear()
{
    positions_.clear();
    sizes_.clear();
    colours_.clear();
    values_.clear();
    picks_.clear();
    invalidateColours();
}

// Forces colours and model scale to be made again at the next render; nothing is drawn here.
void DI2Markers::generate(RenderTarget* target)
{
    Q_UNUSED(target)
    invalidateColours();
}

double DI2Markers::modelScale() const
{
    // A scale set by hand is used as it is; the automatic one follows from the markers.
    if (!scale_.getScaleAuto())
        return scale_.getScale();
    // The largest marker a fiftieth of the extent's diagonal.
    const DExtent e = getExtent();
    const double largest = sizes_.empty() ? 0.0 : double(*std::max_element(sizes_.begin(), sizes_.end()));
    // No markers, or sizes of zero, would lead to a division by zero below, so the scale falls
    // back to 1. The negated test also covers a NaN size.
    if (e.isEmpty() || !(largest > 0.0))
        return 1.0;
    const double diagonal = e.size().mag();
    // With a diagonal of 100 and a largest size of 4 the scale is 100 / 200 = 0.5, and that marker
    // gets a radius of 2, a fiftieth of the diagonal.
    return diagonal > 0.0 ? diagonal / (50.0 * largest) : 1.0;
}

uint32_t DI2Markers::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The pick numbers are reserved before the early return, so markers of type NoMark still take
    // up their range.
    const uint32_t next = nextPick(firstPick, sizes_.size());
    setFirstPick(firstPick);
    setLastPick(next);
    if (!target || sizes_.empty() || mark_.getType() == AttMark::NoMark)
        return next;
    const size_t n = sizes_.size();
    if (!coloursValid_ || rgbaAlpha_ != alpha) {
        contour_.setRange(values_);
        rgba_.clear();
        rgba_.reserve(4 * n);
        // Colouring by value needs a value for each marker; otherwise the colour index or the
        // uniform colour is used.
        const bool byValue = colorByValue_ && values_.size() == n;
        // Entry 0 of the map colours the markers when neither values nor indices are in use.
        const QColor uniform = colourMap_.getColor(0);
        for (size_t i = 0; i < n; ++i) {
            const QColor c = byValue ? contour_.color(values_[i]) : colorIndex_ ? colourMap_.getColor(colours_[i]) : uniform;
            appendColor(rgba_, c, alpha);
        }
        rgbaAlpha_ = alpha;
        coloursValid_ = true;
        // Finding the scale goes through the positions and sizes of the markers, so it is kept
        // with the colours instead of being repeated at each draw.
        drawScale_ = modelScale();
    }
    // Diameters in pixels.
    const double factor = pixelRadius_ ? 2.0 : 2.0 * drawScale_ / pixelLength(target);
    drawSizes_.resize(n);
    // At least one pixel, so that small markers do not vanish when the view is far away.
    for (size_t i = 0; i < n; ++i)
        drawSizes_[i] = float(std::max(1.0, double(sizes_[i]) * factor));
    RenderTarget::RenderRecord r;
    r.positions_ = positions_.data();
    // An incomplete list is not passed on, since count_ entries are announced below.
    r.values_ = values_.size() == n ? values_.data() : nullptr;
    r.colors_ = rgba_.data();
    r.sizes_ = drawSizes_.data();
    r.count_ = uint32_t(n);
    r.size_ = float(mark_.getSize());
    r.pick_ = firstPick;
    target->renderScalarsAsMarks(r);
    return next;
}

DExtent DI2Markers::getExtent() const
{
    DExtent e = DExtent::nothing();
    for (size_t i = 0; i < sizes_.size(); ++i)
        e.expandToInclude(positionAt(positions_, i));
    return e;
}

PickObject DI2Markers::getPickObject(uint32_t localPick) const
{
    // Returns the PickObject given to addMarker, so the owner decides what a marker stands for;
    // outside the markers it is a default one.
    return localPick < picks_.size() ? picks_[localPick] : PickObject();
}

bool DI2Markers::modify(const kelvor::IParse& par)
{
    return modify(par, QStringLiteral("color-list"), QStringLiteral("mark"));
}

bool DI2Markers::modify(const kelvor::IParse& par, const QString& colourListWord, const QString& markWord)
{
    // keywordTestEnum numbers the words by their place in this list, so the caller may rename the
    // first two but the order must match the tests below. A comma inside a word would shift the
    // numbers.
    const std::string table = colourListWord.toStdString() + ',' + markWord.toStdString() + ",scale";
    bool any = false;
    for (;;) {
        // The ramp is tried first in each round. It sends no signal of its own to this item, so
        // the cache is cleared and changed is emitted here.
        if (contour_.modify(par)) {
            any = true;
            invalidateColours();
            Q_EMIT changed();
            continue;
        }
        if (!par.isToken())
            break;
        const uint32_t word = par.keywordTestEnum(table);
        if (word == 1)
            requireWords(par, colourMap_.modify(par));
        else if (word == 2)
            requireWords(par, mark_.modify(par));
        else if (word == 3)
            requireWords(par, scale_.modify(par));
        else
            break;
        any = true;
    }
    return any;
}

bool DI2Markers::modifyLegend(const kelvor::IParse& par) { return modifyLegend(par, QStringLiteral("color-list")); }

bool DI2Markers::modifyLegend(const kelvor::IParse& par, const QString& colourListWord)
{
    if (!par.isToken() || par.keywordTestEnum(colourListWord.toStdString()) != 1)
        return false;
    // The setter is used so that the legend control follows the command.
    setShowColorList(av::readBool(par));
    return true;
}

QStringList DI2Markers::getCommandSwitches() const { return getCommandSwitches(0, QStringLiteral("color-list")); }

// kind 0 lists the words of the mark as well; another kind leaves them out. colourListWord should
// be the one given to modify, or the listed switches would not be understood.
QStringList DI2Markers::getCommandSwitches(int kind, const QString& colourListWord) const
{
    QStringList s = prefixed(colourListWord, colourMap_.getCommandSwitches());
    if (kind == 0)
        s += prefixed(QStringLiteral("mark"), mark_.getCommandSwitches());
    s += prefixed(QStringLiteral("scale"), scale_.getCommandSwitches());
    s += contour_.getCommandSwitches();
    return s;
}

QStringList DI2Markers::getLegendCommandSwitches() const { return getLegendCommandSwitches(QStringLiteral("color-list")); }

QStringList DI2Markers::getLegendCommandSwitches(const QString& colourListWord) const
{
    return {colourListWord + QLatin1Char(' ') + av::onOff(showColorList_)};
}

QList<QWidget*> DI2Markers::addControls(QWidget* parent)
{
    return addControls(parent, QStringLiteral("Color-List"), QStringLiteral("Mark"));
}

QList<QWidget*> DI2Markers::addControls(QWidget* parent, const QString& colourListTitle, const QString& markTitle)
{
    QList<QWidget*> list;
    appendPanels(list, colourMap_.addControls(parent, colourListTitle, QStringLiteral("The colours of the markers.")));
    appendPanels(list, mark_.addControls(parent, markTitle, QStringLiteral("The shape and size of the markers.")));
    appendPanels(list, scale_.addControls(parent, QStringLiteral("Scale"), QStringLiteral("The scale of the marker sizes.")));
    return list;
}

QList<QWidget*> DI2Markers::addLegendControls(QWidget* parent) { return addLegendControls(parent, QStringLiteral("Color-List")); }

QList<QWidget*> DI2Markers::addLegendControls(QWidget* parent, const QString& colourListTitle)
{
    auto* w = new AttributeWidget(colourListTitle, parent);
    w->setWhatsThis(QStringLiteral("Whether the legend lists the colours of the markers."));
    w->addBoolTool(showColorList_);
    w->boolConnect(this, &DI2Markers::setShowColorList, &DI2Markers::showColorListChanged);
    w->addStretchTool(1);
    return {w};
}

void DI2Markers::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (!legend || !showColorList_)
        return;
    // Colouring by value comes before the colour index, in the same order as in render. Uniform
    // markers get no legend entry.
    if (colorByValue_) {
        legendRange(painter, legend, contour_);
        return;
    }
    if (!colorIndex_)
        return;
    legendColorList(painter, legend, colourMap_);
}

// Stores the look alone. The markers themselves are not written, nor are the flags for pixel
// radius, colour index and values, which remain with the owner.
void DI2Markers::save(kelvor::Archive2& a) const
{
    a.saveObj("ColorMap", colourMap_);
    a.saveObj("Mark", mark_);
    a.saveObj("Scale", scale_);
    contour_.save(a);
    a.save("ShowColorList", showColorList_);
}

bool DI2Markers::restore(kelvor::Archive2& a, uint64_t label)
{
    // The ramp gets the first look at the label, and its colours have to be remade once it has
    // taken one.
    if (contour_.restore(a, label)) {
        invalidateColours();
        return true;
    }
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("ColorMap").encode_:
        return a.restoreObj(colourMap_);
    case Label("Mark").encode_:
        return a.restoreObj(mark_);
    case Label("Scale").encode_:
        return a.restoreObj(scale_);
    case Label("ShowColorList").encode_: {
        bool on = true;
        a.restore(on);
        // Going through the setter informs the legend control and sends changed, but only if the
        // stored state differs from the present one.
        setShowColorList(on);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kelvorxd
