// The control sets of the Model pane's "Model Objects" panel.
#include "guilib/src/modelcontrolsets.h"

#include "guilib/src/modelplotitemwidget.h"

namespace kelvorxd {

ControlSetModelObjects::ControlSetModelObjects(DisplayModule* displayModule, QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, false), displayModule_(displayModule)
{
}
ControlSetModelObjects::~ControlSetModelObjects() = default;
QString ControlSetModelObjects::getCaption() const { return QStringLiteral("Objects"); }
QIcon ControlSetModelObjects::getIcon() const { return {}; }
PlotItem* ControlSetModelObjects::findPlotItem(const QString&) const { return nullptr; }
void ControlSetModelObjects::listPlotItem(const QString&, int) {}
void ControlSetModelObjects::delistPlotItem(const QString&) {}
void ControlSetModelObjects::delistAllPlotItems() {}
void ControlSetModelObjects::onCurrentManipulateTargetChanged(InteractiveTarget*) {}
void ControlSetModelObjects::onClipBoxActivated(bool) {}
void ControlSetModelObjects::onCutPlaneActivated(bool) {}
#if KELVOR_DIM == 3
void ControlSetModelObjects::onCutTypeChanged(CutPlaneInformation*) {}
#endif
void ControlSetModelObjects::onTargetDataTypeChanged(const ModelObjectType*, bool) {}
void ControlSetModelObjects::getListedPlotItems(QList<ModelPlotItem*>*) {}
void ControlSetModelObjects::getPlotItemsByType(uint32_t, QList<ModelPlotItem*>*) {}
PlotItem* ControlSetModelObjects::plotItemForDataType(const ModelObjectType*, bool) { return nullptr; }
void ControlSetModelObjects::clearVisualAids() {}
void ControlSetModelObjects::addVisualAidAxes(PlotItem*) {}
void ControlSetModelObjects::addVisualAidCutPlane() {}
void ControlSetModelObjects::addVisualAidClipBox() {}
void ControlSetModelObjects::clearVisualAidSelection() {}
void ControlSetModelObjects::updateIcons() {}
void ControlSetModelObjects::connectToPage(ModelPage*) {}
QToolButton* ControlSetModelObjects::makeToolButton(const QString&, const QString&, const QString&) { return nullptr; }
void ControlSetModelObjects::setView(View* view) { view_ = view; }
void ControlSetModelObjects::onHelpTool() {}
void ControlSetModelObjects::setAttributesTitleForAxes(PlotItem*) {}
void ControlSetModelObjects::setAttributesTitleForPlotItem(PlotItem*) {}
#if KELVOR_DIM == 3
void ControlSetModelObjects::setAttributesTitleForCutPlane(CutPlaneInformation*) {}
void ControlSetModelObjects::setAttributesTitleForClipBox(ClipBox*) {}
#endif
void ControlSetModelObjects::setAttributesTitleForNothing() {}

ControlSetModelRange::ControlSetModelRange(DisplayModule* displayModule, QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, false), displayModule_(displayModule)
{
}
ControlSetModelRange::~ControlSetModelRange() = default;
QString ControlSetModelRange::getCaption() const { return QStringLiteral("Range"); }
QIcon ControlSetModelRange::getIcon() const { return {}; }
void ControlSetModelRange::setView(View* view) { view_ = view; }
void ControlSetModelRange::onRangeToolSelected(QListWidgetItem*) {}

ControlSetColorLabels::ControlSetColorLabels(QWidget* parent, const QString& owner)
    : kelvor::ControlSet(parent, owner, false), idleMapIt_(mapSortedByColor_.end())
{
}
ControlSetColorLabels::~ControlSetColorLabels() = default;
QString ControlSetColorLabels::getCaption() const { return QStringLiteral("Color Labels"); }
QIcon ControlSetColorLabels::getIcon() const { return {}; }
void ControlSetColorLabels::redisplay() {}
uint64_t ControlSetColorLabels::colorSortValue(const QColor&) { return 0; }
uint64_t ControlSetColorLabels::split(int) { return 0; }
bool ControlSetColorLabels::filling() const { return false; }
void ControlSetColorLabels::colorNamesChanged(const AttColorMap::ColorMap*) {}
void ControlSetColorLabels::onPeriodicUpdate() {}
void ControlSetColorLabels::onSingleShot() {}
void ControlSetColorLabels::scheduleSingleShot() {}

} // namespace kelvorxd
