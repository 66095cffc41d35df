// The plot module: construction and wiring, creation, lookups, names and IDs, bookkeeping
// and movie frames (hidden plots: plotmodulehidden.cpp; the project record:
// plotmoduleproject.cpp).
#include "guilib/src/plotmodule.h"

#include "guilib/src/floatinfo.h"
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotoptionstabs.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/renameplotdialog.h"
#include "guilib/src/terminalmodule.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "viewframe/src/colorramp.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <exception>

namespace kelvorxd {

PlotModule* PlotModule::global_ = nullptr;
// When set, answers the name dialog of createAndName in place of the modal exec.
std::function<int(RenamePlotDialog&)> PlotModule::nameDialogRunner_;
// When set, receives the page of each due movie frame in place of PlotPage::createMovieImage.
std::function<void(PlotPage&)> PlotModule::movieFrameWriter_;

namespace {

// Null as long as there is no terminal module; every caller tests for it and then leaves the
// project list alone.
kelvor::FileListModel_Plots* projectPlotList()
{
    TerminalModule* terminal = TerminalModule::instance();
    return terminal ? &terminal->getMutablePlotsList() : nullptr;
}

// Pads to two digits at least: 7 gives Plot07, 123 gives Plot123.
QString defaultName(quint32 number)
{
    return QStringLiteral("Plot%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

// --- Construction

PlotModule::PlotModule(QObject* parent) : DisplayModule(parent)
{
    // Both global pointers are set before the rest of the construction, so code called from here
    // on already finds the module.
    global_ = this;
    IPlotCommands::global_ = this;
    loadUserColorRamps();
    // The engine's "plot" runs inside its command, on this thread.
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        connect(output, &GuiKernelOutput::plotCommandSignal, this, &PlotModule::plotCommand);
    // The defaults new plots copy and the settings all plots share, from the settings.
    (new PlotPageProperties(this, true))->load();
    auto* global = new GlobalPlotPageProperties(this, false);
    global->load();
    // Connected after load, so values read from the settings do not mark the project as modified.
    connect(global, &GlobalPlotPageProperties::changed, this, [this]() { setInternalModified(); });
    // Direct, so the tabs are added during the hook's signal, while the dialog it passes is still
    // there.
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this, &PlotModule::optionsDialog,
                Qt::DirectConnection);
    if (GuiKernel* kernel = GuiKernel::instance())
        connect(kernel, &GuiKernel::startupNotice, this, &PlotModule::kernelStartup);
    if (Listen* listen = Listen::global_)
        listen->cycleCompleted.connect(this, &PlotModule::onCycleCompleted);
    modeGroup_ = new QActionGroup(this);
    if (KelvorMainWindow* main = KelvorMainWindow::global_) {
        connect(main, &QMainWindow::tabifiedDockWidgetActivated, this,
                &PlotModule::onTabifiedDockWidgetActivated);
        floatingInfo2_ = new FloatInfo(main);
        buildContextActions();
    }
    connect(&timer_, &QTimer::timeout, this, &PlotModule::onTimeout, Qt::UniqueConnection);
}

PlotModule::~PlotModule()
{
    delete exportMenu_;
    exportMenu_ = nullptr;
    csvAction_ = nullptr;
    delete plotActionMenu_;
    plotActionMenu_ = nullptr;
    // The globals are cleared only if they still point here; a module constructed later keeps its
    // own registration.
    if (global_ == this)
        global_ = nullptr;
    if (IPlotCommands::global_ == this)
        IPlotCommands::global_ = nullptr;
    // The list owns its prototypes. Pages hold clones made in create, so deleting these does not
    // touch the targets of a page.
    qDeleteAll(interactiveList_);
    interactiveList_.clear();
    if (const PlotPageProperties* defaults = PlotPageProperties::default_)
        defaults->store();
    if (const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_)
        global->store();
}

// Called by create before anything is built, so a refused name leaves no trace.
void PlotModule::checkPlotName(const QString& name)
{
    if (name.contains(QLatin1Char('"')))
        throw Exception("The plot name %1 cannot hold a double quote.", name);
}

void PlotModule::initialize(QMainWindow* mainWindow)
{
    // The argument is not used: the wiring below needs the signals of KelvorMainWindow, which the
    // global pointer gives.
    Q_UNUSED(mainWindow)
    KelvorMainWindow* main = KelvorMainWindow::global_;
    if (!main)
        return;
    QStatusBar* status = main->statusBar();
    connect(this, &PlotModule::interactiveMessageChanged, status,
            [status](const QString& message) { status->showMessage(message); });
    // A second call finds the help action and does not add the menu entries again.
    if (!plotHelpAction_) {
        buildPlotHelpAction();
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        actionListMenu_ << plotHelpAction_ << separator;
        if (plotModeAction_)
            actionListMenu_ << plotModeAction_;
    }
    main->registerOpen(QStringLiteral("Plot File: Copy into Project"), QStringLiteral("*.plt"), this,
                       "open");
    // The bitmap exports of the active plot, wherever the focus is in the window.
    const struct {
        // The slot is kept by its name and invoked through the meta-object system, so renaming an
        // export method means changing the string here too; the compiler does not notice a
        // mismatch.
        QKeySequence keys;
        const char* slot;
    } shortcuts[] = {{QKeySequence(QStringLiteral("Ctrl+B")), "exportPlotBitmapAuto"},
                     {QKeySequence(QStringLiteral("Ctrl+Shift+B")), "exportPlotBitmapClipboard"}};
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.keys, main);
        shortcut->setContext(Qt::ApplicationShortcut);
        // Copied out of the loop's element, because the array is gone by the time the shortcut
        // fires. The pointer itself refers to a string literal and stays valid.
        const char* slot = s.slot;
        connect(shortcut, &QShortcut::activated, this,
                [this, slot]() { QMetaObject::invokeMethod(this, slot, Qt::DirectConnection); });
    }
    if (kelvor::FileListModel_Plots* list = projectPlotList()) {
        using State = kelvor::FileData;
        list->setIcon(State::Opened, QIcon(QStringLiteral(":/Icons/plotopen.svg")));
        // Only an opened plot gets an icon of its own; modified and missing ones look like closed
        // ones.
        for (State::State closed : {State::Closed, State::Modified, State::Missing})
            list->setIcon(closed, QIcon(QStringLiteral(":/Icons/plotclosed.svg")));
        // The list only asks. openPlot and closePlot pass the wish on as plotShown and plotHidden,
        // connected to the main window below, and the main window's opened and closed signals then
        // set the state shown in the list.
        connect(list, &kelvor::FileListModel::openRequested, this,
                [this](const QString& name) { openPlot(name, 0); });
        connect(list, &kelvor::FileListModel::openRequestedSide, this, &PlotModule::openPlotSide);
        connect(list, &kelvor::FileListModel::closeRequested, this, &PlotModule::closePlot);
        connect(list, &kelvor::FileListModel::deleteRequested, this,
                qOverload<const QString&>(&PlotModule::deletePlot));
        connect(list, &kelvor::FileListModel::renameRequested, this,
                qOverload<const QString&>(&PlotModule::renamePlot));
    }
    connect(main, &KelvorMainWindow::kelvorMainCreatedPlotAndOpen, this,
            &PlotModule::addPlotToProject);
    connect(main, &KelvorMainWindow::kelvorMainOpenedPlot, this, &PlotModule::markPlotOpened);
    connect(main, &KelvorMainWindow::kelvorMainClosedPlot, this, &PlotModule::markPlotClosed);
    connect(this, &PlotModule::plotShown, main, &KelvorMainWindow::onShowPlot);
    connect(this, &PlotModule::plotHidden, main, &KelvorMainWindow::onHidePlot);
    connect(this, &PlotModule::plotDestroyed, main, &KelvorMainWindow::onDestroyPlot);
}

// --- Creation

bool PlotModule::nameTaken(const QString& name) const
{
    // The keys of names_ are in lower case, so plot01 collides with Plot01. Hidden plots count as
    // well, since they keep their names while out of the tables.
    return names_.contains(name.toLower()) || doesHiddenPlotExist(name, 0);
}

// Appends until the name is free: with Plot01 and Plot01_Copy taken, Plot01 becomes
// Plot01_Copy_Copy.
QString PlotModule::freeName(QString name) const
{
    while (nameTaken(name))
        name += QStringLiteral("_Copy");
    return name;
}

// Builds a page with its dock, connects it and enters it in the project, but does not place the
// dock in the window; createAndPushToMainWindow and open do that. An ID of 0 means none is
// requested. mustSucceed resolves a taken name by changing it, while a taken ID throws in either
// case.
PlotPage* PlotModule::create(quint32 id, const QString& requested, bool mustSucceed, bool withID)
{
    if (id != 0 && ids_.contains(id))
        throw Exception("A plot with id %1 already exists!", id);
    checkPlotName(requested);
    QString name = requested;
    if (!name.isEmpty() && nameTaken(name)) {
        if (!mustSucceed)
            throw Exception("A plot with name %1 already exists!", name);
        name = freeName(name);
    }
    KelvorMainWindow* main = KelvorMainWindow::global_;
    if (main && main->badRemote())
        throw Exception("Cannot create a plot using native OpenGL under RDP.");

    auto* dock = new kelvor::KelvorDockWidget(nullptr, main);
    // Stays null if the PlotPage constructor throws, so the delete in the handler is harmless
    // then.
    QPointer<PlotPage> page;
    try {
        page = new PlotPage(id, withID, nullptr);
        page->finishConstruction();
        if (main) {
            page->initialize(name);
            dock->initialize(page);
            page->useDockWidget();
        }
    } catch (...) {
        // Nothing of the new plot stays: the page leaves the tables as it goes.
        delete page.data();
        delete dock;
        throw;
    }
    if (!main)
        return page;

    if (PlotDisplay* display = page->getDisplay()) {
        connect(display, &Display::interactiveMessageChanged, this,
                &PlotModule::interactiveMessageChanged);
        display->setInteractiveTarget(page->getManipulateTarget());
        connect(display, &Display::mouseOverMessage, this, &PlotModule::mouseOverMessage);
    }
    connect(page, &PlotPage::requestActionList, this, &PlotModule::onRequestActionList);
    connect(page, &PlotPage::hasBeenActivated, this, &PlotModule::lastActiveChanged);
    connect(page, &PlotPage::modifiedChanged, this, &PlotModule::onModifyChanged);
    // Losing a page changes the project too, and the page can no longer report that itself.
    connect(page, &QObject::destroyed, this, [this]() { setInternalModified(); });
    connect(page, &PlotPage::dataFileCreated, this, &PlotModule::dataFileCreated);
    connect(page, &PlotPage::getExportOptions, this, &PlotModule::getExportOptions);
    if (PlotPageProperties* properties = page->getProperties())
        connect(properties, &PlotPageProperties::movieChanged, this, &PlotModule::onMovieChanged);
    // The list is the context object, so the connection ends with the list as well as with the
    // page.
    if (kelvor::FileListModel_Plots* list = projectPlotList())
        connect(page, &PlotPage::renameNotice, list,
                [list](const QString& oldName, const QString& newName) {
                    list->fileHasBeenRenamed(oldName, newName);
                });
    // Each page gets its own clones; the prototypes stay with the module.
    for (InteractiveTargetPlotPage* prototype : std::as_const(interactiveList_))
        page->registerInteractiveTarget(prototype->clone(page));
    markModified();
    // Does nothing for an empty request. A caller that passes no name, such as open or
    // currentCommandTarget, adds the page under its tab name afterwards.
    addPlotToProject(name);
    return page;
}

PlotPage* PlotModule::createAndPushToMainWindow(quint32 id, const QString& name, bool mustSucceed,
                                                bool withID)
{
    PlotPage* page = create(id, name, mustSucceed, withID);
    KelvorMainWindow* main = KelvorMainWindow::global_;
    // Without a main window the page is returned unplaced.
    if (kelvor::KelvorDockWidget* dock = page->getKelvorDock(); dock && main)
        main->addDockWidget(dock, nullptr, 0);
    return page;
}

PlotPage* PlotModule::createAndName()
{
    // The number is fixed once: a name typed over the proposal still takes this ID.
    const quint32 number = maxID_ + 1;
    for (;;) {
        // A new dialog for every round, again with the default name: a taken name brings the
        // question back instead of an error. With maxID_ at 4 the proposal is Plot05, and typing
        // Pressure creates a plot named Pressure with ID 5.
        RenamePlotDialog dialog(defaultName(number), QStringLiteral("Create new plot"),
                                kelvor::Application::getCenterWidget());
        const int result = nameDialogRunner_ ? nameDialogRunner_(dialog) : dialog.exec();
        if (result != QDialog::Accepted)
            return nullptr;
        // Tested here because create, called without mustSucceed, would throw for a taken name.
        if (nameTaken(dialog.name()))
            continue;
        PlotPage* page = createAndPushToMainWindow(number, dialog.name(), false, true);
        if (KelvorMainWindow* main = KelvorMainWindow::global_)
            main->ensurePanelOpen();
        return page;
    }
}

// Returns false and clears the name when the user cancels.
bool PlotModule::createAndName(QString* name)
{
    PlotPage* page = createAndName();
    if (name)
        *name = page ? page->getTabName() : QString();
    return page != nullptr;
}

void PlotModule::open(const QString& file, bool multiple)
{
    Q_UNUSED(multiple)
    if (!QFileInfo::exists(file))
        return;
    // Created without ID or name, so nothing enters the project list until the file has been read;
    // the page is added under its tab name at the end.
    PlotPage* page = create(0, QString(), false, false);
    kelvor::KelvorDockWidget* dock = page->getKelvorDock();
    bool loaded = false;
    try {
        loaded = page->restoreDisplay(file);
    } catch (...) {
        // The error goes on to the caller, but the half-loaded plot does not stay behind.
        delete dock;
        throw;
    }
    if (!loaded) {
        // A file the page cannot read leaves neither a page nor an entry in the plot list.
        delete dock;
        return;
    }
    if (KelvorMainWindow* main = KelvorMainWindow::global_) {
        if (dock)
            main->addDockWidget(dock, nullptr, 0);
        markModified();
    }
    addPlotToProject(page->getTabName());
}

void PlotModule::open(const QStringList& files, bool process)
{
    for (const QString& file : files) {
        // A file that throws ends the loop: the plots opened before it stay, the files after it
        // are not tried.
        open(file, false);
        if (process)
            if (GuiProgram* program = ProgramAccess::instance())
                program->poll(false, 2147483647, false);
    }
}

// --- Lookups

PlotPage* PlotModule::getByID(quint32 id) const { return ids_.value(id); }

// The index follows the iteration order of ids_, so it is a position for walking through the plots
// and not an ID. It can shift when a plot comes or goes.
PlotPage* PlotModule::getByIndex(int index) const
{
    if (index < 0 || index >= ids_.size())
        return nullptr;
    return *std::next(ids_.cbegin(), index);
}

bool PlotModule::exists(const QString& name) const { return nameTaken(name); }

// Throws instead of returning null. lastActiveDisplay and getInteractiveMessage rest on it and
// throw likewise when no plot has been active.
PlotPage* PlotModule::lastActive()
{
    if (!PlotPage::lastActive_)
        throw Exception("No lastActive in PlotModule");
    return PlotPage::lastActive_;
}

// Creates a plot when there is no current target, so a command has one to work on.
PlotPage* PlotModule::currentCommandTarget()
{
    if (PlotPage::currentCommandTarget_)
        return PlotPage::currentCommandTarget_;
    PlotPage* page = createAndPushToMainWindow(0, QString(), false, true);
    addPlotToProject(page->getTabName());
    return page;
}

// Null means that the parser holds no name. A name without a plot either creates one or throws,
// depending on autocreate.
PlotPage* PlotModule::get(const kelvor::IParse& parse, bool autocreate)
{
    QString name;
    if (parse.isName(&name) != kelvor::IParse::rcOK)
        return nullptr;
    if (PlotPage* page = getByName(name))
        return page;
    if (!autocreate)
        throw Exception("Failed to find plot %1.", name);
    PlotPage* page = createAndPushToMainWindow(0, name, false, true);
    addPlotToProject(name);
    return page;
}

PlotPage* PlotModule::getOrCurrent(const kelvor::IParse& parse, bool autocreate)
{
    // Falls through to the current target only when no name was given; a misspelled name does not
    // silently reach another plot.
    if (PlotPage* page = get(parse, autocreate))
        return page;
    return currentCommandTarget();
}

Display* PlotModule::lastActiveDisplay() const { return lastActive()->getDisplay(); }

QString PlotModule::getInteractiveMessage() const
{
    const Display* display = lastActiveDisplay();
    return display ? display->getInteractiveMessage() : QString();
}

QStringList PlotModule::getPlotNamesOfProject()
{
    const kelvor::FileListModel_Plots* list = projectPlotList();
    return list ? list->getNames() : QStringList();
}

// --- Names and IDs

quint32 PlotModule::makeUniqueID(const PlotPage* page)
{
    // Without a page the call reserves the next number.
    if (!page)
        return ++maxID_;
    quint32 id = page->getID();
    // A page already registered under its ID keeps it, so asking twice is harmless.
    if (id != 0 && ids_.value(id) == page)
        return id;
    // Hidden plots block their IDs too, as they can come back. With maxID_ at 7, a page whose ID 3
    // belongs to another gets 8, or 9 if a hidden plot holds 8. A free ID other than 0 is kept and
    // does not raise maxID_ here; updateMaxID serves for that.
    while (id == 0 || ids_.contains(id) || hiddenPlotIDs_.count(id) != 0) {
        id = maxID_ + 1;
        maxID_ = id;
    }
    return id;
}

// Proposes a name without reserving it: nothing changes until the page is registered.
QString PlotModule::makeUniqueName(const PlotPage* page) const
{
    const quint32 id = page ? page->getID() : 0;
    // The ID counts as the page's own if it is registered to this page or held by no open or
    // hidden plot.
    const bool ownID = id != 0 && (ids_.value(id) == page ||
                                   (!ids_.contains(id) && hiddenPlotIDs_.count(id) == 0));
    quint32 number = ownID ? id : maxID_ + 1;
    // A plot the user named may hold the default name of this number: the next number above
    // the highest ID (and this one) whose default name is free gives the name.
    quint32 next = std::max(maxID_, number);
    // For a page with ID 3 and maxID_ at 9, a taken Plot03 leads to Plot10, not Plot04, which
    // keeps the low numbers for the plots with those IDs. The number in a name can therefore
    // differ from the ID.
    while (nameTaken(defaultName(number)))
        number = ++next;
    return defaultName(number);
}

// Only ever raises the mark, so plots may be registered in any order of their IDs.
void PlotModule::updateMaxID(quint32 id) { maxID_ = std::max(maxID_, id); }

// --- Open pages

bool PlotModule::isOpen(const PlotPage* page) const
{
    // Either table is enough, as a page may stand in one of them only. The pointer is compared,
    // not just the key, since another page may hold the same ID or name.
    return page && (ids_.value(page->getID()) == page ||
                    names_.value(page->getTabName().toLower()) == page);
}

QList<QPointer<PlotPage>> PlotModule::openPages() const
{
    QList<QPointer<PlotPage>> pages;
    // A page usually stands in both tables and must appear once.
    const auto take = [&pages](PlotPage* page) {
        if (page && !pages.contains(page))
            pages << page;
    };
    for (PlotPage* page : ids_)
        take(page);
    for (PlotPage* page : names_)
        take(page);
    return pages;
}

// --- Bookkeeping

void PlotModule::destroyPage(const QString& name)
{
    destroyPage(getByName(name));
}

void PlotModule::destroyPage(PlotPage* page)
{
    if (!page)
        return;
    // Deleted from the event loop, so a caller running inside one of the page's own handlers can
    // return first. Until then the page still exists.
    page->deleteLater();
    markModified();
}

void PlotModule::destroyAll()
{
    if (ids_.isEmpty() && names_.isEmpty())
        return;
    // A guarded copy, because hiding takes pages out of the tables while the loop runs.
    const QList<QPointer<PlotPage>> pages = openPages();
    KelvorMainWindow* main = KelvorMainWindow::global_;
    for (const QPointer<PlotPage>& page : pages) {
        // Hiding one page can close others; a page that has gone is null here and counts as not
        // open.
        if (!isOpen(page))
            continue;
        kelvor::KelvorDockWidget* dock = page->getKelvorDock();
        // A workspace tile reaches onHidePlot through the main window; a dock placed anywhere
        // else is hidden here, and a page without a dock leaves the tables as a hidden plot.
        if (main && dock)
            main->onHide(dock);
        if (!isOpen(page))
            continue;
        // Reached when the main window's onHide has not already taken the page out of the tables.
        hidePage(page);
        if (dock)
            dock->hide();
    }
}

void PlotModule::resetProject(bool interactive)
{
    Q_UNUSED(interactive)
    destroyAll();
    if (internalModified_) {
        internalModified_ = false;
        GuiModule::setModified(anyModified());
    }
    // Numbering starts over, so the first plot of the next project can be Plot01 again.
    maxID_ = 0;
    restoredProjStates_.clear();
    addToProj_ = true;
    hiddenPlotStreams_.clear();
    // The table is emptied before the deletions, so code that runs as a page goes finds no pointer
    // to a deleted plot in it. This has to come after destroyAll, which turns the open pages into
    // hidden ones.
    const auto hidden = std::exchange(hiddenPlots_, {});
    for (const auto& [age, page] : hidden) {
        // Fetched first, as the page cannot be asked once it is deleted.
        Q_UNUSED(age)
        kelvor::KelvorDockWidget* dock = page->getKelvorDock();
        delete page;
        delete dock;
    }
    hiddenPlotIDs_.clear();
}

void PlotModule::setLayout(kelvor::PresetLayout layout)
{
    Q_UNUSED(layout)
    KelvorMainWindow* main = KelvorMainWindow::global_;
    QDockWidget* area = main ? main->getLayoutAreaDockWidget(kelvor::MainLayoutArea) : nullptr;
    if (!area)
        return;
    // Whatever preset is asked for, the plots are stacked as tabs on the main area; the dock that
    // forms the area is left out, as it cannot be tabbed onto itself.
    for (PlotPage* page : std::as_const(ids_))
        if (QDockWidget* dock = page->getDock(); dock && dock != area)
            main->tabifyDock(area, dock);
}

bool PlotModule::anyModified() const
{
    // The module's own flag covers changes that belong to no page, such as a plot created or
    // deleted.
    if (internalModified_)
        return true;
    for (PlotPage* page : ids_) {
        if (!page)
            return false;
        if (page->getModified())
            return true;
    }
    return false;
}

// The early return spares GuiModule a repeated report during a series of changes.
void PlotModule::markModified()
{
    if (internalModified_)
        return;
    internalModified_ = true;
    GuiModule::setModified(true);
}

void PlotModule::setInternalModified(bool modified)
{
    if (modified == internalModified_)
        return;
    internalModified_ = modified;
    // Clearing the module's own flag does not clear the project's state while a page still has
    // changes.
    GuiModule::setModified(modified || anyModified());
}

void PlotModule::onModifyChanged() { GuiModule::setModified(anyModified()); }

void PlotModule::addPlotToProject(const QString& name)
{
    kelvor::FileListModel_Plots* list = projectPlotList();
    if (name.isEmpty() || !list)
        return;
    // The row is looked up after the add, because the list decides where the name goes.
    list->addFile(name);
    if (const int row = list->findRow(name); row >= 0)
        list->setState(row, kelvor::FileData::Opened);
}

void PlotModule::removePlotFromProject(const QString& name)
{
    if (kelvor::FileListModel_Plots* list = projectPlotList(); list && !name.isEmpty())
        list->removeFile(name);
}

void PlotModule::markPlotOpened(const QString& name)
{
    if (kelvor::FileListModel_Plots* list = projectPlotList())
        if (const int row = list->findRow(name); row >= 0)
            list->setState(row, kelvor::FileData::Opened);
}

void PlotModule::markPlotClosed(const QString& name)
{
    if (kelvor::FileListModel_Plots* list = projectPlotList())
        if (const int row = list->findRow(name); row >= 0)
            list->setState(row, kelvor::FileData::Closed);
}

void PlotModule::openPlot(const QString& name, int side)
{
    // The main window can refuse, and then no signal is sent and the plot's state in the list
    // stays as it is.
    if (KelvorMainWindow* main = KelvorMainWindow::global_; main && !main->canFocusTileClose())
        return;
    Q_EMIT plotShown(name, side);
}

void PlotModule::openPlotSide(const QString& name) { openPlot(name, 1); }

void PlotModule::closePlot(const QString& name)
{
    if (KelvorMainWindow* main = KelvorMainWindow::global_; main && !main->canFocusTileClose())
        return;
    Q_EMIT plotHidden(name);
}


// --- Movie frames, tabs, options, commands

int PlotModule::movieInterval()
{
    const GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_;
    // Zero stands for no movie frames; onCycleCompleted stops on it.
    return global ? global->getMovieInterval() : 0;
}

bool PlotModule::movieOn(const PlotPage& page)
{
    const PlotPageProperties* properties = page.getProperties();
    return properties && properties->getMovie();
}

void PlotModule::onMovieChanged(bool on)
{
    // The new state of one page does not settle the matter: when one movie is switched off,
    // another page may still have its own on, so all are asked.
    Q_UNUSED(on)
    bool any = false;
    for (PlotPage* page : std::as_const(ids_))
        any = any || (page && movieOn(*page));
    Q_EMIT anyMovieActive(any);
}

void PlotModule::onCycleCompleted(uint64_t step)
{
    const int interval = movieInterval();
    // The first test also keeps the remainder from dividing by zero. With an interval of 10, steps
    // 10 and 20 write frames and step 15 does not.
    if (interval <= 0 || step % uint64_t(interval) != 0)
        return;
    // Collected before a frame is written, since writing may open or close plots and so change
    // ids_ during the loop. A page deleted meanwhile is null and skipped.
    QList<QPointer<PlotPage>> pages;
    for (PlotPage* page : std::as_const(ids_))
        if (movieOn(*page))
            pages << page;
    for (const QPointer<PlotPage>& page : std::as_const(pages)) {
        if (!page)
            continue;
        if (movieFrameWriter_)
            movieFrameWriter_(*page);
        else
            page->createMovieImage();
    }
}

void PlotModule::onTabifiedDockWidgetActivated(QDockWidget* dock)
{
    // Null for a dock of another class, which is then ignored; the type name below leaves out
    // pages that are not plots.
    auto* kelvorDock = qobject_cast<kelvor::KelvorDockWidget*>(dock);
    kelvor::IPage* page = kelvorDock ? kelvorDock->getPage() : nullptr;
    if (page && page->getTypeName() == PlotPage::plotFileType_)
        if (QWidget* widget = page->getWidget())
            widget->update();
}

void PlotModule::optionsDialog(kelvor::OptionsDialog* dialog)
{
    if (!dialog)
        return;
    // New tabs for every dialog, since the signal comes with a dialog of its own each time.
    dialog->addTab(new DisplayOptionsTab(true, true, nullptr));
    dialog->addTab(new MovieOptionsTab());
}

} // namespace kelvorxd
