// The plot page: construction, names and IDs, page answers, titles and overlays.
#include "guilib/src/plotpage.h"

#include "guilib/src/controlpanelentryplotpage.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/interactivetargetplotpage.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotoptionstabs.h"
#include "guilib/src/plotpageproperties.h"
#include "guilib/src/renameplotdialog.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "shared/src/archivebuffer.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/rendertarget.h"
#include "viewframe/src/view.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

const QString PlotPage::plotFileType_ = QStringLiteral("Plot");
const QString PlotPage::statusMessage_ =
    QStringLiteral("F1: Help on view controls; F2: Toggle control panel");
const QString PlotPage::plotCommand_ = QStringLiteral("plot");
// The first page built while there is no target takes this place, and the page's destructor clears
// it.
PlotPage* PlotPage::currentCommandTarget_ = nullptr;
// Set when a page becomes active and kept when it is deactivated, so it may name a page that is
// not active now. The destructor clears it.
PlotPage* PlotPage::lastActive_ = nullptr;
bool PlotPage::suppressPaint_ = false;

namespace {

// Asks for the actual state of the keyboard, so it is right even when no key event has reached the
// application, as in the periodic update.
bool plotAltHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }


} // namespace

// Builds the widgets and enters the ID; the name, the mode action and the manipulator follow in
// initialize. An ID other than 0 is always entered. ID 0 with withID set is replaced by a
// generated one when there is a module, and ID 0 without withID leaves the page out of the ID map.
PlotPage::PlotPage(unsigned id, bool withID, QWidget* parent) : Page(parent), id_(id)
{
    // An empty rectangle: QRect counts its right and bottom edges as inside, so corners (0,0) and
    // (-1,-1) give width and height 0.
    titleExtent_ = QRect(QPoint(0, 0), QPoint(-1, -1));
    PlotModule* module = PlotModule::global_;
    if (module)
        module->updateMaxID(id);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    initToolbar();
    getToolBar()->setStyleSheet(QStringLiteral("background-color: rgb(249, 249, 249);"));
    layout->addWidget(getToolBar(), 0);
    auto* line = new QFrame(this);
    line->setFrameStyle(20);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("color:silver"));
    layout->addWidget(line, 1);
    splitter_ = new kelvor::PageSplitter(QStringLiteral("PlotPage/PageSplitter"), this);
    layout->addWidget(splitter_, 1);

    display_ = new PlotDisplay(this);
    // Focus given to the page goes on to the display, which is where the key signals connected
    // below come from.
    setFocusProxy(display_);
    if (module) {
        connect(display_, &Display::keyQHit, module, &PlotModule::onQueryToggled);
        connect(display_, &Display::keyCHit, module, &PlotModule::onFreezeToggled);
    }

    // The page's address in hexadecimal, such as 0x1f3a0, differs between any two living pages.
    // The plot's own name is not known before initialize, which then sets it on the entry.
    const QString entryName = QStringLiteral("0x%1").arg(quintptr(this), 0, 16);
    pagePanelEntry_ = new ControlPanelEntryPlotPage(this, entryName, module);
    pagePanelEntry_->add(this);
    if (module)
        module->connectControlPanelEntryToModule(pagePanelEntry_);
    // The order of adding fixes the indices that the stretch factors below use: 0 is the display,
    // 1 the control panel.
    splitter_->addWidget(display_);
    splitter_->addWidget(pagePanelEntry_);
    splitter_->setControlPanel(pagePanelEntry_);
    // The display takes what the window gains; the entry keeps its width.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);

    // Comes after the module has been told of the given ID, and before enterID, which files the
    // page under the final one.
    if (withID && id_ == 0 && module)
        id_ = module->makeUniqueID(this);
    if (withID || id_ != 0)
        enterID();
    // Only an empty place is taken, so a further plot does not draw commands away from the present
    // target.
    if (!currentCommandTarget_)
        currentCommandTarget_ = this;

    // The plot help action and the program's F1 action are switched against each other, here and
    // in setActive: where one is enabled, the other is disabled.
    if (QAction* help = module ? module->plotHelpAction() : nullptr) {
        addAction(help);
        help->setEnabled(true);
    }
    if (GuiProgram* program = ProgramAccess::instance())
        if (QAction* f1 = program->f1HelpAction())
            f1->setEnabled(false);
    connect(display_, &Display::plotitemsActiveChanged, this, &PlotPage::onPlotItemsActiveChanged);
    setAcceptDrops(true);
}

