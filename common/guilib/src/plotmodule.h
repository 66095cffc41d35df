// PlotModule: the GUI module "Plot", the owner of every plot page. It creates, names, numbers,
// finds, opens and destroys the pages, keeps the open ones in two tables (by ID and by
// lower-cased name; the pages enter and leave them themselves as their ID and name are set)
// and the closed ("hidden") ones aside, keeps the project's plot list (the console module's
// plots_) in step, and writes movie frames every N engine steps. One instance exists while the
// program runs (global_); it is also the program's IPlotCommands.
#pragma once

#include "guilib/src/moduleservices.h"
#include "shared/src/signal.h"
#include "viewshape/src/displaymodule.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QPoint;
class QDockWidget;
class QMainWindow;
class QMenu;
class QImage;
class QRect;
class QSize;

namespace kelvor {
class Archive2;
class IParse;
class KelvorDockWidget;
class OptionsDialog;
} // namespace kelvor

namespace shared {
class StreamBuffer;
} // namespace shared

namespace kelvorxd {

class AttributeDialog;
class ControlPanelEntryPlotPage;
class Display;
class InteractiveTargetPlotPage;
class PlotItem;
class PlotPage;
class RenamePlotDialog;
class SaveImageDlg;

class PlotModule : public DisplayModule, public IPlotCommands, public shared::Connector {
    Q_OBJECT
    // A page enters and leaves the ID and name tables itself as its ID and name are set.
    friend class PlotPage;

public:
    // Open pages by ID, and by lower-cased name.
    using IDMap = QHash<quint32, PlotPage*>;
    using NameMap = QHash<QString, PlotPage*>;

    explicit PlotModule(QObject* parent = nullptr);
    // Stores the default and global plot properties into the settings.
    ~PlotModule() override;

    static PlotModule* global_;
    static PlotModule* instance() { return global_; }

    // The one rule on the text of a plot name, for every way a plot gets one: a double quote
    // cannot be written in the commands that name the plot, so such a name throws
    // "The plot name %1 cannot hold a double quote.".
    static void checkPlotName(const QString& name);

    // GuiModule.
    QString getPluginName() const override { return QStringLiteral("Plot"); }
    // Status messages, the "*.plt" open type, the bitmap shortcuts, the project plot list's
    // icons and requests, and the plot signals to and from the main window. Nothing without
    // the main window.
    void initialize(QMainWindow* mainWindow) override;
    // Every open page hidden, the hidden ones deleted, the highest ID back to 0.
    void resetProject(bool interactive) override;
    // Tabifies every open page's dock onto the main layout area's dock.
    void setLayout(kelvor::PresetLayout layout) override;

    // DisplayModule: the last active page's display, null when it has gone; throws like
    // lastActive.
    Display* lastActiveDisplay() const override;
    // The last active page's display's status message; empty when the display has gone.
    QString getInteractiveMessage() const;

    // Creation. create throws, changing nothing, on a taken ID ("A plot with id %1 already
    // exists!"), a taken name ("A plot with name %1 already exists!"; with mustSucceed
    // "_Copy" is appended until the name is free), a bad name (checkPlotName) and native
    // OpenGL over a remote desktop ("Cannot create a plot using native OpenGL under RDP.").
    // The new page is in a new dock that is not shown.
    PlotPage* create(quint32 id, const QString& name, bool mustSucceed, bool withID);
    // create, then the dock into the main window (side 0).
    PlotPage* createAndPushToMainWindow(quint32 id, const QString& name, bool mustSucceed,
                                        bool withID);
    // Asks for the name ("Create new plot", the next default name proposed; a taken name asks
    // again), creates the page, docks it and opens the control panel. Null when cancelled.
    PlotPage* createAndName();
    // The dialog of createAndName is given to this instead of being run when a test sets it
    // (it answers the dialog's exec result).
    static std::function<int(RenamePlotDialog&)> nameDialogRunner_;
    // Writes the movie frames in place of the pages' createMovieImage when a test sets it.
    static std::function<void(PlotPage&)> movieFrameWriter_;

