/*
 * Defines a plane from three points picked on the plot's surface, in 3D builds alone. One counter
 * carries the progress: hovering writes the next point and makes it odd, a click stores the point
 * and makes it even, and the drawing and the prompt follow from it. The plane is previewed while
 * the third point is still being aimed at; fixing that point brings up the box with the plane's
 * orientation, and then the tool starts over.
 */
#include "guilib/src/interactivetargetplane.h"

#if KELVOR_DIM == 3
#include "guilib/src/plotpage.h"

#include "base/src/orientation.h"
#include "drawitem/src/informationbox.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include <QtGui/QMouseEvent>

#include <numbers>

namespace kelvorxd {

InteractiveTargetPlane::InteractiveTargetPlane(QObject* parent, PlotPage* page)
    : InteractiveTargetPlotPage(parent, page)
{
}

InteractiveTargetPlotPage* InteractiveTargetPlane::clone(PlotPage* page) const
{
    return new InteractiveTargetPlane(page, page);
}

QAction* InteractiveTargetPlane::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mouseplane.svg"),
                      QStringLiteral("Define Plane"),
                      QStringLiteral("Show plane defined as three points on the plot"), QString());
}

DVect3 InteractiveTargetPlane::normal() const
{
    // Points (0,0,0), (1,0,0) and (0,1,0) give (0,0,1); picking the last two in the other order
    // gives (0,0,-1). The length is twice the triangle's area, so this isn't a unit vector in
    // general.
    return cross(second_ - first_, third_ - first_);
}

int InteractiveTargetPlane::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                bool pressed)
{
    Q_UNUSED(pressed)
    DVect* const points[] = {&first_, &second_, &third_};
    // Each point takes two states: 0 and 1 write first_, 2 and 3 second_, 4 and 5 third_.
    return hoverPoint(target, pos, state_, points, 3);
}

bool InteractiveTargetPlane::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    DVect3 p;
    bool result = false;
    if (!pressPoint(target, event, state_, &p, &result))
        return result;
    // A click needs no hover before it: state 2 takes the second point just as state 3 does, and
    // state 4 the third just as 5 does.
    if (state_ < 2 || state_ == 6) {
        first_ = p;
        state_ = 2;
    } else if (state_ < 4) {
        second_ = p;
        state_ = 4;
    } else {
        third_ = p;
        state_ = 6;
    }
    if (target)
        target->update();
    // Hovering writes no point in state 6, so the three points stay put while the box is up.
    if (state_ == 6) {
        constexpr double degree = std::numbers::pi / 180.0;
        const Orientation3 plane(normal());
        InformationBox box(pp_);
        box.addVector(QStringLiteral("First:"), first_);
        box.addVector(QStringLiteral("Second:"), second_);
        box.addVector(QStringLiteral("Third:"), third_);
        box.addVector(QStringLiteral("Normal:"), plane.getNormal());
        box.addEntry(QStringLiteral("Dip:"), QString::number(plane.getDip() / degree, 'g', 6));
        box.addEntry(QStringLiteral("Dip Direction:"),
                     QString::number(plane.getDipDirection() / degree, 'g', 6));
        box.finish();
        showBox(&box);
        state_ = 0;
        Q_EMIT oneShotCompleted();
    }
    return true;
}

void InteractiveTargetPlane::interactiveRender(RenderTarget* target)
{
    const IView* view = target ? target->getIView() : nullptr;
    if (!view || state_ < 1)
        return;
    const double radius = 0.025 * view->getViewRadius();
    target->renderInteractiveSphere(first_, radius, 10, 10);
    if (state_ >= 3)
        target->renderInteractiveSphere(second_, radius, 10, 10);
    // Before state 5 third_ is unset or left from an earlier pick, so normal() would describe no
    // plane of this pick.
    if (state_ >= 5) {
        target->renderInteractiveSphere(third_, radius, 10, 10);
        // The plane through the first point, as wide as the view.
        target->renderInteractivePlane(first_, Orientation3(normal()), view->getViewRadius());
    }
}

QString InteractiveTargetPlane::getInteractiveMessage(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    if (mode != 16)
        return QStringLiteral("CTRL Left Click: Reset");
    if (state_ < 2)
        return QStringLiteral("Left Click: Set First Point");
    if (state_ < 4)
        return QStringLiteral("Left Click: Set Second Point, CTRL Left Click: Reset");
    if (state_ < 6)
        return QStringLiteral("Left Click: Set Third Point, CTRL Left Click: Reset");
    return QStringLiteral("Left Click: Set New First Point, CTRL Left Click: Reset");
}

} // namespace kelvorxd
#endif
