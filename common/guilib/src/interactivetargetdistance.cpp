/*
 * Measures between two points picked on the plot's surface. Hovering goes through hoverPoint,
 * which writes the point being aimed at and makes the state odd; clicks go through pressPoint,
 * after which the handler stores the point and makes the state even. Drawing and the prompt only
 * read that state, so the next point is previewed before it is fixed. The second fixed point
 * brings up the result box, and after it the tool is back at its start.
 */
#include "guilib/src/interactivetargetdistance.h"

#include "guilib/src/plotpage.h"

#include "base/src/orientation.h"
#include "drawitem/src/informationbox.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"

#include <QtGui/QMouseEvent>

#include <numbers>

namespace kelvorxd {

namespace {
DVect3 point3(const DVect& v)
{
#if KELVOR_DIM == 3
    return v;
#else
    return toVect3(v);
#endif
}
} // namespace

InteractiveTargetDistance::InteractiveTargetDistance(QObject* parent, PlotPage* page)
    : InteractiveTargetPlotPage(parent, page)
{
}

InteractiveTargetPlotPage* InteractiveTargetDistance::clone(PlotPage* page) const
{
    return new InteractiveTargetDistance(page, page);
}

QAction* InteractiveTargetDistance::createAction(QObject* parent)
{
    return makeAction(
        parent, QStringLiteral(":/Icons/mousesegment.svg"), QStringLiteral("Measure Distance"),
        QStringLiteral("Show distance between two selected points on the plot"), QString());
}

int InteractiveTargetDistance::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                   bool pressed)
{
    Q_UNUSED(pressed)
    DVect* const points[] = {&begin_, &end_};
    // The array order ties state to point: states 0 and 1 write begin_, 2 and 3 write end_, and 4
    // writes nothing.
    return hoverPoint(target, pos, state_, points, 2);
}

bool InteractiveTargetDistance::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    DVect p;
    bool result = false;
    // False means there is no point to store, and result is what to return.
    if (!pressPoint(target, event, state_, &p, &result))
        return result;
    if (state_ == 3) {
        end_ = p;
        state_ = 4;
    } else {
        begin_ = p;
        state_ = 2;
    }
    if (target)
        target->update();
    // The state stays 4 while the box is up, so hovering can't overwrite the points it shows.
    if (state_ == 4) {
        constexpr double degree = std::numbers::pi / 180.0;
        InformationBox box(pp_);
        box.addVector(QStringLiteral("Begin:"), begin_);
        box.addVector(QStringLiteral("End:"), end_);
        box.addEntry(QStringLiteral("Distance:"), QString::number((end_ - begin_).mag(), 'g', 6));
#if KELVOR_DIM == 3
        const Orientation3 segment(end_ - begin_);
        // Dividing radians by degree gives degrees: pi/2 becomes 90.
        box.addEntry(QStringLiteral("Azimuth (from +Y in degrees):"),
                     QString::number(segment.getAzimuthFromNorm() / degree, 'g', 6));
        box.addEntry(QStringLiteral("Plunge (from XY plane in degrees):"),
                     QString::number(segment.getPlungeFromNorm() / degree, 'g', 6));
#else
        Q_UNUSED(degree)
#endif
        box.finish();
        showBox(&box);
        state_ = 0;
        Q_EMIT oneShotCompleted();
    }
    return true;
}

void InteractiveTargetDistance::interactiveRender(RenderTarget* target)
{
    const IView* view = target ? target->getIView() : nullptr;
    if (!view || state_ < 1)
        return;
    // Scales with the view: a view radius of 200 gives markers of radius 5.
    const double radius = 0.025 * view->getViewRadius();
    target->renderInteractiveSphere(point3(begin_), radius, 10, 10);
    if (state_ < 3)
        return;
    // end_ belongs to the current measurement only from state 3 on, hovered or fixed.
    target->renderInteractiveSphere(point3(end_), radius, 10, 10);
    target->setupInteractive1();
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(point3(begin_));
    target->setVertex(point3(end_));
    target->end();
}

QString InteractiveTargetDistance::getInteractiveMessage(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    if (mode != 16)
        return QStringLiteral("CTRL Left Click: Reset");
    // Mode 16 is hoverPoint's answer over a surface, where a click can set a point.
    if (state_ < 2)
        return QStringLiteral("Left Click: Set First Point");
    if (state_ < 4)
        return QStringLiteral("Left Click: Set Second Point, CTRL Left Click: Reset");
    return QStringLiteral("Left Click: Set New First Point, CTRL Left Click: Reset");
}

} // namespace kelvorxd