    // Lookups; none creates a page unless it says so.
    PlotPage* getByID(quint32 id) const;
    // The index-th open page in the ID table's order; null out of range.
    PlotPage* getByIndex(int index) const;
    int count() const { return int(ids_.size()); }
    // Case-insensitive; a hidden plot of that name is shown again first. Null when the name is
    // neither open nor hidden.
    PlotPage* getByName(const QString& name);
    // An open or a hidden plot has the name.
    bool exists(const QString& name) const;
    // The last active page; throws "No lastActive in PlotModule" when there is none.
    static PlotPage* lastActive();
    // The page plot commands act on by default; with none, a first page is created, docked and
    // entered into the project plot list.
    PlotPage* currentCommandTarget();
    // The plot the command names next (created when autocreate, else "Failed to find plot
    // %1."), null when no name follows.
    PlotPage* get(const kelvor::IParse& parse, bool autocreate);
    // get, else currentCommandTarget.
    PlotPage* getOrCurrent(const kelvor::IParse& parse, bool autocreate);
    // The names of the project plot list (not the module's own tables).
    static QStringList getPlotNamesOfProject();

    // Names and IDs. makeUniqueID: without a page the highest ID plus one (which becomes the
    // highest); a page registered under its own ID keeps it; a free non-zero requested ID is
    // given unchanged (the page raises the highest ID itself, updateMaxID); otherwise the
    // highest plus one. makeUniqueName: "Plot" and the page's ID when that is free for it,
    // else the highest ID plus one, with at least two digits.
    quint32 makeUniqueID(const PlotPage* page);
    QString makeUniqueName(const PlotPage* page) const;
    // The highest ID handed out so far; updateMaxID raises it to id when that is larger.
    quint32 maxID() const { return maxID_; }
    void updateMaxID(quint32 id);
    // The tables of the open pages, which the pages keep themselves.
    IDMap& getIDMap() { return ids_; }
    const IDMap& getIDMap() const { return ids_; }
    NameMap& getNameMap() { return names_; }
    const NameMap& getNameMap() const { return names_; }
    // A hidden plot has the name (compared lower-cased) or the ID; false while a page is
    // rebuilt from its buffer. Callers asking only about a name pass 0.
    bool doesHiddenPlotExist(const QString& name, const quint32& id) const;

    // Hidden plots. prepareFromStream takes a hidden plot back among the open ones (its page;
    // null when no hidden plot has the name); onShowPlot shows it, or brings an open one
    // forward, at a side of the main window; deleteHiddenPlot forgets it (its ID stays
    // reserved).
    kelvor::IPage* prepareFromStream(const QString& name) override;
    void deleteHiddenPlot(const QString& name);

    // Bookkeeping. destroyPage schedules the page's deletion and marks the module modified
    // (nothing for no page); destroyAll hides every open page; closeAllPlots is
    // resetProject(true).
    void destroyPage(const QString& name);
    void destroyPage(PlotPage* page);
    void destroyAll();
    void closeAllPlots() { resetProject(true); }
    void setOnRestoreProject(bool on) { onRestoreProject_ = on; }
    bool onRestoreProject() const { return onRestoreProject_; }
    bool internalModified() const { return internalModified_; }
    // The "Plot Control Help" action the pages show; null before initialize.
    QAction* plotHelpAction() const { return plotHelpAction_; }

