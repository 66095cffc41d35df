/*
 * Centres the view on the object of the plot that is clicked. Hovering and clicking run the same
 * position lookup, so the mode reported for a spot agrees with what a left click there would do. A
 * hit sets the view centre and then signals that the tool is done; a miss changes nothing.
 */
#include "guilib/src/interactivetargetcenter.h"

#include "guilib/src/plotpage.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/iview.h"
#include "viewframe/src/rendertarget.h"
#include "viewshape/src/display.h"

#include <QtGui/QMouseEvent>

namespace kelvorxd {

InteractiveTargetCenter::InteractiveTargetCenter(QObject* parent, PlotPage* page)
    : InteractiveTargetPlotPage(parent, page)
{
}

InteractiveTargetPlotPage* InteractiveTargetCenter::clone(PlotPage* page) const
{
    // The page is both QObject parent and plot page, so the clone is deleted with it.
    return new InteractiveTargetCenter(page, page);
}

QAction* InteractiveTargetCenter::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousecenter.svg"), QStringLiteral("Center"),
                      QStringLiteral("Center view on object in plot (Ctrl+Plus)"),
                      QStringLiteral("Center"));
}

void InteractiveTargetCenter::onTrigger(bool on)
{
    InteractiveTargetPlotPage::onTrigger(on);
    refreshHover();
}

bool InteractiveTargetCenter::isValid(RenderTarget* target, const QPoint& pos, DVect* position)
{
    DVect scratch;
    // Hovering passes null, but the lookups below still need somewhere to write.
    DVect* out = position ? position : &scratch;
    return findObjectUnder(
        target, pos, display(), false,
        [&](DisplayTarget* d, uint32_t pick) {
            // The display target gets the pick as it came, the item below one counted from the
            // start of its own block.
            return d->getObjectPosition(target, pos, pick, out);
        },
        [&](PlotItem* item, uint32_t pick) {
            return item->getObjectPosition(target, pos, pick, out);
        });
}

int InteractiveTargetCenter::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                 bool pressed)
{
    Q_UNUSED(pressed)
    return isValid(target, pos, nullptr) ? 16 : 0;
}

bool InteractiveTargetCenter::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return InteractiveTargetPlotPage::mousePressEvent(target, event);
    DVect centre(0.0);
    if (!isValid(target, event->pos(), &centre))
        return false;
    // A hit implies a non-null target, since findObjectUnder refuses null.
    if (IView* view = target->getIView())
        view->setViewCenter(centre);
    Q_EMIT oneShotCompleted();
    return true;
}

} // namespace kelvorxd
