// KelvorMainWindow: the program's main window: the start-up steps, the menus (File, Edit,
// Tools, Documents, Pane, Help), the tool bar with the Execute/Stop button, the status bar,
// closing and shut-down. FullMainWindow adds what this program's window holds.
//
// Start-up: start() posts a custom event to the window; each delivery runs the steps of one
// count and posts the next, so every step runs on its own event-loop turn:
//   1  load and bind the engine (a failure shows the start-up error box and ends the program
//      with a non-zero return code)
//   2  the interface: menus, tool bar, central area, status bar; then the modules are
//      created, registered and initialised
//   6  the modules' sets are registered (the console module's registerSets)
//   8  plug-ins (none are loaded by this program yet)
//   10 the layout is restored and the window shown
//   12 loading complete (the workspace delegate listens to the modules)
//   14 the command line, in stages: the program's own words, each module's processArguments in
//      module order, the engine
//   16 the start-up project (a ".prj" named on the command line)
//   18 the engine starts with the remaining arguments
//   20 start-up notice
#pragma once

#include "viewgrund/src/mainwindow.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace kelvor {
class GuiModule;
class GuiModuleList;
class IPage;
class KelvorDockWidget;
class KelvorSplitter;
class OptionsDialog;
} // namespace kelvor

namespace kelvorxd {

class ModelObjectTypeRegistry;
class ModelOperationRegistry;
class ModelPage;
class GuiRangeElementRegistry;
class TypeManager;
class TerminalModule;
class TiledViewer;
class WorkspaceDelegate;

class KelvorMainWindow : public kelvor::MainWindow {
    Q_OBJECT
public:
    explicit KelvorMainWindow(QWidget* parent = nullptr);
    // Marks the program done (GuiKernel::shutdown) once, when the window has run start-up
    // steps (start); the workspace goes before its delegate.
    ~KelvorMainWindow() override;

    static KelvorMainWindow* global_;
    static KelvorMainWindow* instance() { return global_; }

    // Begins the start-up steps with these command-line arguments (without the program name).
    void start(const QStringList& arguments);
    // The last step run.
    int step() const { return step_; }
    static constexpr int lastStep = 20;

    // The text of the start-up error box.
    static QString startupErrorText() { return QStringLiteral("Failed to load main computational engine."); }
    static QString startupErrorTitle() { return QStringLiteral("Kelvor Code Startup Error"); }

    static void updateMenus();
    void updateAllMenus() override;

    QMenu* getFileMenu() const { return fileMenu_; }
    QMenu* getEditMenu() const { return editMenu_; }
    QMenu* getToolsMenu() const { return toolsMenu_; }
    QMenu* getDocumentsMenu() const { return documentsMenu_; }
    QMenu* getPaneMenu() const { return paneMenu_; }
    QMenu* getHelpMenu() const { return helpMenu_; }
    QAction* getEditUndoAction() const { return undo_; }
    QAction* getEditUndoSeparatorAction() const { return undoSeparator_; }
    QAction* getEditCutAction() const { return cut_; }
    QAction* getEditCopyAction() const { return copy_; }
    QAction* getEditPasteAction() const { return paste_; }
    QAction* getEditSelectAllAction() const { return selectAll_; }
    // Every action below the window, at any depth, in child order (a child before its own
    // children).
    void getCurrentActionList(QList<QAction*>& list) const;
    // The GUI modules. registerModule adds a module under its plug-in name to the program's
    // module list (GuiModuleList::instance(); the window makes one when there is none and owns
    // it) and to the window's module order, the order of registration; the window becomes the
    // module's parent. initializeModules calls initialize(this) on each, in module order.
    void registerModule(kelvor::GuiModule* module);
    void initializeModules();
    // The modules that still exist, in module order.
    QList<kelvor::GuiModule*> getModules() const;
    // Hands the preset to every module, in module order.
    using kelvor::MainWindow::setLayout;
    void setLayout(kelvor::PresetLayout layout);

    // The path of the current project file; empty while the project has never been saved.
    QString getProjectPath() const { return projectPath_; }
    void setProjectPath(const QString& path) { projectPath_ = path; }