    // --- The "plot" command's handlers (plotcommand.cpp; the item commands in
    // plotmoduleitems.cpp). Each reads on from the parser's current position; parser errors and
    // the module's own ("Failed to find plot %1.", "Plotitem %1 was not found.") leave as the
    // command's error. A new item whose keywords fail is discarded and the error raised.
    void createCommand(const kelvor::IParse& par);
    void loadCommand(const kelvor::IParse& par);
    void copyCommand(const kelvor::IParse& par, PlotPage* source);
    void renameCommand(const kelvor::IParse& par, PlotPage* plot);
    void itemCommand(const kelvor::IParse& par, PlotPage* plot);
    void movieCommand(const kelvor::IParse& par, PlotPage* plot);
    // "export <format> <options>" (plotexport.cpp): print, bitmap (or -sphinx), pdf, svg, dxf,
    // csv or the command file ("datafile") of the page, each with its defaults where an option
    // is not given; postscript reads its options and fails with "Rendering to postscript is no
    // longer supported.".
    void exportCommand(const kelvor::IParse& par, PlotPage* plot);
    void itemCreateCommand(const kelvor::IParse& par, PlotPage* plot);
    void itemDeleteCommand(const kelvor::IParse& par, PlotPage* plot);
    // The item's state is kept in a backup and copied back when any of its keywords fails.
    void itemModifyCommand(const kelvor::IParse& par, PlotPage* plot);
    // Calls the item's modify until it takes no more keywords; throws "There is an error in
    // the modify method." after 100000 in a row.
    static void modifyPlotItem(const kelvor::IParse& par, PlotItem* item);
    // "load automatic" shows its warnings through this when a test sets it.
    static std::function<void(const QString&)> loadWarningRunner_;
    // The workspace bitmap (plotexport.cpp): the pages, each with its screen rectangle, drawn
    // into one image at the pages' arrangement scaled to fill target, offset pixels apart
    // (scaled); bounds is the rectangles' bounding rectangle.
    static QImage composeWorkspaceImage(const QList<QPair<PlotPage*, QRect>>& pages,
                                        const QRect& bounds, const QSize& target, int offset);
    // The workspace bitmap's dialog is given to this instead of being run when a test sets it;
    // it answers the dialog's result.
    static std::function<int(SaveImageDlg&)> workspaceDialogRunner_;

    // IPlotCommands.
    bool createAndName(QString* name) override;
    void showPlot(const QString& name, int side) override { onShowPlot(name, side); }
    // The engine's "plot" command (the words after "plot").
    void plotCommand(const kelvor::IParse& parse) override;
    QStringList getPlotNames() const override { return getPlotNamesOfProject(); }
    QObject* plotSignals() override { return this; }
    // A plot's dock was closed: the page is kept among the hidden plots.
    void onHidePlot(kelvor::KelvorDockWidget* dock) override;

public Q_SLOTS:
    // Every visible page into one bitmap, keeping their arrangement on the screen; the file and
    // size come from the image dialog. A file that cannot be written gets a warning box.
    void exportAllPlotsToBitmap();
    // Loads a plot file (".plt") into a new page: nothing for a missing file; a file the page
    // cannot read leaves no page. The second form opens each file in turn, and with process
    // lets the program handle pending events after each.
    void open(const QString& file, bool multiple);
    void open(const QStringList& files, bool process);
    void onShowPlot(const QString& name, int side);
    void setInternalModified(bool modified = true);
    void onModifyChanged();
    // The project plot list (TerminalModule::plots_): enter a name (add it, mark it Opened),
    // remove a non-empty name, mark a listed name Opened or Closed.
    void addPlotToProject(const QString& name);
    void removePlotFromProject(const QString& name);
    void markPlotOpened(const QString& name);
    void markPlotClosed(const QString& name);
    // The project plot list's requests: show a plot at a side (openPlotSide: side 1) or hide
    // it, when the workspace's focus tile may give up its content.
    void openPlot(const QString& name, int side);
    void openPlotSide(const QString& name);
    void closePlot(const QString& name);
    // Emits anyMovieActive with whether any open page has its movie flag on.
    void onMovieChanged(bool on);
    // Movie frames: every open page with its movie flag on writes one image at each multiple
    // of the global movie interval (0: never).
    void onCycleCompleted(uint64_t step);
    // A plot's tab came to the front: its page repaints.
    void onTabifiedDockWidgetActivated(QDockWidget* dock);
    // The program's options dialog: the plot display and movie tabs.
    void optionsDialog(kelvor::OptionsDialog* dialog);
    void kernelStartup() {}
    void lastActiveChanged() {}

Q_SIGNALS:
    void interactiveMessageChanged(const QString& message);
    void anyMovieActive(bool active);
    void dataFileCreated(const QString& file);
    // A plot name as written.
    void plotShown(const QString& name, int side);
    void plotHidden(const QString& name);
    void plotDestroyed(const QString& name);

private:
    // When the module is not yet marked modified: marks it (internal flag and the main
    // window).
    void markModified();
    // True when internalModified_ or an open page is modified (the scan ends at a null page).
    bool anyModified() const;
    // The name with "_Copy" appended until neither an open nor a hidden plot has it.
    QString freeName(QString name) const;
    bool nameTaken(const QString& name) const;
    // A page is open while either table holds it (a page restored without an ID is in the name
    // table only); openPages: the open pages, each once.
    bool isOpen(const PlotPage* page) const;
    QList<QPointer<PlotPage>> openPages() const;
    // Hides one open page (onHidePlot's work without the dock): the oldest live hidden page
    // goes into a buffer once its age reached hiddenLimit_, the others age by one.
    void hidePage(PlotPage* page);
    // The global movie interval in steps (0: no frames) and a page's movie flag.
    static int movieInterval();
    static bool movieOn(const PlotPage& page);

