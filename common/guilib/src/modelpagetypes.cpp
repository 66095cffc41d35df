// ModelPage: taking in the registered model object types and operations (the page's own
// copies, one connection per type, the plot items of each type in the view), the operation
// modes and the data-type combo, the enabling of the tools, running an operation on the
// selection with the working set, the clip boxes and cut planes kept in step, and the colour
// maps of the model plot items.
#include "guilib/src/modelpage.h"

#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/disambiguator.h"
#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpanetab.h"
#include "guilib/src/modeltools.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewshape/src/interactivetargetmanipulate.h"
#include "viewshape/src/modelplotitem.h"

#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <set>

namespace kelvorxd {

// Keeps one copy per operationId: when the page already has the operation, only the object types
// of op are merged into that copy, and no second button or connection is made. Returns the page's
// copy, or nullptr when op is null or cannot be instantiated.
ModelOperation* ModelPage::addMop(const ModelOperation* op)
{
    if (!op)
        return nullptr;
    for (ModelOperation* own : *modeList_)
        if (own->operationId() == op->operationId()) {
            own->addMots(op);
            return own;
        }
    ModelOperation* own = op->instantiate(nullptr);
    if (!own)
        return nullptr;
    own->setParent(this);
    // The list stays in ascending sortWeight, and a new operation goes before those of equal
    // weight. With weights 10, 20, 20, 30, a new 20 gets index 1.
    auto at = std::find_if(modeList_->begin(), modeList_->end(),
                           [&](const ModelOperation* o) { return o->sortWeight() >= own->sortWeight(); });
    // Taken before the insert, which can invalidate the iterator. The frame gets the same index,
    // so its modes keep the order of modeList_.
    const int index = int(at - modeList_->begin());
    modeList_->insert(at, own);
    modelFrame_->addMode(own, index);
    // onDoButton serves the actions of all operations and finds the right one through sender(), so
    // the action must be connected directly to that slot.
    if (QAction* doAction = own->getDoAction())
        connect(doAction, &QAction::triggered, this, &ModelPage::onDoButton);
    return own;
}

// The first call for an id_ creates the page's copy, its connection and its actions. A later call
// reuses them and only adds the plot items that the view does not show yet, so calling it again is
// harmless to what is already there.
void ModelPage::addMot(const ModelObjectType* type)
{
    if (!type)
        return;
    ModelObjectType* own = nullptr;
    ModelObjectConnection* connection = nullptr;
    for (const auto& [t, c] : motToMoc_)
        if (t->id_ == type->id_) {
            own = t;
            connection = c;
            break;
        }
    if (!own) {
        ModelActionList modes;
        ModelActionList commands;
        // Besides returning the connection, the call fills the two action lists, which are stored
        // under the type's id_ further down.
        connection = type->createModelObjectConnection(this, &modes, &commands);
        own = type->instantiate();
        if (!own) {
            delete connection;
            return;
        }
        // A type without a connection is stored too, with a null value, so code that walks
        // motToMoc_ has to test the connection before using it.
        motToMoc_[own] = connection;
        if (connection) {
            mocToMot_[connection] = own;
            connect(connection, &ModelObjectConnection::motExists, this, &ModelPage::onMotExists);
            connect(connection,
                    qOverload<ModelObjectConnection*, bool>(&ModelObjectConnection::hasSelection),
                    this, &ModelPage::onHasSelection);
            // Queued, so the combo changes only after the code that emitted the signal has
            // returned to the event loop.
            connect(connection, &ModelObjectConnection::setDataType, this,
                    &ModelPage::onSetDataType, Qt::QueuedConnection);
            // Left unqueued because the slot answers through the list pointer it is given: the
            // emitter needs the list filled by the time the emit returns.
            connect(connection, &ModelObjectConnection::getPlotItemsByType, this,
                    &ModelPage::getPlotItemsByType);
        }
        // Only checkable actions act as mouse modes here. The others get no connection from the
        // page but stay in the list that updateToolButtons hands back to the connection.
        for (const auto& [label, action] : modes)
            if (action && action->isCheckable()) {
                mouseModeActionGroup_->addAction(action);
                connect(action, &QAction::triggered, this, &ModelPage::onMotMouseModeSelected);
                action->setVisible(ModelPaneTab::canShowTool(action));
            }
        // Moved only after the loop above has read the list; modes is not to be used below this
        // point.
        motMouseModes_[own->id_] = std::move(modes);
        motCommands_[own->id_] = std::move(commands);
    }
    Display* display = currentModelDisplay();
    const PlotItemRegistry* registry = PlotItemRegistry::global_;
    for (const QString& id : type->plotItemIDs()) {
        if (!display || !registry)
            break;
        // Fetched anew for each id, so an item added earlier in this loop counts as shown and an
        // id listed twice gives one item.
        const std::vector<PlotItem*> shown = display->items();
        if (std::any_of(shown.begin(), shown.end(), [&id](const PlotItem* p) { return p->treeEntry().id_ == id; }))
            continue;
        const PlotItem* prototype = registry->getModelPlotItem(QString::fromLocal8Bit(id.toLocal8Bit()));
        if (!prototype)
            continue;
        // The registry's item serves as a prototype for other views too, so the view gets a clone
        // and the connections below are made on that clone.
        PlotItem* item = prototype->safeClone(this, prototype->getType());
        if (!item)
            continue;
        if (connection)
            connection->connectToPlotItem(item);
        display->add(item, true);
        if (item->usesClipBox())
            addClipBox(item);
        if (item->usesCutPlane())
            addCutPlane(item);
        connect(item, &Entity::activeChanged, this, &ModelPage::plotItemVisibilityChanged);
        if (auto* model = qobject_cast<ModelPlotItem*>(item)) {
            connect(model, &ModelPlotItem::clicked, this, &ModelPage::plotItemClicked);
            connect(model, &ModelPlotItem::disambiguate, this, &ModelPage::onDisambiguateByMouseOver);
            connect(model, &ModelPlotItem::hide, this, &ModelPage::onHideByMouseOver);
            if (model->supportsColorMap())
                connect(model, &ModelPlotItem::colorMapUpdate, this, &ModelPage::onColorNamesChanged);
        }
        motPlotList_.emplace_back(own->id_, item->treeEntry().id_);
    }
    // Objects of this type may have been in the model before the page connected to motExists, so
    // their items are listed here without waiting for the signal.
    if (connection && connection->existsInModel())
        updatePlotItemListing(own, true);
}

void ModelPage::mopPluginAdded(const QString& name)
{
    // A name the registry does not know is no problem if findOp returns null, since addMop ignores
    // a null operation.
    if (ModelOperationRegistry* ops = ModelOperationRegistry::global_)
        addMop(ops->findOp(name));
}

void ModelPage::motPluginAdded(const QString& name)
{
    if (ModelObjectTypeRegistry* types = ModelObjectTypeRegistry::global_)
        addMot(types->find(name));
}

// Listing announces each id together with the type's id_. Delisting first drops the ids still
// needed by other types in the model: if A shows {p, q}, B shows {q, r} and A disappears while B
// remains, only p is delisted.
void ModelPage::updatePlotItemListing(ModelObjectType* type, bool exists)
{
    if (!type)
        return;
    const QStringList ids = type->plotItemIDs();
    if (exists) {
        for (const QString& id : ids)
            Q_EMIT listPlotItem(id, type->id_);
        return;
    }
    // An id that another type in the model also shows stays listed.
    std::set<QString> gone(ids.begin(), ids.end());
    // Types are compared by value, not by address, so the type itself is left out even if the
    // caller passes another copy of it.
    for (const auto& [t, c] : motToMoc_)
        if (!(*t == *type) && c && c->existsInModel())
            for (const QString& id : t->plotItemIDs())
                gone.erase(id);
    for (const QString& id : gone)
        Q_EMIT delistPlotItem(id);
}

ModelObjectType* ModelPage::typeOf(const ModelObjectConnection* connection) const
{
    // The map is keyed by non-const pointers; the cast serves the lookup alone and nothing is
    // changed through it.
    auto it = mocToMot_.find(const_cast<ModelObjectConnection*>(connection));
    return it == mocToMot_.end() ? nullptr : it->second;
}

// The listing is updated whether objects appear or vanish. A target is chosen only when they
// appear, and only if the view is using itManip_, nothing is being manipulated and the view has
// the keyboard focus, so a choice already made is not replaced.
void ModelPage::onMotExists(ModelObjectConnection* connection, bool exists)
{
    updatePlotItemListing(typeOf(connection), exists);
    ModelObjectType* target = exists ? determineTargetDataType() : nullptr;
    ModelDisplay* display = currentModelDisplay();
    if (!target || !display || !itManip_)
        return;
    // The entry picks the target type's item when the view manipulates nothing yet.
    if (display->getITarget() == static_cast<InteractiveTarget*>(itManip_) && !itManip_->getCurrent() &&
        QApplication::focusWidget() == display)
        selectInteractiveTargetForDataType(target, true);
}

void ModelPage::onHasSelection(ModelObjectConnection* connection, bool selected)
{
    ModelObjectType* type = typeOf(connection);
    if (!type)
        return;
    // Operations that do not handle this type are not told, so a selection of one type leaves the
    // state of unrelated operations alone.
    for (ModelOperation* op : *modeList_)
        if (op->doesMOT(type))
            op->selectionChanged(type, selected);
}

// Both arguments are ignored: visibility is read afresh from ModelPaneTab, so the slot can be
// called at any time to bring the tools in line.
void ModelPage::showOrHideTools(bool, bool)
{
    disambiguatorAction_->setVisible(ModelPaneTab::canShowDisambiguatorTool());
    hideByColorAction_->setVisible(ModelPaneTab::canShowHideTool());
    for (QAction* action : optionalTools())
        action->setVisible(ModelPaneTab::canShowTool(action));
    if (getToolBar())
        fillToolbar();
}

void ModelPage::motExcludes_Enabled(int motID, std::set<int>* out)
{
    if (!out)
        return;
    out->clear();
    // Exclusion works both ways, whichever side of the pair the id is on. With the pairs (1, 2)
    // and (3, 1), asking for 1 gives {2, 3} and asking for 2 gives {1}.
    for (const auto& [a, b] : mutexMotEnabledList_) {
        if (a == motID)
            out->insert(b);
        else if (b == motID)
            out->insert(a);
    }
}

// Switches to another operation: running modes are cancelled first, then the toolbars and the
// data-type combo are rebuilt, and the target is chosen last. An unknown name leaves the combo
// empty.
void ModelPage::onMOPModeSelected(const QString& pluginName)
{
    cancelAllModes();
    const ModelOperation* op =
        ModelOperationRegistry::global_ ? ModelOperationRegistry::global_->findOp(pluginName) : nullptr;
    if (kelvor::IPage::getActivePage() == this)
        Q_EMIT fillContextToolBar(this);
    fillToolbar();
    // itemList_ and the signals change together, here and in the loop, so that the action's own
    // list and the combos listening to it hold the same entries in the same order.
    dataTypeComboAction_->itemList_.clear();
    Q_EMIT dataTypeComboAction_->clear();
    if (op)
        for (const ModelObjectType* type : op->objectTypes()) {
            dataTypeComboAction_->itemList_.append(type->publicName());
            Q_EMIT dataTypeComboAction_->addItem(type->publicName());
        }
    // Asked only now, when the combo already holds the types of the new operation.
    if (ModelObjectType* type = determineTargetDataType()) {
        Q_EMIT targetDataTypeChanged(type, true);
        selectInteractiveTargetForDataType(type, false);
    }
}

void ModelPage::onSetDataType(int typeId)
{
    // The combo is switched by public name, so the id is first looked up among the types of the
    // page's operations. The first match wins, and an unknown id changes nothing.
    for (const ModelOperation* op : *modeList_)
        for (const ModelObjectType* type : op->objectTypes())
            if (type->id_ == typeId) {
                Q_EMIT dataTypeComboAction_->changeCombo(type->publicName());
                return;
            }
}

void ModelPage::aboutToShowMopMenu()
{
    // Rebuilt each time the menu opens, so operations added since the last time appear in it. The
    // enabled states are refreshed afterwards for the present target type.
    mopCommandsList_.clear();
    for (ModelOperation* op : *modeList_)
        mopCommandsList_.append(op->getDoAction());
    mopAction_->updateCommandList(mopCommandsList_);
    ModelObjectType* type = determineTargetDataType();
    updateToolButtons(type, plotItemForType(type, false), currentModelDisplay());
}

// Runs the operation whose action was triggered on the target data type. The null test on action
// also matters for the search below: without it, a null sender would match an operation that has
// no action.
void ModelPage::onDoButton()
{
    auto* action = qobject_cast<QAction*>(sender());
    ModelObjectType* type = determineTargetDataType();
    ModelObjectConnection* connection = mocForMot(type);
    if (!action || !type || !connection)
        return;
    auto it = std::find_if(modeList_->begin(), modeList_->end(),
                           [action](const ModelOperation* op) { return op->getDoAction() == action; });
    if (it == modeList_->end())
        return;
    ModelOperation* op = *it;
    // The user is told which types would do. For an operation on faces and edges the text ends in
    // "a selection of faces or edges."
    if (!op->doesMOT(type)) {
        QStringList plurals;
        for (const ModelObjectType* t : op->objectTypes())
            plurals << t->publicNamePlural().toLower();
        QMessageBox::information(this, op->publicName(),
                                 QStringLiteral("This operation requires a selection of %1.")
                                     .arg(plurals.join(QStringLiteral(" or "))));
        return;
    }
    ModelPageOperationParams params;
    // The operation sees the page's working set through a pointer and returns a new one in
    // workingSetOut_. An empty result means no change, so the old set is kept for the next
    // operation.
    params.matDbWorkingSet_ = &matDbWorkingSet_;
    op->operate(type, connection, &params);
    if (!params.workingSetOut_.isEmpty())
        matDbWorkingSet_ = params.workingSetOut_;
}

void ModelPage::getListedPlotItems(QList<ModelPlotItem*>* list) const
{
    if (!list)
        return;
    // Cleared before the entry is looked up, so the caller gets an empty list, not stale items,
    // when the entry is of another class.
    list->clear();
    if (auto* entry = qobject_cast<ControlPanelEntryModel*>(controlPanelEntry_))
        entry->getListedPlotItems(list);
}

void ModelPage::getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list)
{
    if (!list)
        return;
    list->clear();
    if (auto* entry = qobject_cast<ControlPanelEntryModel*>(controlPanelEntry_))
        entry->getPlotItemsByType(type, list);
}