    // The project file (docs/formats.md, "The project file"): the "PROJECT" header, then one
    // object holding the modules' records (the console module's first, then module order),
    // the layout and the panes. saveProject writes through a temporary file, so a failed save
    // leaves the old file; it answers "" when done, else the reason. restoreProject checks the
    // header before anything is reset (false, with the header's box, for a file that is not a
    // project of this build), then resets every module, reads the records, the layout and the
    // panes, remaps, and emits restoreProjectComplete(interactive); false (with a box) when the
    // file could not be read.
    QString saveProject(const QString& path, bool interactive);
    bool restoreProject(const QString& path, bool interactive, const QString& doc);
    // Every module's resetProject in module order; the window is then unmodified and the
    // project has no path. Emits resetProjectComplete().
    void resetProject(bool interactive);
    // After every module's remap: the workspace is repopulated from the restored layout.
    virtual void afterRemapProject();
    // The Model page a project's record goes into: the current one, else one the Model pane's
    // action makes (docked, hidden until the layout places it); null when there is no action.
    static ModelPage* prepareModelPage();
    // The project file commands. Each question about unsaved changes offers Save, Discard and
    // Cancel; Cancel answers false and changes nothing.
    bool onFileNew();
    bool onFileOpen();
    bool onFileSave();
    bool onFileSaveAs();
    bool onFileClose();
    // The recent projects, most recent first (settings group "project", key "recent projects").
    QStringList getRecentProjectsList() const;
    void addRecentProject(const QString& path);
    // Puts the path first in the recent list and opens it, unless the question about unsaved
    // changes is cancelled.
    void setAndRestoreLastProject(const QString& path);
    // model: the engine reports a changed model; project: the window shows unsaved changes or
    // the engine reports a changed project. True when either is set.
    bool isModified(bool* model, bool* project) const;
    // Every way out of the program but the engine's own quit: the question about the model
    // and project (askToSaveChanges), then one per data file with unsaved edits. False when
    // the user cancelled (the program goes on); true at once in automatic-test mode.
    bool askToEndProgram();
    // The modules mark the project changed through this (GuiModule::setModified).
    void setModified(bool modified) override;
    QMenu* getRecentProjectsMenu() const { return recentMenu_; }
    static constexpr int recentProjectsLimit = 10;
    // The project's files: first the project file itself (type "ProjectFile", keyed by the
    // project path, Opened when there is a path, else Closed), then each module's own list in
    // module order. Entries of one path iterate in that same order.
    kelvor::FileDataList getProjectFileList() const;
    // The paths of the data files open in editor tiles and the names of the plots shown in
    // tiles (the object tree draws them bold), from the tiles' object names ("Editor_",
    // "Plot_"); none without a tiled workspace.
    virtual QStringList openedEditsProject() const;
    virtual QStringList openedPlotsProject() const;

    // The modules whose sets the console registers: none in this program.
    QStringList guiModulesToRegisterAsSets() const { return {}; }

    // Pages and docks. addDockWidget places a page's dock: a console-tab page (a
    // ConsoleTabsPage) becomes a tab of the console tab area (after the tab of `beside` when
    // that is one, else last), a page of type "Project" goes to the left dock area, any other
    // to the workspace (addToWorkspace: the focus tile moves by `side`, 0 keeping it, -1 the
    // leftmost tile, any other value the rightmost, and the dock replaces what it showed;
    // `beside` is not used there; the right dock area while there is no workspace). The
    // dock's hide and destroy signals are handled here (onHide).
    void addDockWidget(QDockWidget* add, QDockWidget* beside, int side);
    // Puts the dock with areaDock, the dock of a layout area: with a console tab into the
    // console tab area (where it stays when it is a tab already), with a workspace dock into
    // the workspace beside it.
    virtual void tabifyDock(QDockWidget* areaDock, QDockWidget* dock);
    // Marks the set entry of every workspace tile's page Opened.
    virtual void cleanUpSetStatus();
    // Remember and give back the workspace's focus tile around the opening of a set.
    virtual void saveFocusTile();
    virtual void restoreSavedFocusTile();
    // Opens or finds the page of a set through the workspace delegate; null without one.
    virtual QDockWidget* openSet(const QString& fullName);
    // Closes the tile of the page of that type and tab name.
    virtual void closeDockWidgetByTypeAndName(const uint& pageType, const QString& name);
    // Whether the workspace's focus tile may give up its content: false without a focus tile,
    // true for a placeholder, else what the delegate says of its widget; always true while
    // there is no tiled workspace.
    virtual bool canFocusTileClose() const;
    // Gives the dock's tile the workspace focus.
    void giveFocus(kelvor::KelvorDockWidget* dock);
    // Gives the dock's tile the focus and closes the widget in it (its tile keeps a
    // placeholder).
    void onReset(kelvor::KelvorDockWidget* dock);
    // A plot tile leaves the workspace: emits kelvorMainClosedPlot with the page's tab name,
    // lets the plot module keep the plot hidden and hides the page's control-panel entry when
    // no plot tile remains.
    void hidePlot(kelvor::KelvorDockWidget* dock);
    // Removes the tile of the plot of that name; throws "The plot %1 does not exist in
    // onHidePlot." when no tile shows it ("A plot with name %1 has already been hidden" when
    // it is a hidden plot) and "The tile cannot be removed." when the viewer refuses.
    void onHidePlot(const QString& name);
    // The plot module's requests (its plotShown and plotDestroyed): show the named plot at a
    // side of the workspace; remove its tile, if any, and forget the hidden plot.
    void onShowPlot(const QString& name, int side);
    void onDestroyPlot(const QString& name);
    // Shows the control panel when the program has one and it is hidden.
    void ensurePanelOpen();
    // The Open/Import dialog (mainwindowopen.cpp): one file dialog over the masks of every
    // registered open type; each chosen file goes to the type of the chosen filter, else to the
    // first type whose masks match it. Files of no type (or that their type refuses) are named
    // in one warning.
    virtual void onFileOpenItem();
    // What the dialog does with the chosen files under the chosen filter (its text).
    void openFiles(const QStringList& paths, const QString& selectedFilter);
    QTabWidget* getConsoleTabs() const { return consoleTabs_; }
    kelvor::KelvorSplitter* getCentralSplitter() const { return centralSplitter_; }
    QToolBar* getContextToolBar() const { return contextToolBar_; }
    // The status-bar button of a toggle (MainWindow::StatusBarToggle); null out of range.
    QToolButton* getStatusToggle(int toggle) const;