    using HiddenStream = std::pair<QString, std::unique_ptr<shared::StreamBuffer>>;
    std::unordered_map<QString, HiddenStream> hiddenPlotStreams_;
    std::set<quint32> hiddenPlotIDs_;
    QHash<QString, QPair<int, PlotPage*>> hiddenPlots_;
    QList<InteractiveTargetPlotPage*> interactiveList_;
    QAction* plotHelpAction_ = nullptr;
    bool internalModified_ = false;
    QList<QAction*> actionListTool_;
    QList<QAction*> actionListMenu_;
    QActionGroup* modeGroup_ = nullptr;
    QMenu* plotActionMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* csvAction_ = nullptr;
    QAction* plotModeAction_ = nullptr;
    QTimer timer_;
    bool processing_ = false;
    quint32 maxID_ = 0;
    IDMap ids_;
    NameMap names_;
    bool remapping_ = false;
    std::vector<std::pair<QString, bool>> restoredProjStates_;
    bool addToProj_ = true;
    int hiddenLimit_ = 6;
    bool onRestoreProject_ = false;

    // --- The plot and export menus and the information box (plotmodulemenus.cpp, floatinfo.cpp)
public:
    class FloatInfo;
    // The information box, created with the module when the main window exists (its parent).
    FloatInfo* floatingInfo() const;

public Q_SLOTS:
    // Each menu is built on the first request and kept; a non-null action gets it as its menu.
    // The export menu has its "Data File..." entry only when the kernel wrapper existed at that
    // first request.
    void getPlotActions(QAction* plotActions);
    void getExportOptions(QAction* exportAction);
    // Before the export menu shows: the CSV entry enabled exactly when the last active plot
    // has data to export.
    void configExportMenu();
    // A right click on a main tool bar button shows the plot control help.
    void onToolbarRightClick(QAction* action);
    // The box's timer: hides a box in query mode that is not frozen.
    void onTimeout();
    // The lines under the mouse of a plot display. Nothing while the box is frozen; else the
    // box takes the position and the lines and, in query mode, shows them 20, 20 from pos
    // (hidden for no lines) and restarts the timer.
    void mouseOverMessage(const QStringList& lines, const QPoint& pos);
    // The Q key of a plot display: query mode toggled; switched on, the box shows its last
    // lines at the last position at once.
    void onQueryToggled();
    // The C key of a plot display: while query mode is on, freezes or releases the box.
    void onFreezeToggled();

private:
    // A menu entry's slot of the module, called by name.
    void callSlot(const char* slot);
    QPointer<FloatInfo> floatingInfo2_;

