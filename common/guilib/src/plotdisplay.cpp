// The display of a plot page.
#include "guilib/src/plotdisplay.h"

#include "guilib/src/guikernel.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "guiengine/src/guisettings.h"
#include "shared/src/archive.h"
#include "viewgrund/src/mainwindow.h"
#include "viewshape/src/displayproperties.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace kelvorxd {

// plotPage_ is a QPointer, so it turns null by itself once the page is destroyed; that is why the
// methods below test it before use. Both actions are children of the display and live as long as
// it does, so every context menu can show the same two objects.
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

// Both switches must be on: setInteractive can turn interaction off, but cannot force it on when
// the base display refuses it.
bool PlotDisplay::getInteractive() const { return interactive_ && Display::getInteractive(); }

QList<QWidget*> PlotDisplay::addDisplayControls(QWidget* parent)
{
    return Display::addDisplayControls(parent);
}

void PlotDisplay::save(kelvor::Archive2& archive) const
{
    Display::save(archive);
    const PlotPage* page = plotPage_.data();
    // Without a page the ID is written as 0 and the name as an empty string, so both labels are in
    // the archive either way.
    archive.save("ID", uint32_t(page ? page->getID() : 0));
    archive.save("Name", page ? page->getTabName() : QString());
}

bool PlotDisplay::restore(kelvor::Archive2& archive, uint64_t label)
{
    using kelvor::Label;
    try {
        switch (label) {
        case Label("DisplayBegin").encode_:
            // Set before the base reads its part; paintGL(RenderTarget*) draws nothing until the
            // closing label or an exception clears it.
            restoring_ = true;
            return Display::restore(archive, label);
        case Label("DisplayEnd").encode_: {
            // The span closes here; the label is the display's own, so it is read rather than
            // reported as skipped.
            restoring_ = false;
            bool end = true;
            return archive.restore(end);
        }
        case Label("ID").encode_: {
            uint32_t id = 0;
            // The value is read even when the page is gone; only its use depends on plotPage_.
            // Name works the same way.
            archive.restore(id);
            if (plotPage_)
                plotPage_->setID(id);
            return true;
        }
        case Label("Name").encode_: {
            QString name;
            archive.restore(name);
            if (plotPage_)
                plotPage_->rename(name, false);
            return true;
        }
        default:
            return Display::restore(archive, label);
        }
    } catch (...) {
        // A failed restore must not leave the flag set, or the display would go on painting
        // nothing; the exception still reaches the caller.
        restoring_ = false;
        throw;
    }
}

void PlotDisplay::remap(kelvor::Archive2& archive) { Display::remap(archive); }

void PlotDisplay::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    Display::addToContextMenu(menu, event);
    if (!menu)
        return;
    // Without an event there is no position, so the menu is built as for an empty spot and offers
    // Add Plot Item.
    PlotItem* item = event ? plotItemAtPosition(event->pos()) : nullptr;
    if (item) {
        // The item's slot number travels in the action's data, since setAttributesOnce carries
        // only the handled flag; -1 means that the item under the cursor was not found among the
        // display's own slots.
        int index = -1;
        for (int i = 0; i < size(); ++i)
            if (get(i) == item)
                index = i;
        actionSetAttributes_->setData(index);
        menu->addAction(actionSetAttributes_);
    } else {
        menu->addAction(actionAddPlotItem_);
    }
    PlotPage* page = plotPage_.data();
    if (page) {
        QActionList tools;
        page->emitRequestActionList(&tools, false);
        if (!tools.isEmpty()) {
            menu->addActions(tools);
            menu->addSeparator();
        }
        connect(menu, &QMenu::triggered, page, &PlotPage::onOneShotTriggered);
    }
    // This separator may directly follow the one added after the tools; QMenu shows consecutive
    // separators as one by default.
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    QAction* sketch = menu->addAction(QStringLiteral("Sketch Mode"));
    sketch->setCheckable(true);
    // The state is set before the connections are made, so building the menu does not call
    // setSketchMode. The two connections do not chase each other, because QAction emits toggled
    // only when the checked state changes.
    sketch->setChecked(GlobalDisplayProperties::sketchModeOn());
    if (GlobalDisplayProperties* global = GlobalDisplayProperties::global_) {
        connect(sketch, &QAction::toggled, global, &GlobalDisplayProperties::setSketchMode);
        connect(global, &GlobalDisplayProperties::sketchModeChanged, sketch, &QAction::setChecked);
    }
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        Q_EMIT window->editMenuAboutToShow();
    menu->addAction(QStringLiteral("System Info"), this, &Display::showSystemInfo);
    if (page)
        kelvor::IPage::addOpenMenu(menu, page->getKelvorDock());
}

