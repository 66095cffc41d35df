// The Model page's control-panel entry.
#include "guilib/src/controlpanelentrymodel.h"

#include "guilib/src/modelpage.h"

namespace kelvorxd {

ControlPanelEntryModel::ControlPanelEntryModel(ModelPage* modelPage, QWidget* parent, const QString& defaultPanel)
    : kelvor::ControlPanelEntrySetContainer(parent, QStringLiteral("Model"), QStringLiteral("Model"), defaultPanel),
      modelPage_(modelPage)
{
}
ControlPanelEntryModel::~ControlPanelEntryModel() = default;
ModelPage* ControlPanelEntryModel::modelPage() const { return modelPage_.data(); }
bool ControlPanelEntryModel::instanceOfFinalClass() const
{
    return metaObject() == &ControlPanelEntryModel::staticMetaObject;
}
kelvor::IPage* ControlPanelEntryModel::getPage() { return modelPage_.data(); }
kelvor::ControlSet* ControlPanelEntryModel::getInformationControlSet() { return info_; }
void ControlPanelEntryModel::setPage(ModelPage* page) { modelPage_ = page; }
void ControlPanelEntryModel::connectToPage(ModelPage*) {}
PlotItem* ControlPanelEntryModel::plotItemForDataType(const ModelObjectType*, bool) { return nullptr; }
void ControlPanelEntryModel::getListedPlotItems(QList<ModelPlotItem*>*) {}
void ControlPanelEntryModel::getPlotItemsByType(uint32_t, QList<ModelPlotItem*>*) {}
void ControlPanelEntryModel::updateIcons() {}
void ControlPanelEntryModel::setView(View*) {}
void ControlPanelEntryModel::mouseOverMessage(const QStringList&, const QPoint&) {}

ControlPanelEntryKelvorModel::ControlPanelEntryKelvorModel(ModelPage* modelPage, QWidget* parent)
    : ControlPanelEntryModel(modelPage, parent, QStringLiteral("Model Objects"))
{
}
ControlPanelEntryKelvorModel::~ControlPanelEntryKelvorModel() = default;
void ControlPanelEntryKelvorModel::setPage(ModelPage* page) { ControlPanelEntryModel::setPage(page); }
void ControlPanelEntryKelvorModel::connectToPage(ModelPage* page) { ControlPanelEntryModel::connectToPage(page); }
PlotItem* ControlPanelEntryKelvorModel::plotItemForDataType(const ModelObjectType*, bool) { return nullptr; }
void ControlPanelEntryKelvorModel::getListedPlotItems(QList<ModelPlotItem*>*) {}
void ControlPanelEntryKelvorModel::getPlotItemsByType(uint32_t, QList<ModelPlotItem*>*) {}
void ControlPanelEntryKelvorModel::updateIcons() {}
void ControlPanelEntryKelvorModel::reorderPlotItems(const ModelPlotItemWidget*, const QStringList&) {}
void ControlPanelEntryKelvorModel::onClearVisualAids() {}
void ControlPanelEntryKelvorModel::onAddVisualAidAxes(PlotItem*) {}
void ControlPanelEntryKelvorModel::onAddVisualAidCutPlane() {}
void ControlPanelEntryKelvorModel::onAddVisualAidClipBox() {}
void ControlPanelEntryKelvorModel::onClearVisualAidSelection() {}
void ControlPanelEntryKelvorModel::onListPlotItem(const QString&, int) {}
void ControlPanelEntryKelvorModel::onDelistPlotItem(const QString&) {}
void ControlPanelEntryKelvorModel::onDelistAllPlotItems() {}
void ControlPanelEntryKelvorModel::onCurrentManipulateTargetChanged(InteractiveTarget*) {}
void ControlPanelEntryKelvorModel::onClipBoxActivated(bool) {}
void ControlPanelEntryKelvorModel::onCutPlaneActivated(bool) {}
void ControlPanelEntryKelvorModel::onColorNamesChanged(const AttColorMap::ColorMap*) {}
#if KELVOR_DIM == 3
void ControlPanelEntryKelvorModel::onCutTypeChanged(CutPlaneInformation*) {}
#endif
void ControlPanelEntryKelvorModel::onTargetDataTypeChanged(ModelObjectType*, bool) {}
void ControlPanelEntryKelvorModel::setView(View* view) { ControlPanelEntryModel::setView(view); }
void ControlPanelEntryKelvorModel::onGetActiveColorMap(bool*, std::unique_ptr<AttColorMap::ColorMap>*) {}

} // namespace kelvorxd