    // --- The context actions and the slots on the last active page (plotmoduleactions.cpp)
public:
    // The module's tool-bar actions, which every plot page shows before its own: the Plot and
    // Export menu buttons, Reset, Regenerate and a separator.
    QList<QAction*> getToolbarActionList() const { return actionListTool_; }
    // The menu's actions: "Plot", "Export", Reset, Regenerate, the help action, a separator and
    // "View Modes".
    QList<QAction*> getMenuActionList() const { return actionListMenu_; }
    // Called by each page's constructor: the entry's plot-item requests add items to the last
    // active page.
    void connectControlPanelEntryToModule(ControlPanelEntryPlotPage* entry);
    // Takes the one-shot tool's prototype: every open page gets a clone now, pages made later
    // get theirs in create.
    void registerInteractiveTarget(InteractiveTargetPlotPage* prototype);
    // The attribute dialog of addPlotItem is given to this instead of being run when a test
    // sets it; the file dialog of openNewPlot likewise (it answers the chosen file, empty for
    // Cancel).
    static std::function<void(AttributeDialog&)> attributeDialogRunner_;
    static std::function<QString(QWidget*, const QString& caption, const QString& dir,
                                 const QString& filter)>
        openFileRunner_;
    // The mouse-over box's timer (5000 ms, restarted by every message shown).
    QTimer& infoTimer() { return timer_; }

public Q_SLOTS:
    // On the last active page; each throws "No lastActive in PlotModule" without one.
    void reset();
    void regenerate();
    void save();
    void saveAs();
    void printPlot(bool interactive = true);
    void renamePlot();
    void cancelAllModes();
    void exportPlotBitmap();
    void exportPlotBitmapAuto();
    void exportPlotBitmapClipboard();
    void exportPlotData();
    void exportPlotDXF();
    void exportPlotPostscript();
    void exportPlotPDF();
    void exportPlotSVG();
    void exportPlotCSV();
    void deletePlot();
    // A copy of the last active page named after it with "_Copy" (more while that is taken),
    // with its settings and items, docked, listed and repainted.
    void copyPlot();
    // By name (the project plot list's requests). deletePlot tells the main window, takes the
    // name off the project list and deletes the page when one still has it; renamePlot shows
    // a hidden plot again before asking for its new name.
    void deletePlot(const QString& name);
    void renamePlot(const QString& name);
    // Asks for a plot file and opens it; Cancel does nothing.
    void openNewPlot();
    // A clone of the prototype added to the last active page and answered; with
    // presetAttributes the item's attribute dialog runs first.
    PlotItem* addPlotItem(const kelvorxd::PlotItem* prototype, uint type);
    PlotItem* addPlotItem(const kelvorxd::PlotItem* prototype, uint type, bool presetAttributes);
    void onPlotHelp();
    // A page's request for its actions: the tool-bar list, or the menu list after "View
    // Modes" was emptied and refilled by the last active page.
    void onRequestActionList(QList<QAction*>* list, bool toolbar);

private:
    // The context actions, made once with the module when the main window exists; the help
    // action by initialize.
    void buildContextActions();
    void buildPlotHelpAction();

    // --- Hidden-plot buffers and the project record (plotmodulehidden.cpp, plotmoduleproject.cpp)
public:
    // The keyboard modifiers onHidePlot reads, in place of the real ones when a test sets it.
    static std::function<Qt::KeyboardModifiers()> modifiersReader_;
    // After a project was read and remapped: the highest ID covers every open and hidden plot,
    // and the hidden IDs are rebuilt from the hidden plots when their count disagrees with the
    // buffers'.
    void cleanUpIDs();
    // What is hidden under a name (any letter case): the age of a live hidden page (0 when
    // none), whether a buffer holds it; the counts of both kinds and the reserved IDs.
    int hiddenAge(const QString& name) const;
    bool hasHiddenBuffer(const QString& name) const;
    int liveHiddenCount() const { return int(hiddenPlots_.size()); }
    int hiddenBufferCount() const { return int(hiddenPlotStreams_.size()); }
    const std::set<quint32>& hiddenPlotIDs() const { return hiddenPlotIDs_; }

    // GuiModule: the module's record of the project file.
    void save(kelvor::Archive2& archive, bool interactive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label, bool interactive) override;
    void remap(kelvor::Archive2& archive) override;

private:
    // A page written into a new buffer: the label "PlotPage", then the page as an object.
    static std::unique_ptr<shared::StreamBuffer> serializePage(const PlotPage& page);
    // A new page rebuilt from a buffer (restored, then remapped, under remapping_). A buffer
    // that does not read throws and leaves no page; the buffer is kept.
    PlotPage* pageFromBuffer(shared::StreamBuffer& buffer);
    // The user's own colour ramps from the settings value "ColorRamps", after the ramps the
    // registry has; an empty or unreadable value loads nothing.
    static void loadUserColorRamps();
    // Deletes a page and its dock.
    static void deletePageAndDock(PlotPage* page);
};

} // namespace kelvorxd
