/*
 * Builds and runs the pane that shows a model: a toolbar on top, and below it a splitter with the
 * model view and the control-panel entry. Construction has two steps: the constructor makes the
 * actions, tools and frame, then finishConstruction adds what needs the display, the entry or the
 * registries. The data type chosen in the combo is matched to the page's own type instance, and
 * its id picks the commands and mouse modes that join the toolbar. clearMode and cancelAllModes
 * bring the view back to its neutral state. Model changes and the end of playback lead to
 * dataTypeComboChanged, which cancels modes and refills the toolbars.
 */
#include "guilib/src/modelpage.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "drawitem/src/plotitemregistry.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/disambiguator.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpanetab.h"
#include "guilib/src/modeltools.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewshape/src/display.h"
#include "viewshape/src/interactivetargetmanipulate.h"

#include <QtGui/QCursor>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

// Set by the constructor to the page being built. A page's destructor clears it only if it still
// names that page, so destroying an older page leaves a newer one in place.
ModelPage* ModelPage::current_ = nullptr;
const int ModelPage::version_ = 0;
std::vector<std::pair<int, int>> ModelPage::mutexMotEnabledList_;

namespace {
// Registers the pixmap for the Active, Off state alone; QIcon falls back on it for modes that have
// no pixmap of their own.
kelvor::guibase::IIcon modelPageIcon(const QString& file)
{
    kelvor::guibase::IIcon icon;
    icon.addPixmap(QPixmap(file), QIcon::Active, QIcon::Off);
    return icon;
}
} // namespace