void PlotDisplay::renderMore(RenderTarget* target, bool picking)
{
    Display::renderMore(target, picking);
    // The square is left out of the picking pass, so it is drawn but adds nothing to a pick.
    if (!picking && plotPage_)
        plotPage_->renderTargetViewSquare(target);
}

void PlotDisplay::renderDevice(QPainter& painter, RenderTarget* target, int pass)
{
    Display::renderDevice(painter, target, pass);
    // Titles and legend belong to pass 0 alone; any other pass would draw them a second time.
    if (pass != 0 || !plotPage_)
        return;
    PlotPageProperties* prop = plotPage_->getProperties();
    if (prop && !prop->getActive())
        return;
    const bool supports2D = target && target->getSupports2D();
    if (prop && supports2D &&
        (prop->getJobTitle()->getBool() || prop->getViewTitle()->getBool())) {
        // The save and restore pair keeps painter changes made by renderTitle from reaching the
        // legend, which is drawn afterwards with the same painter.
        painter.save();
        plotPage_->renderTitle(painter);
        painter.restore();
    }
    if (supports2D)
        plotPage_->renderLegend(painter);
}

int PlotDisplay::titleBandHeight(int portWidth) const
{
    const PlotPageProperties* prop = plotPage_ ? plotPage_->getProperties() : nullptr;
    if (!prop)
        return 0;
    const AttText& job = *prop->getJobTitle();
    const AttText& view = *prop->getViewTitle();
    // With a job font of line spacing 20 and height 18 and a view font of 16 and 15, the job title
    // alone takes 20 + 4 + 4 = 28 pixels, the view title alone 3 + 16 + 3 = 22, and both together
    // 20 + 4 + 16 + 3 = 43. The quarter heights are integer divisions.
    int t = 0;
    if (job.getBool()) {
        const QFontMetrics metrics(job.getFont(portWidth));
        t = metrics.lineSpacing() + metrics.height() / 4;
        if (!view.getBool())
            t += metrics.height() / 4;
    }
    if (view.getBool()) {
        const QFontMetrics metrics(view.getFont(portWidth));
        if (t == 0)
            t = metrics.height() / 4;
        t += metrics.lineSpacing() + metrics.height() / 4;
    }
    return t;
}

