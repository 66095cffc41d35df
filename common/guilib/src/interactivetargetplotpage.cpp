// The base of the plot panes' one-shot tools.
#include "guilib/src/interactivetargetplotpage.h"

#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"

#include "drawitem/src/informationbox.h"
#include "drawitem/src/plotitem.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertarget.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>

namespace kelvorxd {

// Shared by all tools; when set, it is called in place of the box's own exec. The distance and
// plane tools pass a box on their stack, so the function must not keep the pointer after it
// returns.
std::function<void(InformationBox*)> InteractiveTargetPlotPage::runBox_;

// Finds what is under pos and lets the callbacks answer for it. The display target is asked first;
// the plot items come next, and the one owning the pick has the last word, even when it says no.
bool findObjectUnder(RenderTarget* target, const QPoint& pos, const Display* display,
                     bool activeOnly,
                     const std::function<bool(DisplayTarget*, uint32_t)>& askTarget,
                     const std::function<bool(PlotItem*, uint32_t)>& askItem)
{
    if (!target)
        return false;
    const std::vector<uint32_t> picks = target->getPIndices(pos, 2);
    if (picks.empty())
        return false;
    const uint32_t pick = picks.front();
    if (DisplayTarget* displayTarget = display ? display->getDisplayTarget() : nullptr) {
        if (askTarget(displayTarget, pick))
            return true;
        // A refusal from the display target is final unless it reports exclusiveRender; then the
        // items are still asked.
        if (!displayTarget->exclusiveRender())
            return false;
    }
    if (!display)
        return false;
    for (int i = 0; i < display->size(); ++i) {
        PlotItem* item = display->get(i);
        // The owner's block holds the pick (the display gives consecutive items consecutive
        // blocks, so this is the first item whose block ends after it).
        if (!item || pick < item->getFirstPick() || pick >= item->getLastPick())
            continue;
        if (activeOnly && !item->getActive())
            return false;
        // Items count picks from their own start: pick 12 in a block from 10 up to but not
        // including 15 is passed as 2.
        return askItem(item, pick - item->getFirstPick());
    }
    return false;
}

InteractiveTargetPlotPage::InteractiveTargetPlotPage(QObject* parent, PlotPage* page)
    : QObject(parent), pp_(page)
{
}

InteractiveTargetPlotPage::~InteractiveTargetPlotPage() = default;

QAction* InteractiveTargetPlotPage::createAction(QObject* group)
{
    auto* action = new QAction(getIcon(), getName(), group);
    action->setIconText(getName());
    action->setToolTip(getToolTip());
    action->setCheckable(true);
    if (auto* actionGroup = qobject_cast<QActionGroup*>(group))
        actionGroup->addAction(action);
    return action;
}

QAction* InteractiveTargetPlotPage::makeAction(QObject* parent, const QString& icon,
                                               const QString& iconText, const QString& toolTip,
                                               const QString& text)
{
    auto* action = new QAction(text, parent);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QPixmap(icon)));
    action->setIconText(iconText);
    action->setToolTip(toolTip);
    action->setCheckable(true);
    if (auto* actionGroup = qobject_cast<QActionGroup*>(parent))
        actionGroup->addAction(action);
    return action;
}

void InteractiveTargetPlotPage::onTrigger(bool on)
{
    if (on)
        Q_EMIT hasBeenActivated(this);
}

Display* InteractiveTargetPlotPage::display() const
{
    return pp_ ? pp_->getDisplay() : nullptr;
}

// Works out the hover state at the cursor's present place, for when the tool changes but the mouse
// doesn't move.
void InteractiveTargetPlotPage::refreshHover()
{
    Display* d = display();
    if (!d)
        return;
    DVect scratch;
    d->processMouseOver(d->mapFromGlobal(QCursor::pos()), &scratch);
    d->updateCursor();
}

void InteractiveTargetPlotPage::showBox(InformationBox* box)
{
    if (runBox_)
        runBox_(box);
    else
        box->exec();
}

// An even state means state / 2 points are fixed, an odd one that a further point is being aimed
// at. With two points, state 2 over a surface writes points[1] and becomes 3; leaving the surface
// brings it back to 2 with the first point kept.
int InteractiveTargetPlotPage::hoverPoint(RenderTarget* target, const QPoint& pos, int& state,
                                          DVect* const* points, int count)
{
    if (!pp_)
        return 0;
    DVect p;
    if (pp_->getSurfacePosition(pos, &p, 0)) {
        // With every point fixed, state / 2 would index past the array.
        if (state == 2 * count)
            return 16;
        *points[state / 2] = p;
        // Integer division makes this repeatable: 2 and 3 both give 3.
        state = state / 2 * 2 + 1;
        if (target)
            target->update();
        return 16;
    }
    if (state % 2 == 1) {
        state -= 1;
        if (target)
            target->update();
    }
    return 0;
}

// True means *point is set, and the caller must store it and advance the state; false means the
// caller returns *result.
bool InteractiveTargetPlotPage::pressPoint(RenderTarget* target, QMouseEvent* event, int& state,
                                           DVect* point, bool* result)
{
    *result = false;
    // Tested before the button, so Ctrl with any button restarts. In state 0 there is nothing to
    // drop, and the press is handled as an ordinary one.
    if ((event->modifiers() & Qt::ControlModifier) && state != 0) {
        state = 0;
        if (target)
            target->update();
        *result = true;
        return false;
    }
    if (event->button() != Qt::LeftButton) {
        *result = InteractiveTarget::mousePressEvent(target, event);
        return false;
    }
    return pp_ && pp_->getSurfacePosition(event->pos(), point, 0);
}

} // namespace kelvorxd