ModelPage::ModelPage(QWidget* parent) : Page(parent)
{
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_) {
        // The throw comes before current_ is set. C++ runs no ModelPage destructor for a
        // constructor that throws, so nothing would clear the pointer afterwards.
        if (window->badRemote())
            throw Exception(IString("Cannot create a model pane using native OpenGL under RDP."));
        // If the remote condition starts later, the page goes away through the event loop, not in
        // the middle of the signal.
        connect(window, &kelvor::MainWindow::badRemoteOn, this, &QObject::deleteLater);
    }
    using kelvor::guibase::makeCursor;
    disambiguatorCursor_ = makeCursor(QStringLiteral(":/Icons/select-by-color.png"), 0, 0);
    disambiguateCursor_ = makeCursor(QStringLiteral(":/Icons/disambiguate-cursor.png"), 3, 3);
    hideCursor_ = makeCursor(QStringLiteral(":/Icons/hide.png"), 3, 3);
    hideByColorCursor_ = makeCursor(QStringLiteral(":/Icons/arrow_hide-by-color.png"), 0, 0);
    selectWithinColorCursor_ = makeCursor(QStringLiteral(":/Icons/select-within-color.png"), 3, 3);
    invertSelectWithinColorCursor_ =
        makeCursor(QStringLiteral(":/Icons/invert-select-within-color.png"), 3, 3);
    invertSelectCursor_ = makeCursor(QStringLiteral(":/Icons/invert-select.png"), 3, 3);
    hideWithinColorCursor_ = makeCursor(QStringLiteral(":/Icons/hide-within-color.png"), 3, 3);
    arrowHideWithinColorCursor_ =
        makeCursor(QStringLiteral(":/Icons/arrow-hide-within-color.png"), 0, 0);
    // Must exist before the toolbar list inside it is bound to a reference below.
    p_ = std::make_unique<Private>();
    // Has to be set before finishConstruction, which adds operations only when current_ is set and
    // whose entry factories take the page from it.
    current_ = this;
    setPageTitle(QStringLiteral("Model"));

    topLayout_ = new QVBoxLayout(this);
    topLayout_->setSpacing(0);
    topLayout_->setContentsMargins(0, 0, 0, 0);

    nopIcon_.addPixmap(QPixmap(QStringLiteral(":/guimodule/Icons/modeselector_active.png")),
                       QIcon::Active, QIcon::Off);
    nopIcon_.addPixmap(QPixmap(QStringLiteral(":/guimodule/Icons/modeselector_normal.png")),
                       QIcon::Normal, QIcon::Off);
    // Stands in the operations menu until finishConstruction makes the first operation's action
    // the default.
    nopAction_ = new QAction(nopIcon_, QStringLiteral("No Operation"), this);
    mopCommandsList_.prepend(nopAction_);

    auto* menu = new QMenu(this);
    mopAction_ = new ToolMenuAction(this, mopMouseModesList_, mopCommandsList_, menu, nopAction_);
    if (mopAction_->mostRecentAction() == nopAction_)
        mopAction_->defaultAction()->setIcon(nopIcon_);
    connect(menu, &QMenu::aboutToShow, this, &ModelPage::aboutToShowMopMenu, Qt::QueuedConnection);

    // A reference, so each append below goes to the page's stored list, and the order of the
    // appends is the order on the toolbar. getToolbarActionList works on a copy and adds the
    // actions of the target data type there.
    QList<QAction*>& list = p_->toolbarActionList_;
    primarySelectionAction_ =
        makeAction(QStringLiteral("Select by Color"), QStringLiteral(":/Icons/mouseobject.svg"),
                   QStringLiteral("Select by color\nBackspace to deselect all\nShift = hide; Ctrl = "
                                  "invert selection state; Alt = single object; Shift+Ctrl+Alt = "
                                  "disambiguate"),
                   true);
    list.append(primarySelectionAction_);
    primarySelectionAction_->setChecked(true);
    connect(primarySelectionAction_, &QAction::triggered, this, &ModelPage::onPrimaryToolSelected);

    dataTypeComboAction_ = new DataTypeComboAction(this);
    list.append(dataTypeComboAction_);
    // Queued because the slot refills the toolbar that holds this combo: the work starts after the
    // combo's own signal handling has returned.
    connect(dataTypeComboAction_, &DataTypeComboAction::changeCombo, this,
            &ModelPage::dataTypeComboChanged, Qt::QueuedConnection);
    connect(dataTypeComboAction_, &DataTypeComboAction::comboActivated, this,
            &ModelPage::userMousedDataTypeCombo);

    disambiguatorAction_ = makeAction(
        QStringLiteral("Disambiguate to Select or Hide"), QStringLiteral(":/Icons/mousedisambiguate.svg"),
        QStringLiteral("Disambiguate to select or hide\n(or Control+Alt+Shift+click; or hover the "
                       "mouse and press the D key)"),
        true);
    // A hidden tool still takes its place in the list and in the mode group, so showing it later
    // needs no rebuilding.
    disambiguatorAction_->setVisible(ModelPaneTab::canShowDisambiguatorTool());
    list.append(disambiguatorAction_);
    connect(disambiguatorAction_, &QAction::triggered, this,
            &ModelPage::onDisambiguatorToolSelected, Qt::QueuedConnection);
    // The context-menu twin is not checkable and stays out of the mode group, so choosing it does
    // not change which tool is checked.
    disambiguatorContextAction_ =
        makeAction(QStringLiteral("Disambiguate to Select or Hide"),
                   QStringLiteral(":/Icons/mousedisambiguate.svg"),
                   QStringLiteral("Disambiguate to select or hide"), false);
    connect(disambiguatorContextAction_, &QAction::triggered, this,
            &ModelPage::onDisambiguatorContextSelected);

    // Built without a parent, so the destructor has to delete it.
    disambiguator_ = new Disambiguator;
    connect(disambiguator_, &Disambiguator::filterToGroup, this, &ModelPage::filterToGroup);
    connect(disambiguator_, &Disambiguator::disambiguatorDismissed, this,
            &ModelPage::disambiguatorClosed);

    hideByColorAction_ = makeAction(
        QStringLiteral("Hide by Color"), QStringLiteral(":/Icons/mousehidebycolor.svg"),
        QStringLiteral("Hide by color\n(Shift+click; or hover and press H; or Shift-drag a "
                       "rectangle to hide a deep range)"),
        true);
    hideByColorAction_->setVisible(ModelPaneTab::canShowHideTool());
    list.append(hideByColorAction_);
    connect(hideByColorAction_, &QAction::triggered, this, &ModelPage::onHideByColorTool,
            Qt::QueuedConnection);

    kelvor::guibase::IIcon filterIcon = modelPageIcon(QStringLiteral(":/Icons/arrow_filter_on.png"));
    filterIcon.addPixmap(QPixmap(QStringLiteral(":/Icons/arrow_filter_off.png")), QIcon::Normal,
                         QIcon::Off);
    filterAction_ = new QAction(filterIcon, QStringLiteral("Use a Range...\tG"), this);
    filterAction_->setToolTip(
        QStringLiteral("Use a range for visibility or selection\n(or press the G key)"));
    filterAction_->setCheckable(true);
    // The lambda drops the checked flag that triggered carries. This action is a member of the
    // mode group but is not appended to the toolbar list here; the user gets it from the context
    // menu.
    connect(filterAction_, &QAction::triggered, this, [this] { onFilterToolSelected(); },
            Qt::QueuedConnection);

    // The two separators frame the mouse modes of the target data type. The end one is a fixed
    // member of the list and marks the insertion point; getToolbarActionList inserts the start one
    // only when there are modes to frame.
    sepStartMotMouseModesAction_ = new QAction(this);
    sepStartMotMouseModesAction_->setSeparator(true);
    sepEndMouseModesAction_ = new QAction(this);
    sepEndMouseModesAction_->setSeparator(true);
    list.append(sepEndMouseModesAction_);

    showSelectedOnlyAction_ = makeAction(QStringLiteral("Show Selection Only"),
                                         QStringLiteral(":/Icons/modelshowselection.svg"),
                                         QStringLiteral("Show selection only\n(or press Control+Shift+L)"),
                                         false);
    connect(showSelectedOnlyAction_, &QAction::triggered, this, &ModelPage::onShowSelectedOnly);
    list.append(showSelectedOnlyAction_);
    deselectAndHideAction_ = makeAction(
        QStringLiteral("Hide the Selection"), QStringLiteral(":/Icons/modelhideselection.svg"),
        QStringLiteral("Hide the selection (hide & deselect)\n(or press Shift+L)"), false);
    connect(deselectAndHideAction_, &QAction::triggered, this, &ModelPage::onDeselectAndHide);
    list.append(deselectAndHideAction_);
    showAllAction_ = makeAction(QStringLiteral("Show All"), QStringLiteral(":/Icons/modelshowall.svg"),
                                QStringLiteral("Show all\n(or press the A key)"), false);
    connect(showAllAction_, &QAction::triggered, this, &ModelPage::onShowAll);
    list.append(showAllAction_);
    contextMenuShowAllAction_ =
        new QAction(modelPageIcon(QStringLiteral(":/Icons/modelshowall.svg")), QStringLiteral("Show All"), this);
    connect(contextMenuShowAllAction_, &QAction::triggered, this, &ModelPage::onShowAll);
    separatorAction1_ = new QAction(this);
    separatorAction1_->setSeparator(true);
    list.append(separatorAction1_);

    // Comes first because makeOneShotTool calls into the query, center and measure tools right
    // away.
    makeTools();
    makeOneShotTool(queryTool_, QStringLiteral("Query Once"), QKeySequence(QStringLiteral("Ctrl+?")),
                    &queryAction_, &oneShotQueryAction_);
    makeOneShotTool(centerTool_, QStringLiteral("Center Once"), QKeySequence(QStringLiteral("Ctrl++")),
                    &centerToolAction_, &oneShotCenterAction_);
    makeOneShotTool(measureTool_, QStringLiteral("Measure Distance Once"), QKeySequence(),
                    &measureDistanceToolAction_, &oneShotMeasureDistanceAction_);

    separatorAction2_ = new QAction(this);
    separatorAction2_->setSeparator(true);
    list.append(separatorAction2_);

    // Being exclusive, the group keeps one tool checked at a time; triggering a new one unchecks
    // the last.
    mouseModeActionGroup_ = new QActionGroup(this);
    mouseModeActionGroup_->setExclusive(true);
    for (QAction* a : {primarySelectionAction_, disambiguatorAction_, filterAction_,
                       hideByColorAction_, centerToolAction_, queryAction_,
                       measureDistanceToolAction_})
        mouseModeActionGroup_->addAction(a);
    connect(mouseModeActionGroup_, &QActionGroup::triggered, this, &ModelPage::mouseModeEntered);
    // The connection above is to the group, not to single actions, so mouseModeEntered is also
    // called for these actions that join after it.
    for (QAction* a : {oneShotQueryAction_, oneShotCenterAction_, oneShotMeasureDistanceAction_})
        mouseModeActionGroup_->addAction(a);

    initToolbar();
    if (QToolBar* bar = getToolBar()) {
        bar->setStyleSheet(QStringLiteral("background-color: rgb(249, 249, 249);"));
        topLayout_->addWidget(bar, 0);
    }
    auto* line = new QFrame(this);
    line->setMaximumHeight(1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color:silver"));
    topLayout_->addWidget(line, 1);

    modelFrame_ = new ModelFrame(this);
    connect(modelFrame_, &ModelFrame::modeSelected, this, &ModelPage::onMOPModeSelected);
    // The operations in this list belong to the page; the destructor deletes each of them.
    modeList_ = std::make_unique<std::vector<ModelOperation*>>();

    // A refresh skipped while the engine ran a command runs when it is done.
    if (GuiKernelInput* input = GuiKernelInput::global_)
        connect(input, &GuiKernelInput::processingNotice, this, &ModelPage::refreshAfterProcessing);
}

