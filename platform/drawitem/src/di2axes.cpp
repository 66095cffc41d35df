/*
 * Draws one arrow per axis and keeps the letters at their ends for a later painter pass. The
 * drawing methods send the arrows to the render target and fill labels_, which renderDevice then
 * projects and paints, so within a frame the arrows must be drawn before the painter pass. The
 * colours are shared by drawing, commands, controls and the archive, and later changes to them go
 * through setColor, which sends the signals.
 */
#include "drawitem/src/di2axes.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

namespace kelvorxd {

namespace av = attvalues;

namespace {

const char* const axesItemNames[3] = {"X", "Y", "Z"};
// The order must follow the axis index, because getCommandSwitches picks the word by axis number.
const char* const axesItemWords = "x-color,y-color,z-color";

DVect axesItemUnit(int axis)
{
    DVect e;
    e[unsigned(axis)] = 1.0;
    return e;
}

} // namespace

DI2Axes::DI2Axes(QObject* parent) : DisplayItem2(parent)
{
    colours_[0] = QColor(220, 30, 30);
    colours_[1] = QColor(30, 160, 30);
    colours_[2] = QColor(30, 60, 220);
}

DI2Axes::~DI2Axes() = default;

QColor DI2Axes::getColor(int axis) const { return axis >= 0 && axis < axisCount_ ? colours_[axis] : QColor(); }

void DI2Axes::setColor(int axis, const QColor& colour)
{
    // An unchanged colour is dropped as well as a bad one. This ends the loop between a colour
    // control and the signal that updates it.
    if (axis < 0 || axis >= axisCount_ || !colour.isValid() || colour == colours_[axis])
        return;
    colours_[axis] = colour;
    Q_EMIT colorChanged(axis, colour);
    if (axis == 0)
        Q_EMIT colorXChanged(colour);
    else if (axis == 1)
        Q_EMIT colorYChanged(colour);
    else
        Q_EMIT colorZChanged(colour);
    // Comes after the signals for the single axis, when the new colour is already stored.
    Q_EMIT changed();
}

void DI2Axes::drawAbsoluteAxesWithLength(RenderTarget* target, int alpha, const DVect& lengths, bool labels)
{
    // Cleared even without a target, so the painter pass cannot show labels left from an earlier
    // frame.
    labels_.clear();
    if (!target)
        return;
    std::vector<float> starts, vectors;
    std::vector<uint8_t> rgba;
    for (int axis = 0; axis < axisCount_; ++axis) {
        appendPosition(starts, position_);
        appendPosition(vectors, axesItemUnit(axis) * lengths[unsigned(axis)]);
        appendColor(rgba, colours_[axis], alpha);
    }
    RenderTarget::RenderRecord r;
    // The record points into the local arrays, so they must stay alive and unchanged until the
    // arrows have been rendered.
    r.positions_ = starts.data();
    r.vectors_ = vectors.data();
    r.colors_ = rgba.data();
    r.count_ = uint32_t(axisCount_);
    r.size_ = 2.0f;
    target->setState(RenderTarget::LightingState, false);
    target->renderVectorsAsArrows(r);
    if (labels) {
#if KELVOR_DIM == 3
        drawAxesLabels(target, alpha, Axes3D(DVect3(1, 0, 0), DVect3(0, 1, 0), DVect3(0, 0, 1)), lengths, 0);
#else
        drawAxesLabels(target, alpha, Axes2D(DVect2(1, 0), DVect2(0, 1)), lengths, 0);
#endif
    }
}

// Adds to labels_ without clearing it; drawAbsoluteAxesWithLength does the clearing. An owner with
// axes of its own calls that one first in each frame, with labels off, or the letters pile up.
void DI2Axes::drawAxesLabels(RenderTarget* target, int alpha, const AxesD& axes, const DVect& lengths, int flags)
{
    Q_UNUSED(target)
    for (int axis = 0; axis < axisCount_; ++axis) {
        // With flags 4, bit 2 is set and Z gets no letter.
        if (flags & (1 << axis))
            continue;
#if KELVOR_DIM == 3
        const DVect along = axes.axis(unsigned(axis));
#else
        const DVect along = axis == 0 ? axes.e1() : axes.e2();
#endif
        QColor c = colours_[axis];
        c.setAlpha(std::clamp(alpha, 0, 255));
        // The letter stands 5% beyond the arrow's tip: a length of 10 puts it at 10.5.
        labels_.push_back({position_ + along * (lengths[unsigned(axis)] * 1.05), QString::fromLatin1(axesItemNames[axis]), c});
    }
}

uint32_t DI2Axes::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    setFirstPick(firstPick);
    // First and last pick are equal, and the same number is returned, so the next item starts at
    // the index this one was given.
    setLastPick(firstPick);
    drawAbsoluteAxesWithLength(target, alpha, lengths_, true);
    return firstPick;
}

