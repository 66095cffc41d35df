/*
 * Draws one coloured line from the origin for each model axis, then writes the axis letter beside
 * the line's end in a separate painter pass. Both passes take their length from axisLength and
 * their end points from axesEnd, so the letters follow the lines when the view radius changes.
 * While picking, render hands out pick numbers in axis order, and processMouseOver reads the local
 * pick back as an axis index in that order.
 */
#include "drawitem/src/plotitemaxes.h"

#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace kelvorxd {

namespace {

const QColor axesColours[3] = {QColor(220, 30, 30), QColor(30, 160, 30), QColor(30, 60, 220)};
const char* const axesNames[3] = {"X", "Y", "Z"};

DVect3 axesEnd(int axis, double length)
{
    DVect3 e;
    e[unsigned(axis)] = length;
    return e;
}

} // namespace

PlotItemAxes::PlotItemAxes(QObject* parent, uint32_t type) : PlotItem(parent, type) {}

PlotItemAxes::~PlotItemAxes() = default;

// Only a radius above zero is used, so a null target, a target without a view and a zero or
// negative radius all end at 1.0.
double PlotItemAxes::axisLength(const RenderTarget* target)
{
    const IView* view = target ? target->getIView() : nullptr;
    return view && view->getViewRadius() > 0.0 ? view->getViewRadius() : 1.0;
}

uint32_t PlotItemAxes::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    if (!target)
        return firstPick;
    const double length = axisLength(target);
    target->setState(RenderTarget::LightingState, false);
    target->setLineWidth(2.0f);
    for (int axis = 0; axis < axisCount; ++axis) {
        target->setColor(axesColours[axis], alpha);
        // A firstPick of zero means no picking. Otherwise the pick number replaces the axis colour
        // set just before: with firstPick 7 in 3D the axes carry 7, 8 and 9, and the call returns
        // 10 as the next free number.
        if (firstPick)
            target->setColor(unsigned(firstPick + uint32_t(axis)));
        target->begin(RenderTarget::LineSegmentsObject);
        target->setVertex(DVect3());
        target->setVertex(axesEnd(axis, length));
        target->end();
    }
    return firstPick ? firstPick + axisCount : firstPick;
}

void PlotItemAxes::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Q_UNUSED(pass)
    if (!target)
        return;
    const double length = axisLength(target);
    const QPaintDevice* device = painter.device();
    const double w = device ? device->width() : target->getWindowSize().width();
    const double h = device ? device->height() : target->getWindowSize().height();
    painter.save();
    for (int axis = 0; axis < axisCount; ++axis) {
        // Beside the end of the axis, kept inside the window.
        const DVect3 at = target->realToWindow(axesEnd(axis, length * 1.05));
        // std::clamp needs an upper bound no smaller than the lower one, which std::max ensures in
        // tiny windows: at a width of 10, w - 12 is -2, so the bound becomes 2 and the letter sits
        // at x = 2.
        const QPointF p(std::clamp(at.x() + 5.0, 2.0, std::max(2.0, w - 12.0)),
                        std::clamp(at.y() + 4.0, 14.0, std::max(14.0, h - 2.0)));
        painter.setPen(axesColours[axis]);
        painter.drawText(p, QString::fromLatin1(axesNames[axis]));
    }
    painter.restore();
}

PlotItem* PlotItemAxes::clone(QObject* parent, uint32_t code) const { return new PlotItemAxes(parent, code); }

QStringList PlotItemAxes::getTreeNames2() const
{
    return {QStringLiteral("Visual Aids"), QStringLiteral("Axes"), QStringLiteral("Axes"),
            QStringLiteral("The model axes from the origin, as long as the view radius.")};
}

QStringList PlotItemAxes::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    if (localPick < uint32_t(axisCount))
        return {QStringLiteral("%1 axis").arg(QString::fromLatin1(axesNames[localPick]))};
    return PlotItem::processMouseOver(target, pos, localPick);
}

} // namespace kelvorxd
