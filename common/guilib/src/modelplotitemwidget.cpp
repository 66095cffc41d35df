// The Model pane's plot-item tree: rows, listing, visual aids and the plot-item order.
#include "guilib/src/modelplotitemwidget.h"

#include "drawitem/src/plotitem.h"

namespace kelvorxd {

const QString ModelPlotItemWidget::PlotItemNameDelimiter = QStringLiteral(" / ");

ModelPlotItemWidget::ModelPlotItemWidget(QWidget* parent) : QTreeWidget(parent) {}
ModelPlotItemWidget::~ModelPlotItemWidget() = default;
void ModelPlotItemWidget::connectDisplay(Display*) {}
void ModelPlotItemWidget::listMutExPlotItem(PlotItem*, int) {}
void ModelPlotItemWidget::delist(PlotItem*) {}
void ModelPlotItemWidget::delistAll() {}
void ModelPlotItemWidget::onCutPlaneActivated(bool) {}
void ModelPlotItemWidget::onClipBoxActivated(bool) {}
void ModelPlotItemWidget::onTargetDataTypeChanged(const ModelObjectType*, bool) {}
PlotItem* ModelPlotItemWidget::plotItemForDataType(const ModelObjectType*, bool) { return nullptr; }
void ModelPlotItemWidget::getListedPlotItems(QList<ModelPlotItem*>*) {}
void ModelPlotItemWidget::getPlotItemsByType(uint32_t, QList<ModelPlotItem*>*) {}
void ModelPlotItemWidget::clearVisualAids() {}
void ModelPlotItemWidget::addVisualAidAxes(PlotItem*) {}
void ModelPlotItemWidget::addVisualAidCutPlane() {}
void ModelPlotItemWidget::addVisualAidClipBox() {}
void ModelPlotItemWidget::clearVisualAidSelection() {}
void ModelPlotItemWidget::getPlotItemOrder(QStringList*) const {}
void ModelPlotItemWidget::reorderPlotItems(const ModelPlotItemWidget*, const QStringList&) {}
PlotItem* ModelPlotItemWidget::plotItemOf(const QTreeWidgetItem*) const { return nullptr; }
PlotItem* ModelPlotItemWidget::findPlotItemForCutPlane() { return nullptr; }
PlotItem* ModelPlotItemWidget::findPlotItemForClipBox() { return nullptr; }

} // namespace kelvorxd