    // The workspace's tiled viewer and its delegate; null until the central area has them.
    TiledViewer* getTiledViewer() const { return tiledViewer_; }
    WorkspaceDelegate* getWorkspaceDelegate() const { return workspaceDelegate_.get(); }
    // The workspace's focus tile (the dock of its page or a placeholder); null without a
    // viewer.
    QWidget* focusTile() const;
    // The tiled viewer's split menu and document selector for a dock's tile; null without a
    // viewer or for a dock that is no tile.
    QMenu* getTileMenuForWidget(QWidget& dock) const override;
    QMenu* getSelectorMenuForWidget(QWidget& dock) const override;
    // The drop overlays and drags of the tiled viewer (the dock as target): nothing without a
    // viewer. showOverlay shows the default overlay (accept, no text, the whole tile) of the
    // wrapper that holds the dock, or hides it; removeOverlay hides it.
    virtual void showOverlay(QDockWidget* dock, bool show);
    virtual void removeOverlay(QDockWidget* dock);
    virtual void dragEnter(QDragEnterEvent* event, QDockWidget* target);
    virtual void dragMove(QDragMoveEvent* event, QDockWidget* target);
    virtual void dragLeave(QDragLeaveEvent* event, QDockWidget* target);
    // False: nothing placed the dropped content.
    virtual bool dragDrop(const QDropEvent* event, QWidget* target);

