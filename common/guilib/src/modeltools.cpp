/*
 * Turns mouse moves and clicks in the model view into three one-use actions: centring on an
 * object, querying it, and measuring between two surface points. Centring and querying share one
 * lookup that maps a screen point to a pick index and then to whoever owns it; hovering runs the
 * same lookup as clicking, so the reported mode tells whether a click would find something.
 * Measuring skips picks and asks the page for surface positions, keeping a small state machine
 * that hovering, clicking, drawing and the prompt text all read. A completed use ends by emitting
 * oneShotCompleted.
 */
#include "guilib/src/modeltools.h"

#include "guilib/src/modelpage.h"

#include "base/src/orientation.h"
#include "drawitem/src/informationbox.h"
#include "drawitem/src/plotitem.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertarget.h"
#include "viewframe/src/view.h"
#include "viewshape/src/display.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>

#include <cmath>

namespace kelvorxd {

// Empty unless someone sets it, in which case box.exec() is not called. Being static, it applies
// to every measure tool at once.
std::function<void(InformationBox*)> InteractiveTargetModelMeasure::runBox_;

namespace {
constexpr int pickRadius = 2;
// Radians in one degree; dividing an angle in radians by it gives degrees, so 1.570796 becomes 90.
constexpr double degree = 0.017453292519943295;

QPoint roundedPosition(const QMouseEvent* event)
{
    // toPoint rounds each coordinate to the nearest integer, so (10.6, 3.2) becomes (11, 3).
    return event->localPos().toPoint();
}

QString numberText(double value)
{
    // Six significant digits, not six decimals: 1234.5678 gives 1234.57, and 1234567 gives
    // 1.23457e+06.
    return QString::number(value, 'g', 6);
}

#if KELVOR_DIM == 3
DVect3 asPoint3(const DVect3& v)
{
    return v;
}
#else
DVect3 asPoint3(const DVect2& v)
{
    // Spheres are drawn at 3D points, so a 2D point is placed in the plane z = 0.
    return DVect3(v.x(), v.y(), 0.0);
}
#endif
} // namespace

// The page is held as a plain pointer and is not deleted here. With a null page findObject finds
// nothing.
InteractiveTargetModel::InteractiveTargetModel(QObject* parent, ModelPage* page)
    : QObject(parent), modelPage_(page)
{
}

InteractiveTargetModel::~InteractiveTargetModel() = default;

void InteractiveTargetModel::onTrigger(bool checked)
{
    // Unchecking emits nothing, so a listener learns only of activation from this signal.
    if (checked)
        Q_EMIT hasBeenActivated(this);
}

bool InteractiveTargetModel::findObject(RenderTarget* target, const QPoint& point, bool activeOnly,
                                        const std::function<bool(DisplayTarget*, uint32_t)>& askTarget,
                                        const std::function<bool(PlotItem*, uint32_t)>& askItem) const
{
    if (!target || !modelPage_)
        return false;
    const std::vector<uint32_t> picks = target->getPIndices(point, pickRadius);
    if (picks.empty())
        return false;
    // Only the first index is considered; if its owner does not answer, the remaining picks are
    // not tried.
    const uint32_t index = picks.front();
    if (DisplayTarget* displayTarget = modelPage_->getDisplayTarget()) {
        if (askTarget(displayTarget, index))
            return true;
        // A target drawn beside the plot items owns every index it does not answer for.
        if (!displayTarget->exclusiveRender())
            return false;
    }
    const Display* display = modelPage_->currentDisplay();
    if (!display)
        return false;
    // The owner is the item whose half-open block holds the index: transparent items render
    // after the solid ones, so the display order alone does not sort the blocks.
    for (int i = 0; i < display->size(); ++i) {
        PlotItem* item = display->get(i);
        if (!item || index < item->getFirstPick() || index >= item->getLastPick())
            continue;
        // The owner is already known here, so an inactive one ends the search instead of passing
        // the index on.
        if (activeOnly && !item->getActive())
            return false;
        // Items count from their own first pick: with a block from 100 up to but not including
        // 140, index 112 is passed as 12, and index 140 is not this item's.
        return askItem(item, index - item->getFirstPick());
    }
    return false;
}

QAction* InteractiveTargetModel::makeAction(QObject* parent, const QString& icon,
                                            const QString& iconText, const QString& toolTip)
{
    auto* action = new QAction(QIcon(icon), iconText, parent);
    action->setIconText(iconText);
    action->setToolTip(toolTip);
    // onTrigger depends on the checked state, so the action has to be checkable.
    action->setCheckable(true);
    return action;
}

// ---- Center ----

InteractiveTargetModelCenter::InteractiveTargetModelCenter(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelCenter::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousecenter.svg"), QStringLiteral("Center"),
                      QStringLiteral("Center the view on an object"));
}

