// The plot page's tool bar, one-shot tools, keys and drops.
#include "guilib/src/plotpage.h"

#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/plotdisplay.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace kelvorxd {

QList<QAction*> PlotPage::getToolbarActionList() { return toolbarActions_; }
QAction* PlotPage::buildSettingsButton() { return nullptr; }

PlotSettingsAction::PlotSettingsAction(QMenu* settingsMenu, QObject* parent)
    : QWidgetAction(parent), settingsMenu_(settingsMenu)
{
}

QWidget* PlotSettingsAction::createWidget(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setMenu(settingsMenu_);
    return button;
}

void PlotPage::clearToolbar(bool keepExecuteButton, QWidget** executeToolButton)
{
    Page::clearToolbar(keepExecuteButton, executeToolButton);
}
void PlotPage::fillToolbarWithWindowTools() { Page::fillToolbarWithWindowTools(); }
QAction* PlotPage::getTileMenuAction(KelvorDockWidget& dock) { return Page::getTileMenuAction(dock); }
QAction* PlotPage::getTileSelectorMenuAction(KelvorDockWidget& dock)
{
    return Page::getTileSelectorMenuAction(dock);
}
void PlotPage::registerInteractiveTarget(InteractiveTargetPlotPage* target) { Q_UNUSED(target) }
void PlotPage::setInteractiveTarget(InteractiveTarget* target) { Q_UNUSED(target) }
void PlotPage::fillInteractiveModes(QMenu* menu) { Q_UNUSED(menu) }
void PlotPage::manipulateModeSelected(bool on) { Q_UNUSED(on) }
void PlotPage::onOneShotTriggered(QAction* action) { Q_UNUSED(action) }
void PlotPage::onOneShotCompleted() {}
void PlotPage::cancelAllModes() {}
void PlotPage::setCurrentManipulateTarget(InteractiveTarget* target) { Q_UNUSED(target) }
void PlotPage::keyPressEvent(QKeyEvent* event) { Page::keyPressEvent(event); }
void PlotPage::keyReleaseEvent(QKeyEvent* event) { Page::keyReleaseEvent(event); }
void PlotPage::dragEnterEvent(QDragEnterEvent* event) { Page::dragEnterEvent(event); }
void PlotPage::dragMoveEvent(QDragMoveEvent* event) { Page::dragMoveEvent(event); }
void PlotPage::dragLeaveEvent(QDragLeaveEvent* event) { Page::dragLeaveEvent(event); }
void PlotPage::dropEvent(QDropEvent* event) { Page::dropEvent(event); }

} // namespace kelvorxd