ModelPage::~ModelPage()
{
    isBeingDeleted_ = true;
    delete disambiguator_;
    disambiguator_ = nullptr;
    // The range dialog ends its use while the page is whole.
    delete rangeDialog_;
    rangeDialog_ = nullptr;
    Q_EMIT clearVisualAids();
    Q_EMIT delistAllPlotItems();
    // The display must let go of the manipulation target before it is deleted, or it would keep a
    // dangling pointer. When another target is installed, the display is left as it is.
    if (Display* display = currentModelDisplay())
        if (itManip_ && display->getITarget() == static_cast<InteractiveTarget*>(itManip_))
            display->setInteractiveTarget(nullptr);
    delete itManip_;
    itManip_ = nullptr;
    if (current_ == this)
        current_ = nullptr;
    // The connections are the page's Qt children; the types and operations go first, so that
    // nothing they signal reaches a page being taken down.
    for (ModelOperation* op : *modeList_)
        delete op;
    modeList_.reset();
    // The map owns both sides of each pair, and the connection goes before the type it belongs to.
    // mocToMot_ holds no ownership and is just emptied.
    for (auto& [type, connection] : motToMoc_) {
        delete connection;
        delete type;
    }
    motToMoc_.clear();
    mocToMot_.clear();
    p_.reset();
}

