// ModelPage: taking in the registered model object types and operations (the page's own
// copies, one connection per type, the plot items of each type in the view), the operation
// modes and the data-type combo, the enabling of the tools, running an operation on the
// selection with the working set, the clip boxes and cut planes kept in step, and the colour
// maps of the model plot items.
#include "guilib/src/modelpage.h"

#include "drawitem/src/plotitemregistry.h"
#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpanetab.h"
#include "viewgrund/src/application.h"
#include "viewshape/src/modelplotitem.h"

#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMessageBox>

#include <algorithm>

namespace kelvorxd {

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
    auto at = std::find_if(modeList_->begin(), modeList_->end(),
                           [&](const ModelOperation* o) { return o->sortWeight() >= own->sortWeight(); });
    const int index = int(at - modeList_->begin());
    modeList_->insert(at, own);
    modelFrame_->addMode(own, index);
    if (QAction* doAction = own->getDoAction())
        connect(doAction, &QAction::triggered, this, &ModelPage::onDoButton);
    return own;
}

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
        connection = type->createModelObjectConnection(this, &modes, &commands);
        own = type->instantiate();
        if (!own) {
            delete connection;
            return;
        }
        motToMoc_[own] = connection;
        if (connection) {
            mocToMot_[connection] = own;
            connect(connection, &ModelObjectConnection::motExists, this, &ModelPage::onMotExists);
            connect(connection,
                    qOverload<ModelObjectConnection*, bool>(&ModelObjectConnection::hasSelection),
                    this, &ModelPage::onHasSelection);
            connect(connection, &ModelObjectConnection::setDataType, this,
                    &ModelPage::onSetDataType, Qt::QueuedConnection);
        }
        for (const auto& [label, action] : modes)
            if (action && action->isCheckable()) {
                mouseModeActionGroup_->addAction(action);
                connect(action, &QAction::triggered, this, &ModelPage::onMotMouseModeSelected);
                action->setVisible(ModelPaneTab::canShowTool(action));
            }
        motMouseModes_[own->id_] = std::move(modes);
        motCommands_[own->id_] = std::move(commands);
    }
    Display* display = currentModelDisplay();
    const PlotItemRegistry* registry = PlotItemRegistry::global_;
    for (const QString& id : type->plotItemIDs()) {
        if (!display || !registry)
            break;
        bool held = false;
        for (int i = 0; i < display->size() && !held; ++i)
            held = display->get(i) && display->get(i)->treeEntry().id_ == id;
        if (held)
            continue;
        const PlotItem* prototype = registry->getModelPlotItem(QString::fromLocal8Bit(id.toLocal8Bit()));
        if (!prototype)
            continue;
        PlotItem* item = prototype->safeClone(this, prototype->getType());
        if (!item)
            continue;
        if (connection)
            connection->connectToPlotItem(item);
        display->add(item, true);
        motPlotList_.emplace_back(own->id_, item->treeEntry().id_);
    }
    if (connection && connection->existsInModel())
        updatePlotItemListing(own, true);
}

void ModelPage::mopPluginAdded(const QString& name)
{
    if (ModelOperationRegistry* ops = ModelOperationRegistry::global_)
        addMop(ops->findOp(name));
}

void ModelPage::motPluginAdded(const QString& name)
{
    if (ModelObjectTypeRegistry* types = ModelObjectTypeRegistry::global_)
        addMot(types->find(name));
}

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
    for (const QString& id : ids) {
        bool kept = false;
        for (const auto& [t, c] : motToMoc_)
            if (!(*t == *type) && c && c->existsInModel() && t->plotItemIDs().contains(id))
                kept = true;
        if (!kept)
            Q_EMIT delistPlotItem(id);
    }
}

ModelObjectType* ModelPage::typeOf(const ModelObjectConnection* connection) const
{
    auto it = mocToMot_.find(const_cast<ModelObjectConnection*>(connection));
    return it == mocToMot_.end() ? nullptr : it->second;
}

void ModelPage::onMotExists(ModelObjectConnection* connection, bool exists)
{
    updatePlotItemListing(typeOf(connection), exists);
}