void ModelPage::renderTargetViewSquare(RenderTarget* target)
{
    Q_UNUSED(target)
}

#if KELVOR_DIM == 3
void ModelPage::addClipBox(PlotItem* item)
{
    ClipBox* box = item ? item->getClipBox() : nullptr;
    ModelDisplay* display = currentModelDisplay();
    if (!box || !display)
        return;
    // Switched off before activeChanged is connected, so that a newly added box does not call
    // clipBoxActivated.
    if (box->getActive())
        box->setActive(false);
    // UniqueConnection lets this method run again for the same item without doubling the calls. It
    // works only with member function slots, so a lambda cannot be used here.
    connect(box, &ClipBox::activeChanged, this, &ModelPage::clipBoxActivated, Qt::UniqueConnection);
    // Every clip box of the view follows the others.
    for (PlotItem* other : display->items()) {
        ClipBox* otherBox = other != item && other->usesClipBox() ? other->getClipBox() : nullptr;
        if (!otherBox)
            continue;
        // Linked in both directions with each box already there: a third box adds four
        // connections. A change would bounce between two boxes if slotCopy emitted changed again
        // every time.
        connect(box, &ClipBox::changed, otherBox, &ClipBox::slotCopy, Qt::UniqueConnection);
        connect(otherBox, &ClipBox::changed, box, &ClipBox::slotCopy, Qt::UniqueConnection);
    }
}