QAction* ModelPage::makeAction(const QString& text, const QString& icon, const QString& toolTip,
                               bool checkable)
{
    auto* action = new QAction(modelPageIcon(icon), text, this);
    action->setToolTip(toolTip);
    action->setCheckable(checkable);
    return action;
}

// Makes a pair of actions for one tool: a mode that stays on, and a "once" action that starts the
// same mode and marks it to end after one use. Only the mode goes on the toolbar; the once action
// borrows its icon and tool tip.
void ModelPage::makeOneShotTool(InteractiveTargetModel* tool, const QString& onceText,
                                const QKeySequence& shortcut, QAction** mode, QAction** once)
{
    *mode = tool->createAction(this);
    tool->setAction(*mode);
    p_->toolbarActionList_.append(*mode);
    *once = makeAction(onceText, QString(), (*mode)->toolTip(), true);
    (*once)->setIcon((*mode)->icon());
    (*once)->setShortcut(shortcut);
    QAction* modeAction = *mode;
    connect(modeAction, &QAction::triggered, tool, &InteractiveTargetModel::onTrigger);
    // Qt calls slots in the order of their connections, so the mode is started first and
    // startOneShotAction sets its flag last. In the other order, a clearMode run while the mode
    // starts would wipe the flag and the tool would stay on.
    connect(*once, &QAction::triggered, modeAction, &QAction::trigger);
    connect(*once, &QAction::triggered, this, &ModelPage::startOneShotAction);
}