bool InteractiveTargetModelCenter::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return InteractiveTarget::mousePressEvent(target, event);
    const QPoint point = roundedPosition(event);
    DVect position;
    const bool found = findObject(
        target, point, false,
        [&](DisplayTarget* t, uint32_t pick) { return t->getObjectPosition(target, point, pick, &position); },
        [&](PlotItem* item, uint32_t local) { return item->getObjectPosition(target, point, local, &position); });
    if (!found)
        return false;
    // target is not null here, since findObject returns false without one. The view under the
    // mouse is preferred; the page's view serves when the cast yields null.
    View* view = dynamic_cast<View*>(target->getIView());
    if (!view && getModelPage())
        view = getModelPage()->getView();
    if (view)
        view->setViewCenter(position);
    Q_EMIT oneShotCompleted();
    return true;
}

int InteractiveTargetModelCenter::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(pressed)
    DVect position;
    return findObject(
               target, pos, false,
               [&](DisplayTarget* t, uint32_t pick) { return t->getObjectPosition(target, pos, pick, &position); },
               [&](PlotItem* item, uint32_t local) {
                   // The position is filled in but dropped; only whether the object has one
                   // decides the mode.
                   return item->getObjectPosition(target, pos, local, &position);
               })
               ? 16
               : 0;
}

// ---- Query ----

InteractiveTargetModelQuery::InteractiveTargetModelQuery(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelQuery::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousequery.svg"), QStringLiteral("Query"),
                      QStringLiteral("Show detailed information about an object"));
}

bool InteractiveTargetModelQuery::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (!event || !target || event->button() != Qt::LeftButton)
        return InteractiveTarget::mousePressEvent(target, event);
    const QPoint point = roundedPosition(event);
    // A click on empty space goes to the base class, while a click on something that gives no
    // answer returns false below. The null test on target above is needed for this direct call.
    if (target->getPIndices(point, pickRadius).empty())
        return InteractiveTarget::mousePressEvent(target, event);
    const bool answered = findObject(
        target, point, true,
        [&](DisplayTarget* t, uint32_t pick) { return t->query(target, point, pick, false); },
        [&](PlotItem* item, uint32_t local) { return item->query(target, point, local, false); });
    if (!answered)
        return false;
    Q_EMIT oneShotCompleted();
    return true;
}

int InteractiveTargetModelQuery::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    // Hovering differs from the click in the last argument to query, true here and false there.
    Q_UNUSED(pressed)
    return findObject(
               target, pos, false,
               [&](DisplayTarget* t, uint32_t pick) { return t->query(target, pos, pick, true); },
               [&](PlotItem* item, uint32_t local) { return item->query(target, pos, local, true); })
               ? 15
               : 0;
}

// ---- Measure Distance ----

InteractiveTargetModelMeasure::InteractiveTargetModelMeasure(QObject* parent, ModelPage* page)
    : InteractiveTargetModel(parent, page)
{
}

QAction* InteractiveTargetModelMeasure::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousesegment.svg"),
                      QStringLiteral("Measure Distance"),
                      QStringLiteral("Measure the distance between two points"));
}

int InteractiveTargetModelMeasure::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(pressed)
    ModelPage* page = getModelPage();
    if (!page)
        return 0;
    DVect point;
    if (page->getSurfacePosition(pos, &point, mouseRadius_)) {
        // Both points are fixed in this state, so moves while the box is up must not overwrite
        // them.
        if (state_ == 4)
            return 16;
        const int before = state_;
        // States 0 and 1 move the first point, 2 and 3 the second. For example, hovering takes 0
        // to 1, a click makes it 2, and the next hover makes it 3.
        DVect& candidate = state_ <= 1 ? begin_ : end_;
        // Compared before the assignment below, which would otherwise always make the two equal.
        const bool moved = candidate != point;
        candidate = point;
        state_ = state_ <= 1 ? 1 : 3;
        // A redraw also renews the view's picking, which the next move reads again: only a
        // candidate that changed asks for one.
        if (target && (moved || state_ != before))
            target->update();
        return 16;
    }
    if (state_ == 1 || state_ == 3) {
        // Leaving the surface drops only the candidate: 1 falls back to 0, while 3 falls back to 2
        // and keeps the first point.
        state_ = state_ == 1 ? 0 : 2;
        if (target)
            target->update();
    }
    return 0;
}