// Takes the page out of everything that refers to it: the display's target, the module's ID and
// name maps and the two static pointers. The order matters, as some steps need members that later
// ones clear.
PlotPage::~PlotPage()
{
    // The display outlives this body (it is a child); it must not hold a target that goes now.
    if (display_)
        display_->setInteractiveTarget(nullptr);
    delete itManip_;
    itManip_ = nullptr;
    leaveID();
    if (PlotModule* module = PlotModule::global_) {
        // Read while prop_ is still set; once it is cleared below, getTabName returns an empty
        // string and the entry would not be found.
        const QString key = getTabName().toLower();
        PlotModule::NameMap& names = module->getNameMap();
        // Only the page's own entry is erased. If another page has since been filed under this
        // name, that entry stays.
        auto it = names.find(key);
        if (it != names.end() && it.value() == this)
            names.erase(it);
    }
    prop_ = nullptr;
    if (currentCommandTarget_ == this)
        currentCommandTarget_ = nullptr;
    if (lastActive_ == this)
        lastActive_ = nullptr;
    qDeleteAll(interactiveList_);
    interactiveList_.clear();
    qDeleteAll(ownedActions_);
    ownedActions_.clear();
}

// Second stage of construction, run once the page is complete: sets up the display, settles and
// files the name, connects the signals that mark the project modified, and installs the manipulate
// mode.
void PlotPage::initialize(const QString& name)
{
    display_->initialize();
    pagePanelEntry_->updateCurrentPlotPage(this);
    // The unique connection keeps a repeated call from making onViewChanged run twice for one
    // change.
    if (View* view = getView())
        connect(view, &View::anythingChanged, this, &PlotPage::onViewChanged, Qt::UniqueConnection);
    connect(display_, &Display::plotitemsChanged, this, [this]() { setModified(true); });
    connect(display_, &Display::displayChanged, this, [this]() { setModified(true); });
    if (prop_ && prop_->getLegend())
        connect(prop_->getLegend(), &Legend::showChanged, display_, &Display::legendShowChanged);

    PlotModule* module = PlotModule::global_;
    // An empty name is replaced by a generated one if there is a module. A given name is not
    // checked against the map here, so the caller must pass a free one, or the page filed under it
    // loses its entry.
    QString plotName = name;
    if (plotName.isEmpty() && module)
        plotName = module->makeUniqueName(this);
    // The key is lower case, so "Plot1" and "plot1" are the same plot to every lookup.
    if (module)
        module->getNameMap()[plotName.toLower()] = this;
    if (prop_) {
        // Set before the connection below, so that giving the page its first name does not run
        // rename.
        prop_->setName(plotName);
        connect(prop_, &PlotPageProperties::plotNameChanged, this,
                [this](const QString& n) { rename(n, true); });
    }
    pagePanelEntry_->setName(plotName);

    itManip_ = new InteractiveTargetManipulate(display_);
    // The display only holds this target; the page deletes it. That is why the destructor first
    // sets the display's target to null.
    display_->setInteractiveTarget(itManip_);
    modeGroup_ = new QActionGroup(this);
    modeGroup_->setExclusive(true);
    manipulateModeAction_ = new QAction(QIcon(QStringLiteral(":/Icons/mouseobject.svg")),
                                        QStringLiteral("Manipulate"), modeGroup_);
    manipulateModeAction_->setIconText(QStringLiteral("Manipulate"));
    manipulateModeAction_->setToolTip(QStringLiteral(
        "Manipulate Mode - acts on current selection - right click for plot control help."));
    manipulateModeAction_->setCheckable(true);
    manipulateModeAction_->setChecked(true);
    connect(manipulateModeAction_, &QAction::triggered, this, &PlotPage::manipulateModeSelected);
    // Put at the front, so it precedes any action already in the list.
    localToolbarActions_.prepend(manipulateModeAction_);
}