void ModelPage::finishConstruction()
{
    // Once: the creator and the host that docks the page may both ask.
    if (pageSplitter_)
        return;
    // KelvorModelPage has its own version of this factory. A virtual call made in the ModelPage
    // constructor would not reach it, so the entry is made in this second step.
    controlPanelEntry_ = createControlPanelEntry();
    pageSplitter_ = new kelvor::PageSplitter(QStringLiteral("Model/PageSplitter"), this);
    pageSplitter_->addWidget(modelFrame_);
    if (controlPanelEntry_)
        pageSplitter_->addWidget(controlPanelEntry_);
    topLayout_->addWidget(pageSplitter_, 1);
    // The view takes what the window gains; the entry keeps its width.
    pageSplitter_->setStretchFactor(0, 1);
    pageSplitter_->setStretchFactor(1, 0);
    // Without stored sizes the view and the entry start at 750 to 250, that is three quarters to
    // one quarter.
    if (!pageSplitter_->restoreSizes())
        pageSplitter_->setSizes({750, 250});

    Display* display = currentModelDisplay();
    itManip_ = new InteractiveTargetManipulate(display);
    if (display) {
        display->setInteractiveTarget(itManip_);
        // Keyboard focus given to the page goes on to the view.
        setFocusProxy(display);
    }
    if (auto* entry = qobject_cast<ControlPanelEntryModel*>(controlPanelEntry_)) {
        entry->connectToPage(this);
        if (display)
            connect(display, &Display::mouseOverMessage, entry, &ControlPanelEntryModel::mouseOverMessage);
    }
    // The panel registers the entry, which stays in the splitter where the user sees it.
    if (kelvor::ControlPanel2* panel = kelvor::ControlPanel2::global_; panel && controlPanelEntry_) {
        panel->addEntry(controlPanelEntry_);
        pageSplitter_->addWidget(controlPanelEntry_);
    }

    const ModelOperation* firstMode = nullptr;
    if (ModelOperationRegistry* ops = ModelOperationRegistry::global_; ops && current_) {
        // Finds the operation with the smallest sort weight to show first. The strict comparison
        // keeps the earlier one on a tie: weights 30, 10, 10 give the second. The page's own
        // object from addMop is compared and kept, not the registered one, and a null result is
        // passed over.
        for (const ModelOperation* op : ops->operations()) {
            ModelOperation* own = addMop(op);
            if (own && (!firstMode || own->sortWeight() < firstMode->sortWeight()))
                firstMode = own;
        }
        // Connected after the loop, so operations registered from now on reach the page too. The
        // object types below follow the same pattern.
        ops->pluginAdded.connect(this, &ModelPage::mopPluginAdded);
    }
    if (ModelObjectTypeRegistry* types = ModelObjectTypeRegistry::global_) {
        for (const QString& name : types->getNames())
            addMot(types->find(name));
        types->pluginAdded.connect(this, &ModelPage::motPluginAdded);
    }

    if (const PlotItemRegistry* items = PlotItemRegistry::global_)
        if (const PlotItem* axes = items->find(QStringLiteral("axes")); axes && display) {
            // The page displays its own clone; the registry's axes item stays out of the view.
            axesPlotItem_ = axes->safeClone(this, axes->getType());
            if (axesPlotItem_) {
                display->add(axesPlotItem_, true);
                Q_EMIT addVisualAidAxes(axesPlotItem_);
            }
        }
#if KELVOR_DIM == 3
    // The cut plane and the clip box are offered in the 3D build alone.
    Q_EMIT addVisualAidCutPlane();
    Q_EMIT addVisualAidClipBox();
#endif

    // With no operation registered, the frame shows no mode and the menu's default stays as the
    // constructor left it.
    if (firstMode) {
        modelFrame_->onShowMode(firstMode);
        mopAction_->setDefaultAction(firstMode->getDoAction());
    }

    if (display)
        if (View* view = display->getView())
            connect(view, &View::anythingChanged, this, &ModelPage::onViewChanged);
}

kelvor::ControlPanelEntrySetContainer* ModelPage::createControlPanelEntry()
{
    return new ControlPanelEntryModel(current_, nullptr, QString());
}

void ModelPage::onMotMouseModeSelected()
{
    // clearMode rather than cancelAllModes: the latter would check the selection tool again and so
    // undo the user's choice.
    clearMode();
    Q_EMIT clearVisualAidSelection();
}

// Gathers the modes of all data types, not just those of the target type. Actions that cannot be
// checked are passed over, since they cannot stay on as a mode.
QList<QAction*> ModelPage::optionalTools() const
{
    QList<QAction*> out;
    for (const auto& [id, modes] : motMouseModes_)
        for (const auto& [label, action] : modes)
            if (action && action->isCheckable())
                out.append(action);
    return out;
}