bool InteractiveTargetModelMeasure::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (!event)
        return false;
    // In state 0 there is nothing to reset, so a CTRL click is handled like a plain one.
    if ((event->modifiers() & Qt::ControlModifier) && state_ != 0) {
        state_ = 0;
        if (target)
            target->update();
        return true;
    }
    ModelPage* page = getModelPage();
    if (!page)
        return false;
    DVect point;
    if (!page->getSurfacePosition(roundedPosition(event), &point, mouseRadius_))
        return false;
    // Only a click made while a second candidate is showing completes the pair; from any other
    // state it sets the first point afresh.
    if (state_ == 3) {
        end_ = point;
        state_ = 4;
    } else {
        begin_ = point;
        state_ = 2;
    }
    if (target)
        target->update();
    if (state_ == 4) {
        // The box lives on the stack and is filled and finished before it runs. The state stays 4
        // meanwhile, so redraws still show both points and the line.
        InformationBox box(page);
        fillInformation(&box, begin_, end_);
        box.finish();
        if (runBox_)
            runBox_(&box);
        else
            box.exec();
        // Reset before the signal, so listeners find the tool ready for a new measurement.
        state_ = 0;
        if (target)
            target->update();
        Q_EMIT oneShotCompleted();
    }
    return true;
}

void InteractiveTargetModelMeasure::fillInformation(InformationBox* box, const DVect& begin,
                                                    const DVect& end)
{
    // The vector runs from begin to end, so swapping the points keeps the distance but reverses
    // the direction. From (0, 0) to (3, 4) the distance is 5.
    const DVect direction = end - begin;
    const double distance = direction.mag();
    box->addVector(QStringLiteral("Begin:"), begin);
    box->addVector(QStringLiteral("End:"), end);
    box->addEntry(QStringLiteral("Distance:"), numberText(distance));
#if KELVOR_DIM == 3
    // Coincident points have no direction to report.
    if (distance > 0.0) {
        const Orientation3 orientation(direction);
        box->addEntry(QStringLiteral("Azimuth (from +Y in degrees):"),
                      numberText(orientation.getAzimuthFromNorm() / degree));
        box->addEntry(QStringLiteral("Plunge (from XY plane in degrees):"),
                      numberText(orientation.getPlungeFromNorm() / degree));
    }
#endif
}

void InteractiveTargetModelMeasure::interactiveRender(RenderTarget* target)
{
    if (!target || state_ < 1)
        return;
    const IView* view = target->getIView();
    // The marks are 2.5% of the view radius, so they scale with the view: a radius of 200 gives
    // spheres of 5. Without a view the radius is 0.
    const double radius = 0.025 * (view ? view->getViewRadius() : 0.0);
    target->renderInteractiveSphere(asPoint3(begin_), radius, 10, 10);
    // States 1 and 2 have only a first point; from 3 on, the candidate end is drawn too, so the
    // line follows the mouse.
    if (state_ < 3)
        return;
    target->renderInteractiveSphere(asPoint3(end_), radius, 10, 10);
    target->setupInteractive1();
    target->begin(RenderTarget::LineSegmentsObject);
    target->setVertex(begin_);
    target->setVertex(end_);
    target->end();
}

QString InteractiveTargetModelMeasure::getInteractiveMessage(RenderTarget* target, int mode) const
{
    Q_UNUSED(target)
    if (mode == 16) {
        // The limits match those in getModeFromPosition, so the prompt names the point the mouse
        // is currently moving.
        if (state_ <= 1)
            return QStringLiteral("Left Click: Set First Point");
        if (state_ <= 3)
            return QStringLiteral("Left Click: Set Second Point, CTRL Left Click: Reset");
        return QStringLiteral("Left Click: Set New First Point, CTRL Left Click: Reset");
    }
    return QStringLiteral("CTRL Left Click: Reset");
}

} // namespace kelvorxd