void ModelPage::addCutPlane(PlotItem* item)
{
    CutPlaneInformation* plane = item ? item->getCutPlaneInformation() : nullptr;
    ModelDisplay* display = currentModelDisplay();
    if (!plane || !display)
        return;
    // Must come before the links below; afterwards, switching this plane off would switch off the
    // planes already in the view.
    plane->setActive(false);
    connect(plane, &CutPlaneInformation::activeChanged, this, &ModelPage::cutPlaneActivated,
            Qt::UniqueConnection);
    connect(plane, &CutPlaneInformation::cutTypeChanged, this, &ModelPage::onCutTypeChanged,
            Qt::UniqueConnection);
    // Every cut plane of the view moves and switches with the others.
    for (PlotItem* other : display->items()) {
        CutPlaneInformation* otherPlane =
            other != item && other->usesCutPlane() ? other->getCutPlaneInformation() : nullptr;
        if (!otherPlane)
            continue;
        connect(plane, &CutPlaneInformation::changed, otherPlane, &CutPlaneInformation::slotCopy,
                Qt::UniqueConnection);
        connect(otherPlane, &CutPlaneInformation::changed, plane, &CutPlaneInformation::slotCopy,
                Qt::UniqueConnection);
        // Activation is passed straight from plane to plane, whereas clip boxes pass on only
        // changed and report activation to the page.
        connect(plane, &CutPlaneInformation::activeChanged, otherPlane, &CutPlaneInformation::setActive,
                Qt::UniqueConnection);
        connect(otherPlane, &CutPlaneInformation::activeChanged, plane, &CutPlaneInformation::setActive,
                Qt::UniqueConnection);
    }
}
#else
// The 2D Model pane has neither clip boxes nor cut planes.
void ModelPage::addClipBox(PlotItem* item)
{
    Q_UNUSED(item)
}