// Turns the combo's text into a type in two steps: an operation translates the public name into a
// registered type, then that type's id finds the page's own instance. The result is null when no
// operation knows the name.
ModelObjectType* ModelPage::determineTargetDataType() const
{
    QString text;
    // The signal is used as a question: a receiver writes the answer through the pointer before
    // the emit returns. If the text is still empty, the default selection is used.
    Q_EMIT dataTypeComboAction_->getSelection(&text);
    if (text.isEmpty())
        text = dataTypeComboAction_->defaultSelection_;
    for (const ModelOperation* op : *modeList_)
        if (const ModelObjectType* type = op->motFromMotPublicName(text)) {
            // The page's own instance of that type: the operations hold the registered ones.
            for (const auto& [own, connection] : motToMoc_)
                if (own->id_ == type->id_)
                    return own;
            // Reached when the page has no instance of its own. The registered type's id still
            // finds commands and mouse modes, but mocForMot returns null for it.
            return const_cast<ModelObjectType*>(type);
        }
    return nullptr;
}

void ModelPage::getTargetDataType(ModelObjectType** out) const
{
    if (out)
        *out = determineTargetDataType();
}

ModelObjectConnection* ModelPage::mocForMot(const ModelObjectType* type) const
{
    if (!type)
        return nullptr;
    // Compares ids, not pointers, so a registered type finds the same connection as the page's own
    // instance.
    for (const auto& [own, connection] : motToMoc_)
        if (own->id_ == type->id_)
            return connection;
    return nullptr;
}

ModelDisplay* ModelPage::currentModelDisplay() const
{
    return modelFrame_ ? modelFrame_->currentDisplay() : nullptr;
}

View* ModelPage::getView() const
{
    return Display::getView(currentModelDisplay());
}

bool ModelPage::getSurfacePosition(const QPoint& pos, DVect* out, int pixels)
{
    Display* display = currentModelDisplay();
    return display && display->getSurfacePosition(pos, out, pixels);
}

// Writes the records that restore reads back by the same labels. The display record is left out
// when there is no display, while the working set is written even when empty.
void ModelPage::save(kelvor::Archive2& archive) const
{
    if (const ModelDisplay* display = currentModelDisplay())
        archive.saveObj("Display", *display);
    archive.save("WorkingSet", matDbWorkingSet_);
}

bool ModelPage::restore(kelvor::Archive2& archive, quint64 label)
{
    using kelvor::Label;
    // Handles one record per call, chosen by its encoded label. An unknown label returns false
    // with its value unread.
    switch (label) {
    case Label("Display").encode_:
        if (ModelDisplay* display = currentModelDisplay())
            return archive.restoreObj(*display);
        // The stored display still has to be consumed, or the archive would stand in the middle of
        // it when the next label is read.
        return archive.skipValue();
    case Label("WorkingSet").encode_: {
        QStringList set;
        const bool ok = archive.restore(set);
        matDbWorkingSet_ = set;
        return ok;
    }
    default:
        return false;
    }
}

kelvor::ControlPanelEntry* ModelPage::getEntry()
{
    return controlPanelEntry_;
}

void ModelPage::onModelChanged()
{
    // While the engine runs a command, the refresh is only noted. Several changes during one
    // command therefore end in a single refresh.
    if (GuiKernelInput::isProcessing()) {
        refreshPending_ = true;
        return;
    }
    // Cleared before the work starts, so a request that arrives during the refresh is kept.
    refreshPending_ = false;
    dataTypeComboChanged();
}

void ModelPage::refreshAfterProcessing(bool processing)
{
    // Goes back through onModelChanged so that the processing test is made again: if another
    // command is already running, the request stays pending.
    if (!processing && refreshPending_)
        onModelChanged();
}

void ModelPage::playbackActiveChanged(bool active)
{
    // The view is not repainted during playback; one refresh follows when it ends.
    if (Display* display = currentModelDisplay())
        display->setUpdatesEnabled(!active);
    if (!active)
        dataTypeComboChanged();
}

