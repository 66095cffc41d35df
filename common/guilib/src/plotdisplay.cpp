// The display of a plot page.
#include "guilib/src/plotdisplay.h"

#include "guilib/src/plotpage.h"

#include "shared/src/archive.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QAction>

namespace kelvorxd {

PlotDisplay::PlotDisplay(PlotPage* page)
    : Display(page), plotPage_(page),
      actionAddPlotItem_(new QAction(QStringLiteral("Add Plot Item..."), this)),
      actionSetAttributes_(new QAction(QStringLiteral("Set Attributes..."), this))
{
    connect(actionAddPlotItem_, &QAction::triggered, this, &PlotDisplay::onAddPlotItem);
    connect(actionSetAttributes_, &QAction::triggered, this, &PlotDisplay::onSetAttributes);
}

PlotDisplay::~PlotDisplay() = default;

PlotPage* PlotDisplay::getPlotPage() const { return plotPage_.data(); }

bool PlotDisplay::getInteractive() const { return interactive_ && Display::getInteractive(); }

QList<QWidget*> PlotDisplay::addDisplayControls(QWidget* parent)
{
    return Display::addDisplayControls(parent);
}

void PlotDisplay::save(kelvor::Archive2& archive) const { Display::save(archive); }

bool PlotDisplay::restore(kelvor::Archive2& archive, uint64_t label)
{
    return Display::restore(archive, label);
}

void PlotDisplay::remap(kelvor::Archive2& archive) { Display::remap(archive); }

void PlotDisplay::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    Display::addToContextMenu(menu, event);
}

void PlotDisplay::renderMore(RenderTarget* target, bool picking)
{
    Display::renderMore(target, picking);
}

void PlotDisplay::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Display::renderDevice(painter, target, pass);
}

DExtent2 PlotDisplay::calcPortExtent() const { return Display::calcPortExtent(); }

int PlotDisplay::titleBandHeight(int portWidth) const
{
    Q_UNUSED(portWidth)
    return 0;
}

void PlotDisplay::paintGL(RenderTarget* target)
{
    if (restoring_ || PlotPage::suppressPaint())
        return;
    Display::paintGL(target);
}

void PlotDisplay::resetGLContext(RenderTarget* target) { Display::resetGLContext(target); }

void PlotDisplay::recalculateExtent() { Display::recalculateExtent(); }

void PlotDisplay::unhandledLeftMousePress(QMouseEvent* event) { Q_UNUSED(event) }

DisplayProperties* PlotDisplay::createProperties() { return Display::createProperties(); }

void PlotDisplay::showContextHelp(const QString& s)
{
    if (plotPage_)
        plotPage_->showContextHelp(s);
}

void PlotDisplay::onAddPlotItem()
{
    bool handled = false;
    Q_EMIT addPlotItemOnce(&handled);
}

void PlotDisplay::onSetAttributes()
{
    bool handled = false;
    Q_EMIT setAttributesOnce(&handled);
}

void PlotDisplay::mouseMoveEvent(QMouseEvent* event) { Display::mouseMoveEvent(event); }

void PlotDisplay::focusInEvent(QFocusEvent* event)
{
    Display::focusInEvent(event);
    if (cntFocus_++ == 0)
        setFocus(Qt::OtherFocusReason);
}

void PlotDisplay::focusOutEvent(QFocusEvent* event)
{
    Display::focusOutEvent(event);
    cntFocus_ = 0;
}

void PlotDisplay::paintGL() { Display::paintGL(); }

} // namespace kelvorxd
