// The Model page's control-panel entry: the base with the information, view shift and scripting
// globals sets, and the entry the page makes with its "Model Objects" and "Model Views" panels.
#include "guilib/src/controlpanelentrymodel.h"

#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelmodule.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "guilib/src/taviglobalpage.h"

#include "viewshape/src/controlsets.h"
#include "viewshape/src/display.h"

namespace kelvorxd {

namespace {

// Serves as the entry's name and caption and is also passed to the control sets made below.
const QString modelEntryName = QStringLiteral("Model");

} // namespace

// The public form builds the plain entry, which shows its three sets directly.
ControlPanelEntryModel::ControlPanelEntryModel(ModelPage* modelPage, QWidget* parent, const QString& defaultPanel)
    : ControlPanelEntryModel(modelPage, parent, defaultPanel, true)
{
}

// Creates the three shared sets in either case, but adds them to the entry only when arrangeSets
// is true. The page may be null here, unlike in setPage; the entry then has no view until one is
// set.
ControlPanelEntryModel::ControlPanelEntryModel(ModelPage* modelPage, QWidget* parent, const QString& defaultPanel,
                                               bool arrangeSets)
    : kelvor::ControlPanelEntrySetContainer(parent, modelEntryName, modelEntryName, defaultPanel),
      modelPage_(modelPage)
{
    setName(modelEntryName);
    info_ = new kelvor::ControlSetInfo(this, modelEntryName);
    viewShift_ = new ControlSetShift(this, modelEntryName);
    viewShift_->showResetToSelection(true);
    controlSetTaviGlobals_ = new guimodule::ControlSetTaviGlobals(this, modelEntryName, false);
    // With false the sets exist but are placed nowhere, and the derived constructor has to add
    // them to its own panels.
    if (arrangeSets) {
        addControl(info_, false);
        addControl(viewShift_, false);
        addControl(controlSetTaviGlobals_, false);
        displaySet(viewShift_);
    }
    if (modelPage) {
        viewShift_->setView(Display::getView(modelPage->currentDisplay()));
        // setView makes this same connection again on each view change. Without the unique flag,
        // one reset request would run the page's slot several times.
        connect(viewShift_, &ControlSetShift::resetViewToSelection, modelPage, &ModelPage::onZoomToSelection,
                Qt::UniqueConnection);
    }
}

ControlPanelEntryModel::~ControlPanelEntryModel() = default;

ModelPage* ControlPanelEntryModel::modelPage() const { return modelPage_.data(); }

// Compares meta objects for identity, where a qobject_cast would also accept derived classes. A
// derived class therefore needs Q_OBJECT to be told apart.
bool ControlPanelEntryModel::instanceOfFinalClass() const
{
    return metaObject() == &ControlPanelEntryModel::staticMetaObject;
}

kelvor::IPage* ControlPanelEntryModel::getPage() { return modelPage_.data(); }

kelvor::ControlSet* ControlPanelEntryModel::getInformationControlSet() { return info_; }

// The page is stored first because setView reads it back to connect the reset request. setView is
// virtual, so a derived entry passes the new view to its own sets in the same call. The page's
// notices are not connected here; that is the work of connectToPage.
void ControlPanelEntryModel::setPage(ModelPage* page)
{
    modelPage_ = page;
    setView(Display::getView(page->currentDisplay()));
}

void ControlPanelEntryModel::setView(View* view)
{
    // An empty list replaces lines that described objects in the former view.
    info_->displayInfo({});
    viewShift_->setView(view);
    // Covers an entry built without a page, for which the constructor could make no connection.
    // For a page already connected the unique flag makes this a no-op.
    if (ModelPage* page = modelPage())
        connect(viewShift_, &ControlSetShift::resetViewToSelection, page, &ModelPage::onZoomToSelection,
                Qt::UniqueConnection);
}

// Call this once for a page: these connections are not unique, so a second call would make each
// notice run its slot twice. A null page is ignored.
void ControlPanelEntryModel::connectToPage(ModelPage* page)
{
    if (!page)
        return;
    // The slots are virtual and a connection through a base member pointer still reaches the
    // override, so a derived entry gets these notices without connecting them again.
    connect(page, &ModelPage::clearVisualAids, this, &ControlPanelEntryModel::onClearVisualAids);
    connect(page, &ModelPage::addVisualAidAxes, this, &ControlPanelEntryModel::onAddVisualAidAxes);
    connect(page, &ModelPage::addVisualAidCutPlane, this, &ControlPanelEntryModel::onAddVisualAidCutPlane);
    connect(page, &ModelPage::addVisualAidClipBox, this, &ControlPanelEntryModel::onAddVisualAidClipBox);
    connect(page, &ModelPage::clearVisualAidSelection, this, &ControlPanelEntryModel::onClearVisualAidSelection);
    connect(page, &ModelPage::listPlotItem, this, &ControlPanelEntryModel::onListPlotItem);
    connect(page, &ModelPage::delistPlotItem, this, &ControlPanelEntryModel::onDelistPlotItem);
    connect(page, &ModelPage::delistAllPlotItems, this, &ControlPanelEntryModel::onDelistAllPlotItems);
    connect(page, &ModelPage::currentManipulateTargetChanged, this,
            &ControlPanelEntryModel::onCurrentManipulateTargetChanged);
    connect(page, &ModelPage::clipBoxActivated, this, &ControlPanelEntryModel::onClipBoxActivated);
    connect(page, &ModelPage::cutPlaneActivated, this, &ControlPanelEntryModel::onCutPlaneActivated);
    connect(page, &ModelPage::targetDataTypeChanged, this, &ControlPanelEntryModel::onTargetDataTypeChanged);
    connect(page, &ModelPage::colorNamesChanged, this, &ControlPanelEntryModel::onColorNamesChanged);
}

// The plain entry has no objects tree, so there is no plot item to return.
PlotItem* ControlPanelEntryModel::plotItemForDataType(const ModelObjectType*, bool) { return nullptr; }

// The list is left as it came, neither filled nor cleared, so the caller should pass one that is
// already in a defined state. The same holds for getPlotItemsByType.
void ControlPanelEntryModel::getListedPlotItems(QList<ModelPlotItem*>*) {}

void ControlPanelEntryModel::getPlotItemsByType(uint32_t, QList<ModelPlotItem*>*) {}

void ControlPanelEntryModel::updateIcons() {}

// The position is not used: the text goes to the information set, not to a place near the mouse.
void ControlPanelEntryModel::mouseOverMessage(const QStringList& lines, const QPoint&) { info_->displayInfo(lines); }

// ---- ControlPanelEntryKelvorModel ----

namespace {

kelvor::ControlSetStacker* makeModelPanel(ControlPanelEntryModel* entry, const QString& caption,
                                          const QString& toolTip, const QString& icon)
{
    // Named by its caption, so the entry's default panel finds it.
    auto* panel = new kelvor::ControlSetStacker(entry, caption);
    panel->setCaption(caption);
    panel->setToolTip(toolTip);
    panel->setIcon(icon);
    entry->addControl(panel, false);
    return panel;
}

} // namespace

// Passes false so that the base leaves its sets unplaced, then builds two panels and spreads the
// base's and its own sets over them. The default panel given to the base must stay equal to the
// caption of the first panel below, since the panel is found by that name.
ControlPanelEntryKelvorModel::ControlPanelEntryKelvorModel(ModelPage* modelPage, QWidget* parent)
    : ControlPanelEntryModel(modelPage, parent, QStringLiteral("Model Objects"), false)
{
    objectsPanel_ = makeModelPanel(this, QStringLiteral("Model Objects"), QStringLiteral("Model Objects Panel"),
                                   QStringLiteral(":/Icons/plotitems.svg"));
    viewsPanel_ = makeModelPanel(this, QStringLiteral("Model Views"), QStringLiteral("Model Views Panel"),
                                 QStringLiteral(":/Icons/reset.svg"));
    // Added after both panels, which makes the scripting globals the third control of the entry.
    addControl(controlSetTaviGlobals_, false);

    // The base constructor gave the view to the shift set alone, and a virtual call made there
    // would not have reached this class. The statistics therefore get the view here, if there is a
    // page; a later setView updates them with the others.
    viewStats_ = new ControlSetViewStats(ModelModule::instance(), this, modelEntryName);
    if (modelPage)
        viewStats_->setView(Display::getView(modelPage->currentDisplay()));
    viewsPanel_->addSet(viewShift_);
    viewsPanel_->addSet(viewStats_);
    // The information set is the one the base made; it is placed here, not created a second time.
    viewsPanel_->addSet(getInformationControlSet());

    modelObjects_ = new ControlSetModelObjects(ModelModule::instance(), this, modelEntryName);
    colorLabels_ = new ControlSetColorLabels(this, modelEntryName);
    // The colour labels have no pointer to the page. They ask for the map by this signal, and the
    // entry passes the request on.
    connect(colorLabels_, &ControlSetColorLabels::getActiveColorMap, this,
            &ControlPanelEntryKelvorModel::onGetActiveColorMap);
    modelRange_ = new ControlSetModelRange(ModelModule::instance(), this, modelEntryName);
    objectsPanel_->addSet(modelObjects_);
    objectsPanel_->addSet(colorLabels_);
    objectsPanel_->addSet(modelRange_);
}

ControlPanelEntryKelvorModel::~ControlPanelEntryKelvorModel() = default;

void ControlPanelEntryKelvorModel::setPage(ModelPage* page)
{
    ControlPanelEntryModel::setPage(page);
    // The entry takes no focus by click or Tab, and focus set on it in code goes to the page's
    // display, so key presses keep reaching the model view.
    setFocusPolicy(Qt::NoFocus);
    if (page)
        setFocusProxy(page->currentDisplay());
}

// The three sets are used without a null test, so this must not run before the constructor has
// finished. The base constructor keeps to that by setting the view on the shift set directly
// instead of calling setView. The colour labels take no view; they follow the colour notices.
void ControlPanelEntryKelvorModel::setView(View* view)
{
    ControlPanelEntryModel::setView(view);
    viewStats_->setView(view);
    modelObjects_->setView(view);
    modelRange_->setView(view);
}

// The base connects the page's notices to the slots of this entry, which forward them. The objects
// and range sets are then handed the page too, for what they follow without going through the
// entry.
void ControlPanelEntryKelvorModel::connectToPage(ModelPage* page)
{
    ControlPanelEntryModel::connectToPage(page);
    if (modelObjects_)
        modelObjects_->connectToPage(page);
    if (modelRange_)
        modelRange_->connectToPage(page);
}

// Null can mean that there is no objects set as well as that the set returned none, so callers
// must test the result.
PlotItem* ControlPanelEntryKelvorModel::plotItemForDataType(const ModelObjectType* mot, bool activate)
{
    return modelObjects_ ? modelObjects_->plotItemForDataType(mot, activate) : nullptr;
}

// Without an objects set the list stays untouched, so an empty result has to come from the caller
// passing an empty list.
void ControlPanelEntryKelvorModel::getListedPlotItems(QList<ModelPlotItem*>* list)
{
    if (modelObjects_)
        modelObjects_->getListedPlotItems(list);
}

void ControlPanelEntryKelvorModel::getPlotItemsByType(uint32_t type, QList<ModelPlotItem*>* list)
{
    if (modelObjects_)
        modelObjects_->getPlotItemsByType(type, list);
}

void ControlPanelEntryKelvorModel::updateIcons()
{
    if (modelObjects_)
        modelObjects_->updateIcons();
}

// The tree is asked for on each call and tested separately, because the objects set can exist
// while it has no tree to return. The source widget is passed along with the names, so the tree is
// told where the new order came from.
void ControlPanelEntryKelvorModel::reorderPlotItems(const ModelPlotItemWidget* sourceWidget, const QStringList& names)
{
    if (modelObjects_)
        if (ModelPlotItemWidget* tree = modelObjects_->getModelPlotItemWidget())
            tree->reorderPlotItems(sourceWidget, names);
}

// This slot and the similar ones below are reached through the connections made in the base's
// connectToPage. They hold no state: the objects set does the work, and a change in behaviour
// belongs there.
void ControlPanelEntryKelvorModel::onClearVisualAids()
{
    if (modelObjects_)
        modelObjects_->clearVisualAids();
}

void ControlPanelEntryKelvorModel::onAddVisualAidAxes(PlotItem* pi)
{
    if (modelObjects_)
        modelObjects_->addVisualAidAxes(pi);
}

void ControlPanelEntryKelvorModel::onAddVisualAidCutPlane()
{
    if (modelObjects_)
        modelObjects_->addVisualAidCutPlane();
}

void ControlPanelEntryKelvorModel::onAddVisualAidClipBox()
{
    if (modelObjects_)
        modelObjects_->addVisualAidClipBox();
}

void ControlPanelEntryKelvorModel::onClearVisualAidSelection()
{
    if (modelObjects_)
        modelObjects_->clearVisualAidSelection();
}

void ControlPanelEntryKelvorModel::onListPlotItem(const QString& plotItemId, int motID)
{
    if (modelObjects_)
        modelObjects_->listPlotItem(plotItemId, motID);
}

void ControlPanelEntryKelvorModel::onDelistPlotItem(const QString& plotItemId)
{
    if (modelObjects_)
        modelObjects_->delistPlotItem(plotItemId);
}

void ControlPanelEntryKelvorModel::onDelistAllPlotItems()
{
    if (modelObjects_)
        modelObjects_->delistAllPlotItems();
}

void ControlPanelEntryKelvorModel::onCurrentManipulateTargetChanged(InteractiveTarget* target)
{
    if (modelObjects_)
        modelObjects_->onCurrentManipulateTargetChanged(target);
}

void ControlPanelEntryKelvorModel::onClipBoxActivated(bool active)
{
    if (modelObjects_)
        modelObjects_->onClipBoxActivated(active);
}

void ControlPanelEntryKelvorModel::onCutPlaneActivated(bool active)
{
    if (modelObjects_)
        modelObjects_->onCutPlaneActivated(active);
}

// This notice goes to the colour labels, not to the objects set that receives the neighbouring
// ones.
void ControlPanelEntryKelvorModel::onColorNamesChanged(const AttColorMap::ColorMap* map)
{
    if (colorLabels_)
        colorLabels_->colorNamesChanged(map);
}

#if KELVOR_DIM == 3
// The declarations in both classes stand under the same condition, so the three places must change
// together or the override no longer matches.
void ControlPanelEntryKelvorModel::onCutTypeChanged(CutPlaneInformation* info)
{
    if (modelObjects_)
        modelObjects_->onCutTypeChanged(info);
}
#endif

void ControlPanelEntryKelvorModel::onTargetDataTypeChanged(ModelObjectType* mot, bool activate)
{
    if (modelObjects_)
        modelObjects_->onTargetDataTypeChanged(mot, activate);
}

// Answers through the two pointers while the signal is being emitted, so it relies on a direct
// connection within one thread. If the page is gone neither value is written, and the sender must
// set the flag to false before it asks. The map is handed over in a unique_ptr, so the asker owns
// what it receives.
void ControlPanelEntryKelvorModel::onGetActiveColorMap(bool* gotMap, std::unique_ptr<AttColorMap::ColorMap>* colorMap)
{
    if (ModelPage* page = modelPage())
        page->getActiveColorMap(gotMap, colorMap);
}

} // namespace kelvorxd