void ModelPage::dataTypeComboChanged()
{
    // Modes are cancelled before the toolbars change, since a running mode may belong to the
    // former data type and have no button afterwards.
    cancelAllModes();
    // The context toolbar shows the active page's tools, so an inactive page must not fill it.
    if (kelvor::IPage::getActivePage() == this)
        Q_EMIT fillContextToolBar(this);
    fillToolbar();
    // The control-panel entry and the model view follow the target data type here once they
    // have model sets and per-type item lists.
}

void ModelPage::userMousedDataTypeCombo(int index)
{
    Q_UNUSED(index)
    userMousedDataTypeCombo_ = true;
}

// Builds the toolbar for the current target type from a copy of the fixed list, so calling it
// again does not pile up type actions. Without a target type, the result is the fixed list plus
// the operations menu.
QList<QAction*> ModelPage::getToolbarActionList()
{
    QList<QAction*> list = p_ ? p_->toolbarActionList_ : QList<QAction*>();
    const ModelObjectType* type = determineTargetDataType();
    if (type) {
        if (auto it = motCommands_.find(type->id_); it != motCommands_.end()) {
            // Two passes put the commands without a label ahead of those with one.
            for (const auto& [label, action] : it->second)
                if (label.isEmpty() && action)
                    list.append(action);
            for (const auto& [label, action] : it->second)
                if (!label.isEmpty() && action)
                    list.append(action);
        }
    }
    const int end = int(list.indexOf(sepEndMouseModesAction_));
    if (type && !motMouseModes_.empty() && end >= 0) {
        if (auto it = motMouseModes_.find(type->id_); it != motMouseModes_.end()) {
            // Modes go in just before the end marker, and the start separator goes before them.
            // With the marker at index 4 and two modes, they are inserted at 4 and 5 and the
            // counter ends at 6. The separator then takes 4, which leaves the modes at 5 and 6 and
            // the marker at 7. Modes with a label are left out, and with none inserted there is no
            // extra separator.
            int at = end;
            for (const auto& [label, action] : it->second)
                if (label.isEmpty() && action)
                    list.insert(at++, action);
            if (at > end)
                list.insert(end, sepStartMotMouseModesAction_);
        }
    }
    list.append(mopAction_);
    return list;
}

void ModelPage::addToContextToolBar(QToolBar* bar)
{
    if (!bar)
        return;
    bar->addActions(getToolbarActionList());
    // QToolBar makes its buttons as the actions are added, so this has to follow addActions.
    // Instant popup opens the menu on a plain click.
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->menu())
            button->setPopupMode(QToolButton::InstantPopup);
}

void ModelPage::onRequestActionList(QList<QAction*>* list)
{
    if (!list)
        return;
    if (disambiguatorContextAction_ && filterAction_) {
        list->append(disambiguatorContextAction_);
        ModelObjectConnection* connection = mocForMot(determineTargetDataType());
        // Hiding the selection is offered only if the target type has one. The connection may be
        // null, when there is no target type or the page holds no instance of it.
        if (connection && connection->hasSelection())
            list->append(deselectAndHideAction_);
        list->append(filterAction_);
        list->append(sepEndMouseModesAction_);
    }
    if (KelvorMainWindow* window = KelvorMainWindow::global_) {
        if (QAction* undo = window->getEditUndoAction())
            list->append(undo);
        Q_EMIT window->editMenuAboutToShow();
    }
    list->append(separatorAction1_);
    // The one-shot forms are used here, so a tool picked from this menu ends after one use and
    // selection comes back.
    list->append(oneShotQueryAction_);
    list->append(oneShotCenterAction_);
    list->append(oneShotMeasureDistanceAction_);
    if (separatorAction2_ && contextMenuShowAllAction_) {
        list->append(separatorAction2_);
        list->append(contextMenuShowAllAction_);
    }
}

void ModelPage::emitRequestActionList(QList<QAction*>* list, bool flag)
{
    Q_EMIT requestActionList(list, flag);
}

void ModelPage::setActive(bool active)
{
    Page::setActive(active);
    GuiProgram* program = ProgramAccess::instance();
    QAction* f1 = program ? program->f1HelpAction() : nullptr;
    if (active) {
        // F1 is connected only while the page is active, so that it opens this page's help and not
        // that of a page in the background. The test keeps a repeated activation from connecting
        // twice, which would open the help twice.
        if (f1 && !f1Connection_)
            f1Connection_ = connect(f1, &QAction::triggered, this, &ModelPage::onF1Help);
        return;
    }
    cancelAllModes();
    // Disconnecting an empty connection does nothing, so deactivating a page that was never active
    // is harmless.
    disconnect(f1Connection_);
    f1Connection_ = {};
}

