// The plot page: construction, names and IDs, page answers, titles and overlays.
#include "guilib/src/plotpage.h"

#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/plotdisplay.h"

#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "base/src/baseexception.h"

#include <QtWidgets/QToolButton>

namespace kelvorxd {

const QString PlotPage::plotFileType_ = QStringLiteral("Plot");
const QString PlotPage::statusMessage_ =
    QStringLiteral("F1: Help on view controls; F2: Toggle control panel");
const QString PlotPage::plotCommand_ = QStringLiteral("plot");
PlotPage* PlotPage::currentCommandTarget_ = nullptr;
PlotPage* PlotPage::lastActive_ = nullptr;
bool PlotPage::suppressPaint_ = false;

PlotPage::PlotPage(unsigned id, bool withID, QWidget* parent) : Page(parent), id_(id)
{
    Q_UNUSED(withID)
    titleExtent_ = QRect(QPoint(0, 0), QPoint(-1, -1));
}

PlotPage::~PlotPage() = default;

void PlotPage::initialize(const QString& name) { Q_UNUSED(name) }

QToolButton* PlotPage::createToolButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    return button;
}

View* PlotPage::getView() const { return nullptr; }
GuiKernel* PlotPage::guiKernel() const { return GuiKernel::instance(); }
kelvor::PageSplitter* PlotPage::getMainSplitter() const { return splitter_; }
void PlotPage::reset() {}
void PlotPage::emitRequestActionList(QActionList* list, bool toolbar)
{
    Q_EMIT requestActionList(list, toolbar);
}
QString PlotPage::getPageTitle() const { return QStringLiteral("Plot %1").arg(getTabName()); }
QString PlotPage::getTabName() const { return QString(); }
kelvor::ControlPanelEntry* PlotPage::getEntry() { return pagePanelEntry_; }
QDockWidget* PlotPage::getDock() { return Page::getDock(); }
kelvor::KelvorDockWidget* PlotPage::getKelvorDock() const { return Page::getKelvorDock(); }
void PlotPage::useDockWidget() { Page::useDockWidget(); }
void PlotPage::addToContextToolBar(QToolBar* bar) { Page::addToContextToolBar(bar); }
void PlotPage::close() { deleteLater(); }
void PlotPage::print() {}
void PlotPage::exportOptions(QAction* exportAction) { Q_EMIT getExportOptions(exportAction); }
bool PlotPage::canBeActive() const { return true; }
QIcon PlotPage::getActionIcon(PageAction action) const { return Page::getActionIcon(action); }
bool PlotPage::getPaneIcon(kelvor::guibase::IIcon* icon) const
{
    Q_UNUSED(icon)
    return true;
}
bool PlotPage::handlesStatus(int statusBarToggle) const
{
    Q_UNUSED(statusBarToggle)
    return false;
}
void PlotPage::setModified(bool modified) { Page::setModified(modified); }

void PlotPage::copyDisplay(const Display* source, bool settings, bool items)
{
    Q_UNUSED(source)
    Q_UNUSED(settings)
    Q_UNUSED(items)
}
QList<QWidget*> PlotPage::addDisplayControls(QWidget* panel)
{
    Q_UNUSED(panel)
    return {};
}
bool PlotPage::getSurfacePosition(const QPoint& mouse, DVect* retPosition, int pixels)
{
    Q_UNUSED(mouse)
    Q_UNUSED(retPosition)
    Q_UNUSED(pixels)
    return false;
}
void PlotPage::setID(unsigned id) { id_ = id; }
void PlotPage::setActive(bool active) { Page::setActive(active); }
void PlotPage::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    Q_UNUSED(menu)
    Q_UNUSED(event)
}
void PlotPage::renderMore(RenderTarget* target, bool picking)
{
    Q_UNUSED(target)
    Q_UNUSED(picking)
}
void PlotPage::renderDevice(QPainter& paint, RenderTarget* target, int pick)
{
    Q_UNUSED(paint)
    Q_UNUSED(target)
    Q_UNUSED(pick)
}
void PlotPage::resetGLContext(RenderTarget* target) { Q_UNUSED(target) }
void PlotPage::onListenNotice(const kelvor::NoticeSet& codes) { Q_UNUSED(codes) }
DExtent2 PlotPage::calcPortExtent() const { return DExtent2::nothing(); }
void PlotPage::paintGL(RenderTarget* target) { Q_UNUSED(target) }
void PlotPage::paintGL() {}
void PlotPage::renderTargetViewSquare(RenderTarget* target) { Q_UNUSED(target) }
void PlotPage::renderTitle(QPainter& p) { Q_UNUSED(p) }
void PlotPage::renderLegend(QPainter& paint) { Q_UNUSED(paint) }
void PlotPage::unhandledLeftMousePress(QMouseEvent* event) { Q_UNUSED(event) }
PlotPageProperties* PlotPage::createProperties() { return prop_; }
void PlotPage::recalculateExtent() {}
void PlotPage::add(PlotItem* item) { Q_UNUSED(item) }
void PlotPage::remove(PlotItem* item) { Q_UNUSED(item) }
bool PlotPage::getShowLegend() const { return false; }
void PlotPage::setShowLegend(bool on) { Q_UNUSED(on) }
void PlotPage::addLegendControls(QWidget* panel) { Q_UNUSED(panel) }
PlotDisplay* PlotPage::getDisplay() const { return display_.data(); }

void PlotPage::setPageTitle(const QString& title) { Q_UNUSED(title) }
void PlotPage::showContextHelp(const QString& path) { Q_UNUSED(path) }
void PlotPage::regenerateAll() {}
void PlotPage::onPeriodicUpdate() { Page::onPeriodicUpdate(); }
void PlotPage::onStatusToggled(int statusBarToggle, bool on)
{
    Q_UNUSED(statusBarToggle)
    Q_UNUSED(on)
}
void PlotPage::onVisibilityChanged(bool visible) { Q_UNUSED(visible) }
void PlotPage::rename() {}
void PlotPage::rename(const QString& name, bool errorOnDuplicate)
{
    Q_UNUSED(name)
    Q_UNUSED(errorOnDuplicate)
}
void PlotPage::exportToCSV() {}
void PlotPage::onViewChanged() {}
void PlotPage::onHidePage() {}
void PlotPage::showGlobalViewSettings() {}
void PlotPage::showLocalViewSettings() {}
void PlotPage::paintEvent(QPaintEvent* event) { QFrame::paintEvent(event); }
void PlotPage::enterID() {}
void PlotPage::leaveID() {}

} // namespace kelvorxd
