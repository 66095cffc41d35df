// IPage: the interface every pane page of the program implements. It keeps the page's state
// (active, modified, title), its tool bar with the window-tools box layout that the page fills
// with its tile tools, the active and default pages, and default answers for what a page
// may offer (save, copy, undo, icons). The Qt signals of a page are declared here as virtual
// operations; the widget class that implements the page (Page) declares them as signals.
#pragma once

#include "viewgrund/src/guibase.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtGui/QIcon>

class QAction;
class QDockWidget;
class QHBoxLayout;
class QMenu;
class QToolBar;
class QWidget;

namespace kelvor {

class Archive2;
class ControlPanelEntry;
class KelvorDockWidget;
class PageSplitter;

class IPage {
public:
    enum PageAction {
        SaveAction,
        SaveAsAction,
        RenameAction,
        CloseAction,
        PrintAction,
        ExportAction
    };
    enum EditMenuEntry { CopyEntry, SelectAllEntry, UndoEntry };

    IPage();
    virtual ~IPage();
    IPage(const IPage&) = delete;
    IPage& operator=(const IPage&) = delete;

    // Called once the derived page is built: creates the tool bar.
    virtual void finishConstruction();
    // Creates the page tool bar (once) with its window-tools holder as the first item.
    void initToolbar();
    QToolBar* getToolBar() const { return toolBar_; }
    // The box layout of the window tools (selector, Split, close; the dock title bar's fixed
    // buttons until a page's tools replace them), inside the tool bar's first item.
    QHBoxLayout* getWindowToolsLayout() const { return windowToolsLayout_; }
    QWidget* getWindowToolsWidget() const { return windowTools_; }

    // The active page, null when none; the page that becomes active when the active one goes.
    static IPage* getActivePage() { return activePage_; }
    static void setDefaultPage(IPage* page) { defaultPage_ = page; }
    static IPage* getDefaultPage() { return defaultPage_; }

    // Activation: the page becomes the active page (the one active before is deactivated),
    // its tool bar is refilled and hasBeenActivated(this) is emitted; deactivation emits
    // hasBeenDeactivated().
    virtual void setActive(bool active);
    bool isActive() const { return active_; }
    // Stores the flag; a change emits modifiedChanged.
    virtual void setModified(bool modified);
    bool getModified() const { return modified_; }
    // Stores the title; a change emits titleChanged.
    virtual void setPageTitle(const QString& title);
    QString getPageTitle() const { return title_; }

    // Tool bar. clearToolbar removes every item after the window-tools holder (the widget of a
    // removed item is deleted unless it is *executeToolButton) and hides the holder;
    // fillToolbar(bool) clears, adds the window tools when asked, then the page's own actions.
    virtual void clearToolbar(bool keepExecuteButton, QWidget** executeToolButton);
    virtual void fillToolbar(bool withWindowTools);
    virtual void fillToolbar();
    virtual void fillToolbarWithWindowTools() {}
    virtual void enableToolbarItems() {}
    // Adds the page's own actions to the main window's context tool bar.
    virtual void addToContextToolBar(QToolBar* bar);
    virtual QList<QAction*> getToolbarActionList() = 0;
    virtual bool showExecuteButton() const { return false; }
    virtual QAction* getTileMenuAction(KelvorDockWidget& dock);
    virtual QAction* getTileSelectorMenuAction(KelvorDockWidget& dock);

    virtual void onPeriodicUpdate() {}
    virtual void activate();
    virtual void dockTopLevelChanged(bool topLevel) { Q_UNUSED(topLevel) }
    virtual void splitterMoved(int pos, int index)
    {
        Q_UNUSED(pos)
        Q_UNUSED(index)
    }
    virtual void showTitleBarMenu(KelvorDockWidget* dock, QPoint menuScreenCoords)
    {
        Q_UNUSED(dock)
        Q_UNUSED(menuScreenCoords)
    }
    virtual void initSnapOnDrag() {}
    virtual bool handlesStatus(int statusBarToggle) const
    {
        Q_UNUSED(statusBarToggle)
        return false;
    }
    virtual PageSplitter* getMainSplitter() const { return nullptr; }