void ModelPage::addCutPlane(PlotItem* item)
{
    Q_UNUSED(item)
}
#endif

void ModelPage::onCutTypeChanged(const QString& type)
{
    Q_UNUSED(type)
    PlotItem* item = plotItemForType(determineTargetDataType(), false);
#if KELVOR_DIM == 3
    // Taken from the target type's item rather than from the sender, so a signal from another
    // item's plane still leads to the plane of the target type.
    CutPlaneInformation* plane = item && item->usesCutPlane() ? item->getCutPlaneInformation() : nullptr;
    InteractiveTarget* target = plane ? plane->target() : nullptr;
    if (!target)
        return;
    setCurrentManipulateTarget(target);
    if (auto* entry = qobject_cast<ControlPanelEntryModel*>(controlPanelEntry_))
        entry->onCutTypeChanged(plane);
#else
    Q_UNUSED(item)
#endif
}

// The target is chosen again whichever item changed, since showing or hiding one item can alter
// which one suits the target type.
void ModelPage::plotItemVisibilityChanged(bool active)
{
    Q_UNUSED(active)
    if (ModelObjectType* type = determineTargetDataType())
        selectInteractiveTargetForDataType(type, false);
}

void ModelPage::onColorNamesChanged(const AttColorMap::ColorMap* map)
{
    auto* item = qobject_cast<ModelPlotItem*>(sender());
    if (!item || !map)
        return;
    // Stored even if the item is not the current target, so getActiveColorMap can supply the map
    // once its type becomes the target. The signal below goes out for the target's item only.
    plotItemColorMaps_[unsigned(item->getMpiType())] = *map;
    if (plotItemForType(determineTargetDataType(), false) == item->piPtr())
        Q_EMIT colorNamesChanged(map);
}

