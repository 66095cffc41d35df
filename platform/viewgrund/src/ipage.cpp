// The page interface: state, tool bar and the active page.
#include "viewgrund/src/ipage.h"

#include "viewgrund/src/kelvordockwidget.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>

namespace kelvor {

IPage* IPage::activePage_ = nullptr;
IPage* IPage::defaultPage_ = nullptr;

IPage::IPage() = default;

IPage::~IPage()
{
    // Both static pointers are cleared here so that neither getter hands out a destroyed page.
    // hasBeenDeactivated is not called, because the derived class that implements it is already
    // gone when this destructor runs.
    if (activePage_ == this)
        activePage_ = nullptr;
    if (defaultPage_ == this)
        defaultPage_ = nullptr;
}

void IPage::finishConstruction()
{
    // This cannot move into the constructor: initToolbar calls getWidget, which is pure virtual
    // until the derived page exists.
    initToolbar();
}

void IPage::initToolbar()
{
    if (toolBar_)
        return;
    toolBar_ = new QToolBar(getWidget());
    toolBar_->setObjectName(QStringLiteral("PageToolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    windowTools_ = new QWidget(toolBar_);
    windowTools_->setObjectName(QStringLiteral("WindowTools"));
    windowToolsLayout_ = new QHBoxLayout(windowTools_);
    windowToolsLayout_->setContentsMargins(0, 0, 0, 0);
    windowToolsLayout_->setSpacing(2);
    // The holder stays the tool bar's first item for the page's whole life; clearing the tool
    // bar hides it instead of removing it, so its layout and the title bar's buttons in it
    // are never deleted with a tool-bar item.
    windowToolsAction_ = toolBar_->addWidget(windowTools_);
}

void IPage::setActive(bool active)
{
    if (active) {
        // The old page is deactivated first, while activePage_ still points to it; its own call
        // sets the pointer to null before this page takes it. Activating the page that is already
        // active skips this step but still refills the tool bar and calls hasBeenActivated again.
        if (activePage_ && activePage_ != this)
            activePage_->setActive(false);
        active_ = true;
        activePage_ = this;
        fillToolbar();
        hasBeenActivated(this);
        return;
    }
    // The old state is kept so that deactivating an inactive page notifies nobody. The flag and
    // the pointer change before the notification, so a handler already sees the page as inactive.
    const bool was = active_;
    active_ = false;
    if (activePage_ == this)
        activePage_ = nullptr;
    if (was)
        hasBeenDeactivated();
}

void IPage::setModified(bool modified)
{
    if (modified_ == modified)
        return;
    // The flag is stored before the notification, so a handler that reads getModified gets the new
    // value, and one that sets the same value again returns at the check above instead of
    // recursing.
    modified_ = modified;
    modifiedChanged(modified);
}

void IPage::setPageTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    titleChanged(title);
}

void IPage::clearToolbar(bool keepExecuteButton, QWidget** executeToolButton)
{
    if (!toolBar_)
        return;
    // The loop walks this copy of the list, since removeAction changes the tool bar's own list on
    // the way.
    const QList<QAction*> actions = toolBar_->actions();
    for (QAction* a : actions) {
        if (a == windowToolsAction_)
            continue;
        toolBar_->removeAction(a);
        // Items the tool bar made for a widget (addWidget, addSeparator) are its own: they go,
        // with their widget unless it is the kept Execute button. The page's actions stay.
        if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->parent() == toolBar_) {
            // The kept button's action is only taken off the bar: deleting a QWidgetAction also
            // deletes its default widget. Keeping needs both the flag and a pointer to the button.
            QWidget* widget = w->defaultWidget();
            if (keepExecuteButton && widget && executeToolButton && widget == *executeToolButton)
                continue;
            // The deletion waits for the event loop, so an item whose own signal led to this call
            // survives until its handler returns.
            w->deleteLater();
        } else if (a->isSeparator() && a->parent() == toolBar_) {
            a->deleteLater();
        }
    }
    windowToolsAction_->setVisible(false);
}

void IPage::fillToolbar(bool withWindowTools)
{
    // With false and a null button nothing is kept, so a refill also drops an Execute button.
    QWidget* execute = nullptr;
    clearToolbar(false, &execute);
    if (!toolBar_)
        return;
    if (withWindowTools) {
        windowToolsAction_->setVisible(true);
        fillToolbarWithWindowTools();
    }
    // The page's actions follow the window tools, and the enabling step runs last, when the items
    // it may adjust are on the bar.
    toolBar_->addActions(getToolbarActionList());
    enableToolbarItems();
}

void IPage::fillToolbar()
{
    fillToolbar(true);
}

void IPage::addToContextToolBar(QToolBar* bar)
{
    if (bar)
        bar->addActions(getToolbarActionList());
}

QAction* IPage::getTileMenuAction(KelvorDockWidget& dock)
{
    Q_UNUSED(dock)
    return nullptr;
}

QAction* IPage::getTileSelectorMenuAction(KelvorDockWidget& dock)
{
    Q_UNUSED(dock)
    return nullptr;
}

void IPage::activate()
{
    // A page without a widget gets no focus but still becomes the active page.
    if (QWidget* w = getWidget())
        w->setFocus(Qt::OtherFocusReason);
    setActive(true);
}

QIcon IPage::getActionIcon(PageAction action) const
{
    // getWidget is not const; the cast is used only to read the widget's style.
    QWidget* w = const_cast<IPage*>(this)->getWidget();
    QStyle* style = w ? w->style() : nullptr;
    if (!style)
        return QIcon();
    switch (action) {
    case SaveAction:
    case SaveAsAction:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case RenameAction:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case CloseAction:
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    case PrintAction:
    case ExportAction:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
    return QIcon();
}

QIcon IPage::getEditMenuIcon(EditMenuEntry entry) const
{
    Q_UNUSED(entry)
    return QIcon();
}

void IPage::addOpenMenu(QMenu* menu, KelvorDockWidget* dock)
{
    // The page is looked up once, and the enabled states below are read while the menu is built. A
    // later change of canSave or canClose does not reach a menu already filled.
    IPage* page = dock ? dock->getPage() : nullptr;
    if (!menu || !page)
        return;
    QMenu* sub = menu->addMenu(QStringLiteral("&Document"));
    QAction* save = sub->addAction(page->getActionIcon(SaveAction), QStringLiteral("&Save"));
    save->setEnabled(page->canSave());
    // IPage is not a QObject and save is overloaded, so a lambda makes the call; it picks the
    // overload without arguments and ignores the result.
    QObject::connect(save, &QAction::triggered, [page] { page->save(); });
    QAction* saveAs =
        sub->addAction(page->getActionIcon(SaveAsAction), QStringLiteral("Save &As..."));
    saveAs->setEnabled(page->canSaveAs());
    QObject::connect(saveAs, &QAction::triggered, [page] { page->saveAs(); });
    if (page->canPrint()) {
        QAction* print =
            sub->addAction(page->getActionIcon(PrintAction), QStringLiteral("&Print..."));
        QObject::connect(print, &QAction::triggered, [page] { page->print(); });
        QAction* preview = sub->addAction(QStringLiteral("Print Pre&view..."));
        QObject::connect(preview, &QAction::triggered, [page] { page->printPreview(); });
    }
    QAction* close = sub->addAction(page->getActionIcon(CloseAction), QStringLiteral("&Close"));
    close->setEnabled(page->canClose());
    QObject::connect(close, &QAction::triggered, [page] { page->close(); });
}

} // namespace kelvor