    // Names: the tab name is the title unless a page says otherwise.
    virtual QString getTabName() const { return title_; }
    // The tab name as the dock's title shows it (a page may add its modified mark).
    virtual QString getTitleTabName() const { return getTabName(); }
    virtual QString getTypeName() const = 0;
    virtual QString getContextName() const { return getTypeName(); }
    virtual QString getUndoName() const { return QString(); }
    virtual QString getViewDocumentName() const { return getTabName(); }
    virtual uint getTType() const { return 0; }

    virtual ControlPanelEntry* getEntry() { return nullptr; }
    virtual QWidget* getWidget() = 0;
    virtual QDockWidget* getDock() = 0;
    virtual KelvorDockWidget* getKelvorDock() const = 0;
    virtual void useDockWidget() {}

    // Capabilities: a page can by default neither be saved, copied from nor undone.
    virtual bool canClose() const { return false; }
    virtual bool canDestroy() const { return false; }
    virtual bool destroyCheck(bool interactive)
    {
        Q_UNUSED(interactive)
        return true;
    }
    virtual bool canSave() const { return false; }
    virtual bool canSaveAs() const { return false; }
    virtual bool isDocument() const { return false; }
    virtual bool isCloseable() const { return false; }
    virtual void close() {}
    virtual bool save() { return false; }
    virtual bool saveAs() { return false; }
    // Printing: only pages that can print offer it (the document menu's Print entries).
    virtual bool canPrint() const { return false; }
    virtual void print() {}
    virtual void printPreview() {}
    virtual void copy() {}
    virtual void selectAll() {}
    virtual bool canCopy() const { return false; }
    virtual bool canSelectAll() const { return false; }
    virtual void undo() {}
    virtual bool canUndo() const { return false; }
    virtual bool usesOverlay() const { return false; }
    virtual QDockWidget* getStartingTab() const { return nullptr; }

    // Icons: a page without pane pictures answers false; the defaults are the program's.
    virtual bool getPaneIcon(guibase::IIcon* icon) const
    {
        Q_UNUSED(icon)
        return false;
    }
    virtual QIcon getActionIcon(PageAction action) const;
    virtual QIcon getEditMenuIcon(EditMenuEntry entry) const;

    // Adds the "&Document" sub-menu of the dock's page to the menu: Save, Save As, for a page
    // that can print "&Print..." and "Print Pre&view...", and Close, enabled as the page
    // allows. Nothing without a dock or a page.
    static void addOpenMenu(QMenu* menu, KelvorDockWidget* dock);

    virtual void gotViewFocus() {}
    virtual void lostViewFocus() {}
    virtual void openSet(const QString& setName) { Q_UNUSED(setName) }
    virtual bool shouldSave() const { return false; }
    virtual void save(Archive2& archive) const { Q_UNUSED(archive) }
    virtual bool restore(Archive2& archive, quint64 label)
    {
        Q_UNUSED(archive)
        Q_UNUSED(label)
        return false;
    }

    // The page's signals.
    virtual void activateMe() = 0;
    virtual void modifiedChanged(bool state) = 0;
    virtual void titleChanged(const QString& title) = 0;
    virtual void hasBeenActivated(IPage* page) = 0;
    virtual void hasBeenDeactivated() = 0;
    virtual void copyAvailable(bool available) = 0;
    virtual void undoAvailable(bool available) = 0;
    virtual void toggleStatus(int statusBarToggle, bool on) = 0;

private:
    static IPage* activePage_;
    static IPage* defaultPage_;
    QToolBar* toolBar_ = nullptr;
    QWidget* windowTools_ = nullptr;
    QHBoxLayout* windowToolsLayout_ = nullptr;
    QAction* windowToolsAction_ = nullptr;
    QString title_;
    bool active_ = false;
    bool modified_ = false;
};

} // namespace kelvor