// Creates the page's properties as a copy of the defaults, if there are any.
PlotPageProperties* PlotPage::createProperties()
{
    prop_ = new PlotPageProperties(display_, false);
    if (PlotPageProperties* defaults = PlotPageProperties::default_)
        kelvor::copyObject(*prop_, *defaults, true);
    // Connected after the copy, so that taking over the defaults does not mark the project as
    // modified.
    connect(prop_, &DisplayProperties::changed, this, [this]() { setModified(true); });
    return prop_;
}

// Files the page under its present ID, replacing any entry there. Callers therefore settle a free
// ID first, as setID does.
void PlotPage::enterID()
{
    PlotModule* module = PlotModule::global_;
    if (!module)
        return;
    module->updateMaxID(id_);
    module->getIDMap()[id_] = this;
}

// Removes the page's ID entry only if it still points to this page, so another page that has taken
// over the ID keeps its place.
void PlotPage::leaveID()
{
    PlotModule* module = PlotModule::global_;
    if (!module)
        return;
    PlotModule::IDMap& ids = module->getIDMap();
    auto it = ids.find(id_);
    if (it != ids.end() && it.value() == this)
        ids.erase(it);
}

// ---- page answers ----

View* PlotPage::getView() const { return display_ ? display_->getView() : nullptr; }

GuiKernel* PlotPage::guiKernel() const { return GuiKernel::instance(); }

kelvor::PageSplitter* PlotPage::getMainSplitter() const { return splitter_; }

void PlotPage::reset()
{
    if (display_)
        display_->getRenderTarget()->reset();
}

void PlotPage::emitRequestActionList(QActionList* list, bool toolbar)
{
    Q_EMIT requestActionList(list, toolbar);
}

QString PlotPage::getPageTitle() const { return QStringLiteral("Plot %1").arg(getTabName()); }

// Empty while the page has no properties, that is, before createProperties and late in the
// destructor.
QString PlotPage::getTabName() const { return prop_ ? QString(prop_->getName()) : QString(); }

kelvor::ControlPanelEntry* PlotPage::getEntry() { return pagePanelEntry_; }

QDockWidget* PlotPage::getDock() { return Page::getDock(); }

kelvor::KelvorDockWidget* PlotPage::getKelvorDock() const { return Page::getKelvorDock(); }

void PlotPage::useDockWidget() { Page::useDockWidget(); }

// Deletion waits for the event loop, so a page can be closed from one of its own slots or actions
// and still return from it.
void PlotPage::close() { deleteLater(); }

void PlotPage::exportOptions(QAction* exportAction) { Q_EMIT getExportOptions(exportAction); }

bool PlotPage::canBeActive() const { return true; }

QIcon PlotPage::getActionIcon(PageAction action) const
{
    // Gives the image shown at rest and the one shown while the pointer is on the button.
    auto pair = [](const char* normal, const char* active) {
        QIcon icon;
        icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active, QIcon::Off);
        return icon;
    };
    switch (action) {
    case SaveAction:
        return pair(":/Icons/plot_save_off.png", ":/Icons/plot_save_on.png");
    case SaveAsAction:
        return pair(":/Icons/plot_saveas_off.png", ":/Icons/plot_saveas_on.png");
    case RenameAction:
        return pair(":/Icons/plot_rename_off.png", ":/Icons/plot_rename_on.png");
    case CloseAction:
        return pair(":/Icons/plot_close_off.png", ":/Icons/plot_close_on.png");
    case PrintAction:
        return Page::getActionIcon(action);
    case ExportAction: {
        QIcon icon;
        icon.addFile(QStringLiteral(":/Icons/exportmenu.svg"), QSize(), QIcon::Normal, QIcon::Off);
        return icon;
    }
    }
    // Reached for an action without a case above; the caller gets an empty icon.
    return {};
}

