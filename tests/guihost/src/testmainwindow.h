// The test main window: the program's main window without an engine binding or start-up
// steps. Its interface (menus, context tool bar, console tab area, status toggles) is built at
// construction, and the pages it is given are placed as the program places them: console-tab
// pages in the console tab area, other pages in a simple workspace (a splitter of tiles)
// above it. Hiding an editor tile hands it to the editor module as the workspace's delegate
// does. Its tile and selector menus are plain menus, so tile tools can open them. Built with
// Workspace::tiled it has the program's tiled workspace instead (delegate, viewer, menus).
// TestConsolePage and TestTilePage are small pages for such windows.
#pragma once

#include "guilib/src/consoletabspage.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"

#include <QtCore/QList>

class QMenu;
class QPlainTextEdit;

namespace kelvorxd::test {

class TestMainWindow : public KelvorMainWindow {
    Q_OBJECT
public:
    enum class Workspace { splitter, tiled };
    explicit TestMainWindow(QWidget* parent = nullptr, Workspace workspace = Workspace::splitter);

    // Builds the page's tool bar, hosts it in a dock, binds it (useDockWidget) and places it.
    kelvor::KelvorDockWidget* addPage(Page* page);
    kelvor::KelvorSplitter* getWorkspace() const { return workspace_; }

    QMenu* getTileMenuForWidget(QWidget& dock) const override;
    QMenu* getSelectorMenuForWidget(QWidget& dock) const override;
    // Records each request to show or hide a drop overlay: (dock, show).
    void showOverlay(QDockWidget* dock, bool show) override;
    QList<QPair<QDockWidget*, bool>> overlays_;
    // Counts the Open/Import dialogs asked for.
    void onFileOpenItem() override { ++fileOpenItems_; }
    int fileOpenItems_ = 0;

protected:
    bool addToWorkspace(kelvor::KelvorDockWidget* dock, QDockWidget* beside, int side) override;
    // The workspace's delegate for editor tiles: the dock leaves the splitter and the editor
    // module closes the page (closeDataFileWidget). Other tiles stay where they are.
    bool removeFromWorkspace(kelvor::KelvorDockWidget* dock) override;

private:
    kelvor::KelvorSplitter* workspace_ = nullptr;
    QMenu* tileMenu_ = nullptr;
    QMenu* selectorMenu_ = nullptr;
};

// A console tab with a text view; it copies and selects all.
class TestConsolePage : public ConsoleTabsPage {
    Q_OBJECT
public:
    TestConsolePage(const QString& typeName, const QString& title, QWidget* parent = nullptr);

    QString getTypeName() const override { return typeName_; }
    QList<QAction*> getToolbarActionList() override { return actions_; }
    bool canCopy() const override { return true; }
    bool canSelectAll() const override { return true; }
    QPlainTextEdit* text() const { return text_; }
    // An action of the page's own tool bar.
    QAction* addToolbarAction(const QString& text);

private:
    QString typeName_;
    QPlainTextEdit* text_ = nullptr;
    QList<QAction*> actions_;
};

// A workspace tile page; it reports floating navigation when asked to.
class TestTilePage : public Page {
    Q_OBJECT
public:
    TestTilePage(const QString& title, QWidget* parent = nullptr);

    QString getTypeName() const override { return QStringLiteral("Document"); }
    QList<QAction*> getToolbarActionList() override { return actions_; }
    bool isTilePage() const override { return true; }
    bool handlesStatus(int toggle) const override
    {
        return toggle == handled_ || (display_ && toggle == kelvor::MainWindow::PerspectiveView);
    }
    void setHandledStatus(int toggle) { handled_ = toggle; }
    // A display (it makes the page handle the perspective toggle) and a main splitter.
    IPageDisplay* currentDisplay() override { return display_; }
    kelvor::PageSplitter* getMainSplitter() const override { return splitter_; }
    IPageDisplay* display_ = nullptr;
    kelvor::PageSplitter* splitter_ = nullptr;
    QAction* addToolbarAction(const QString& text);

    // Exposed for tests of the activation stamps and of drags (sent to the handlers
    // directly: Qt delivers a drop only to the target of a real drag).
    using Page::timeActivated_;
    using Page::timeAppActivated_;
    using Page::dragEnterEvent;
    using Page::dropEvent;

private:
    QList<QAction*> actions_;
    int handled_ = -1;
};

} // namespace kelvorxd::test