void DI2Axes::renderDevice(QPainter& painter, RenderTarget* target)
{
    if (!target || labels_.empty())
        return;
    painter.save();
    const QFontMetricsF metrics(painter.font());
    for (const Label& l : labels_) {
        const DVect3 at = windowOf(target, l.at_);
        // Written as a negated range so that a depth that is not a number is skipped too, along
        // with points outside the near and far limits.
        if (!(at.z() >= RenderTarget::near_win_ && at.z() <= RenderTarget::far_win_))
            continue;
        painter.setPen(l.colour_);
        // The text is drawn from its left end on the baseline. Half its width to the left and half
        // the ascent down centres it on the point.
        painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(l.text_) / 2, at.y() + metrics.ascent() / 2), l.text_);
    }
    painter.restore();
}

// Covers the position and the arrow tips; the letters, which stand a little farther out, are not
// counted.
DExtent DI2Axes::getExtent() const
{
    DExtent e = DExtent::nothing();
    e.expandToInclude(position_);
    for (int axis = 0; axis < axisCount_; ++axis)
        e.expandToInclude(position_ + axesItemUnit(axis) * lengths_[unsigned(axis)]);
    return e;
}

bool DI2Axes::modify(const kelvor::IParse& par)
{
    const std::string table = av::table({{"x-color", true}, {"y-color", true}, {"z-color", axisCount_ == 3}});
    // Words are numbered from 1 in the order of the table, so word 2, "y-color", sets axis 1.
    return av::readWords(par, table, [&](uint32_t word) { setColor(int(word) - 1, av::readColor(par)); });
}

QStringList DI2Axes::getCommandSwitches() const
{
    QStringList s;
    const QStringList words = QString::fromLatin1(axesItemWords).split(QLatin1Char(','));
    for (int axis = 0; axis < axisCount_; ++axis)
        s << words[axis] + QLatin1Char(' ') + av::colorWord(colours_[axis]);
    return s;
}

QList<QWidget*> DI2Axes::addControls(QWidget* parent)
{
    auto* w = new AttributeWidget(QStringLiteral("Axes"), parent);
    w->setWhatsThis(QStringLiteral("The colours of the axes."));
    // The tables have three entries in two dimensions as well; the loop stops at axisCount_, so
    // the Z entries are then left unused.
    void (DI2Axes::*setters[3])(const QColor&) = {&DI2Axes::setColorX, &DI2Axes::setColorY, &DI2Axes::setColorZ};
    void (DI2Axes::*signals[3])(const QColor&) = {&DI2Axes::colorXChanged, &DI2Axes::colorYChanged, &DI2Axes::colorZChanged};
    for (int axis = 0; axis < axisCount_; ++axis) {
        w->addLabelTool(QString::fromLatin1(axesItemNames[axis]));
        w->addColorTool(colours_[axis]);
        w->colorConnect(this, setters[axis], signals[axis]);
    }
    w->addStretchTool(1);
    return {w};
}

void DI2Axes::save(kelvor::Archive2& a) const
{
    // These labels must stay equal to those in restore, or saved colours are no longer recognised.
    const char* const labels[3] = {"ColorX", "ColorY", "ColorZ"};
    for (int axis = 0; axis < axisCount_; ++axis)
        av::put(a, labels[axis], colours_[axis]);
}

bool DI2Axes::restore(kelvor::Archive2& a, uint64_t label)
{
    // The marks around the record need no work here but must be accepted, since false means an
    // unknown label.
    if (label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_)
        return true;
    const uint64_t labels[3] = {kelvor::Label("ColorX").encode_, kelvor::Label("ColorY").encode_,
                                kelvor::Label("ColorZ").encode_};
    for (int axis = 0; axis < axisCount_; ++axis) {
        if (label == labels[axis]) {
            QColor c;
            if (!av::get(a, c))
                return false;
            // Goes through setColor, so controls that are already open follow the restored colour.
            setColor(axis, c);
            return true;
        }
    }
    // In two dimensions "ColorZ" ends up here too, because the loop covers just the axes that
    // exist.
    return false;
}

} // namespace kelvorxd