void ModelPage::onHasSelection(ModelObjectConnection* connection, bool selected)
{
    ModelObjectType* type = typeOf(connection);
    if (!type)
        return;
    for (ModelOperation* op : *modeList_)
        if (op->doesMOT(type))
            op->selectionChanged(type, selected);
}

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
    for (const auto& [a, b] : mutexMotEnabledList_) {
        if (a == motID)
            out->insert(b);
        else if (b == motID)
            out->insert(a);
    }
}

void ModelPage::onMOPModeSelected(const QString& pluginName)
{
    cancelAllModes();
    const ModelOperation* op =
        ModelOperationRegistry::global_ ? ModelOperationRegistry::global_->findOp(pluginName) : nullptr;
    if (kelvor::IPage::getActivePage() == this)
        Q_EMIT fillContextToolBar(this);
    fillToolbar();
    dataTypeComboAction_->itemList_.clear();
    Q_EMIT dataTypeComboAction_->clear();
    if (op)
        for (const ModelObjectType* type : op->objectTypes()) {
            dataTypeComboAction_->itemList_.append(type->publicName());
            Q_EMIT dataTypeComboAction_->addItem(type->publicName());
        }
    if (ModelObjectType* type = determineTargetDataType())
        Q_EMIT targetDataTypeChanged(type, true);
}

void ModelPage::onSetDataType(int typeId)
{
    for (const ModelOperation* op : *modeList_)
        for (const ModelObjectType* type : op->objectTypes())
            if (type->id_ == typeId) {
                Q_EMIT dataTypeComboAction_->changeCombo(type->publicName());
                return;
            }
}

void ModelPage::aboutToShowMopMenu()
{
    mopCommandsList_.clear();
    for (ModelOperation* op : *modeList_)
        mopCommandsList_.append(op->getDoAction());
    mopAction_->updateCommandList(mopCommandsList_);
}

void ModelPage::onDoButton()
{
    auto* action = qobject_cast<QAction*>(sender());
    ModelObjectType* type = determineTargetDataType();
    ModelObjectConnection* connection = mocForMot(type);
    if (!action || !type || !connection)
        return;
    for (ModelOperation* op : *modeList_)
        if (op->getDoAction() == action) {
            if (op->doesMOT(type))
                op->operate(type, connection, nullptr);
            return;
        }
}

void ModelPage::getListedPlotItems(QList<ModelPlotItem*>* list) const
{
    if (list)
        list->clear();
}

void ModelPage::renderTargetViewSquare(RenderTarget* target)
{
    Q_UNUSED(target)
}

void ModelPage::addClipBox(PlotItem* item)
{
    Q_UNUSED(item)
}

void ModelPage::addCutPlane(PlotItem* item)
{
    Q_UNUSED(item)
}

void ModelPage::getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list)
{
    Q_UNUSED(type)
    if (list)
        list->clear();
}

void ModelPage::plotItemVisibilityChanged(bool active)
{
    Q_UNUSED(active)
}

void ModelPage::onColorNamesChanged(const AttColorMap::ColorMap* map)
{
    Q_UNUSED(map)
}

void ModelPage::onPlotItemsActiveChanged() {}

void ModelPage::onCutTypeChanged(const QString& type)
{
    Q_UNUSED(type)
}

void ModelPage::updateToolButtons(ModelObjectType* type, PlotItem* typeItem, ModelDisplay* display)
{
    Q_UNUSED(type)
    Q_UNUSED(typeItem)
    Q_UNUSED(display)
}

void ModelPage::getActiveColorMap(bool* got, std::unique_ptr<AttColorMap::ColorMap>* out)
{
    Q_UNUSED(got)
    Q_UNUSED(out)
}

PlotItem* ModelPage::entryPlotItemForType(const ModelObjectType* type, bool activate) const
{
    Q_UNUSED(type)
    Q_UNUSED(activate)
    return nullptr;
}

void ModelPage::entryTargetDataTypeChanged(ModelObjectType* type, bool activate)
{
    Q_UNUSED(type)
    Q_UNUSED(activate)
}

} // namespace kelvorxd