void ModelPage::onPlotItemsActiveChanged()
{
    // Lives only until the slot returns, so receivers have to copy what they need during the emit
    // and must not keep the pointer.
    const AttColorMap fresh;
    Q_EMIT colorNamesChanged(&fresh.getMap());
}

// Writes to got and out only on success. The caller must set *got to false beforehand; on success
// it owns a separate copy of the map.
void ModelPage::getActiveColorMap(bool* got, std::unique_ptr<AttColorMap::ColorMap>* out)
{
    auto* item = qobject_cast<ModelPlotItem*>(plotItemForType(determineTargetDataType(), false));
    if (!item || !got || !out)
        return;
    auto it = plotItemColorMaps_.find(unsigned(item->getMpiType()));
    if (it == plotItemColorMaps_.end())
        return;
    *out = std::make_unique<AttColorMap::ColorMap>(it->second);
    *got = true;
}

// Derives the enabled state of all tools from a few flags about the target type, the manipulated
// item and the two dialogs. It stores none of them, so it has to be called again whenever one of
// these changes.
void ModelPage::updateToolButtons(ModelObjectType* type, PlotItem* typeItem, ModelDisplay* display)
{
    InteractiveTarget* current = itManip_ ? itManip_->getCurrent() : nullptr;
    auto* pi = dynamic_cast<PlotItem*>(current);
    auto* mpi = qobject_cast<ModelPlotItem*>(pi);
    ModelObjectConnection* connection = mocForMot(type);
    // Also true when nothing is manipulated and the type has no item, as both pointers are then
    // null. P excludes that case by requiring a real item.
    const bool S = pi == typeItem;
    const bool P = S && pi;
    const bool A = mpi && mpi->isShowingParentDataType();
    const ModelFilterPropertiesDlg* range = rangeDialog();
    // False when the dialog does not exist as well as when it is open; G treats the disambiguator
    // the same way.
    const bool D = range && !range->isVisible();
    const bool G = disambiguator_ && !disambiguator_->isVisible();
    const bool K = mpi && connection && connection->doesColorBy(mpi->convertColorByToStandard());
    const bool E = connection && connection->existsInModel();
    const bool H = connection && connection->hasSelection();
    const bool O = S && G && D;

    // The disambiguator needs the range dialog closed and the filter needs the disambiguator
    // closed, so an open one blocks the other. Hiding by colour needs both closed, and a
    // connection that supports the item's present colouring.
    disambiguatorAction_->setEnabled(P && D && !A);
    filterAction_->setEnabled(P && G && !A);
    hideByColorAction_->setEnabled(S && !A && D && G && K);
    showSelectedOnlyAction_->setEnabled(H && !A);
    deselectAndHideAction_->setEnabled(H && !A);
    measureDistanceToolAction_->setEnabled(E && !A && typeItem);
    oneShotMeasureDistanceAction_->setEnabled(E && !A && typeItem);
    for (ModelOperation* op : *modeList_)
        if (op->getDoAction())
            op->enableCommands(op->doesMOT(type) && O, H);
    if (connection && type) {
        const auto modes = motMouseModes_.find(type->id_);
        const auto commands = motCommands_.find(type->id_);
        // A type with no stored actions gets empty lists, so the connection is still told the
        // current state.
        connection->updateToolButtons(modes == motMouseModes_.end() ? ModelActionList() : modes->second,
                                      commands == motCommands_.end() ? ModelActionList() : commands->second,
                                      O, H);
    }
    mopAction_->defaultAction()->setEnabled(E);
    // A checked tool that the view does not use any more gives way to the primary tool.
    InteractiveTarget* inUse = display ? display->getITarget() : nullptr;
    const struct {
        QAction* mode;
        QAction* once;
        InteractiveTarget* tool;
    } tools[] = {{queryAction_, oneShotQueryAction_, queryTool_},
                 {centerToolAction_, oneShotCenterAction_, centerTool_},
                 {measureDistanceToolAction_, oneShotMeasureDistanceAction_, measureTool_}};
    // Without a display inUse is null, so a checked tool gives way then too. setChecked emits
    // toggled but not triggered, so handlers connected to triggered do not run.
    for (const auto& t : tools)
        if ((t.mode->isChecked() || t.once->isChecked()) && inUse != t.tool)
            primarySelectionAction_->setChecked(true);
    // The lasting query and centre tools are also blocked while the item shows its parent data
    // type; their one-shot forms need only objects of the type in the model.
    queryAction_->setEnabled(E && !A);
    centerToolAction_->setEnabled(E && !A);
    oneShotQueryAction_->setEnabled(E);
    oneShotCenterAction_->setEnabled(E);
    showAllAction_->setEnabled(E);
}

} // namespace kelvorxd
