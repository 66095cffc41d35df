// KelvorMainWindow: the program's main window: the start-up steps, the menus (File, Edit,
// Tools, Documents, Pane, Help), the tool bar with the Execute/Stop button, the status bar,
// closing and shut-down. FullMainWindow adds what this program's window holds.
//
// Start-up: start() posts a custom event to the window; each delivery runs the steps of one
// count and posts the next, so every step runs on its own event-loop turn:
//   1  load and bind the engine (a failure shows the start-up error box and ends the program
//      with a non-zero return code)
//   2  the interface: menus, tool bar, central area, status bar
//   6  the modules' sets are registered (no module registers any yet)
//   8  plug-ins (none are loaded by this program yet)
//   10 the layout is restored and the window shown
//   12 loading complete
//   14 the command line, in stages: the program's own words, the modules' arguments, the engine
//   16 the start-up project (none yet)
//   18 the engine starts with the remaining arguments
//   20 start-up notice
#pragma once

#include "viewgrund/src/mainwindow.h"

#include <QtCore/QStringList>

class QAction;
class QMenu;

namespace kelvorxd {

class KelvorMainWindow : public kelvor::MainWindow {
    Q_OBJECT
public:
    explicit KelvorMainWindow(QWidget* parent = nullptr);
    // Marks the program done (GuiKernel::shutdown) once.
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
    // The modules whose sets the console registers: none in this program.
    QStringList guiModulesToRegisterAsSets() const { return {}; }

public Q_SLOTS:
    // Enables the standard edit actions for the active page (disabled without one).
    void onEditMenuAboutToShow();

protected:
    bool event(QEvent* event) override;
    // Closing while a command runs waits for it to unwind (see GuiProgram::requestQuit).
    void closeEvent(QCloseEvent* event) override;
    // Runs the steps of one count; false ends start-up.
    virtual bool runStep(int count);
    virtual void initialize();
    void addFileMenu();
    void addEditMenu();

private:
    void postStep();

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
};

// The main window of this program: the full set of modules (none are built yet).
class FullMainWindow : public KelvorMainWindow {
    Q_OBJECT
public:
    explicit FullMainWindow(QWidget* parent = nullptr) : KelvorMainWindow(parent) {}

protected:
    void initialize() override;
};

} // namespace kelvorxd