    // Builds the options dialog, lets every module add its tabs (the hook's optionsDialog
    // signal, emitted before the dialog shows) and runs it. The dialog is given to `run`
    // instead of being shown when a test sets it.
    void showOptionsDialog();
    static std::function<void(kelvor::OptionsDialog*)> optionsRunner_;
    QAction* getOptionsAction() const { return options_; }

public Q_SLOTS:
    // Enables the standard edit actions for the active page (disabled without one).
    void onEditMenuAboutToShow();
    // Brings the console tab of the page to the front, remembers it, refills the context tool
    // bar, shows the page's status toggles and refreshes Edit > Copy.
    void onPageActivated(kelvor::IPage* page) override;
    // A page's copy availability changed: refreshes Edit > Copy and emits copyAvailable().
    void onCopyAvailable(bool available);
    // Files the State Record pane opens (a double-clicked row, a record just saved) go to the
    // editor module; nothing without one.
    void onCreateModelStatePage(kelvor::IPage* page);
    // A dock asked to be hidden: the page's tool bar hides, a console tab leaves the tab area
    // and a workspace dock leaves the workspace (removeFromWorkspace); any other dock (or
    // none) is left alone.
    void onHide(kelvor::KelvorDockWidget* dock);
    // Empties the context tool bar, lets the page add its actions, enables Edit > Copy and
    // Undo as the page reports and ends the bar with a stretching widget.
    void fillContextToolBar(kelvor::IPage* page);

Q_SIGNALS:
    // Copy may have become available or unavailable; read the Copy action's state.
    void copyAvailable();
    // A plot tile was made and opened, opened, or closed (the plot's name).
    void kelvorMainCreatedPlotAndOpen(const QString& name);
    void kelvorMainOpenedPlot(const QString& name);
    void kelvorMainClosedPlot(const QString& name);
    // A project was read completely (modules, layout, panes, remap).
    void restoreProjectComplete(bool interactive);
    // The project was reset, or a new one created.
    void resetProjectComplete();
    void createNewProject();
    // A save wrote the project under another path (Save Project As, the engine's save).
    void projectPathChanged(const QString& path);

protected:
    bool event(QEvent* event) override;
    // Closing asks first (askToEndProgram); closing while a command runs then waits for it to
    // unwind (see GuiProgram::requestQuit).
    void closeEvent(QCloseEvent* event) override;
    // Runs the steps of one count; false ends start-up.
    virtual bool runStep(int count);
    virtual void initialize();
    void addFileMenu();
    void addEditMenu();
    void addToolsMenu();
    // The central area (workspace above, console tab area below), the context tool bar and
    // the status toggles.
    void addPageAreas();
    // Rebuilds the Pane menu from the pane actions that exist (PaneAction::getList()), in their
    // creation order.
    void fillPaneMenu();
    // Rebuilds the recent-projects submenu.
    void fillRecentMenu();
    // Asks about unsaved model and project changes (Save, Discard, Cancel; without canSave
    // Discard and Cancel); false when cancelled or when the save failed.
    bool askToSaveChanges(bool canSave = true);
    // The engine's project requests (GuiKernelInput): "" when done, else the reason.
    void onEngineSaveProject(const QString& path, bool interactive, bool autoSave,
                             QString* reply);
    void onEngineRestoreProject(const QString& path, bool interactive, const QString& doc,
                                QString* reply);
    // Places a dock that is neither a console tab nor the project's; false when the window has
    // no workspace for it. A dock the viewer refuses is reported removed to the delegate (a
    // plot's as a closed plot).
    virtual bool addToWorkspace(kelvor::KelvorDockWidget* dock, QDockWidget* beside, int side);
    // Takes a dock out of the workspace (onHide); false when the window has no workspace or
    // the dock is not in it.
    virtual bool removeFromWorkspace(kelvor::KelvorDockWidget* dock);

private:
    void postStep();
    // The engine ends the program: a notice it gave during the command (a restore that left
    // the model unusable) is shown in a box, and the data files with unsaved edits are
    // offered for saving, before the program ends. The engine's plain quit asks nothing.
    void onEngineQuit();
    // True in automatic-test mode (the program's or the engine's).
    static bool autoTestRun();

    // The last notice of the running command (GuiKernelOutput::promptNoticeSignal).
    QString engineNotice_;
    // The questions of closeEvent are showing.
    bool askingToEnd_ = false;

    int step_ = 0;
    QStringList arguments_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* documentsMenu_ = nullptr;
    QMenu* paneMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* undoSeparator_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* options_ = nullptr;
    QTabWidget* consoleTabs_ = nullptr;
    kelvor::KelvorSplitter* centralSplitter_ = nullptr;
    QToolBar* contextToolBar_ = nullptr;
    QList<QToolButton*> statusToggles_;
    QList<QMetaObject::Connection> pageConnections_;
    std::unique_ptr<kelvor::GuiModuleList> ownModuleList_;
    QList<QPointer<kelvor::GuiModule>> modules_;
    QString projectPath_;
    QMenu* recentMenu_ = nullptr;
    // A project named on the command line, opened at start-up step 16.
    QString startupProject_;

protected:
    // The tiled workspace (delegate, viewer with its first placeholder tile) in place of the
    // central label.
    void addWorkspace();

    TiledViewer* tiledViewer_ = nullptr;
    std::unique_ptr<WorkspaceDelegate> workspaceDelegate_;
};

// The main window of this program: the interface, then the full set of modules, created and
// registered in a fixed order and then initialised.
class FullMainWindow : public KelvorMainWindow {
    Q_OBJECT
public:
    explicit FullMainWindow(QWidget* parent = nullptr);
    ~FullMainWindow() override;
    // Help > Examples: the examples browser, modeless.
    void onExamples();

protected:
    void initialize() override;

private:
    void addTerminalActions(TerminalModule* terminal);
    void addModelPaneAction();
    // The model-object registries, made before the modules.
    std::unique_ptr<ModelObjectTypeRegistry> modelTypes_;
    std::unique_ptr<ModelOperationRegistry> modelOperations_;

    // The GUI range-element prototypes (GuiRangeElementRegistry::global_ while it lives).
    std::unique_ptr<GuiRangeElementRegistry> rangeElements_;
    // The type manager (TypeManagerBase::global_ while it lives).
    std::unique_ptr<TypeManager> typeManager_;
};

} // namespace kelvorxd
