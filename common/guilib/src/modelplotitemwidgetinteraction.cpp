// The Model pane's plot-item tree: selection, icons, mouse, row moves, painting; the attribute
// panel.
#include "guilib/src/modelplotitemwidget.h"

namespace kelvorxd {

void ModelPlotItemWidget::selectPlotItem(PlotItem*) {}
void ModelPlotItemWidget::onCurrentManipulateTargetChanged(InteractiveTarget*) {}
void ModelPlotItemWidget::onItemSelectionChanged() {}
void ModelPlotItemWidget::updateIcons() {}
void ModelPlotItemWidget::plotItemActiveChanged(bool) {}
void ModelPlotItemWidget::plotItemEnabled(PlotItem*) {}
void ModelPlotItemWidget::plotItemDisabled(PlotItem*) {}
int ModelPlotItemWidget::getMotIdForTwi(QTreeWidgetItem*) const { return 0; }
std::pair<int, int> ModelPlotItemWidget::getPlotItemNamePosition(QTreeWidgetItem*, const QStyleOptionViewItem&,
                                                                 const QModelIndex&, int) const
{
    return {0, 0};
}
void ModelPlotItemWidget::reorderUp(QTreeWidgetItem*) {}
void ModelPlotItemWidget::reorderDown(QTreeWidgetItem*) {}
void ModelPlotItemWidget::mousePressEvent(QMouseEvent* e) { QTreeWidget::mousePressEvent(e); }
void ModelPlotItemWidget::mouseReleaseEvent(QMouseEvent* e) { QTreeWidget::mouseReleaseEvent(e); }
void ModelPlotItemWidget::mouseMoveEvent(QMouseEvent* e) { QTreeWidget::mouseMoveEvent(e); }
void ModelPlotItemWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
}

ModelPlotItemAttributes::ModelPlotItemAttributes(QWidget* parent) : AttributeWidgetContainer(parent) {}
void ModelPlotItemAttributes::bringToTop() {}
void ModelPlotItemAttributes::displayAxesAttributes(PlotItem*) {}
void ModelPlotItemAttributes::displayPlotItemAttributes(PlotItem*) {}
void ModelPlotItemAttributes::displayNoAttributes() {}
#if KELVOR_DIM == 3
void ModelPlotItemAttributes::displayCutPlaneAttributes(CutPlaneInformation*) {}
void ModelPlotItemAttributes::displayClipBoxAttributes(ClipBox*) {}
#endif

} // namespace kelvorxd
