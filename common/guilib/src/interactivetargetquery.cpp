/*
 * Answers hover and click for the query tool through one lookup. Both getModeFromPosition and
 * mousePressEvent go through query, which hands findObjectUnder one callback for the display
 * target and one for a plot item; two flags tell the uses apart. Hovering only checks and also
 * asks inactive items, while a click queries for real and skips inactive ones.
 */
#include "guilib/src/interactivetargetquery.h"

#include "guilib/src/plotpage.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertarget.h"
#include "viewshape/src/display.h"

#include <QtGui/QMouseEvent>

namespace kelvorxd {

InteractiveTargetQuery::InteractiveTargetQuery(QObject* parent, PlotPage* page)
    : InteractiveTargetPlotPage(parent, page)
{
}

InteractiveTargetPlotPage* InteractiveTargetQuery::clone(PlotPage* page) const
{
    return new InteractiveTargetQuery(page, page);
}

QAction* InteractiveTargetQuery::createAction(QObject* parent)
{
    return makeAction(parent, QStringLiteral(":/Icons/mousequery.svg"), QStringLiteral("Query"),
                      QStringLiteral("Show detailed information of object in plot (Ctrl+?)"),
                      QStringLiteral("Query"));
}

void InteractiveTargetQuery::onTrigger(bool on)
{
    // The base runs first, so the tool's request to become the interactive target comes before the
    // hover state is worked out.
    InteractiveTargetPlotPage::onTrigger(on);
    refreshHover();
}

bool InteractiveTargetQuery::query(RenderTarget* target, const QPoint& pos, bool checkOnly,
                                   bool activeOnly)
{
    return findObjectUnder(
        target, pos, display(), activeOnly,
        [&](DisplayTarget* d, uint32_t pick) { return d->query(target, pos, pick, checkOnly); },
        [&](PlotItem* item, uint32_t pick) { return item->query(target, pos, pick, checkOnly); });
}

int InteractiveTargetQuery::getModeFromPosition(RenderTarget* target, const QPoint& pos,
                                                bool pressed)
{
    Q_UNUSED(pressed)
    return query(target, pos, true, false) ? 15 : 0;
}

bool InteractiveTargetQuery::mousePressEvent(RenderTarget* target, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !target ||
        target->getPIndices(event->pos(), 2).empty())
        return InteractiveTargetPlotPage::mousePressEvent(target, event);
    // Something was picked but nobody answered: the press does not go to the base, and the tool's
    // use is not reported as over.
    if (!query(target, event->pos(), false, true))
        return false;
    // Shown, whether the display target or a plot item answered: the tool's use is over.
    Q_EMIT oneShotCompleted();
    refreshHover();
    return true;
}

} // namespace kelvorxd
