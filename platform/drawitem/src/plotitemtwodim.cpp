/*
 * Wraps the drawing of window-space items so that derived classes supply only renderTwoDim and
 * paintTwoDim. The 3D pass switches the target to overlay coordinates around the first, and the
 * painter pass saves and restores the painter around the second.
 */
#include "drawitem/src/plotitemtwodim.h"

#include "viewframe/src/rendertarget.h"

#include <QtGui/QPainter>

namespace kelvorxd {

PlotItemTwoDim::PlotItemTwoDim(QObject* parent, uint32_t type) : PlotItem(parent, type) {}

PlotItemTwoDim::~PlotItemTwoDim() = default;

int PlotItemTwoDim::dimension() const { return 2; }

uint32_t PlotItemTwoDim::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // With no target there is no state to set or put back, but the pick numbering still runs
    // through renderTwoDim.
    if (!target)
        return renderTwoDim(target, alpha, firstPick);
    target->pushAttributes(RenderTarget::AllAttributes);
    target->setMatrixMode(RenderTarget::ProjectionMatrixMode);
    target->pushMatrix();
    target->setMatrixMode(RenderTarget::ModelViewMatrixMode);
    target->pushMatrix();
    target->setState(RenderTarget::LightingState, false);
    target->setState(RenderTarget::DepthTestState, false);
    target->setupTwoDimensionalTransformation(RenderTarget::near_win_);
    const uint32_t next = renderTwoDim(target, alpha, firstPick);
    // Each pop needs its own matrix mode selected first, since renderTwoDim may have left another
    // one current. The attributes were pushed first and so are popped last.
    target->setMatrixMode(RenderTarget::ProjectionMatrixMode);
    target->popMatrix();
    target->setMatrixMode(RenderTarget::ModelViewMatrixMode);
    target->popMatrix();
    target->popAttributes();
    return next;
}

void PlotItemTwoDim::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Q_UNUSED(pass)
    painter.save();
    paintTwoDim(painter, target);
    painter.restore();
}

uint32_t PlotItemTwoDim::renderTwoDim(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // The call names PlotItem because a plain render would come back through this class's render
    // to renderTwoDim without end.
    return PlotItem::render(target, alpha, firstPick);
}

void PlotItemTwoDim::paintTwoDim(QPainter& painter, RenderTarget* target)
{
    Q_UNUSED(painter)
    Q_UNUSED(target)
}

} // namespace kelvorxd