void ModelPage::onF1Help()
{
    showContextHelp(QStringLiteral("ui/doc/model_pane/modelpane.html"));
}

void ModelPage::showContextHelp(const QString& page)
{
    if (auto* application = kelvor::Application::global_)
        application->showContextHelp(page, QString(), QString());
}

// Ends what is going on in the view without changing which tool is checked. It also drops the
// one-shot flag, so a mode started afterwards stays on unless startOneShotAction sets the flag
// again.
void ModelPage::clearMode()
{
    isOneShotAction_ = false;
    resetInteractiveTarget();
    if (disambiguator_)
        disambiguator_->hide();
    if (KelvorMainWindow* window = KelvorMainWindow::global_)
        if (QStatusBar* bar = window->statusBar())
            bar->clearMessage();
}

void ModelPage::resetInteractiveTarget()
{
    if (Display* display = currentModelDisplay())
        if (InteractiveTarget* target = display->getITarget()) {
            // An interaction in progress is aborted first, while the target is still in the mode
            // it began in; only then does the mode go to 0 and the cursor follow. The display
            // keeps its present target.
            RenderTarget* renderTarget = display->getRenderTarget();
            if (target->interactiveInUse(renderTarget))
                target->interactiveAbort(renderTarget);
            target->setMode(0);
            display->setCursor(target->getCursorFromMode(renderTarget, 0));
        }
    // The control-panel entry follows the target data type here once it has model sets.
}

void ModelPage::cancelAllModes()
{
    clearMode();
    // setChecked sends toggled but not triggered: the exclusive group unchecks the other tools,
    // and neither onPrimaryToolSelected nor mouseModeEntered is called.
    primarySelectionAction_->setChecked(true);
    if (disambiguator_)
        disambiguator_->hide();
    Q_EMIT clearVisualAidSelection();
}

void ModelPage::startOneShotAction()
{
    if (Display* display = currentModelDisplay()) {
        // A one-shot can start from a shortcut with the mouse at rest. Feeding in the present
        // pointer position lets the tool react at once, without waiting for a move.
        display->processMouseOver(display->mapFromGlobal(QCursor::pos()), nullptr);
        display->updateCursor();
    }
    isOneShotAction_ = true;
}

void ModelPage::onOneShotCompleted()
{
    // Without the flag, the tool was started as a lasting mode and stays on. cancelAllModes drops
    // the flag, so a second call does nothing.
    if (isOneShotAction_)
        cancelAllModes();
}

void ModelPage::onToolActivated(InteractiveTarget* target)
{
    Q_EMIT clearVisualAidSelection();
    if (Display* display = currentModelDisplay())
        display->setInteractiveTarget(target);
}

QIcon ModelPage::getActionIcon(PageAction action) const
{
    // Values up to and including 5 get the base class's icon; higher ones get an empty icon.
    if (int(action) > 5)
        return {};
    return Page::getActionIcon(action);
}

QDockWidget* ModelPage::getStartingTab() const
{
    return kelvor::KelvorDockWidget::getLargest(QString(), QString());
}

void ModelPage::close()
{
    // The page must be on the heap, and the caller must not touch it after this call.
    delete this;
}

KelvorModelPage::KelvorModelPage(QWidget* parent) : ModelPage(parent)
{
    // This is where the page's request reaches the main window's context toolbar. If there is no
    // main window at construction, no connection is made later here.
    if (KelvorMainWindow* window = KelvorMainWindow::global_)
        connect(this, &ModelPage::fillContextToolBar, window, &KelvorMainWindow::fillContextToolBar);
}

kelvor::ControlPanelEntrySetContainer* KelvorModelPage::createControlPanelEntry()
{
    return makeControlPanelEntry();
}

kelvor::ControlPanelEntrySetContainer* KelvorModelPage::makeControlPanelEntry()
{
    return new ControlPanelEntryKelvorModel(current_, nullptr);
}

} // namespace kelvorxd