// The icon may be null; the answer is true either way.
bool PlotPage::getPaneIcon(kelvor::guibase::IIcon* icon) const
{
    if (icon)
        icon->addFile(QStringLiteral(":/Icons/plot_new_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    return true;
}

// Gate for the status bar toggles: the 3D build answers for floating navigation and perspective,
// any other build for none. The slots below ask here before they signal a toggle.
bool PlotPage::handlesStatus(int statusBarToggle) const
{
#if KELVOR_DIM == 3
    return statusBarToggle == FloatingNav || statusBarToggle == PerspectiveView;
#else
    Q_UNUSED(statusBarToggle)
    return false;
#endif
}

// The page keeps no flag of its own. True is passed on to the main window, while false returns at
// once and clears nothing there.
void PlotPage::setModified(bool modified)
{
    if (!modified)
        return;
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        window->setModified(true);
}

// ---- display forwarding ----

void PlotPage::copyDisplay(const Display* source, bool settings, bool items)
{
    if (!display_ || !source)
        return;
    // Settings and items are copied independently, so either can be taken over without the other.
    if (settings) {
        if (View* mine = getView(); mine && source->getView())
            *mine = *source->getView();
        // The cast makes the DisplayProperties base the target of the copy.
        if (prop_ && source->getProperties())
            kelvor::copyObject(*static_cast<DisplayProperties*>(prop_), *source->getProperties(), false);
    }
    if (items) {
        for (int i = 0; i < source->size(); ++i) {
            const PlotItem* item = source->get(i);
            // Each item is cloned by its type and then filled from the original. One that yields
            // no clone is skipped, and the copies come after the items already here. Passing them
            // through add also connects their CSV export.
            if (PlotItem* copy = item ? item->safeClone(nullptr, item->getType()) : nullptr) {
                kelvor::copyObject(*copy, *item, false);
                add(copy);
            }
        }
    }
}

QList<QWidget*> PlotPage::addDisplayControls(QWidget* panel)
{
    return display_ ? display_->addDisplayControls(panel) : QList<QWidget*>();
}

bool PlotPage::getSurfacePosition(const QPoint& mouse, DVect* retPosition, int pixels)
{
    return display_ && display_->getSurfacePosition(mouse, retPosition, pixels);
}

void PlotPage::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    if (display_)
        display_->addToContextMenu(menu, event);
}

void PlotPage::renderMore(RenderTarget* target, bool picking)
{
    if (display_)
        display_->renderMore(target, picking);
}

void PlotPage::renderDevice(QPainter& paint, RenderTarget* target, int pick)
{
    if (display_)
        display_->renderDevice(paint, target, pick);
}

void PlotPage::resetGLContext(RenderTarget* target)
{
    if (display_)
        display_->resetGLContext(target);
}

void PlotPage::onListenNotice(const kelvor::NoticeSet& codes)
{
    if (display_)
        display_->onListenNotice(codes);
}

DExtent2 PlotPage::calcPortExtent() const
{
    return display_ ? display_->calcPortExtent() : DExtent2::nothing();
}

void PlotPage::recalculateExtent()
{
    if (display_)
        display_->recalculateExtent();
}

void PlotPage::unhandledLeftMousePress(QMouseEvent* event)
{
    if (display_)
        display_->unhandledLeftMousePress(event);
}

void PlotPage::paintGL(RenderTarget* target)
{
    // Nothing is drawn while restoring_ is set, when the items and settings may be only partly
    // read.
    if (display_ && !restoring_)
        display_->paintGL(target);
}

void PlotPage::paintGL()
{
    // Asks the display to update itself and does not go through the drawing overload above.
    if (display_)
        display_->update();
}

void PlotPage::onVisibilityChanged(bool visible)
{
    if (visible && display_)
        display_->update();
}

void PlotPage::regenerateAll()
{
    if (display_)
        display_->regenerateAll();
}

PlotDisplay* PlotPage::getDisplay() const { return display_.data(); }

// ---- plot items and the legend ----

void PlotPage::add(PlotItem* item)
{
    if (!display_ || !item)
        return;
    display_->add(item, true);
    // The unique connection keeps an item that is added again from exporting twice on one request.
    connect(item, &PlotItem::exportCSV, this, qOverload<>(&PlotPage::exportToCSV), Qt::UniqueConnection);
}

// Takes the item out of the display without deleting it. Whoever asked for the removal has to
// destroy it, as itemDeleteCommand does with deleteLater.
void PlotPage::remove(PlotItem* item)
{
    if (!display_ || !item)
        return;
    PlotItem* taken = display_->remove(item);
    Q_UNUSED(taken)
    Q_EMIT plotDeleted(display_->getRenderTarget());
}

bool PlotPage::getShowLegend() const
{
    Legend* legend = prop_ ? prop_->getLegend() : nullptr;
    return legend && legend->isActive();
}

void PlotPage::setShowLegend(bool on)
{
    if (Legend* legend = prop_ ? prop_->getLegend() : nullptr)
        legend->setShow(on);
}

// Puts the legend's own controls first and then one box for each plot item, holding a switch for
// its caption and the controls the item supplies.
void PlotPage::addLegendControls(QWidget* panel)
{
    if (prop_)
        prop_->addLegendControls(panel, false);
    if (!display_)
        return;
    for (int i = 0; i < display_->size(); ++i) {
        PlotItem* item = display_->get(i);
        auto* box = new AttributeWidget(QString(item->getName()), panel);
        box->setWhatsThis(QStringLiteral("Caption controls for each plotitem in the plot."));
        box->addBoolTool(item->showLegend());
        box->addStretchTool(1);
        // Links the switch both ways: a click calls the item's setter, and the item's signal
        // updates the switch when the value changes elsewhere.
        box->boolConnect(item, &PlotItem::setShowLegend, &PlotItem::showLegendChanged);
        for (QWidget* w : item->addLegendControls(box))
            box->addContentWidget(w);
    }
}

// ---- view settings and status ----

namespace {

// Shows one options tab in a dialog of its own. The dialog is a local object, so a runner set in
// optionsRunner_ must be done with it when it returns and must not keep the pointer.
void runDisplayOptions(kelvor::OptionsTab* tab)
{
    kelvor::OptionsDialog dialog(kelvor::Application::getCenterWidget());
    dialog.setHelp(QStringLiteral("ui/doc/options.html#display"));
    dialog.addTab(tab);
    if (PlotPage::optionsRunner_)
        PlotPage::optionsRunner_(&dialog);
    else
        dialog.exec();
}

} // namespace

// When set, called in place of the modal exec, so the options can be handled without waiting for
// the user.
std::function<void(kelvor::OptionsDialog*)> PlotPage::optionsRunner_;

// Shows the settings all plots share, without the panels of any single plot; the local variant
// below does the opposite.
void PlotPage::showGlobalViewSettings() { runDisplayOptions(new DisplayOptionsTab(false, true, nullptr)); }

void PlotPage::showLocalViewSettings() { runDisplayOptions(new DisplayOptionsTab(true, false, this)); }

// Passes the view's perspective state to the status toggle. The view is the source of truth:
// onStatusToggled changes it, and its change signal then leads back here.
void PlotPage::onViewChanged()
{
#if KELVOR_DIM == 3
    if (!handlesStatus(PerspectiveView))
        return;
    if (View* view = getView())
        Q_EMIT toggleStatus(PerspectiveView, view->getPerspective());
#endif
}

void PlotPage::onStatusToggled(int statusBarToggle, bool on)
{
    // The wanted state is ignored: the view's own perspective setting is inverted, so a toggle
    // that had fallen out of step cannot force a wrong value.
    Q_UNUSED(on)
#if KELVOR_DIM == 3
    if (statusBarToggle != PerspectiveView || !display_)
        return;
    if (View* view = getView())
        view->setPerspective(!view->getPerspective());
#else
    Q_UNUSED(statusBarToggle)
#endif
}

// Polls the Alt key, as pressing or releasing it may send this page no event. Floating navigation
// shows as on while Alt is not held.
void PlotPage::onPeriodicUpdate()
{
    IPage::onPeriodicUpdate();
    if (handlesStatus(FloatingNav))
        Q_EMIT toggleStatus(FloatingNav, !plotAltHeld());
}

// Called for both the page gaining and the page losing the active state. The base class is told
// last, after the help actions, the status toggles and lastActive_ are up to date. Without a main
// window nothing happens at all, and lastActive_ keeps its value.
void PlotPage::setActive(bool active)
{
    kelvor::MainWindow* window = kelvor::MainWindow::global_;
    if (!window)
        return;
    PlotModule* module = PlotModule::global_;
    QAction* help = module ? module->plotHelpAction() : nullptr;
    GuiProgram* program = ProgramAccess::instance();
    QAction* f1 = program ? program->f1HelpAction() : nullptr;
    if (window->statusBar())
        window->statusBar()->clearMessage();
    if (active) {
        // Set only here; the export menu reads it to decide whether the CSV entry is available.
        lastActive_ = this;
        timeActivated_ = QDateTime::currentDateTime();
        if (help)
            help->setEnabled(true);
        if (f1)
            f1->setEnabled(false);
        if (handlesStatus(FloatingNav))
            Q_EMIT toggleStatus(FloatingNav, !plotAltHeld());
        // Brings the perspective toggle in line with this plot, as it may still show the state of
        // the plot active before.
        onViewChanged();
        if (display_)
            for (int i = 0; i < display_->size(); ++i)
                display_->get(i)->changed();
    } else {
        if (help)
            help->setEnabled(false);
        if (f1)
            f1->setEnabled(true);
    }
    IPage::setActive(active);
}

void PlotPage::onHidePage()
{
    if (KelvorDockWidget* dock = getKelvorDock())
        dock->onHide();
}

// A given title is ignored, because the page's title is derived from the plot name in
// getPageTitle.
void PlotPage::setPageTitle(const QString& title) { Q_UNUSED(title) }

void PlotPage::showContextHelp(const QString& path)
{
    if (auto* app = qobject_cast<kelvor::Application*>(QCoreApplication::instance()))
        app->showContextHelp(path, QString(), QString());
}

// Calls QFrame directly, so only the frame is painted here; the plot itself is drawn by the
// display.
void PlotPage::paintEvent(QPaintEvent* event) { QFrame::paintEvent(event); }

// ---- names and IDs ----

void PlotPage::rename()
{
    RenamePlotDialog dialog(getTabName(), QString(), this);
    if (dialog.exec() == QDialog::Accepted)
        rename(dialog.name(), true);
}

// Gives the plot a new name and files it under the new key. If another open or hidden plot has the
// name, the call throws when errorOnDuplicate is set; otherwise the page takes a fresh ID and a
// generated name, so the final name can differ from the one asked for.
void PlotPage::rename(const QString& name, bool errorOnDuplicate)
{
    const QString old = getTabName();
    // Also stops a nested call, should setting the properties' name below signal back to this
    // method.
    if (name == old)
        return;
    // Checked before anything is changed, so a name refused by an exception leaves the page as it
    // was.
    PlotModule::checkPlotName(name);
    PlotModule* module = PlotModule::global_;
    QString newName = name;
    // A change of case alone, such as "plot1" to "Plot1", skips the test: the lower-case key is
    // the same, and the page would find itself and count as a duplicate.
    if (module && name.compare(old, Qt::CaseInsensitive) != 0) {
        const bool taken =
            module->getNameMap().contains(name.toLower()) || module->doesHiddenPlotExist(name, id_);
        if (taken) {
            if (errorOnDuplicate)
                throw ::Exception("A view with name {} or id {} already exists!", name, id_);
            // The ID is settled before the name is generated, so makeUniqueName is given the page
            // with its final ID.
            const unsigned id = module->makeUniqueID(this);
            if (id != id_)
                setID(id);
            newName = module->makeUniqueName(this);
        }
    }
    if (module) {
        // The old entry goes before the new one is made. After a change of case alone both have
        // the same key, and the reverse order would erase the entry just written.
        PlotModule::NameMap& names = module->getNameMap();
        auto it = names.find(old.toLower());
        if (it != names.end() && it.value() == this)
            names.erase(it);
    }
    if (prop_)
        prop_->setName(newName);
    if (module)
        module->getNameMap()[newName.toLower()] = this;
    if (pagePanelEntry_)
        pagePanelEntry_->setName(newName);
    // Sent last, when the properties, the map and the panel entry agree, so a receiver that looks
    // the plot up finds it under its new name.
    Q_EMIT plotNameChanged(newName);
    Q_EMIT titleChanged(newName);
    Q_EMIT renameNotice(old, newName, QStringLiteral("plot"));
}

// Moves the page to the wanted ID or, if that is taken, to the next free one above it: asking for
// 5 while 5 and 6 are in use gives 7.
void PlotPage::setID(unsigned id)
{
    if (id == id_)
        return;
    PlotModule* module = PlotModule::global_;
    // Leaves its old ID before the search, so that its own entry does not block it: a page with ID
    // 4 that asks for a taken 3 gets 4 back and not 5.
    leaveID();
    unsigned free = id;
    if (module) {
        // IDs of hidden plots count as taken too, or a plot shown again could meet another one
        // with its ID.
        while (module->getIDMap().contains(free) || module->doesHiddenPlotExist(QString(), free))
            ++free;
    }
    id_ = free;
    enterID();
    Q_EMIT titleChanged(getPageTitle());
}

// ---- overlays ----

void PlotPage::renderTitle(QPainter& p)
{
    if (!display_ || !prop_)
        return;
    const QRect& e = titleExtent_;
    // The right and bottom edges of a QRect lie inside it, so 1 is added to reach the outer edges
    // of the title area.
    const QRect r = display_->extentToRect(
        p, DExtent2(DVect2(e.left(), e.top()), DVect2(e.right() + 1, e.bottom() + 1)));
    display_->drawOutline(p, r, true, true, true, false);
    const int H = p.device() ? p.device()->height() : display_->getWindowSize().height();
    const int W = e.right() - e.left();
    const int height = e.bottom() - e.top();
    // The title area counts y upwards from the bottom, the painter downwards from the top. With a
    // height of 600 and an area from 540 to 599 the shift is 600 - 1 - 599 = 0, so the title
    // starts at the top edge.
    p.translate(e.left(), H - 1 - e.bottom());
    p.setClipRect(QRect(0, 0, W, height), Qt::ReplaceClip);
    // The left margin is an eightieth of the width: 10 pixels for a width of 800.
    const int m = W / 80;
    // A QFont has its size either in pixels or in points and gives -1 for the other, so one
    // positive value is enough. A font scaled down to nothing is not drawn.
    auto usable = [](const QFont& font) { return font.pixelSize() > 0 || font.pointSize() > 0; };
    const AttText& job = *prop_->getJobTitle();
    const AttText& view = *prop_->getViewTitle();
    // Baseline of the job title, and the offset for the view title below it. With line spacings of
    // 20 and 16 the baselines are 20 and 36; with the job title switched off this stays 0 and the
    // view title moves up to 16.
    int f = 0;
    if (job.getBool()) {
        const QFont font = job.getFont(W);
        f = QFontMetrics(font).lineSpacing();
        if (GuiSettings* settings = GuiSettings::global_; settings && usable(font)) {
            p.setFont(font);
            p.setPen(job.getColor());
            p.drawText(QPointF(m, f), settings->getJobTitle());
        }
    }
    if (view.getBool() && !view.getText().isEmpty()) {
        const QFont font = view.getFont(W);
        const int g = QFontMetrics(font).lineSpacing();
        if (usable(font)) {
            p.setFont(font);
            p.setPen(view.getColor());
            p.drawText(QPointF(m, f + g), view.getText());
        }
    }
    // Clip and shift are undone by hand, without save and restore. Clipping ends up off, whatever
    // it was before, and the last font and pen stay set on the painter.
    p.setClipping(false);
    p.translate(-e.left(), -(H - 1 - e.bottom()));
}

// Collects the legend in a fixed order: the legend itself, the display target's part, each item's
// part, and renderLast at the end. An inactive legend still gets the first and last call, but no
// contents in between.
void PlotPage::renderLegend(QPainter& paint)
{
    Legend* legend = prop_ ? prop_->getLegend() : nullptr;
    if (!legend || !display_)
        return;
    legend->render(paint, display_);
    if (legend->isActive()) {
        DisplayTarget* target = display_->getDisplayTarget();
        if (target)
            target->renderLegend(paint, legend);
        // A target that renders exclusively keeps the items out of the legend. Otherwise an item
        // appears only if it is both active and set to show its caption.
        if (!target || !target->exclusiveRender()) {
            for (int i = 0; i < display_->size(); ++i) {
                PlotItem* item = display_->get(i);
                if (item->getActive() && item->showLegend())
                    item->renderLegend(paint, legend);
            }
        }
    }
    legend->renderLast(paint);
}

// Draws a thin half-transparent outline around the region the view is aimed at, when the
// properties ask for it and the render target supports 2D drawing.
void PlotPage::renderTargetViewSquare(RenderTarget* target)
{
    View* view = getView();
    if (!prop_ || !view || !prop_->getTarget() || !target || !target->getSupports2D())
        return;
#if KELVOR_DIM == 3
    const DVect3 c = view->getViewCenter();
    const double r = view->getViewRadius();
    const DVect3 u = view->getUp();
    const DVect3 v = view->getRight();
    // The corners run round the square, each next to the one before, because the line loop joins
    // them in this order; another order would draw crossing lines.
    const DVect3 corners[4] = {c + u * r - v * r, c + u * r + v * r, c - u * r + v * r, c - u * r - v * r};
#else
    const DExtent2 e = view->getViewExtent();
    const DVect2 corners[4] = {DVect2(e.tx1_, e.ty1_), DVect2(e.tx2_, e.ty1_), DVect2(e.tx2_, e.ty2_),
                               DVect2(e.tx1_, e.ty2_)};
#endif
    // The state is popped only if the push succeeded, which keeps the target's stack balanced.
    const bool pushed = target->pushAll();
    target->setState(RenderTarget::LightingState, false);
    target->setState(RenderTarget::LineStippleState, false);
    target->setLineWidth(1.0f);
    target->setBlendFunction(RenderTarget::SourceAlphaSourceBlend, RenderTarget::OneMinusSourceAlphaDestBlend);
    target->setState(RenderTarget::BlendState, true);
    // With depth writing and depth testing both off, the outline lies over whatever is already
    // drawn and leaves the stored depths unchanged.
    target->setDepthMask(false);
    target->setColor(QColor(Qt::darkGray), 64);
    target->setState(RenderTarget::DepthTestState, false);
    target->begin(RenderTarget::LineLoopObject);
    // Corners are sent only while the display is interactive; otherwise the loop stays empty and
    // nothing appears.
    if (display_ && display_->getInteractive())
        for (const auto& corner : corners)
            target->setVertex(corner);
    target->end();
    if (pushed)
        target->popAll();
}

} // namespace kelvorxd
