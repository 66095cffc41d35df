/*
 * Menu actions that bring a pane to the front, building it first where needed. An action stays in
 * one shared list for as long as it lives and has the main window refresh its menus when it enters
 * or leaves. Triggering runs prepare, then asks getDock for the dock to raise. CreatePaneAction
 * uses prepare to make page and dock through its factory, and reuses them while dock_ is set.
 */
#include "viewgrund/src/paneaction.h"

#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/mainwindow.h"

#include <QtWidgets/QMainWindow>

namespace kelvor {

namespace {
QList<PaneAction*>& allPaneActions()
{
    static QList<PaneAction*> list;
    return list;
}
} // namespace

PaneAction::PaneAction(const QString& name, QObject* parent) : QAction(name, parent)
{
    allPaneActions().append(this);
    connect(this, &QAction::triggered, this, &PaneAction::showPane);
    // The window's Pane menu shows only while it has entries.
    if (MainWindow* window = MainWindow::global_)
        window->updateAllMenus();
}

PaneAction::~PaneAction()
{
    // Leaves the list first, so that menus rebuilt from getList no longer offer this action.
    allPaneActions().removeAll(this);
    if (MainWindow* window = MainWindow::global_)
        window->updateAllMenus();
}

QList<PaneAction*> PaneAction::getList()
{
    return allPaneActions();
}

void PaneAction::showPane()
{
    prepare();
    if (QDockWidget* dock = getDock()) {
        dock->show();
        dock->raise();
        dock->activateWindow();
    }
}

CreatePaneAction::CreatePaneAction(const QString& name, Factory factory, QMainWindow* mainWindow,
                                   QObject* parent)
    : PaneAction(name, parent), factory_(std::move(factory)), mainWindow_(mainWindow)
{
}

IPage* CreatePaneAction::createPage()
{
    if (dock_)
        return dock_->getPage();
    IPage* page = factory_ ? factory_() : nullptr;
    if (!page)
        return nullptr;
    // Must come before the dock, whose constructor hosts the page at once.
    page->finishConstruction();
    auto* dock = new KelvorDockWidget(page, mainWindow_.data());
    // Set before pageCreated is emitted, so a slot that calls createPage gets this page and not a
    // second one.
    dock_ = dock;
    if (mainWindow_)
        mainWindow_->addDockWidget(Qt::RightDockWidgetArea, dock);
    page->useDockWidget();
    Q_EMIT pageCreated(page);
    dock->show();
    page->activate();
    dock->raise();
    return page;
}

IPage* CreatePaneAction::page() const
{
    return dock_ ? dock_->getPage() : nullptr;
}

void CreatePaneAction::prepare()
{
    createPage();
}

QDockWidget* CreatePaneAction::getDock() const
{
    return dock_.data();
}

} // namespace kelvor