// Besides returning the port, this const method stores the legend's extent in the legend and the
// title's in the page, so a call matters even when its result is dropped, as in paintGL. The
// legend takes its share first, then the title band is cut from the top of what is left. With
// missing or inactive properties the base port is returned and neither extent is touched.
DExtent2 PlotDisplay::calcPortExtent() const
{
    DExtent2 port = Display::calcPortExtent();
    PlotPage* page = plotPage_.data();
    PlotPageProperties* prop = page ? page->getProperties() : nullptr;
    if (!prop || !prop->getActive())
        return port;
    // The base's port is half-open (x2, y2 one past the last pixel); the legend's and the
    // title's extents are inclusive pixel rectangles.
    const QSize s = getWindowSize();
    const int w = s.width();
    const int h = s.height();
    Legend* legend = prop->getLegend();
    const bool legendOn = legend && legend->isActive();
    if (legendOn) {
        const QSize percent = legend->getTargetSize();
        // Percentages are cut down to whole pixels: a window 1023 wide with a 20 percent legend
        // gives 20460 / 100 = 204.6, so lw is 204.
        const int lw = int(float(w * percent.width()) / 100.0);
        switch (legend->getPlacement()) {
        case Legend::LegendLeft:
            legend->setExtent(QRect(QPoint(0, 0), QPoint(lw - 1, h - 1)));
            port = DExtent2(DVect2(lw - 1, 0), DVect2(w, h));
            break;
        // For w = 1000 and lw = 200 the legend covers columns 800 to 999, and the port's x2 of 800
        // makes column 799 its last.
        case Legend::LegendRight:
            legend->setExtent(QRect(QPoint(w - lw, 0), QPoint(w - 1, h - 1)));
            port = DExtent2(DVect2(0, 0), DVect2(w - lw, h));
            break;
        // A floating legend lies over the plot, so port stays as it is. In a window of 1000 x 600,
        // position (10, 80) and size 20 x 15 percent give columns 100 to 299 and rows 480 to 569.
        case Legend::LegendFloat: {
            const QPoint at = legend->getPosition();
            const int x0 = int(float(at.x() * w) / 100.0);
            const int y0 = int(float(at.y() * h) / 100.0);
            const int lh = int(float(h * percent.height()) / 100.0);
            legend->setExtent(QRect(QPoint(x0, y0), QPoint(x0 + lw - 1, y0 + lh - 1)));
            break;
        }
        default:
            legend->setExtent(QRect(QPoint(0, 0), QPoint(-1, -1)));
            break;
        }
    }
    const AttText& job = *prop->getJobTitle();
    const AttText& view = *prop->getViewTitle();
    if (job.getBool() || view.getBool()) {
        // The half-open port becomes inclusive pixels here: a port from 0 to 800 gives x1 = 0, x2
        // = 799 and a width of 800, from which the title fonts are chosen.
        const int x1 = int(port.tx1_);
        const int x2 = int(port.tx2_) - 1;
        const int y2 = int(port.ty2_) - 1;
        const int t = titleBandHeight(x2 - x1 + 1);
        page->setTitleExtent(QRect(QPoint(x1, y2 - t), QPoint(x2, y2)));
        port.ty2_ -= t;
    }
    // This has to come after the title band is taken off, so that an inactive legend gets the
    // final port.
    if (!legendOn && legend)
        legend->setExtent(QRect(QPoint(int(port.tx1_), int(port.ty1_)),
                                QPoint(int(port.tx2_) - 1, int(port.ty2_) - 1)));
    return port;
}

void PlotDisplay::paintGL(RenderTarget* target)
{
    if (restoring_ || PlotPage::suppressPaint())
        return;
    // The legend's and the title's places for this window, which the painter pass draws in.
    calcPortExtent();
    // The step number and customer titles are handed over anew on each paint, so the legend need
    // not be told when they change.
    if (PlotPage* page = plotPage_.data()) {
        PlotPageProperties* prop = page->getProperties();
        if (Legend* legend = prop ? prop->getLegend() : nullptr) {
            if (GuiKernel* kernel = page->guiKernel())
                legend->setStepNumber(kernel->getStepNumber());
            if (GuiSettings* settings = GuiSettings::global_)
                legend->setCustomerTitle(settings->getCustomerTitle1(), settings->getCustomerTitle2());
        }
    }
    Display::paintGL(target);
}

void PlotDisplay::resetGLContext(RenderTarget* target)
{
    Display::resetGLContext(target);
    PlotPageProperties* prop = plotPage_ ? plotPage_->getProperties() : nullptr;
    if (Legend* legend = prop ? prop->getLegend() : nullptr)
        legend->reset();
}

void PlotDisplay::recalculateExtent() { Display::recalculateExtent(); }

void PlotDisplay::unhandledLeftMousePress(QMouseEvent* event) { Q_UNUSED(event) }

DisplayProperties* PlotDisplay::createProperties()
{
    return plotPage_ ? plotPage_->createProperties() : nullptr;
}

void PlotDisplay::showContextHelp(const QString& s)
{
    if (plotPage_)
        plotPage_->showContextHelp(s);
}

void PlotDisplay::onAddPlotItem()
{
    // Receivers get the address of a local variable, so they must be connected directly and run
    // before the emit returns; a queued receiver would write to it after this method has ended.
    // onSetAttributes has the same rule.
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
    // Only the first focus-in since the last focus-out asks for the focus. The counter goes up
    // before setFocus is called, so a focus-in event raised by that call does not ask again.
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
